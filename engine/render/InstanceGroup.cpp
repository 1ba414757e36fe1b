/*
 * Draws many child renderers that share one mesh and material as a single instanced draw. Members
 * join through Add, and Takes decides which of them the group may draw. Rebuild caches the
 * accepted ones in flat arrays in the group's local space, with a grid of cells over them. For
 * each camera PrepareForCamera culls and sorts from those arrays and uploads one row per visible
 * member, and DrawGeometry then draws that many instances. Moving the group itself needs no
 * rebuild, because its world matrix is read afresh for each camera.
 */
#include "engine/render/InstanceGroup.h"

#include <algorithm>
#include <cmath>

#include <glm/mat3x3.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/ComputeShader.h"
#include "engine/render/Culling.h"
#include "engine/render/RenderQueue.h"

namespace engine {
namespace {

// Widens a value to the one vec4 each property takes in a row: a float 0.5 becomes (0.5, 0, 0, 0).
// A missing value or one of another type gives zeros, so the row keeps its length.
glm::vec4 InstanceValue(const ShaderValue* v) {
    if (!v) return glm::vec4(0.0f);
    if (auto f = std::get_if<float>(v)) return glm::vec4(*f, 0, 0, 0);
    if (auto n = std::get_if<int>(v)) return glm::vec4(float(*n), 0, 0, 0);
    if (auto x = std::get_if<glm::vec4>(v)) return *x;
    return glm::vec4(0.0f);
}

}  // namespace

void AppendInstanceRow(std::vector<glm::vec4>& out, const glm::mat4& matrix, const Material& material,
                       const ShaderProperties* block) {
    for (int c = 0; c < 4; ++c) out.push_back(matrix[c]);
    AppendInstanceValues(out, material, block);
}

void AppendInstanceValues(std::vector<glm::vec4>& out, const Material& material,
                          const ShaderProperties* block) {
    // The order of instancedProperties() is the layout of the row, so a value is pushed for every
    // id, found or not. The renderer's block wins over the material.
    for (int id : material.shader()->instancedProperties()) {
        const ShaderValue* v = block ? block->Find(id) : nullptr;
        if (!v) v = material.properties().Find(id);
        out.push_back(InstanceValue(v));
    }
}

// The members are not copied: each one's group_ names a single group, and that stays the original.
InstanceGroup::InstanceGroup(const InstanceGroup& other)
    : Behaviour<InstanceGroup, Renderer>(other), mesh_(other.mesh_) {}

InstanceGroup::~InstanceGroup() {
    ReleaseMembers();
}

void InstanceGroup::Setup(Material* material, Mesh* mesh) {
    SetSharedMaterial(material);
    mesh_ = Ref<Mesh>(mesh);
    Refresh();
}

bool InstanceGroup::Add(MeshRenderer* member) {
    if (!member || !member->transform() || !transform() || member->transform()->parent() != transform()) {
        Log::Error("InstanceGroup: a member must be a renderer on a child of the group's object");
        return false;
    }
    // A member belongs to one group at a time, so it leaves the old list first. Adding it again to
    // the same group makes no second entry.
    if (InstanceGroup* old = member->group_.get(); old && old != this)
        std::erase_if(old->members_, [member](const Ref<MeshRenderer>& m) { return m.get() == member; });
    if (member->group_.get() != this) members_.emplace_back(member);
    member->group_ = Ref<InstanceGroup>(this);
    member->RefreshGrouping();
    return true;
}

void InstanceGroup::Refresh() {
    dirty_ = true;
    for (const Ref<MeshRenderer>& m : members_)
        if (MeshRenderer* r = m.get()) r->RefreshGrouping();
}

// One instanced draw has one mesh, material, layer and sorting order, so a member that differs in
// any of them is refused. Its property block may hold only instanced properties, since any other
// value could not vary between instances.
bool InstanceGroup::Takes(const Renderer& r) const {
    if (!isActiveAndEnabled() || r.group_.get() != this) return false;
    Material* m = sharedMaterial();
    if (!m || !m->shader() || r.materialRefs().size() != 1 || r.sharedMaterial() != m) return false;
    const auto* mr = dynamic_cast<const MeshRenderer*>(&r);
    if (!mr || !mesh_ || mr->CurrentMesh() != mesh_.get()) return false;
    if (!r.gameObject() || !gameObject() || r.gameObject()->layer != gameObject()->layer) return false;
    if (r.sortingOrder != sortingOrder) return false;
    Shader* shader = m->shader();
    const ShaderProperties* block = r.propertyBlock();
    if (block && !block->HoldsOnly(shader->instancedProperties())) return false;
    return shader->SupportsInstancing();
}

void InstanceGroup::OnEnable() {
    Renderer::OnEnable();
    Refresh();
}

void InstanceGroup::OnDisable() {
    Renderer::OnDisable();
    Refresh();  // the members draw alone meanwhile
}

void InstanceGroup::ReleaseMembers() {
    std::vector<Ref<MeshRenderer>> members;
    // The list is emptied before any member is told, so a RefreshGrouping that reaches back to
    // this group finds no members in it. Members that have since moved to another group are left
    // alone.
    members.swap(members_);
    for (const Ref<MeshRenderer>& m : members) {
        MeshRenderer* r = m.get();
        if (!r || r->group_.get() != this) continue;
        r->group_.reset();
        r->RefreshGrouping();
    }
}

// Index i means the same member in locals_, origins_ and reaches_, and its values start at i *
// stride_ in values_. Without a material or shader the arrays stay empty, which PrepareForCamera
// takes as nothing to draw.
void InstanceGroup::Rebuild() {
    dirty_ = false;
    locals_.clear();
    origins_.clear();
    reaches_.clear();
    values_.clear();
    std::erase_if(members_, [](const Ref<MeshRenderer>& m) { return !m; });
    Material* material = sharedMaterial();
    if (!material || !material->shader()) return;
    stride_ = material->shader()->instancedProperties().size();
    bounds_ = mesh_ ? mesh_->bounds() : Bounds{};
    for (const Ref<MeshRenderer>& ref : members_) {
        MeshRenderer* r = ref.get();
        if (!r->isActiveAndEnabled() || !Takes(*r)) continue;
        const glm::mat4& m = r->transform()->localMatrix();
        locals_.push_back(m);
        // How far the member's box reaches from its origin, in the parent's space: its centre's
        // offset plus each half-extent along the matrix's axes.
        const glm::mat3 axes(m);
        float reach = glm::length(axes * bounds_.center);
        // The sum is never less than the distance to the farthest corner: with an identity matrix,
        // a centred box and extents (1, 2, 3) it gives 6, while the corner is about 3.74 away. The
        // factor below leaves room for rounding.
        for (int j = 0; j < 3; ++j) reach += bounds_.extents[j] * glm::length(axes[j]);
        origins_.push_back(glm::vec3(m[3]));
        reaches_.push_back(reach * 1.001f);
        AppendInstanceValues(values_, *material, r->propertyBlock());
    }
    BuildCells();
}

void InstanceGroup::BuildCells() {
    // A grid over the members' origins with a few dozen members a cell: a camera skips whole
    // cells outside its view, then tests the members of the rest one by one.
    cells_.clear();
    cellMembers_.clear();
    const int n = static_cast<int>(origins_.size());
    if (n == 0) return;
    glm::vec3 lo = origins_[0], hi = origins_[0];
    for (const glm::vec3& o : origins_) {
        lo = glm::min(lo, o);
        hi = glm::max(hi, o);
    }
    // 1000 members give cbrt(31.25) = 3.15, so 4 cells a side and 64 in all; fewer than 32 members
    // share one cell.
    const int side = std::clamp(static_cast<int>(std::cbrt(n / 32.0)) + 1, 1, 16);
    // Keeps the division in cellOf from being by zero when all origins agree on an axis.
    const glm::vec3 size = glm::max(hi - lo, glm::vec3(1e-6f));
    const auto cellOf = [&](const glm::vec3& o) {
        const glm::vec3 t = (o - lo) / size * float(side);
        int c[3];
        for (int k = 0; k < 3; ++k)  // a non-finite place goes to the first cell: it is tested alone anyway
            c[k] = std::isfinite(t[k]) ? std::clamp(static_cast<int>(t[k]), 0, side - 1) : 0;
        return (c[2] * side + c[1]) * side + c[0];
    };
    // A counting sort. Counts are stored one slot up, so the running sum turns them into start
    // offsets: cells of 2, 0 and 3 members give 0, 2, 0, 3 and then 0, 2, 2, 5. Cell k owns the
    // range from counts[k] up to, but not including, counts[k + 1].
    std::vector<int> counts(side * side * side + 1, 0);
    for (const glm::vec3& o : origins_) ++counts[cellOf(o) + 1];
    for (size_t k = 1; k < counts.size(); ++k) counts[k] += counts[k - 1];
    cellMembers_.resize(n);
    // Write positions that advance as members are placed; counts must keep the starts for the loop
    // below.
    std::vector<int> next(counts.begin(), counts.end() - 1);
    for (int i = 0; i < n; ++i) cellMembers_[next[cellOf(origins_[i])]++] = i;
    for (int k = 0; k + 1 < static_cast<int>(counts.size()); ++k) {
        if (counts[k] == counts[k + 1]) continue;
        Cell cell{glm::vec3(0.0f), 0.0f, counts[k], counts[k + 1]};
        glm::vec3 cl = origins_[cellMembers_[cell.first]], ch = cl;
        for (int c = cell.first; c < cell.last; ++c) {
            cl = glm::min(cl, origins_[cellMembers_[c]]);
            ch = glm::max(ch, origins_[cellMembers_[c]]);
        }
        // The centre is that of the members' origins, not of the grid cell, which keeps the reach
        // small. A member 3 units from it with a reach of 2 needs a cell reach of at least 5.
        cell.centre = (cl + ch) * 0.5f;
        for (int c = cell.first; c < cell.last; ++c) {
            const int i = cellMembers_[c];
            cell.reach = std::max(cell.reach, glm::length(origins_[i] - cell.centre) + reaches_[i]);
        }
        cell.reach *= 1.001f;
        cells_.push_back(cell);
    }
}

bool InstanceGroup::PrepareForCamera(const DrawContext& ctx) {
    if (dirty_) Rebuild();
    drawn_ = 0;
    Material* material = sharedMaterial();
    if (locals_.empty() || !material || !mesh_ || mesh_->vertexCount() == 0) return false;
    // The pipeline's culling and order, member by member, from the flat arrays. Most members are
    // far outside the view: a bound on each one's box around its origin rejects those first,
    // and the pipeline's own test decides for the rest.
    glm::vec4 planes[6];
    FrustumPlanes(ctx.projection * ctx.view, planes);
    float planeLength[6];
    for (int k = 0; k < 6; ++k) planeLength[k] = glm::length(glm::vec3(planes[k]));
    const glm::mat4& parent = transform()->localToWorldMatrix();
    // The root of the summed squares of the three axes is at least the largest stretch: a uniform
    // scale of 2 gives about 3.46. It errs towards keeping a member, never towards dropping a
    // visible one.
    float parentNorm = 0.0f;  // bounds how far the parent's 3×3 part can stretch a vector
    for (int c = 0; c < 3; ++c) parentNorm += glm::dot(glm::vec3(parent[c]), glm::vec3(parent[c]));
    parentNorm = std::sqrt(parentNorm) * 1.001f;
    const auto outside = [&](const glm::vec3& point, float reach) {
        const glm::vec3 o = glm::vec3(parent[0]) * point.x + glm::vec3(parent[1]) * point.y +
                            glm::vec3(parent[2]) * point.z + glm::vec3(parent[3]);
        // The planes need not be normalised, so the reach is scaled by each plane's length to
        // compare like with like.
        for (int k = 0; k < 6; ++k)
            if (glm::dot(glm::vec3(planes[k]), o) + planes[k].w < -reach * parentNorm * planeLength[k])
                return true;
        return false;
    };
    visible_.clear();
    // Only members that pass the bound get a fresh matrix here; the other entries may be stale,
    // and visible_ never names them.
    worlds_.resize(locals_.size());
    for (const Cell& cell : cells_) {
        if (outside(cell.centre, cell.reach)) continue;
        for (int c = cell.first; c < cell.last; ++c) {
            const int i = cellMembers_[c];
            if (outside(origins_[i], reaches_[i])) continue;
            worlds_[i] = Transform::ChildToWorld(parent, locals_[i]);
            const Bounds b = TransformBounds(bounds_, worlds_[i]);
            if (Outside(planes, b)) continue;
            visible_.emplace_back(glm::dot(b.center - ctx.cameraPosition, ctx.cameraForward), i);
        }
    }
    if (visible_.empty()) return false;
    const bool backToFront = material->renderQueue > kRenderQueueGeometryLast;
    std::sort(visible_.begin(), visible_.end(), [backToFront](const auto& a, const auto& b) {
        if (a.first != b.first) return backToFront ? a.first > b.first : a.first < b.first;
        // Equal distances fall back to the member index, as std::sort keeps no order among equals
        // and overlapping members could otherwise swap.
        return a.second < b.second;
    });
    rows_.clear();
    rows_.reserve(visible_.size() * (4 + stride_));
    for (const auto& [distance, i] : visible_) {
        for (int c = 0; c < 4; ++c) rows_.push_back(worlds_[i][c]);
        // Same layout as AppendInstanceRow: with a stride_ of 2 a row is 6 vec4s, and member 3
        // takes values_ 6 and 7.
        rows_.insert(rows_.end(), values_.begin() + i * stride_, values_.begin() + (i + 1) * stride_);
    }
    // Each call makes a new buffer, so rows uploaded for an earlier camera are not overwritten.
    // The element size of 16 bytes is one vec4, and buffers_ keeps the latest four.
    auto buffer = std::make_shared<ComputeBuffer>(static_cast<int>(rows_.size()), 16);
    buffer->SetData(rows_);
    if (buffers_.size() >= 4) buffers_.erase(buffers_.begin());
    buffers_.push_back(buffer);
    sheet_.Set("engine_Instances", buffer);
    drawn_ = static_cast<int>(visible_.size());
    return true;
}

// Relies on the drawn_ count and the instance buffer of the latest PrepareForCamera, so the two
// calls must be paired for each camera.
void InstanceGroup::DrawGeometry(const DrawContext&) {
    if (Mesh* mesh = mesh_.get()) mesh->DrawInstanced(drawn_);
}

}  // namespace engine
