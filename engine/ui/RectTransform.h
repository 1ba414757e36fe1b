#pragma once
// The transform of a UI element: a rectangle placed in its parent's rectangle by anchors, pivot,
// anchored position and size delta (see LayoutMath.h). Units are canvas units; the canvas root
// scales them to screen pixels, so world coordinates of an overlay canvas are screen pixels, y up,
// origin at the lower left.
//
// Add it in place of the Transform: go->AddComponent<RectTransform>(). Setting localPosition directly
// (or the world position) is allowed; the anchored position follows it.

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/LayoutMath.h"

#include <array>
#include <glm/vec2.hpp>

namespace engine::ui {

class RectTransform : public Behaviour<RectTransform, Transform> {
public:
    RectTransform() { isRect_ = true; }
    RectTransform(const RectTransform& o);

    glm::vec2 anchorMin() const { return anchorMin_; }
    glm::vec2 anchorMax() const { return anchorMax_; }
    glm::vec2 pivot() const { return pivot_; }
    glm::vec2 anchoredPosition() const {
        Sync();
        return anchoredPosition_;
    }
    glm::vec2 sizeDelta() const { return sizeDelta_; }
    // Lower-left and upper-right corners relative to the anchors (the engine's offsetMin / offsetMax).
    glm::vec2 offsetMin() const;
    glm::vec2 offsetMax() const;

    void SetAnchorMin(glm::vec2 v);
    void SetAnchorMax(glm::vec2 v);
    void SetPivot(glm::vec2 v);
    void SetAnchoredPosition(glm::vec2 v);
    void SetSizeDelta(glm::vec2 v);
    void SetOffsetMin(glm::vec2 v);
    void SetOffsetMax(glm::vec2 v);
    // All at once, with a single refresh of the subtree.
    void SetLayout(glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot, glm::vec2 anchoredPosition,
                   glm::vec2 sizeDelta);

    enum class Axis { Horizontal, Vertical };
    // Sets the size along one axis keeping the anchors (sizeDelta changes by the difference).
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // The rectangle in local coordinates (the pivot at the origin).
    Rect rect() const;
    // World corners: lower left, upper left, upper right, lower right.
    std::array<glm::vec3, 4> GetWorldCorners() const;
    // The rectangle's bounding box in world (screen pixel) coordinates.
    Rect WorldRect() const;

    // Recomputes the local position of this element and of every element below it from the anchors
    // (after a parent's rectangle changed). Setters call it themselves.
    void RefreshLayout();

    // The rectangle of any transform's parent: its RectTransform's rect, or an empty one.
    static Rect ParentRect(const Transform* t);

    // Moved to another parent, or copied under one: the anchors apply in the new parent at once.
    void OnTransformParentChanged() override { RefreshLayout(); }
    void OnTransformChildrenChanged() override;

private:
    void Sync() const;  // takes over a localPosition written from outside
    void Apply();       // writes the local position and refreshes the children
    void ApplyIn(const Rect& parentRect);
    glm::vec2 AnchorReference() const;
    glm::vec2 AnchorReferenceIn(const Rect& parentRect) const;
    Rect RectIn(const Rect& parentRect) const;

    glm::vec2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f};
    mutable glm::vec2 anchoredPosition_{0, 0};
    glm::vec2 sizeDelta_{100, 100};
    // What the anchored position was last derived against.
    mutable const Transform* syncedParent_ = nullptr;
    mutable glm::vec2 syncedRef_{0, 0};
    mutable glm::vec2 syncedLocal_{0, 0};
    mutable bool synced_ = false;
    // A copy keeps its anchored position wherever it is put (the local position is rewritten from it).
    mutable bool keepAnchored_ = false;
};

// Screen point (pixels, origin lower left) to a point in `rt`'s local rectangle coordinates, for an
// overlay canvas (no camera). False when the element's plane is seen edge on.
bool ScreenPointToLocalPointInRectangle(const RectTransform* rt, glm::vec2 screenPoint,
                                        glm::vec2& localPoint);
bool RectangleContainsScreenPoint(const RectTransform* rt, glm::vec2 screenPoint);

// The RectTransform of an object (null when it has a plain Transform).
inline RectTransform* RectOf(const Transform* t) {
    return t && t->isRectTransform() ? static_cast<RectTransform*>(const_cast<Transform*>(t)) : nullptr;
}
inline RectTransform* RectOf(const GameObject* go) {
    return go ? RectOf(go->transform()) : nullptr;
}

}  // namespace engine::ui
