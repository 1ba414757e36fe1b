/*
 * Turns draw requests into tagged Command entries appended to one vector in call order; no GL call
 * is made here. Each recorder sets the kind and the fields that kind uses, and leaves the rest at
 * the struct's defaults. Raw object pointers are wrapped in Refs as they are stored. Entries stay
 * until Clear(), so a list that is recorded anew must be cleared first or it grows.
 */
#include "engine/render/CommandBuffer.h"

#include "engine/render/Renderer.h"

namespace engine {

void CommandBuffer::DrawProcedural(const glm::mat4& matrix, Material* material, int shaderPass,
                                   MeshTopology topology, int vertexCount, int instanceCount) {
    Command c;
    c.kind = Command::Kind::Procedural;
    c.matrix = matrix;
    c.material = Ref<Material>(material);
    c.pass = shaderPass;
    c.topology = topology;
    c.vertexCount = vertexCount;
    c.instanceCount = instanceCount;
    commands_.push_back(std::move(c));
}

void CommandBuffer::DrawProceduralRanges(const glm::mat4& matrix, Material* material, int shaderPass,
                                         MeshTopology topology, VertexRanges ranges) {
    Command c;
    c.kind = Command::Kind::Procedural;
    c.matrix = matrix;
    c.material = Ref<Material>(material);
    c.pass = shaderPass;
    c.topology = topology;
    // vertexCount stays 0 on this path: a set ranges function is what tells this entry from a
    // plain procedural draw.
    c.ranges = std::move(ranges);
    commands_.push_back(std::move(c));
}

void CommandBuffer::DrawMesh(Mesh* mesh, const glm::mat4& matrix, Material* material, int shaderPass) {
    Command c;
    c.kind = Command::Kind::Mesh;
    c.matrix = matrix;
    c.material = Ref<Material>(material);
    c.pass = shaderPass;
    c.mesh = Ref<Mesh>(mesh);
    commands_.push_back(std::move(c));
}

// No transform is recorded, so the matrix field keeps its identity default.
void CommandBuffer::DrawRenderer(Renderer* renderer, Material* material, int shaderPass) {
    Command c;
    c.kind = Command::Kind::Renderer;
    c.material = Ref<Material>(material);
    c.pass = shaderPass;
    c.renderer = Ref<Renderer>(renderer);
    commands_.push_back(std::move(c));
}

}  // namespace engine

namespace engine {

void CommandBuffer::IssueCallback(std::function<void(const DrawContext&)> fn) {
    Command c;
    c.kind = Command::Kind::Callback;
    c.callback = std::move(fn);
    commands_.push_back(std::move(c));
}

}  // namespace engine
