// Renderers of one material and mesh drawn in one instanced draw, each with its own matrix and
// property-block values, give the same pixels as one draw each, in the same order; so do the
// members of an InstanceGroup under a turning parent, and a member that stops fitting the group
// draws alone at once.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "RenderTestScene.h"
#include "engine/core/GameObject.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/InstanceGroup.h"
#include "engine/render/MeshShapes.h"
#include "engine/render/RenderPipeline.h"

namespace {

using rt::RenderTest;

constexpr const char* kShader = R"(
#pragma queue Transparent
#pragma blend alpha
#pragma zwrite off
#pragma cull off
PRAGMA
#ifdef VERTEX
in vec3 a_position;
flat out vec4 v_color;
uniform mat4 engine_MatrixVP;
#ifdef ENGINE_INSTANCED
layout(std430) buffer engine_Instances { vec4 engine_Instance[]; };
#else
uniform mat4 engine_ObjectToWorld;
uniform vec4 _Color;
uniform float _Shade;
#endif
void main() {
#ifdef ENGINE_INSTANCED
    int b = gl_InstanceID * 6;
    mat4 m = mat4(engine_Instance[b], engine_Instance[b + 1], engine_Instance[b + 2], engine_Instance[b + 3]);
    vec4 c = engine_Instance[b + 4];
    float shade = engine_Instance[b + 5].x;
#else
    mat4 m = engine_ObjectToWorld;
    vec4 c = _Color;
    float shade = _Shade;
#endif
    v_color = vec4(c.rgb * shade, c.a);
    gl_Position = engine_MatrixVP * m * vec4(a_position, 1.0);
}
#endif
#ifdef FRAGMENT
flat in vec4 v_color;
out vec4 o;
void main() { o = v_color; }
#endif
)";

engine::Shader* MakeShader(const char* name, bool instanced) {
    std::string text = kShader;
    text.replace(text.find("PRAGMA"), 6, instanced ? "#pragma instanced _Color _Shade" : "");
    return engine::Shader::FromSource(name, text);
}

TEST_F(RenderTest, InstancedDrawsMatchOneDrawPerRendererInOrder) {
    if (!engine::GraphicsDevice::Caps().supportsComputeShaders) GTEST_SKIP() << "no storage buffers";
    auto* batched = engine::NewObject<engine::Material>(MakeShader("test/Batched", true));
    auto* single = engine::NewObject<engine::Material>(MakeShader("test/Single", false));
    batched->SetFloat("_Shade", 0.5f);  // the material's value where a block has none
    single->SetFloat("_Shade", 0.5f);
    std::vector<engine::MeshRenderer*> quads;
    for (int i = 0; i < 12; ++i) {
        // Overlapping half-transparent quads: the result depends on the order they are drawn in.
        auto* r = Quad({-3.0f + i * 0.5f, (i % 3) * 0.3f, 6}, 1.2f, batched);
        engine::MaterialPropertyBlock block;
        block.SetColor("_Color", {float(i % 4) / 3, float(i % 3) / 2, float(i % 5) / 4, 0.6f});
        if (i != 7) block.SetFloat("_Shade", 0.5f + i * 0.04f);
        r->SetPropertyBlock(block);
        quads.push_back(r);
    }
    // A block with a value the shader does not take per instance draws alone, in its place.
    engine::MaterialPropertyBlock odd;
    odd.SetColor("_Color", {1, 1, 1, 0.6f});
    odd.SetFloat("_Other", 1.0f);
    quads[5]->SetPropertyBlock(odd);

    app->Step();
    const engine::Image once = app->ReadPixels();
    const int batchedDraws = engine::RenderPipeline::lastStats().drawCalls;
    for (auto* r : quads) r->SetSharedMaterial(single);
    app->Step();
    const engine::Image each = app->ReadPixels();
    EXPECT_EQ(engine::RenderPipeline::lastStats().drawCalls, 12);
    EXPECT_EQ(batchedDraws, 3);  // quads 0-4, quad 5 alone, quads 6-11
    ASSERT_EQ(once.rgba.size(), each.rgba.size());
    size_t differing = 0;
    for (size_t i = 0; i < once.rgba.size(); ++i) differing += once.rgba[i] != each.rgba[i];
    EXPECT_EQ(differing, 0u);
    EXPECT_NE(app->ReadPixel(rt::kWidth / 2, rt::kHeight / 2), rt::Px(0, 0, 0));
}

size_t Differing(const engine::Image& a, const engine::Image& b) {
    if (a.rgba.size() != b.rgba.size()) return a.rgba.size() + b.rgba.size();
    size_t n = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) n += a.rgba[i] != b.rgba[i];
    return n;
}

TEST_F(RenderTest, InstanceGroupDrawsItsMembersAsThePipelineWouldAndLetsChangedOnesGo) {
    if (!engine::GraphicsDevice::Caps().supportsComputeShaders) GTEST_SKIP() << "no storage buffers";
    auto* batched = engine::NewObject<engine::Material>(MakeShader("test/Grouped", true));
    batched->SetFloat("_Shade", 0.5f);
    auto* root = engine::GameObject::Create("root");
    std::vector<engine::MeshRenderer*> quads;
    for (int i = 0; i < 12; ++i) {
        // Overlapping half-transparent quads at several depths: order and culling both show.
        auto* r = Quad({-3.0f + i * 0.5f, (i % 3) * 0.3f, 6.0f + (i % 4) * 0.5f}, 1.2f, batched);
        engine::MaterialPropertyBlock block;
        block.SetColor("_Color", {float(i % 4) / 3, float(i % 3) / 2, float(i % 5) / 4, 0.6f});
        if (i != 7) block.SetFloat("_Shade", 0.5f + i * 0.04f);  // 7: the material's value
        r->SetPropertyBlock(block);
        quads.push_back(r);
    }
    quads.push_back(Quad({40, 0, 6}, 1.0f, batched));     // out of view: culled
    quads.push_back(Quad({0, 2.2f, 6}, 0.8f, batched));   // apart from the rest (the group
    quads.push_back(Quad({0, -2.2f, 6}, 0.8f, batched));  // sorts at its own place, these alone at theirs)
    for (auto* r : quads) r->transform()->SetParent(root->transform(), true);
    const auto turn = [&](float deg) {
        root->transform()->SetRotation(glm::angleAxis(glm::radians(deg), glm::vec3(0, 0, 1)));
    };

    turn(10);
    app->Step();
    const engine::Image alone = app->ReadPixels();
    auto* group = root->AddComponent<engine::InstanceGroup>();
    group->Setup(batched, engine::SharedQuadMesh());
    for (auto* r : quads) EXPECT_TRUE(group->Add(r));
    auto* stranger = Quad({0, -2, 6}, 1.0f, batched);
    EXPECT_FALSE(group->Add(stranger));  // not a child of the group's object
    engine::DestroyImmediate(stranger->gameObject());
    app->Step();
    EXPECT_EQ(Differing(app->ReadPixels(), alone), 0u);
    EXPECT_EQ(engine::RenderPipeline::lastStats().drawCalls, 1);
    EXPECT_EQ(group->takenCount(), 15);
    EXPECT_EQ(group->drawnCount(), 14);

    // The parent turns: the group follows with nothing made again.
    turn(25);
    app->Step();
    const engine::Image grouped = app->ReadPixels();
    EXPECT_EQ(engine::RenderPipeline::lastStats().drawCalls, 1);

    // Its own material, a foreign block value, inactive: each draws alone (or not) at once.
    quads[13]->material()->SetFloat("_Shade", 1.0f);
    engine::MaterialPropertyBlock odd;
    odd.SetColor("_Color", {1, 1, 1, 0.6f});
    odd.SetFloat("_Other", 1.0f);
    quads[14]->SetPropertyBlock(odd);
    quads[11]->gameObject()->SetActive(false);
    app->Step();
    const engine::Image changed = app->ReadPixels();
    EXPECT_EQ(engine::RenderPipeline::lastStats().drawCalls, 3);
    EXPECT_EQ(group->takenCount(), 12);
    EXPECT_GT(Differing(changed, grouped), 0u);

    // Without the group, the same renderers draw the same picture one by one.
    engine::DestroyImmediate(group);
    app->Step();
    EXPECT_EQ(Differing(app->ReadPixels(), changed), 0u);
    EXPECT_GT(engine::RenderPipeline::lastStats().drawCalls, 3);
}

TEST_F(RenderTest, InstanceGroupOfManyAroundTheCameraCullsAndSortsAsThePipeline) {
    if (!engine::GraphicsDevice::Caps().supportsComputeShaders) GTEST_SKIP() << "no storage buffers";
    auto* batched = engine::NewObject<engine::Material>(MakeShader("test/GroupedMany", true));
    batched->SetFloat("_Shade", 0.8f);
    // Quads all round the camera, most out of view, some overlapping: the group's cells skip
    // the far ones and the pipeline's test decides at the edges of the view.
    auto* root = engine::GameObject::Create("root");
    std::vector<engine::MeshRenderer*> quads;
    for (int i = 0; i < 600; ++i) {
        const float a = i * 2.39996f, z = 1.0f - 2.0f * (i + 0.5f) / 600.0f, r = std::sqrt(1.0f - z * z);
        const glm::vec3 dir(r * std::cos(a), r * std::sin(a), z);
        auto* q = Quad(dir * 8.0f, 0.9f, batched);
        q->transform()->LookAt(dir * 16.0f);
        engine::MaterialPropertyBlock block;
        block.SetColor("_Color", {float(i % 7) / 6, float(i % 5) / 4, float(i % 3) / 2, 0.7f});
        q->SetPropertyBlock(block);
        q->transform()->SetParent(root->transform(), true);
        quads.push_back(q);
    }
    const auto turn = [&](float deg) {
        root->transform()->SetRotation(
            glm::angleAxis(glm::radians(deg), glm::normalize(glm::vec3(0.3f, 1, 0.2f))));
    };
    std::vector<engine::Image> alone;
    for (float deg : {0.0f, 37.0f, 151.0f}) {
        turn(deg);
        app->Step();
        alone.push_back(app->ReadPixels());
    }
    auto* group = root->AddComponent<engine::InstanceGroup>();
    group->Setup(batched, engine::SharedQuadMesh());
    for (auto* q : quads) group->Add(q);
    int k = 0;
    for (float deg : {0.0f, 37.0f, 151.0f}) {
        turn(deg);
        app->Step();
        EXPECT_EQ(Differing(app->ReadPixels(), alone[k]), 0u) << deg << "°";
        EXPECT_GT(group->drawnCount(), 0);
        EXPECT_LT(group->drawnCount(), 300);
        ++k;
    }
}

}  // namespace
