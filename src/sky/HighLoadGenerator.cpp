/*
 * Loads the renderer with many separate cube objects that share one mesh and one material, then
 * takes up memory block by block on a timer. Start builds the cubes under one root object, Update
 * adds the blocks, and OnDestroy lets go of both.
 */
#include "sky/HighLoadGenerator.h"

#include <cmath>
#include <random>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"

namespace {
// A unit cube, shared by every generator's cubes.
engine::Mesh* CubeMesh() {
    // Built on the first call and held by this static reference, so later calls return the same
    // mesh.
    static engine::Ref<engine::Mesh> cube;
    if (cube) return cube.get();
    std::vector<glm::vec3> v;
    std::vector<std::uint32_t> idx;
    const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a)
        for (float side : {-0.5f, 0.5f}) {
            const glm::vec3 n = axes[a] * side * 2.0f;
            // The other two axes, halved, span the face. For a = 0 and side = 0.5 the centre c is
            // (0.5, 0, 0) and the corners are (0.5, ±0.5, ±0.5).
            const glm::vec3 u = axes[(a + 1) % 3] * 0.5f, w = axes[(a + 2) % 3] * 0.5f;
            // Taken before the insert, so it is the index of this face's first corner: 0, 4, up to
            // 20. Faces share no corners, which gives 24 vertices and 36 indices.
            const auto base = static_cast<std::uint32_t>(v.size());
            const glm::vec3 c = n * 0.5f;
            v.insert(v.end(), {c - u - w, c + u - w, c + u + w, c - u + w});
            idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    auto* m = engine::NewObject<engine::Mesh>();
    m->name = "Cube";
    m->SetVertices(std::move(v));
    m->SetTriangles(std::move(idx));
    cube = m;
    return m;
}
}  // namespace

void HighLoadGenerator::Start() {
    gpuObjectsRoot = engine::GameObject::Create("GPUObjectsRoot");
    engine::Material* material = nullptr;
    if (engine::Shader* s = engine::Shader::Find("engine/Unlit"))
        material = engine::NewObject<engine::Material>(s);
    std::mt19937 rng(std::random_device{}());
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int i = 0; i < gpuObjectCount; ++i) {
        glm::vec3 p;
        // Points outside the unit sphere are drawn again, which keeps the density even throughout
        // the ball; about half of the draws (pi/6) are accepted.
        do p = {unit(rng), unit(rng), unit(rng)};
        while (glm::dot(p, p) > 1.0f);
        auto* go = engine::GameObject::Create("Cube", gpuObjectsRoot->transform());
        go->transform()->SetPosition(p * 10.0f);
        go->AddComponent<engine::MeshFilter>()->SetSharedMesh(CubeMesh());
        auto* r = go->AddComponent<engine::MeshRenderer>();
        if (material) r->SetSharedMaterial(material);
        gpuObjects.emplace_back(go);
    }
}

void HighLoadGenerator::Update() {
    memoryAllocationTimer += engine::Time::deltaTime();
    if (memoryAllocationTimer < memoryAllocationInterval) return;
    // Back to zero rather than less one interval: the overshoot is dropped and a long frame still
    // adds one block at most.
    memoryAllocationTimer = 0;
    if (memoryBlocks.size() >= maxMemoryBlocks) {
        if (!capLogged_)
            engine::Log::Warning(fmt::format("HighLoadGenerator: {} memory blocks of {} bytes held, no more",
                                             memoryBlocks.size(), memoryAllocationSize));
        capLogged_ = true;
        return;
    }
    // The fill writes every byte of the block, so the memory is really used and not just reserved.
    memoryBlocks.emplace_back(memoryAllocationSize, static_cast<unsigned char>(1));
}

void HighLoadGenerator::OnDestroy() {
    // The cubes are children of this root, so only the root is destroyed here; the lists then drop
    // their references and the blocks.
    if (gpuObjectsRoot) engine::Destroy(gpuObjectsRoot.get());
    gpuObjects.clear();
    memoryBlocks.clear();
}

void Test_LookAtZero::Update() {
    transform()->LookAt(glm::vec3(0));
}
