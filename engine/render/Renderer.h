#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class Camera;
class InstanceGroup;

// What a renderer needs to know about the view it is drawn into.
struct DrawContext {
    const Camera* camera = nullptr;
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 cameraPosition{0.0f};
    glm::vec3 cameraForward{0.0f, 0.0f, 1.0f};
    glm::vec4 screenParams{1.0f};  // target width, height, 1/width, 1/height
    float time = 0.0f;
};

// Base of everything the cameras draw. Enabled renderers on active objects are drawn by every
// camera whose culling mask holds the object's layer, once per material, sorted by the
// material's render queue: queues up to 2500 front to back, later queues back to front;
// `sortingOrder` orders renderers of the same queue before distance does.
class Renderer : public Component {
public:
    Renderer() = default;
    Renderer(const Renderer& other);
    ~Renderer() override;

    // Shared materials: changing them changes every renderer that uses them.
    Material* sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0].get(); }
    void SetSharedMaterial(Material* m);
    std::vector<Material*> sharedMaterials() const;
    // The same without copying (entries may test absent once their material is destroyed).
    const std::vector<Ref<Material>>& materialRefs() const { return materials_; }
    void SetSharedMaterials(const std::vector<Material*>& ms);
    // This renderer's own copy of its first material, made on first use (then shared no more).
    Material* material();
    void SetMaterial(Material* m) { SetSharedMaterial(m); }
    // Makes `m` this renderer's own material, as if material() had made it: later material()
    // calls change it instead of copying it. The caller keeps the duty to free it.
    void SetOwnMaterial(Material* m) {
        SetSharedMaterial(m);
        ownsInstance_ = m != nullptr;
    }
    bool ownsMaterialInstance() const { return ownsInstance_; }

    // Values that override the material's for this renderer only (a copy is kept).
    void SetPropertyBlock(const MaterialPropertyBlock& block);
    void GetPropertyBlock(MaterialPropertyBlock& out) const;
    bool HasPropertyBlock() const { return block_ != nullptr && !block_->isEmpty(); }
    const ShaderProperties* propertyBlock() const { return block_ ? &block_->properties() : nullptr; }

    int sortingOrder = 0;

    // Geometry in world space, for culling and distance sorting; `hasBounds` false draws always.
    virtual Bounds worldBounds(bool& hasBounds) const;
    // The same as the usual engine's `bounds`: empty at the object's position when it has none.
    Bounds bounds() const {
        bool has = false;
        Bounds b = worldBounds(has);
        return has ? b : Bounds{glm::vec3(localToWorld()[3]), glm::vec3(0.0f)};
    }
    // Object-to-world matrix the draw uses.
    virtual glm::mat4 localToWorld() const;
    // Issues the draw call(s) for the bound shader pass. The program is bound already.
    virtual void DrawGeometry(const DrawContext& ctx) = 0;
    // Called once per camera for a renderer inside its view, before sorting (e.g. to build
    // camera-facing geometry); false skips.
    virtual bool PrepareForCamera(const DrawContext& ctx) { return true; }
    // Non-null for a renderer that draws instances itself (InstanceGroup): the properties to
    // bind with the shader's instanced variant.
    virtual const ShaderProperties* instanceSheet() const { return nullptr; }
    // The group that draws this renderer while it can (InstanceGroup::Add), else null.
    InstanceGroup* group() const { return group_.get(); }

    void OnEnable() override;
    void OnDisable() override;

    // Enabled renderers on active objects, in no particular order (for the pipeline).
    static const std::vector<Renderer*>& All();
    // Increases with every enabling; renderers of equal sort keys draw in this order.
    std::uint64_t enableSequence() const { return enableSequence_; }

private:
    friend class InstanceGroup;
    // Into the pipeline's list, or out of it while a group draws this renderer.
    void RefreshGrouping();
    void Register();
    void Unregister();

    std::vector<Ref<Material>> materials_;
    std::unique_ptr<MaterialPropertyBlock> block_;
    Ref<InstanceGroup> group_;  // not copied: a copy belongs to no group
    bool ownsInstance_ = false;
    std::int32_t registryIndex_ = -1;
    std::uint64_t enableSequence_ = 0;
};

// Holds the mesh a MeshRenderer on the same object draws.
class MeshFilter : public Behaviour<MeshFilter> {
public:
    Mesh* sharedMesh() const { return mesh_.get(); }
    void SetSharedMesh(Mesh* m) {
        mesh_ = Ref<Mesh>(m);
        ownsInstance_ = false;
    }
    // This filter's own copy of the mesh, made on first use.
    Mesh* mesh();
    void SetMesh(Mesh* m) { SetSharedMesh(m); }

private:
    Ref<Mesh> mesh_;
    bool ownsInstance_ = false;
};

// Draws its object's MeshFilter mesh with its materials.
class MeshRenderer : public Behaviour<MeshRenderer, Renderer> {
public:
    MeshRenderer() = default;
    MeshRenderer(const MeshRenderer& other) : Behaviour<MeshRenderer, Renderer>(other) {}
    Bounds worldBounds(bool& hasBounds) const override;
    void DrawGeometry(const DrawContext& ctx) override;
    bool PrepareForCamera(const DrawContext& ctx) override;
    // The mesh it draws: its object's MeshFilter's, null without one.
    Mesh* CurrentMesh() const;
    // Draws only the mesh's triangles that may be in view (Mesh::DrawInView): for a large mesh
    // whose shader places its vertices by the usual matrices.
    bool drawInView = false;

private:
    mutable Ref<MeshFilter> filter_;  // looked up again when gone
};

// Bounds of a local box under a matrix (the box around the transformed corners).
Bounds TransformBounds(const Bounds& local, const glm::mat4& m);

}  // namespace engine
