#pragma once
#include <functional>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class Renderer;
struct DrawContext;

// A list of draws a camera runs at a point of its frame (Camera::AddCommandBuffer).
// An asset: NewObject<CommandBuffer>(), held as Ref. Objects it names are held as Refs; a draw
// whose object is gone is skipped.
class CommandBuffer : public Object {
public:
    // Draws `vertexCount` vertices without vertex buffers (the vertex shader builds them from
    // gl_VertexID and the material's buffers), `instanceCount` times.
    void DrawProcedural(const glm::mat4& matrix, Material* material, int shaderPass, MeshTopology topology,
                        int vertexCount, int instanceCount = 1);
    // Vertex ranges (first vertex, count) of a procedural draw, chosen for the camera at draw time.
    using VertexRanges = std::function<void(const DrawContext&, std::vector<glm::ivec2>&)>;
    // The same draw for the ranges `ranges` lists at draw time (geometry split into pieces that
    // are culled per view): the material bound once per pass, one draw per range.
    void DrawProceduralRanges(const glm::mat4& matrix, Material* material, int shaderPass,
                              MeshTopology topology, VertexRanges ranges);
    void DrawMesh(Mesh* mesh, const glm::mat4& matrix, Material* material, int shaderPass = -1);
    // Draws the renderer's geometry with `material` (its own first material when null), even
    // when the renderer is disabled.
    void DrawRenderer(Renderer* renderer, Material* material = nullptr, int shaderPass = -1);
    // Runs code that issues its own GL draws into the camera's bound target (e.g. a UI canvas
    // behind the scene); it must leave blend, depth and the bound program as it found them or
    // restore the defaults (blend off, depth test on).
    void IssueCallback(std::function<void(const DrawContext&)> fn);
    void Clear() { commands_.clear(); }
    int sizeInCommands() const { return static_cast<int>(commands_.size()); }

    struct Command {
        enum class Kind { Procedural, Mesh, Renderer, Callback } kind = Kind::Procedural;
        glm::mat4 matrix{1.0f};
        Ref<Material> material;
        int pass = -1;  // -1: every pass
        MeshTopology topology = MeshTopology::Triangles;
        int vertexCount = 0;
        int instanceCount = 1;
        Ref<Mesh> mesh;
        Ref<Renderer> renderer;
        std::function<void(const DrawContext&)> callback;
        VertexRanges ranges;  // Procedural: when set, the ranges drawn instead of [0, vertexCount)
    };
    const std::vector<Command>& commands() const { return commands_; }

private:
    std::vector<Command> commands_;
};

}  // namespace engine
