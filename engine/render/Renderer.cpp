/*
 * Keeps the list of renderers that the pipeline draws, along with the materials, overrides and
 * meshes they draw with. A renderer is in that list or left to its InstanceGroup, not both;
 * RefreshGrouping decides which and is run again whenever a grouped renderer changes its materials
 * or property block. Materials and meshes are shared until material() or mesh() is called, which
 * puts a private copy in their place.
 */
#include "engine/render/Renderer.h"

#include <glm/common.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/InstanceGroup.h"

namespace engine {
namespace {
std::vector<Renderer*>& Registry() {
    static std::vector<Renderer*> all;
    return all;
}
}  // namespace

// The copy starts unregistered, without a group and not owning its material, so material() on it
// makes a new instance instead of changing the source's.
Renderer::Renderer(const Renderer& other)
    : Component(other), sortingOrder(other.sortingOrder), materials_(other.materials_) {
    if (other.block_) block_ = std::make_unique<MaterialPropertyBlock>(*other.block_);
}

Renderer::~Renderer() {
    // Takes the renderer off the list, which would otherwise keep a dangling pointer.
    OnDisable();
}

void Renderer::SetSharedMaterial(Material* m) {
    if (materials_.empty()) materials_.emplace_back();
    // Only the first slot changes; further materials stay.
    materials_[0] = Ref<Material>(m);
    ownsInstance_ = false;
    if (group_) RefreshGrouping();
}

std::vector<Material*> Renderer::sharedMaterials() const {
    std::vector<Material*> out;
    for (const auto& m : materials_) out.push_back(m.get());
    return out;
}

void Renderer::SetSharedMaterials(const std::vector<Material*>& ms) {
    materials_.clear();
    for (Material* m : ms) materials_.emplace_back(m);
    ownsInstance_ = false;
    if (group_) RefreshGrouping();
}

Material* Renderer::material() {
    Material* shared = sharedMaterial();
    if (!shared) return nullptr;
    if (ownsInstance_) return shared;
    auto* instance = NewObject<Material>(*shared);
    instance->name = shared->name + " (Instance)";
    materials_[0] = Ref<Material>(instance);
    ownsInstance_ = true;
    if (group_) RefreshGrouping();
    return instance;
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block) {
    if (block.isEmpty())
        block_.reset();
    else
        block_ = std::make_unique<MaterialPropertyBlock>(block);
    if (group_) RefreshGrouping();
}

void Renderer::GetPropertyBlock(MaterialPropertyBlock& out) const {
    out = block_ ? *block_ : MaterialPropertyBlock();
}

Bounds Renderer::worldBounds(bool& hasBounds) const {
    hasBounds = false;
    return {};
}

glm::mat4 Renderer::localToWorld() const {
    return transform()->localToWorldMatrix();
}

void Renderer::OnEnable() {
    if (group_)
        RefreshGrouping();
    else
        Register();
}

void Renderer::OnDisable() {
    Unregister();
    if (InstanceGroup* g = group_.get()) g->MemberChanged();
}

// The group hears of the change first, then is asked whether it can still take this renderer. If
// it cannot, the renderer goes back to the pipeline's list.
void Renderer::RefreshGrouping() {
    InstanceGroup* g = group_.get();
    if (g) g->MemberChanged();
    if (!isActiveAndEnabled())
        Unregister();
    else if (g && g->Takes(*this))
        Unregister();
    else
        Register();
}

void Renderer::Register() {
    if (registryIndex_ >= 0) return;
    static std::uint64_t sequence = 0;
    auto& all = Registry();
    registryIndex_ = static_cast<std::int32_t>(all.size());
    enableSequence_ = ++sequence;
    all.push_back(this);
}

void Renderer::Unregister() {
    if (registryIndex_ < 0) return;
    auto& all = Registry();
    // Removal in constant time: the last entry fills the gap and learns its new index, so removing
    // A from [A, B, C] leaves [C, B]. When this renderer is itself the last, the next line writes
    // its own index, so the reset to -1 must follow.
    all[registryIndex_] = all.back();
    all[registryIndex_]->registryIndex_ = registryIndex_;
    all.pop_back();
    registryIndex_ = -1;
}

const std::vector<Renderer*>& Renderer::All() {
    return Registry();
}

Mesh* MeshFilter::mesh() {
    Mesh* shared = mesh_.get();
    if (!shared) {
        // An empty filter gets a new mesh that it owns, so the caller never receives null.
        auto* fresh = NewObject<Mesh>();
        mesh_ = Ref<Mesh>(fresh);
        ownsInstance_ = true;
        return fresh;
    }
    if (ownsInstance_) return shared;
    auto* copy = NewObject<Mesh>(*shared);
    copy->name = shared->name + " Instance";
    mesh_ = Ref<Mesh>(copy);
    ownsInstance_ = true;
    return copy;
}

Bounds TransformBounds(const Bounds& local, const glm::mat4& m) {
    const glm::vec3 c = glm::vec3(m * glm::vec4(local.center, 1.0f));
    // Summing absolute matrix entries gives the box around all eight corners without transforming
    // each. A quarter turn about z makes extents (2, 1, 0) into (1, 2, 0). The matrix must be
    // affine, as there is no divide by w.
    glm::vec3 e(0.0f);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) e[i] += std::abs(m[j][i]) * local.extents[j];
    return {c, e};
}

Mesh* MeshRenderer::CurrentMesh() const {
    // The filter is cached and looked up again once it is gone or sits on another object.
    if (!filter_ || filter_->gameObject() != gameObject())
        filter_ = Ref<MeshFilter>(GetComponent<MeshFilter>());
    return filter_ ? filter_->sharedMesh() : nullptr;
}

Bounds MeshRenderer::worldBounds(bool& hasBounds) const {
    Mesh* mesh = CurrentMesh();
    hasBounds = mesh != nullptr;
    if (!mesh) return {};
    return TransformBounds(mesh->bounds(), localToWorld());
}

bool MeshRenderer::PrepareForCamera(const DrawContext&) {
    Mesh* mesh = CurrentMesh();
    return mesh && mesh->vertexCount() > 0;
}

void MeshRenderer::DrawGeometry(const DrawContext& ctx) {
    Mesh* mesh = CurrentMesh();
    if (!mesh) return;
    if (drawInView)
        mesh->DrawInView(ctx.projection * ctx.view * localToWorld());
    else
        mesh->Draw();
}

}  // namespace engine
