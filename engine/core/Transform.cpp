/*
 * Computes local and world matrices on demand from local position, rotation and scale, and edits
 * the hierarchy. Setters store local values and mark the transform and its subtree dirty; world
 * reads go through UpdateMatrix, which first brings dirty ancestors up to date and then registers
 * the transform with its parent as a clean child. Later changes use that registration to visit
 * just the children that need marking. All of this rests on one invariant: nothing below a dirty
 * transform is clean.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/detail/ObjectAccess.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include <algorithm>

namespace engine {

namespace {
uint64_t g_recomputations = 0;

// Scales first, then rotates, then translates: with scale 2, no rotation and position (5,0,0), the
// point (1,0,0) lands on (7,0,0).
glm::mat4 Trs(const glm::vec3& p, const glm::quat& q, const glm::vec3& s) {
    glm::mat3 r = glm::mat3_cast(q);
    glm::mat4 m(1.f);
    m[0] = glm::vec4(r[0] * s.x, 0.f);
    m[1] = glm::vec4(r[1] * s.y, 0.f);
    m[2] = glm::vec4(r[2] * s.z, 0.f);
    m[3] = glm::vec4(p, 1.f);
    return m;
}
// a * b for affine matrices (last row 0 0 0 1), as every transform matrix here is: the last
// row comes out right by itself, and whole-column arithmetic avoids partial stores.
glm::mat4 MulAffine(const glm::mat4& a, const glm::mat4& b) {
    return glm::mat4(
        a[0] * b[0].x + a[1] * b[0].y + a[2] * b[0].z, a[0] * b[1].x + a[1] * b[1].y + a[2] * b[1].z,
        a[0] * b[2].x + a[1] * b[2].y + a[2] * b[2].z, a[0] * b[3].x + a[1] * b[3].y + a[2] * b[3].z + a[3]);
}
}  // namespace

uint64_t Transform::matrixRecomputations() {
    return g_recomputations;
}

// Takes over the local values and isRect_; the parent, the child list and the cached matrices are
// not taken from the source here.
Transform::Transform(const Transform& other)
    : Behaviour<Transform>(other),
      localPosition_(other.localPosition_),
      localRotation_(other.localRotation_),
      localScale_(other.localScale_) {
    isRect_ = other.isRect_;
}

Transform::~Transform() = default;

void Transform::MarkDirty() {
    if (dirty_) return;  // a dirty transform's children are dirty already
    dirty_ = true;
    OnTransformChanged();
    MarkChildrenDirty();
}

// Marks the children noted by NoteCleanChild since the last round, or every child once cleanAll_
// has replaced the list.
void Transform::MarkChildrenDirty() {
    if (cleanAll_) {
        cleanAll_ = false;
        cleanChildren_.clear();
        for (Transform* c : children_) c->MarkDirty();
        return;
    }
    if (cleanChildren_.empty()) return;
    std::vector<Transform*> clean;
    // Iterates over a local copy because OnTransformChanged may read a world matrix, which would
    // append to cleanChildren_ during the loop.
    clean.swap(cleanChildren_);
    for (Transform* c : clean) c->MarkDirty();
    // Entries added during the loop belong to children that are clean again, so they must not be
    // overwritten.
    if (cleanChildren_.empty()) {  // keeps the list's storage for the next round
        clean.clear();
        cleanChildren_.swap(clean);
    }
}

void Transform::NoteCleanChild(Transform* child) const {
    if (cleanAll_) return;
    // Past a quarter of the children, visiting every one is about as cheap as the list.
    if (cleanChildren_.size() >= std::max<size_t>(16, children_.size() / 4)) {
        // With 200 children the limit is 50, so the 51st note switches to cleanAll_; with 40
        // children the floor of 16 applies.
        cleanAll_ = true;
        cleanChildren_.clear();
        return;
    }
    cleanChildren_.push_back(child);
}

glm::mat4 Transform::ChildToWorld(const glm::mat4& parentWorld, const glm::mat4& local) {
    return MulAffine(parentWorld, local);
}

const glm::mat4& Transform::localMatrix() const {
    // Has its own flag, so moving a parent costs this transform a multiplication but no rebuild of
    // its local matrix.
    if (localDirty_) {
        localMatrix_ = Trs(localPosition_, localRotation_, localScale_);
        localDirty_ = false;
    }
    return localMatrix_;
}

void Transform::UpdateMatrix() const {
    if (!dirty_) return;
    const glm::mat4& local = localMatrix();
    if (parent_) {
        // The recursion climbs until it meets a clean ancestor or the root.
        parent_->UpdateMatrix();
        localToWorld_ = MulAffine(parent_->localToWorld_, local);
        // World rotation is the product of the rotations alone, so scale never has to be separated
        // from the matrix.
        worldRotation_ = parent_->worldRotation_ * localRotation_;
    } else {
        localToWorld_ = local;
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
    // Without this note the parent's next MarkChildrenDirty could skip this child and leave its
    // world matrix stale.
    if (parent_) parent_->NoteCleanChild(const_cast<Transform*>(this));
    ++g_recomputations;
}

void Transform::SetLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    localDirty_ = true;
    // MarkDirty returns at once on a dirty transform, so the hook is called directly here; that
    // way each set reports a change.
    if (dirty_)
        OnTransformChanged();
    else
        MarkDirty();
}
void Transform::SetLocalRotation(const glm::quat& q) {
    localRotation_ = Quat::Normalize(q);
    localDirty_ = true;
    if (dirty_)
        OnTransformChanged();
    else
        MarkDirty();
}
void Transform::SetLocalScale(const glm::vec3& s) {
    localScale_ = s;
    localDirty_ = true;
    if (dirty_)
        OnTransformChanged();
    else
        MarkDirty();
}
void Transform::SetLocalPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
    // Written straight to the field, since SetLocalRotation sets localDirty_ and reports the
    // change; the hook runs once for both values.
    localPosition_ = p;
    SetLocalRotation(q);
}
glm::vec3 Transform::localEulerAngles() const {
    return Quat::ToEuler(localRotation_);
}
void Transform::SetLocalEulerAngles(const glm::vec3& deg) {
    SetLocalRotation(Quat::Euler(deg));
}

glm::vec3 Transform::position() const {
    UpdateMatrix();
    return glm::vec3(localToWorld_[3]);
}
glm::quat Transform::rotation() const {
    UpdateMatrix();
    return worldRotation_;
}
// Multiplies scales per axis up the chain and ignores rotation: 3 under a parent of 2 gives 6.
// Under a rotated child of an unevenly scaled parent this is an approximation.
glm::vec3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Transform::SetPosition(const glm::vec3& p) {
    if (parent_)
        SetLocalPosition(glm::vec3(glm::inverse(parent_->localToWorldMatrix()) * glm::vec4(p, 1.f)));
    else
        SetLocalPosition(p);
}
void Transform::SetRotation(const glm::quat& q) {
    // Inverse of parent * local = world: the parent's rotation is removed from the left.
    SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}
void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
    SetPosition(p);
    SetRotation(q);
}
glm::vec3 Transform::eulerAngles() const {
    return Quat::ToEuler(rotation());
}
void Transform::SetEulerAngles(const glm::vec3& deg) {
    SetRotation(Quat::Euler(deg));
}

glm::vec3 Transform::forward() const {
    return rotation() * Vec3::forward;
}
glm::vec3 Transform::right() const {
    return rotation() * Vec3::right;
}
glm::vec3 Transform::up() const {
    return rotation() * Vec3::up;
}
void Transform::SetForward(const glm::vec3& dir) {
    SetRotation(Quat::LookRotation(dir, Vec3::up));
}

const glm::mat4& Transform::localToWorldMatrix() const {
    UpdateMatrix();
    return localToWorld_;
}
glm::mat4 Transform::worldToLocalMatrix() const {
    return glm::inverse(localToWorldMatrix());
}

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1.f));
}
glm::vec3 Transform::TransformDirection(const glm::vec3& d) const {
    return rotation() * d;
}
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& d) const {
    return glm::inverse(rotation()) * d;
}
glm::vec3 Transform::TransformVector(const glm::vec3& v) const {
    // The 3x3 part drops translation but keeps scale, unlike TransformDirection, which only
    // rotates.
    return glm::mat3(localToWorldMatrix()) * v;
}

// Multiplying on the right turns about the transform's own axes, on the left about the world axes.
static void RotateBy(Transform& t, const glm::quat& q, Space relativeTo) {
    if (relativeTo == Space::Self)
        t.SetLocalRotation(t.localRotation() * q);
    else
        t.SetRotation(q * t.rotation());
}
void Transform::Rotate(const glm::vec3& eulerDeg, Space relativeTo) {
    RotateBy(*this, Quat::Euler(eulerDeg), relativeTo);
}
void Transform::Rotate(const glm::vec3& axis, float angleDeg, Space relativeTo) {
    RotateBy(*this, Quat::AngleAxis(angleDeg, axis), relativeTo);
}
void Transform::RotateAround(const glm::vec3& point, const glm::vec3& axis, float angleDeg) {
    glm::quat q = Quat::AngleAxis(angleDeg, axis);
    glm::vec3 p = position();
    // Turns the offset from the pivot: 180 degrees about y around the origin takes (1,0,0) to
    // (-1,0,0). The next step turns the orientation by the same q.
    SetPosition(point + q * (p - point));
    SetRotation(q * rotation());
}
void Transform::Translate(const glm::vec3& v, Space relativeTo) {
    // Space::Self follows the own axes but is not scaled, so v is a distance in world units.
    SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(v) : v));
}
void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    glm::vec3 dir = target - position();
    // A target closer than about 1e-10 units gives no usable direction, so the rotation is left
    // alone.
    if (Vec3::SqrMagnitude(dir) < 1e-20f) return;
    SetRotation(Quat::LookRotation(dir, worldUp));
}
void Transform::LookAt(const Transform* target, const glm::vec3& worldUp) {
    if (target) LookAt(target->position(), worldUp);
}

// ------------------------------------------------------------------ hierarchy

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    // Null makes the transform parentless. Cycles and mixtures of asset and scene object are
    // refused before anything has changed.
    if (newParent == parent_) return;
    GameObject* go = gameObject();
    if (!go) return;
    // IsChildOf counts the transform itself, so this also refuses making it its own parent.
    if (newParent && newParent->IsChildOf(this)) {
        Log::Error("SetParent: '{}' cannot go under its own descendant '{}'", go->name,
                   newParent->gameObject()->name);
        return;
    }
    if (newParent && newParent->gameObject()->isAsset() != go->isAsset()) {
        Log::Error("SetParent: '{}' and '{}' are not both in the scene", go->name,
                   newParent->gameObject()->name);
        return;
    }
    glm::vec3 wp{}, ws{};
    glm::quat wr{};
    // World values have to be read while the old parent is still linked.
    if (worldPositionStays) {
        wp = position();
        wr = rotation();
        ws = lossyScale();
    }
    Transform* previous = parent_;
    ObjectAccess::Unlink(this);
    ObjectAccess::Link(this, newParent);
    if (worldPositionStays) {
        localDirty_ = true;
        if (newParent) {
            // The fields are written directly rather than through the setters, so the change is
            // reported once, by MarkDirty below.
            localPosition_ = glm::vec3(glm::inverse(newParent->localToWorldMatrix()) * glm::vec4(wp, 1.f));
            localRotation_ = Quat::Normalize(glm::inverse(newParent->rotation()) * wr);
            glm::vec3 ps = newParent->lossyScale();
            // World scale 6 under a parent of 2 becomes 3; an axis where the parent's scale is 0
            // gets 0 instead of a division by zero.
            localScale_ = {ps.x != 0 ? ws.x / ps.x : 0.f, ps.y != 0 ? ws.y / ps.y : 0.f,
                           ps.z != 0 ? ws.z / ps.z : 0.f};
        } else {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
    }
    // Cleared first because MarkDirty ignores a transform that is already dirty, and the hook has
    // to run after a change of parent.
    dirty_ = false;
    MarkDirty();
    if (!go->isAsset()) ObjectAccess::RefreshActive(go);
    ObjectAccess::NotifyParentChanged(this);
    ObjectAccess::NotifyChildrenChanged(previous);
    ObjectAccess::NotifyChildrenChanged(newParent);
}

void Transform::RemoveChild(Transform* c) {
    // A removed child left in this list would still be visited by the next MarkChildrenDirty.
    std::erase(cleanChildren_, c);
    for (size_t i = children_.size(); i-- > 0;)
        if (children_[i] == c) {
            children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

// Returns the live list, with const cast away so that SetSiblingIndex can reorder it in place;
// null for an asset without a parent.
static std::vector<Transform*>* Siblings(const Transform* t) {
    if (t->parent()) return const_cast<std::vector<Transform*>*>(&t->parent()->children());
    if (t->gameObject() && !t->gameObject()->isAsset())
        return const_cast<std::vector<Transform*>*>(&Scene::roots());
    return nullptr;
}

int Transform::GetSiblingIndex() const {
    auto* s = Siblings(this);
    if (!s) return 0;
    auto it = std::find(s->begin(), s->end(), this);
    return it == s->end() ? 0 : static_cast<int>(it - s->begin());
}

void Transform::SetSiblingIndex(int index) {
    auto* s = Siblings(this);
    if (!s) return;
    auto it = std::find(s->begin(), s->end(), this);
    if (it == s->end()) return;
    int from = static_cast<int>(it - s->begin());
    s->erase(it);
    // The index counts positions after removal: moving A to 2 in A B C D gives B C A D.
    // Out-of-range values go to the nearest end.
    index = std::clamp(index, 0, static_cast<int>(s->size()));
    s->insert(s->begin() + index, this);
    if (from != index) ObjectAccess::NotifyChildrenChanged(parent_);
}

void Transform::SetAsLastSibling() {
    auto* s = Siblings(this);
    if (s) SetSiblingIndex(static_cast<int>(s->size()) - 1);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    if (!ancestor) return false;
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

// Walks one child level per segment and skips empty segments, so "a//b" equals "a/b" and an empty
// path returns this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty() && t) {
        size_t slash = path.find('/');
        std::string_view seg = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (seg.empty()) continue;
        const Transform* next = nullptr;
        for (Transform* c : t->children_)
            if (c->gameObject()->name == seg) {
                // The first match is final: if two children are named "a" and only the second has
                // a "b", "a/b" yields null.
                next = c;
                break;
            }
        t = next;
    }
    return const_cast<Transform*>(t);
}

// Tests this transform before its children, then goes depth first in sibling order, so the first
// match in that order wins.
Transform* Transform::FindDeep(std::string_view name) const {
    if (gameObject() && gameObject()->name == name) return const_cast<Transform*>(this);
    for (Transform* c : children_)
        if (Transform* r = c->FindDeep(name)) return r;
    return nullptr;
}

}  // namespace engine
