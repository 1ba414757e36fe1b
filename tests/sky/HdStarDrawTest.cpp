// The HD stars' draw covers only the brightest stars a field of view can show, in the pieces of
// sky the view meets: neither cut may leave out a star that would show.
#include <cmath>

#include "SkySceneFixture.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "sky/HdStarManager.h"
#include "sky/StarManager.h"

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

// Each piece of sky holds its quads, then its points, brightest first; the magnitude cut keeps
// of each the stars the draw's fade can still show.
TEST_F(SkyScene, HdStarDrawFollowsTheFieldOfView) {
    auto& hd = C_StarPositionCalculator::Instance();
    ASSERT_GT(hd.StarCount(), 100000);
    const auto& sizes = hd.SortedSizes();
    ASSERT_EQ(int(sizes.size()), hd.StarCount());
    EXPECT_GT(hd.QuadCount(), 1000);
    EXPECT_LT(hd.QuadCount(), hd.StarCount() / 4);
    const auto& chunks = hd.Chunks();
    ASSERT_GT(chunks.size(), 100u);
    int covered = 0;
    for (const auto& c : chunks)
        for (int d = 0; d < 2; ++d) {
            EXPECT_TRUE(std::is_sorted(sizes.rbegin() + (hd.StarCount() - c.end[d]),
                                       sizes.rbegin() + (hd.StarCount() - c.begin[d])))
                << "not brightest first";
            EXPECT_TRUE(d == 0 ? c.end[d] <= hd.QuadCount()
                               : c.begin[d] >= hd.QuadCount() || c.begin[d] == c.end[d]);
            covered += c.end[d] - c.begin[d];
        }
    EXPECT_EQ(covered, hd.StarCount()) << "every star in exactly one piece";
    for (float fov : {90.0f, 40.0f, 5.0f, 1.0f}) {
        Look(45, 120, fov);
        const float yy = camera->projectionMatrix()[1][1];
        ASSERT_GT(hd.DrawnCount(), hd.QuadCount()) << "fov " << fov;
        for (const auto& c : chunks)
            for (int d = 0; d < 2; ++d)
                for (int i = c.begin[d] + c.shown[d]; i < c.end[d]; ++i)
                    ASSERT_LT(ShaderIntensity(sizes[i], yy), HdStarManager::kDrawnAlphaMin)
                        << "fov " << fov << " star " << i;
    }
}

// The pieces a view leaves out hold no star whose sprite could reach the screen, and a narrow
// view leaves out most of them.
TEST_F(SkyScene, HdStarDrawLeavesOutOnlyPiecesOutOfView) {
    auto& hd = C_StarPositionCalculator::Instance();
    const std::vector<glm::vec3> positions = hd.DrawPositions();
    ASSERT_EQ(int(positions.size()), hd.StarCount());
    const glm::mat4 rotation = StarManager::Instance().rotationMatrix;
    struct View {
        double alt, az;
        float fov;
        double maxShare;  // of the stars the cut keeps, at most this share drawn
    };
    for (const View& v : {View{45, 120, 60, 0.3}, View{-30, 0, 90, 0.5}, View{89, 10, 20, 0.1},
                          View{5, 250, 2, 0.02}, View{0, 0, 150, 1.0}}) {
        Look(v.alt, v.az, v.fov);
        engine::DrawContext ctx;
        ctx.view = camera->worldToCameraMatrix();
        ctx.projection = camera->projectionMatrix();
        ctx.cameraPosition = camera->transform()->position();
        ctx.screenParams = {float(kWidth), float(kHeight), 1.0f / kWidth, 1.0f / kHeight};
        std::vector<bool> drawn(positions.size(), false);
        for (int d = 0; d < 2; ++d) {
            std::vector<glm::ivec2> ranges;
            hd.VisibleRanges(ctx, rotation, d, ranges);
            const int per = d == 0 ? 6 : 1;
            for (const auto& r : ranges) {
                ASSERT_EQ(r.x % per, 0);
                ASSERT_EQ(r.y % per, 0);
                for (int i = r.x / per; i < (r.x + r.y) / per; ++i) drawn[i] = true;
            }
        }
        int kept = 0, drawnCount = 0;
        for (const auto& c : hd.Chunks())
            for (int d = 0; d < 2; ++d)
                for (int i = c.begin[d]; i < c.begin[d] + c.shown[d]; ++i) {
                    ++kept;
                    drawnCount += drawn[i];
                    if (drawn[i]) continue;
                    // Off screen by more than a sprite's largest reach (40 px at a height of 1920, 34 here).
                    const glm::vec4 clip =
                        ctx.projection * ctx.view * rotation * glm::vec4(positions[i], 1.0f);
                    if (clip.w <= 0) continue;
                    const glm::vec2 px =
                        (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * glm::vec2(kWidth, kHeight);
                    const float reach = 35.0f;
                    ASSERT_FALSE(px.x > -reach && px.y > -reach && px.x < kWidth + reach &&
                                 px.y < kHeight + reach && std::abs(clip.z) <= clip.w)
                        << "star " << i << " at " << px.x << ", " << px.y << " left out at alt " << v.alt
                        << " az " << v.az << " fov " << v.fov;
                }
        EXPECT_LE(drawnCount, v.maxShare * kept) << "alt " << v.alt << " fov " << v.fov;
    }
}

}  // namespace
}  // namespace skytest
