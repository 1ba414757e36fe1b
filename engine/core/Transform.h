#pragma once
// Position, rotation and scale of a GameObject, and its place in the hierarchy.
//
// Frames: left-handed, y up, z forward (see Math.h). Angles in degrees. Local values are
// relative to the parent; world values to the scene. The local-to-world matrix is cached and
// recomputed only when this transform or one of its parents changed (dirty flags), so reading
// world values of thousands of still objects costs nothing per frame.
//
// SetParent keeps the world position, rotation and scale by default (worldPositionStays).

#include "engine/core/Component.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <string_view>
#include <vector>

namespace engine {

enum class Space { Self, World };

class Transform : public Behaviour<Transform> {
public:
    Transform() = default;
    // A copy has the local values and no place in a hierarchy.
    Transform(const Transform& other);
    ~Transform() override;

    // --- local values (relative to the parent) ---
    const glm::vec3& localPosition() const { return localPosition_; }
    const glm::quat& localRotation() const { return localRotation_; }
    const glm::vec3& localScale() const { return localScale_; }
    void SetLocalPosition(const glm::vec3& p);
    void SetLocalRotation(const glm::quat& q);
    void SetLocalScale(const glm::vec3& s);
    void SetLocalPositionAndRotation(const glm::vec3& p, const glm::quat& q);
    // Degrees in [0, 360) (see Quat::ToEuler).
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& deg);

    // --- world values ---
    glm::vec3 position() const;
    glm::quat rotation() const;
    // World scale, exact without rotated non-uniform scale in the parents (as usual).
    glm::vec3 lossyScale() const;
    void SetPosition(const glm::vec3& p);
    void SetRotation(const glm::quat& q);
    void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);
    glm::vec3 eulerAngles() const;
    void SetEulerAngles(const glm::vec3& deg);

    // World axes of this transform (unit length).
    glm::vec3 forward() const;
    glm::vec3 right() const;
    glm::vec3 up() const;
    // Turn so that forward points along `dir` (world), keeping up toward world y.
    void SetForward(const glm::vec3& dir);

    const glm::mat4& localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    // Translation, rotation and scale of the local values (to the parent's space).
    const glm::mat4& localMatrix() const;
    // The world matrix of a child with `local` under a parent at `parentWorld`, computed as the
    // transforms compute theirs (the same floating-point result).
    static glm::mat4 ChildToWorld(const glm::mat4& parentWorld, const glm::mat4& local);

    glm::vec3 TransformPoint(const glm::vec3& p) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 TransformDirection(const glm::vec3& d) const;  // rotation only
    glm::vec3 InverseTransformDirection(const glm::vec3& d) const;
    glm::vec3 TransformVector(const glm::vec3& v) const;  // rotation and scale

    // Euler degrees; Space::Self applies after the current rotation, World before it.
    void Rotate(const glm::vec3& eulerDeg, Space relativeTo = Space::Self);
    void Rotate(const glm::vec3& axis, float angleDeg, Space relativeTo = Space::Self);
    void RotateAround(const glm::vec3& worldPoint, const glm::vec3& worldAxis, float angleDeg);
    void Translate(const glm::vec3& v, Space relativeTo = Space::Self);
    void LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp = {0, 1, 0});
    void LookAt(const Transform* target, const glm::vec3& worldUp = {0, 1, 0});

    // --- hierarchy ---
    Transform* parent() const { return parent_; }
    // null parent makes a root of the scene. An asset's transform stays among assets.
    // Virtual so that a derived transform can keep more than the world pose.
    virtual void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root() const;
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const { return children_.at(index); }
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform* ancestor) const;  // true for itself too

    // Path of child names relative to this transform ("A/B"); inactive children included.
    Transform* Find(std::string_view path) const;
    // First in this subtree (itself included, depth first, inactive included) with that name.
    Transform* FindDeep(std::string_view name) const;

    // A ui::RectTransform (tested often while laying out: cheaper than a dynamic_cast).
    bool isRectTransform() const { return isRect_; }

    // Number of world-matrix recomputations since start (for tests and benchmarks).
    static uint64_t matrixRecomputations();

protected:
    // Called when the world matrix of this transform became stale (for derived transforms).
    virtual void OnTransformChanged() {}
    bool isRect_ = false;  // set by ui::RectTransform only

private:
    friend class GameObject;
    friend class Scene;
    friend struct ObjectAccess;
    void MarkDirty();
    void MarkChildrenDirty();
    void UpdateMatrix() const;
    void RemoveChild(Transform* c);

    glm::vec3 localPosition_{0.f};
    glm::quat localRotation_{1.f, 0.f, 0.f, 0.f};
    glm::vec3 localScale_{1.f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    mutable glm::mat4 localMatrix_{1.f};  // T * R * S of the local values
    mutable glm::mat4 localToWorld_{1.f};
    mutable glm::quat worldRotation_{1.f, 0.f, 0.f, 0.f};
    mutable bool dirty_ = true;       // world matrix stale (then so are the children's)
    mutable bool localDirty_ = true;  // local matrix stale
    // Children whose world matrix may have been made since this one's went stale: the only ones
    // MarkDirty must visit (the others are stale already), unless `cleanAll_` says any may be.
    // Thousands of children under a turning parent, few of them read, then cost few visits.
    mutable std::vector<Transform*> cleanChildren_;
    mutable bool cleanAll_ = false;
    void NoteCleanChild(Transform* child) const;
};

}  // namespace engine
