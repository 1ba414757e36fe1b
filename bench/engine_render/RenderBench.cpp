// Whole frames drawn headless (llvmpipe) at the phone's full resolution.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Gl.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshShapes.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/testing/App.h"

namespace {

// Each benchmark builds its own app and camera here, fills the scene, draws one frame untimed and
// then times the frames that follow. The scenes with content place it with a fixed seed, so runs
// are repeatable. Timing uses the wall clock, because llvmpipe rasterises on worker threads whose
// CPU time the benchmark's own thread wouldn't show. The empty frame at the end gives the cost to
// subtract from the others.
std::unique_ptr<engine::testing::App> MakeApp() {
    engine::testing::AppOptions o;
    o.width = 1080;
    o.height = 1920;
    o.resourcesDir = ORVANTA_RESOURCES_DIR;
    auto app = std::make_unique<engine::testing::App>(o);
    auto* cam = engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
    cam->gameObject()->tag = "MainCamera";
    // The far plane must lie beyond the content at radius 777, or it would be clipped away.
    cam->farClipPlane = 2000;
    return app;
}

// A direction in front of the camera (within ±35° of +z), at radius 777 like the star sphere.
glm::vec3 SkyPoint(std::mt19937& rng) {
    // The factor 1.6 below widens the vertical spread for the tall frame: 0.7 * 1.6 = 1.12, about
    // 48 degrees up or down, against 35 degrees sideways.
    std::uniform_real_distribution<float> u(-0.7f, 0.7f);
    return glm::normalize(glm::vec3(u(rng), u(rng) * 1.6f, 1.0f)) * 777.0f;
}

// glFinish waits until the drawing is complete. Without it the loop could measure little more than
// handing over the commands.
void Frame(engine::testing::App& app) {
    app.Step();
    glFinish();
}

// All n points sit in one mesh under one renderer, so this measures the cost of points, not of
// scene objects.
void BM_PointSprites(benchmark::State& state) {
    auto app = MakeApp();
    const int n = static_cast<int>(state.range(0));
    std::mt19937 rng(7);
    std::vector<glm::vec3> v(n);
    std::vector<glm::vec2> uv(n);
    std::vector<glm::vec4> c(n);
    std::vector<std::uint32_t> idx(n);
    std::uniform_real_distribution<float> size(1.0f, 6.0f);
    for (int i = 0; i < n; ++i) {
        v[i] = SkyPoint(rng);
        // The point's size, 1 to 6, travels in the first UV component.
        uv[i] = {size(rng), 0};
        c[i] = {1, 0.9f, 0.8f, 1};
        idx[i] = static_cast<std::uint32_t>(i);
    }
    auto* mesh = engine::NewObject<engine::Mesh>();
    mesh->SetVertices(v);
    mesh->SetUVs(uv);
    mesh->SetColors(c);
    // With point topology each index draws one vertex, so the list is simply 0 to n - 1.
    mesh->SetIndices(idx, engine::MeshTopology::Points);
    mesh->RecalculateBounds();
    auto* go = engine::GameObject::Create("stars");
    go->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
    go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(
        engine::NewObject<engine::Material>(engine::Shader::Find("engine/PointSprite")));
    // The first frame takes the one-time work, such as first uploads, out of the measurement.
    Frame(*app);
    for (auto _ : state) {
        // Only the transform changes; the vertex data stays as it was set.
        go->transform()->Rotate({0, 0.01f, 0});  // the sky turns every frame
        Frame(*app);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PointSprites)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One scene object per star with its own property block, as the catalogue stars are drawn.
void BM_MeshRenderersWithBlocks(benchmark::State& state) {
    auto app = MakeApp();
    const int n = static_cast<int>(state.range(0));
    std::mt19937 rng(11);
    // One material serves all the stars. What belongs to a single star goes into its property
    // block, so no material copies are needed.
    auto* material = engine::NewObject<engine::Material>(engine::Shader::Find("engine/UnlitTransparent"));
    auto* root = engine::GameObject::Create("Stars");
    for (int i = 0; i < n; ++i) {
        auto* go = engine::GameObject::Create("star", root->transform());
        const glm::vec3 p = SkyPoint(rng);
        go->transform()->SetPosition(p);
        // The target lies twice as far out on the same ray from the origin, so the quad's forward
        // axis points away from the centre: (0, 0, 777) looks at (0, 0, 1554). The position must
        // be set first, because the direction is taken from it.
        go->transform()->LookAt(p * 2.0f);
        go->transform()->SetLocalScale(glm::vec3(3));
        go->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::SharedQuadMesh());
        auto* r = go->AddComponent<engine::MeshRenderer>();
        r->SetSharedMaterial(material);
        engine::MaterialPropertyBlock b;
        b.SetColor("_Color", {1, 1, 0.8f, 1});
        b.SetFloat("_Size", 0.5f);
        r->SetPropertyBlock(b);
    }
    Frame(*app);
    for (auto _ : state) {
        // One call on the root moves all n children, so every star needs a new world matrix each
        // frame.
        root->transform()->Rotate({0, 0.01f, 0});
        Frame(*app);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
// Two sizes let the cost per star be separated from the fixed cost: the time difference divided by
// 8000.
BENCHMARK(BM_MeshRenderersWithBlocks)->Arg(1000)->Arg(9000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Constellation-like lines: camera-facing strips rebuilt every frame.
void BM_Lines(benchmark::State& state) {
    auto app = MakeApp();
    const int n = static_cast<int>(state.range(0));
    std::mt19937 rng(5);
    auto* material = engine::NewObject<engine::Material>(engine::Shader::Find("engine/Line"));
    for (int i = 0; i < n; ++i) {
        // Each line is its own object with its own renderer, so the cost covers n separate strips.
        auto* l = engine::GameObject::Create("line")->AddComponent<engine::LineRenderer>();
        const glm::vec3 a = SkyPoint(rng);
        // The offset makes every line about 22.4 units long, the root of 20 * 20 + 10 * 10.
        l->SetPositions({a, a + glm::vec3(20, 10, 0)});
        l->startWidth = l->endWidth = 0.8f;
        l->SetSharedMaterial(material);
    }
    Frame(*app);
    // Nothing in the scene is moved between frames here, unlike in the star benchmarks.
    for (auto _ : state) Frame(*app);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Lines)->Arg(700)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

namespace {

// Clear, blit and present only: the floor under every figure above.
void BM_EmptyFrame(benchmark::State& state) {
    // The scene holds only the camera. If this took 5 ms and the sprites 25 ms, the sprites
    // themselves would account for about 20 ms.
    auto app = MakeApp();
    Frame(*app);
    for (auto _ : state) Frame(*app);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
