// Nebula pictures are decoded when the view first zooms in on them, off the frame, and then
// drawn as they would have been had they been loaded at start.
#include <gtest/gtest.h>

#include "app/AppScene.h"
#include "app/ClientMain.h"
#include "engine/core/Prefs.h"
#include "engine/host/RecordingHost.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureStreamer.h"
#include "engine/testing/App.h"
#include "sky/NebulaManager.h"
#include "sky/StarManager.h"
#include "ui/home/DlgLoading.h"
#include "view/InputManager.h"

namespace {

engine::Texture2D* PictureOf(const NebulaObject* no) {
    auto* r = no->trans ? no->trans->gameObject()->GetComponent<engine::MeshRenderer>() : nullptr;
    return r && r->sharedMaterial()
               ? dynamic_cast<engine::Texture2D*>(r->sharedMaterial()->GetTexture("_Texture"))
               : nullptr;
}

TEST(PicturesOnDemand, NebulaPictureLoadsWhenZoomedInOnIt) {
    engine::Prefs::Close();
    engine::testing::AppOptions o;  // the packaged assets, pictures included where prepared
    o.clock = "2026-12-30T15:00:00Z";
    auto app =
        std::make_unique<engine::testing::App>(o, AppScene::Hooks(std::make_shared<engine::RecordingHost>()));
    ASSERT_TRUE(app->ok()) << "no GL context";
    for (int i = 0; i < 600 && !(ClientMain::Instance().initSucceed && !DlgLoading::Instance().IsVisible());
         ++i)
        app->Step();
    const NebulaObject* target = nullptr;
    for (const auto& [key, no] : NebulaManager::Instance().nebulas)
        if (PictureOf(no) && key == "M42") target = no;
    if (!target)
        for (const auto& [key, no] : NebulaManager::Instance().nebulas)
            if (!target && PictureOf(no)) target = no;
    if (!target) GTEST_SKIP() << "no nebula pictures in this build";
    engine::Texture2D* picture = PictureOf(target);
    ASSERT_TRUE(picture->streamed());
    // At the wide start view no nebula shows, so none was read.
    EXPECT_FALSE(picture->resident());
    EXPECT_EQ(picture->width(), 0);

    auto& input = InputManager::Instance();
    // The picture's quad carries the sky corners; its centre is the record's (star-sphere frame).
    input.SetLookAt(StarManager::Instance().GetPosByVec(target->pos), true);
    input.SetView(5.0f);
    app->Step(2);
    app->WaitForPictures();
    EXPECT_TRUE(picture->resident());
    EXPECT_GT(picture->width(), 0);
    EXPECT_EQ(picture->cpuBytes(), 0u);  // the decoded copy went with the upload
    EXPECT_GE(engine::TextureStreamer::stats().uploaded, 1);
    // Drawn: the screen round the nebula's centre is no longer the bare sky.
    const engine::Image withPicture = app->ReadPixels();
    target->trans->gameObject()->GetComponent<engine::MeshRenderer>()->SetEnabled(false);
    app->Step();
    target->trans->gameObject()->GetComponent<engine::MeshRenderer>()->SetEnabled(true);
    const engine::Image without = app->ReadPixels();
    ASSERT_EQ(withPicture.rgba.size(), without.rgba.size());
    size_t differing = 0;
    for (size_t i = 0; i < without.rgba.size(); i += 4) differing += withPicture.rgba[i] != without.rgba[i];
    EXPECT_GT(differing, 100u);
    app.reset();
    engine::Prefs::Close();
}

}  // namespace
