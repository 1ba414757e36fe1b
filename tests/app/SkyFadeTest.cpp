// Every sky layer follows the one published fade: after a change of daylight or field of view,
// each layer's materials carry the fade that the star field published on that update.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "app/AppScene.h"
#include "app/ClientMain.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/host/RecordingHost.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/testing/App.h"
#include "sky/HdStarManager.h"
#include "sky/SkyAtmosphereManager.h"
#include "sky/SkyFade.h"
#include "sky/StarManager.h"
#include "sky/SunSystemManager.h"
#include "view/InputManager.h"

namespace {

// A null material reads as -1, so a layer that never got one shows up as a failed comparison
// instead of a crash.
float Float(const engine::Material* m, const char* name) {
    return m ? m->GetFloat(name) : -1.0f;
}

TEST(SkyFade, EveryLayerAppliesThePublishedFade) {
    // Collects the distinct alphas over both clocks, because the equality checks alone would also
    // pass if the fade never moved.
    std::set<float> alphas;
    // Beijing at night and at noon.
    for (const char* clock : {"2025-01-01T12:00:00Z", "2025-01-01T04:00:00Z"}) {
        SCOPED_TRACE(clock);
        engine::Prefs::Close();
        engine::testing::AppOptions o;
        o.clock = clock;
        auto app = std::make_unique<engine::testing::App>(
            o, AppScene::Hooks(std::make_shared<engine::RecordingHost>()));
        ASSERT_TRUE(app->ok()) << "no GL context";
        // Steps until both conditions hold or 400 frames have passed; the asserts after the loop
        // then tell which one is missing.
        for (int frames = 0;
             (!ClientMain::Instance().initSucceed || !HdStarManager::Instance().hd_material) && frames < 400;
             ++frames)
            app->Step();
        ASSERT_TRUE(ClientMain::Instance().initSucceed);
        ASSERT_TRUE(HdStarManager::Instance().hd_material) << "HD stars not up";
        for (float fov : {60.0f, 8.0f, 3.0f}) {
            SCOPED_TRACE(fov);
            InputManager::Instance().SetView(fov);
            app->Step(3);
            const skyfade::Sky& sky = skyfade::Current();
            alphas.insert(sky.alpha);
            // Recomputes from the view InputManager holds after the steps, not from fov, so the
            // check does not depend on the view having reached the requested value.
            EXPECT_EQ(sky.alpha, StarManager::StarAlpha(sky.sunDot, InputManager::Instance().GetView(),
                                                        SkyAtmosphereManager::isMilkyWay));
            EXPECT_EQ(Float(StarManager::Instance().starMaterial.get(), "_Alpha"), sky.alpha);
            EXPECT_EQ(Float(HdStarManager::Instance().hd_material.get(), "_Alpha"), sky.alpha);
            // A sunDot of -0.2 gives 0.1, 0.5 gives 0.55 and 1 gives 1, so _Light never falls to
            // zero.
            EXPECT_EQ(Float(SkyAtmosphereManager::Instance().material360.get(), "_Light"),
                      std::clamp(sky.sunDot, 0.0f, 1.0f) * 0.9f + 0.1f);
            auto& sun = SunSystemManager::Instance();
            EXPECT_EQ(sun.sunLerpMin, sky.alpha);
            ASSERT_NE(sun.moon, nullptr);
            auto* moon = sun.moon->gameObject->GetComponentInChildren<engine::Renderer>(true);
            // The moon takes the complement: an alpha of 0.25 means a blend of 0.75.
            EXPECT_EQ(Float(moon->sharedMaterial(), "_BackgroundBlend"), 1 - sky.alpha);
        }
        app.reset();
        engine::Prefs::Close();
    }
    // Two clocks alone could give only two values, so a third proves that the field of view moves
    // the fade as well.
    EXPECT_GE(alphas.size(), 3u) << "the cases do not move the fade";
}

}  // namespace
