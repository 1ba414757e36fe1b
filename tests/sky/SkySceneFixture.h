#pragma once
// One headless app with the sky layers started at a fixed clock and place, shared by the
// scene tests (the managers are single instances: they start once per process).
#include <gtest/gtest.h>

#include <memory>

#include "sky/SkyMath.h"
#include "support/SkyHarness.h"

namespace skytest {

inline constexpr int kWidth = 540;
inline constexpr int kHeight = 960;

using skyharness::DeviceNow;

// Beijing, 2025-01-01T00:00:00Z: a reference moment of the astronomy fixtures.
class SkyScene : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        skyharness::Options o;
        o.width = kWidth;
        o.height = kHeight;
        o.clock = "2025-01-01T00:00:00Z";
        o.assetsDir = ORVANTA_ASSETS_DIR;
        o.resourcesDir = ORVANTA_RESOURCES_DIR;
        app = skyharness::Start(o, [] {
                  // A fetch whose completion never comes (no server): the chain must still go on.
                  StarManager::Instance().hooks.fetchUserStars = [] {};
                  StarManager::stepLimitSeconds = 0.5;
              }).release();
        loaded = o.ok;
        camera = engine::Camera::main();
    }
    static void TearDownTestSuite() {
        delete app;
        app = nullptr;
    }

protected:
    void SetUp() override {
        ASSERT_TRUE(app && app->ok()) << "no GL context";
        ASSERT_TRUE(loaded) << "csv.byte not built (target orvanta_assets)";
    }
    // Turns the view at once to altitude/azimuth (degrees) with the given field of view.
    static void Look(double alt, double az, float fov) {
        InputManager::Instance().SetLookAt(skymath::AltAzToScene(alt, az, 1000), true);
        InputManager::Instance().SetView(fov);
        app->Step(2);
    }
    static glm::vec2 ScreenOf(glm::vec3 world) { return glm::vec2(camera->WorldToScreenPoint(world)); }
    static bool InView(glm::vec3 world, float margin = 20) {
        const glm::vec3 s = camera->WorldToScreenPoint(world);
        return s.z > 0 && s.x > margin && s.y > margin && s.x < kWidth - margin && s.y < kHeight - margin;
    }
    // Brightest pixel (sum of channels) within `radius` of p, and its place.
    static int Brightest(glm::vec2 p, int radius, glm::vec2* where = nullptr) {
        int best = -1;
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                const auto px = app->ReadPixel(int(p.x) + dx, int(p.y) + dy);
                const int v = px.r + px.g + px.b;
                if (v > best) {
                    best = v;
                    if (where) *where = glm::vec2(int(p.x) + dx, int(p.y) + dy);
                }
            }
        return best;
    }

    static inline engine::testing::App* app = nullptr;
    static inline engine::Camera* camera = nullptr;
    static inline bool loaded = false;
};

// Free forms of the fixture's helpers, for helper functions of the tests.
inline void SkyScene_Look(double alt, double az, float fov);
inline glm::vec2 SkyScene_ScreenOf(glm::vec3 w);
inline bool SkyScene_InView(glm::vec3 w);
inline int SkyScene_Brightest(glm::vec2 p, int r, glm::vec2* where);

struct SkySceneAccess : SkyScene {
    using SkyScene::Brightest;
    using SkyScene::InView;
    using SkyScene::Look;
    using SkyScene::ScreenOf;
};
inline void SkyScene_Look(double alt, double az, float fov) {
    SkySceneAccess::Look(alt, az, fov);
}
inline glm::vec2 SkyScene_ScreenOf(glm::vec3 w) {
    return SkySceneAccess::ScreenOf(w);
}
inline bool SkyScene_InView(glm::vec3 w) {
    return SkySceneAccess::InView(w);
}
inline int SkyScene_Brightest(glm::vec2 p, int r, glm::vec2* where) {
    return SkySceneAccess::Brightest(p, r, where);
}

}  // namespace skytest
