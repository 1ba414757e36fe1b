// The entry object's scene references are the very materials, renderer and kernel the sky's
// layers draw with: a change made through them reaches what is drawn.
#include <gtest/gtest.h>

#include "app/AppScene.h"
#include "app/ClientMain.h"
#include "app/base/AppEntry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/host/RecordingHost.h"
#include "engine/render/ComputeShader.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/testing/App.h"
#include "sky/ConstellationLine.h"
#include "sky/HdStarManager.h"
#include "sky/SkyAtmosphereManager.h"
#include "sky/StarManager.h"

namespace {

TEST(SceneReferences, TheEntryHoldsWhatTheSkyDrawsWith) {
    engine::Prefs::Close();
    engine::testing::AppOptions o;  // the packaged tables
    auto app =
        std::make_unique<engine::testing::App>(o, AppScene::Hooks(std::make_shared<engine::RecordingHost>()));
    ASSERT_TRUE(app->ok()) << "no GL context";
    // Gives the start-up at most 300 frames and leaves as soon as it has succeeded; the assert
    // below reports a timeout.
    for (int frames = 0; !ClientMain::Instance().initSucceed && frames < 300; ++frames) app->Step();
    ASSERT_TRUE(ClientMain::Instance().initSucceed);
    app->Step(5);
    AppEntry* e = AppEntry::Current.get();
    ASSERT_NE(e, nullptr);
    auto& stars = StarManager::Instance();
    ASSERT_NE(e->starMaterial, nullptr);
    // These comparisons are of pointers, so an equal copy of the material would fail: a change
    // made to a copy would not reach the sky.
    EXPECT_EQ(e->starMaterial, stars.starMaterial.get());
    EXPECT_EQ(e->comet_material, stars.cometMaterial.get());
    // The null check is needed beside the equality, since two unset references would compare equal
    // and pass.
    EXPECT_NE(e->comet_material, nullptr);
    EXPECT_EQ(e->hd_material, HdStarManager::Instance().hd_material.get());
    EXPECT_NE(e->hd_material, nullptr);
    EXPECT_EQ(e->m_360GroundMR, SkyAtmosphereManager::Instance().Ground.get());
    EXPECT_NE(e->m_360GroundMR, nullptr);
    // The kernel is checked only where the device can run compute shaders; elsewhere neither
    // reference is looked at.
    if (engine::GraphicsDevice::Caps().supportsComputeShaders) {
        EXPECT_NE(e->computeShader, nullptr);
        EXPECT_EQ(e->computeShader, HdStarManager::Instance().computeShader.get());
    }
    // Every catalogue star and every constellation line draws with the one material.
    ASSERT_FALSE(stars.Stars.empty());
    int starsChecked = 0;
    for (StarObject* so : stars.Stars) {
        // Entries without data or without a transform are passed over and do not count towards the
        // 200 below.
        if (!so->data || !so->trans) continue;
        auto* r = so->trans->gameObject()->GetComponentInChildren<engine::Renderer>(true);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->sharedMaterial(), e->starMaterial) << so->name;
        // Ends the loop after 200 compared stars; with fewer than that, every star that has both
        // data and a transform is compared.
        if (++starsChecked == 200) break;
    }
    const auto& constellations = ConstellationLine::Instance().Stars;
    ASSERT_FALSE(constellations.empty());
    // Only the first line of the first constellation is compared, and the two asserts keep both
    // [0] accesses within range.
    ASSERT_FALSE(constellations[0]->line.empty());
    auto* line = constellations[0]->line[0].gameObject->GetComponent<engine::LineRenderer>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->sharedMaterial(), e->constellationLineMaterial);
    app.reset();
    engine::Prefs::Close();
}

}  // namespace
