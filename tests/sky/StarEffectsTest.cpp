// The star drawing effects: the bloom on a camera, read back; the size controllers; the
// billboard; each attached the way a template attaches it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshShapes.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTexturePool.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/testing/App.h"
#include "engine/ui/RectTransform.h"
#include "sky/ParticleSizeController.h"
#include "sky/StarBloom.h"
#include "sky/StarEffects.h"
#include "sky/StarSizeController.h"
#include "sky/UGUIBillboard.h"

namespace {

// Each test gets its own App, a tagged main camera and a 160 by 120 render target, so a frame is
// drawn by app->Step() and then checked through target->ReadPixels(). The camera and target
// pointers own nothing; TearDown drops the App after each test and SetUp builds all three anew.
class StarEffects : public ::testing::Test {
protected:
    void SetUp() override {
        engine::testing::AppOptions o;
        o.width = 160;
        o.height = 120;
        o.resourcesDir = ORVANTA_RESOURCES_DIR;
        app = std::make_unique<engine::testing::App>(o);
        ASSERT_TRUE(app->ok());
        RegisterStarEffects();
        auto* go = engine::GameObject::Create("Main Camera");
        go->tag = "MainCamera";
        camera = go->AddComponent<engine::Camera>();
        // A black background makes the glow measurable: a pixel that nothing has lit reads zero,
        // so Lit() counts only the square and what spreads from it.
        camera->backgroundColor = {0, 0, 0, 1};
        target = engine::NewObject<engine::RenderTexture>(160, 120);
        camera->targetTexture = target;
    }
    void TearDown() override { app.reset(); }

    // A white square of `size` world units, 10 in front of the camera.
    void Star(float size) {
        auto* go = engine::GameObject::Create("star");
        go->transform()->SetPosition({0, 0, 10});
        go->transform()->SetLocalScale(glm::vec3(size));
        go->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::SharedQuadMesh());
        auto* m = engine::NewObject<engine::Material>(engine::Shader::Find("engine/Unlit"));
        go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(m);
    }

    // Pixels lit (green above 8) in the target.
    int Lit(const engine::Image& img) {
        // The comparison yields 0 or 1 and is added directly. Green alone is enough because the
        // picture is a white square on black, and the margin of 8 keeps very faint traces out of
        // the count.
        int n = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) n += img.Pixel(x, y)[1] > 8;
        return n;
    }

    // Goes through the registry by component name with JSON fields, so the field names are tested
    // along with the effect. The cast is unchecked: the name must stay that of StarBloom, and a
    // null result stays null, which is why the tests that use the pointer assert on it first.
    StarBloom* Attach(const nlohmann::json& fields) {
        engine::TemplateContext ctx;
        return static_cast<StarBloom*>(
            engine::ComponentRegistry::AddTo(*camera->gameObject(), "StarBloom", fields, ctx));
    }

    std::unique_ptr<engine::testing::App> app;
    engine::Camera* camera = nullptr;
    engine::RenderTexture* target = nullptr;
};

TEST_F(StarEffects, BloomGlowsAroundWhatIsBrightAndLeavesTheRest) {
    Star(1.0f);
    app->Step();
    // Read before the bloom is attached, because this picture is the reference for the pixel
    // counts and for the exact comparisons at the end.
    const engine::Image plain = target->ReadPixels();
    StarBloom* bloom = Attach({{"threshold", 0.5}, {"intensity", 1.5}, {"iterations", 3}});
    ASSERT_NE(bloom, nullptr);
    ASSERT_TRUE(bloom->bloomMaterial);  // made from "Custom/BloomShader"
    EXPECT_FLOAT_EQ(bloom->intensity, 1.5f);
    app->Step();
    const engine::Image glowing = target->ReadPixels();
    EXPECT_GT(Lit(glowing), Lit(plain) * 2);  // the glow spreads around the square
    // The count of pooled textures in use must be back at zero once the frame is done, so the
    // bloom has to give back each temporary target it took for its rounds.
    EXPECT_EQ(engine::RenderTexturePool::inUse(), 0);
    // The square itself stays white; far corners stay black.
    EXPECT_EQ(glowing.Pixel(80, 60)[1], 255);
    EXPECT_EQ(glowing.Pixel(2, 2)[1], 0);
    // More rounds spread further.
    bloom->iterations = 1;
    app->Step();
    const int oneRound = Lit(target->ReadPixels());
    // Together with the next check this puts one round strictly between no bloom and three rounds,
    // so iterations must really change the spread and one round must still glow.
    EXPECT_LT(oneRound, Lit(glowing));
    EXPECT_GT(oneRound, Lit(plain));

    // Nothing above the threshold: the picture as it was. Without a material: copied.
    bloom->threshold = 1.0f;
    app->Step();
    // White is exactly 1.0 and so does not pass a threshold of 1.0. The comparison is byte for
    // byte, so adding an empty glow may not change the picture even by rounding.
    EXPECT_EQ(target->ReadPixels().rgba, plain.rgba);
    // The threshold goes back to a value that did glow before the material is taken away.
    // Otherwise the unchanged picture below could still be due to the threshold rather than to the
    // missing material.
    bloom->threshold = 0.5f;
    bloom->bloomMaterial = nullptr;
    app->Step();
    EXPECT_EQ(target->ReadPixels().rgba, plain.rgba);
}

TEST_F(StarEffects, BloomKeepsOneMaterialThroughEnablingAndWorksAtOnePixel) {
    // An empty object sets no fields, so the component runs on its defaults here.
    StarBloom* bloom = Attach(nlohmann::json::object());
    ASSERT_NE(bloom, nullptr);
    engine::Material* first = bloom->bloomMaterial.get();
    for (int i = 0; i < 5; ++i) {
        bloom->SetEnabled(false);
        bloom->SetEnabled(true);
    }
    // Compares addresses: switching the component off and on five times must neither replace the
    // material nor make another one.
    EXPECT_EQ(bloom->bloomMaterial.get(), first);
    // The reference is taken while the component still exists, since bloomMaterial can't be read
    // through it after Destroy. A Ref tests false once its object is gone, which is what the check
    // after the next frame relies on.
    engine::Ref<engine::Material> kept(first);
    engine::Destroy(bloom);
    app->Step();
    EXPECT_FALSE(kept);  // gone with its component

    // A one-pixel camera: halves of zero are one pixel, not a failed target.
    camera->targetTexture = engine::NewObject<engine::RenderTexture>(1, 1);
    Attach(nlohmann::json::object());
    engine::LogCapture log;
    // With a target of 1 by 1, halving in whole numbers gives 1 / 2 = 0, so the bloom must raise
    // its smaller sizes to one pixel. The log capture starts just before this frame and counts the
    // errors logged during it.
    app->Step();
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(StarEffects, ParticleSizeFollowsTheFieldOfViewAndDistance) {
    auto* go = engine::GameObject::Create("star particle");
    go->transform()->SetPosition({0, 0, 20});
    auto* ps = go->AddComponent<engine::ParticleSystem>();
    ps->playOnAwake = false;
    // Three particles are put in by hand, with playOnAwake off, so that the count of one after the
    // frame shows that the controller wrote its own single particle back.
    ps->Emit(3);
    engine::TemplateContext ctx;
    auto* c = static_cast<ParticleSizeController*>(
        engine::ComponentRegistry::AddTo(*go, "ParticleSizeController", {{"baseStarSize", 2.0}}, ctx));
    ASSERT_NE(c, nullptr);
    camera->fieldOfView = 60;
    engine::LogCapture log;
    app->Step();
    EXPECT_EQ(c->cam.get(), camera);
    EXPECT_EQ(c->particleSystem.get(), ps);
    // One particle, written back with baseStarSize × 2 d tan(fov / 2).
    ASSERT_EQ(ps->particleCount(), 1);
    // With baseStarSize 2, distance 20 and a 60 degree view this is 80 × tan 30° ≈ 46.19, so a
    // particle covers the same share of the view at whatever distance or zoom.
    const float expected = 2.0f * 20.0f * 2.0f * std::tan(glm::radians(30.0f));
    EXPECT_NEAR(ps->particles()[0].startSize, expected, 1e-3);
    EXPECT_TRUE(log.Contains(fmt::format("{}", ps->particles()[0].startSize)));
    camera->fieldOfView = 30;
    app->Step();
    // Half of 30 degrees is 15, so the size falls to 80 × tan 15° ≈ 21.44. This also shows that
    // the size is worked out again after the view changes and not just once at the start.
    EXPECT_NEAR(ps->particles()[0].startSize,
                expected * std::tan(glm::radians(15.0f)) / std::tan(glm::radians(30.0f)), 1e-3);
}

TEST_F(StarEffects, StarSizeControllerTakesTheCameraAndItsRenderersMaterial) {
    auto* go = engine::GameObject::Create("stars");
    go->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::SharedQuadMesh());
    auto* r = go->AddComponent<engine::MeshRenderer>();
    r->SetSharedMaterial(engine::NewObject<engine::Material>(engine::Shader::Find("engine/Unlit")));
    engine::TemplateContext ctx;
    auto* c = static_cast<StarSizeController*>(
        engine::ComponentRegistry::AddTo(*go, "StarSizeController", {{"baseStarSize", 3.0}}, ctx));
    ASSERT_NE(c, nullptr);
    app->Step();
    EXPECT_EQ(c->cam.get(), camera);
    // Compares addresses, so the controller must hold the renderer's own shared material; a copy
    // with equal values would fail.
    EXPECT_EQ(c->starMaterial.get(), r->sharedMaterial());
    EXPECT_FLOAT_EQ(c->baseStarSize, 3.0f);
}

TEST_F(StarEffects, BillboardFacesWorldForwardUnderATurnedParent) {
    auto* parent = engine::GameObject::Create("turned");
    parent->transform()->SetRotation(engine::Quat::Euler(20, 70, 10));
    auto* label = engine::GameObject::Create("label");
    label->AddComponent<engine::ui::RectTransform>();
    label->transform()->SetParent(parent->transform(), false);
    engine::TemplateContext ctx;
    auto* b = static_cast<UGUIBillboard*>(engine::ComponentRegistry::AddTo(*label, "UGUIBillboard", {}, ctx));
    ASSERT_NE(b, nullptr);
    app->Step();
    EXPECT_TRUE(b->m_RectTransform);
    const glm::vec3 f = label->transform()->forward(), u = label->transform()->up();
    // The vectors have unit length, so one component near 1 forces the other two towards 0. A
    // tolerance of 1e-5 here still allows a tilt of about a quarter of a degree.
    EXPECT_NEAR(f.z, 1.0f, 1e-5);
    EXPECT_NEAR(u.y, 1.0f, 1e-5);
    // Turning the parent after the first frame shows that the billboard sets its rotation again on
    // later frames; a rotation set once would now turn with the parent.
    parent->transform()->SetRotation(engine::Quat::Euler(0, -40, 0));
    app->Step();
    EXPECT_NEAR(label->transform()->forward().z, 1.0f, 1e-5);
}

}  // namespace
