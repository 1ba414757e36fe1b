#pragma once
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/render/Renderer.h"
#include "engine/render/ShaderProperties.h"

namespace engine {

class ComputeBuffer;

// Many mesh renderers of one mesh and one material, children of one object, drawn as one
// instanced draw. Their local matrices and instanced property values are copied into flat
// arrays when a member changes; each camera then culls and sorts them from those arrays with the
// pipeline's own tests and order (world matrix as the transforms compute it, bounds, distance),
// so a frame touches no member object, where culling them one by one under a turning parent
// recomputes and reads every member's transform.
//
// A member the group cannot draw as it is now (inactive, another material or its own copy, a
// property block with values the shader does not take per instance) goes back to the pipeline
// and draws alone, at once; it comes back when the group can draw it again. Changes of a member's
// place, layer, sorting order or mesh are not followed: call Refresh() after making one.
// Instanced property values a member's block lacks are the material's when the arrays are made.
// The group sorts among other renderers at its own position (it has no bounds).
class InstanceGroup : public Behaviour<InstanceGroup, Renderer> {
public:
    InstanceGroup() = default;
    InstanceGroup(const InstanceGroup& other);  // a copy starts without members
    ~InstanceGroup() override;

    // The one material and mesh of the members (the material is also the group's).
    void Setup(Material* material, Mesh* mesh);
    // `member` must be a child of the group's object; false (and nothing changes) when not.
    bool Add(MeshRenderer* member);
    // Every member looked at again (after a change the group does not follow).
    void Refresh();
    int memberCount() const { return static_cast<int>(members_.size()); }
    // Members the group draws (culled or not) and those the last camera drew.
    int takenCount() const { return static_cast<int>(locals_.size()); }
    int drawnCount() const { return drawn_; }

    // Whether the group draws `r` in its present state.
    bool Takes(const Renderer& r) const;
    void MemberChanged() { dirty_ = true; }

    bool PrepareForCamera(const DrawContext& ctx) override;
    void DrawGeometry(const DrawContext& ctx) override;
    const ShaderProperties* instanceSheet() const override { return &sheet_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    void Rebuild();
    void BuildCells();
    void ReleaseMembers();

    Ref<Mesh> mesh_;
    std::vector<Ref<MeshRenderer>> members_;
    // Of the members the group draws, in the order they were added.
    std::vector<glm::mat4> locals_;
    std::vector<glm::vec3> origins_;  // the local matrices' translations
    std::vector<float> reaches_;      // of each member's box from its origin (parent's space)
    Bounds bounds_;                   // the mesh's
    // Members by place: each cell's members are cellMembers_[first, last), within `reach` of `centre`.
    struct Cell {
        glm::vec3 centre;
        float reach;
        int first, last;
    };
    std::vector<Cell> cells_;
    std::vector<int> cellMembers_;
    std::vector<glm::vec4> values_;  // instanced property values, `stride_` a member
    size_t stride_ = 0;
    // This camera's rows; the last few buffers stay alive so that no draw in flight is rewritten.
    std::vector<std::pair<float, int>> visible_;
    std::vector<glm::mat4> worlds_;  // of the members in view, by member
    std::vector<glm::vec4> rows_;
    std::vector<std::shared_ptr<ComputeBuffer>> buffers_;
    ShaderProperties sheet_;
    int drawn_ = 0;
    bool dirty_ = true;
};

// One instance's row as the instanced shader variants read it: the matrix's four columns, then
// the instance's values (AppendInstanceValues).
void AppendInstanceRow(std::vector<glm::vec4>& out, const glm::mat4& matrix, const Material& material,
                       const ShaderProperties* block);
// Each of the shader's instanced properties from `block`, else from the material.
void AppendInstanceValues(std::vector<glm::vec4>& out, const Material& material,
                          const ShaderProperties* block);

}  // namespace engine
