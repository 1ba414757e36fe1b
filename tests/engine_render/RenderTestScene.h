/*
 * Gives a test its own app on a 200x100 screen, cleared to black, and takes the app down
 * afterwards. A test makes a material, puts quads where the camera sees them, steps the app and
 * compares pixels with expected colours. World points go through the camera to find the pixel to
 * read, so the step has to come before the read.
 */
#pragma once
// A headless app with one camera, and helpers to put simple geometry in front of it.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshShapes.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/testing/App.h"

namespace rt {

inline constexpr int kWidth = 200;
inline constexpr int kHeight = 100;

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::testing::AppOptions o;
        o.width = kWidth;
        o.height = kHeight;
        o.resourcesDir = ORVANTA_RESOURCES_DIR;
        app = std::make_unique<engine::testing::App>(o);
        // A fatal failure here makes gtest skip the test body, so tests may use app and camera
        // unchecked.
        ASSERT_TRUE(app->ok());
        auto* go = engine::GameObject::Create("Main Camera");
        go->tag = "MainCamera";
        camera = go->AddComponent<engine::Camera>();
        camera->backgroundColor = {0, 0, 0, 1};
    }
    void TearDown() override { app.reset(); }

    engine::Material* MakeMaterial(const char* shader, glm::vec4 color) {
        engine::Shader* s = engine::Shader::Find(shader);
        // EXPECT, because gtest's ASSERT returns without a value and does not compile in a
        // function that returns one.
        EXPECT_NE(s, nullptr) << shader;
        auto* m = engine::NewObject<engine::Material>(s);
        m->SetColor("_Color", color);
        return m;
    }

    // A quad of `size` world units facing the camera at `pos`.
    engine::MeshRenderer* Quad(glm::vec3 pos, float size, engine::Material* m, const char* name = "quad") {
        auto* go = engine::GameObject::Create(name);
        go->transform()->SetPosition(pos);
        go->transform()->SetLocalScale(glm::vec3(size));
        go->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::SharedQuadMesh());
        auto* r = go->AddComponent<engine::MeshRenderer>();
        r->SetSharedMaterial(m);
        return r;
    }

    engine::testing::Pixel At(glm::vec3 world) {
        const glm::vec3 s = camera->WorldToScreenPoint(world);
        return app->ReadPixel(static_cast<int>(s.x), static_cast<int>(s.y));
    }

    std::unique_ptr<engine::testing::App> app;
    engine::Camera* camera = nullptr;
};

inline engine::testing::Pixel Px(int r, int g, int b, int a = 255) {
    return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b),
            static_cast<std::uint8_t>(a)};
}

}  // namespace rt

namespace engine::testing {
// Lives in Pixel's namespace so that gtest finds it by argument-dependent lookup. The int casts
// matter: a std::uint8_t would be streamed as a character.
inline std::ostream& operator<<(std::ostream& os, const Pixel& p) {
    return os << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ")";
}
}  // namespace engine::testing
