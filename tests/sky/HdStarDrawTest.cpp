// The HD stars' draw covers only the brightest stars a field of view can show: the cut must
// never leave out a star the draw's fade would still show.
#include <cmath>

#include "SkySceneFixture.h"
#include "engine/render/Camera.h"
#include "sky/HdStarManager.h"

namespace skytest {
namespace {

// The draw shader's fade, step for step from the sprite size it reads.
float ShaderIntensity(float size, float projectionYY) {
    const float m = (1.0f - size) / 0.04f - 5.0f;
    const float zoom = std::clamp(projectionYY * 0.4663f, 1.0f, 400.0f);
    const float mEff = m - 1.25f * std::log(zoom) / std::log(10.0f);
    return std::clamp(std::pow(10.0f, -0.3f * (mEff - 4.0f)), 0.0f, 1.0f);
}

float ProjectionYY(float fovDeg) {
    return 1.0f / std::tan(glm::radians(fovDeg) * 0.5f);
}

TEST(HdStarDraw, MagnitudeCutKeepsEveryStarTheFadeShows) {
    for (float fov : {150.0f, 120.0f, 90.0f, 60.0f, 30.0f, 10.0f, 2.0f, 0.5f, 0.1f, 0.01f}) {
        const float yy = ProjectionYY(fov);
        const float limitSize = HdStarManager::SizeByMagnitude(HdStarManager::VisibleMagnitudeLimit(yy));
        float faintestShown = 1;
        for (float m = -6.0f; m <= 21.0f; m += 0.005f) {
            const float size = std::clamp(HdStarManager::SizeByMagnitude(m), 0.0f, 1.0f);
            if (ShaderIntensity(size, yy) >= HdStarManager::kDrawnAlphaMin) {
                EXPECT_GE(size, limitSize) << "fov " << fov << " magnitude " << m << " dropped";
                faintestShown = std::min(faintestShown, size);
            }
            EXPECT_NEAR(HdStarManager::DrawnIntensity(m, yy),
                        ShaderIntensity(HdStarManager::SizeByMagnitude(m), yy), 1e-4f);
        }
        // The cut is near the fade's own end, not a blanket "draw all".
        EXPECT_LT(faintestShown - limitSize, 0.04f * 0.5f) << "fov " << fov;
    }
}

TEST_F(SkyScene, HdStarDrawFollowsTheFieldOfView) {
    auto& hd = C_StarPositionCalculator::Instance();
    ASSERT_GT(hd.StarCount(), 100000);
    const auto& sizes = hd.SortedSizes();
    ASSERT_EQ(int(sizes.size()), hd.StarCount());
    EXPECT_TRUE(std::is_sorted(sizes.rbegin(), sizes.rend())) << "not brightest first";
    EXPECT_GT(hd.QuadCount(), 1000);
    EXPECT_LT(hd.QuadCount(), hd.StarCount() / 4);
    for (float fov : {90.0f, 40.0f, 5.0f, 1.0f}) {
        Look(45, 120, fov);
        const float yy = camera->projectionMatrix()[1][1];
        const int n = hd.DrawnCount();
        ASSERT_GT(n, hd.QuadCount()) << "fov " << fov;
        for (int i = n; i < int(sizes.size()); ++i)
            ASSERT_LT(ShaderIntensity(sizes[i], yy), HdStarManager::kDrawnAlphaMin)
                << "fov " << fov << " star " << i;
    }
}

}  // namespace
}  // namespace skytest
