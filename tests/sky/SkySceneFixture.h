#pragma once
// One headless app with the sky layers started at a fixed clock and place, shared by the
// scene tests (the managers are single instances: they start once per process).
#include <gtest/gtest.h>

#include <memory>

#include "app/Global.h"
#include "astro/UtilsAstro.h"
#include "data/DataAssets.h"
#include "data/DataManager.h"
#include "engine/core/GameObject.h"
#include "engine/player/DeviceClock.h"
#include "engine/render/Camera.h"
#include "engine/testing/App.h"
#include "sky/ConstellationLine.h"
#include "sky/MeshGrid.h"
#include "sky/NebulaManager.h"
#include "sky/SkyMath.h"
#include "sky/StarManager.h"
#include "view/InputManager.h"
#include "view/MainCameraManager.h"

namespace skytest {

inline constexpr int kWidth = 540;
inline constexpr int kHeight = 960;

// The device clock as a UTC date-time.
inline DateTime DeviceNow() {
    return DateTime::Make(1970, 1, 1) + TimeSpan::FromSeconds(engine::DeviceClock::UnixSecondsUtc());
}

// Beijing, 2025-01-01T00:00:00Z: a reference moment of the astronomy fixtures.
class SkyScene : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        engine::testing::AppOptions o;
        o.width = kWidth;
        o.height = kHeight;
        o.clock = "2025-01-01T00:00:00Z";
        o.resourcesDir = ORVANTA_RESOURCES_DIR;
        o.assetsDir = ORVANTA_ASSETS_DIR;
        engine::AppHooks hooks;
        // The client's per-frame order for these layers: sky time, input, grids.
        hooks.afterInput = [](engine::Player&) {
            UtilsAstro::Step(DeviceNow(), std::nullopt);
            InputManager::Instance().Update();
            MeshGrid::Instance().Update();
        };
        app = new engine::testing::App(o, hooks);
        if (!app->ok()) return;
        Global::SetClock([] { return DeviceNow(); });
        UtilsAstro::SetHooks({});
        UtilsAstro::Init(Global::SphereRadius, DeviceNow());
        UtilsAstro::SetLatLon(39.9f, 116.38f);
        DataAssets::SetFolder(ORVANTA_ASSETS_DIR);
        loaded = DataManager::Instance().Init(DataAssets::PathOf("csv.byte")).ok;

        auto* root = engine::GameObject::Create("CameraRoot");
        auto* camGo = engine::GameObject::Create("Main Camera", root->transform());
        camGo->tag = "MainCamera";
        camera = camGo->AddComponent<engine::Camera>();
        camera->nearClipPlane = 1.0f;
        camera->farClipPlane = 3000.0f;
        camera->backgroundColor = {0, 0, 0, 1};

        StarManager::Instance().hooks.gpuState = [] { return 1; };
        // A fetch whose completion never comes (no server): the chain must still go on.
        StarManager::Instance().hooks.fetchUserStars = [] {};
        StarManager::stepLimitSeconds = 0.5;
        InputManager::Instance().Start();
        MainCameraManager::Instance().Start();
        StarManager::Instance().Start();
        NebulaManager::Instance().Start();
        ConstellationLine::Instance().Start();
        MeshGrid::Instance().Start();
        InputManager::Instance().SetView(50);
        app->Step(3);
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
inline void SkyScene_Look(double alt, double az, float fov) { SkySceneAccess::Look(alt, az, fov); }
inline glm::vec2 SkyScene_ScreenOf(glm::vec3 w) { return SkySceneAccess::ScreenOf(w); }
inline bool SkyScene_InView(glm::vec3 w) { return SkySceneAccess::InView(w); }
inline int SkyScene_Brightest(glm::vec2 p, int r, glm::vec2* where) { return SkySceneAccess::Brightest(p, r, where); }

}  // namespace skytest
