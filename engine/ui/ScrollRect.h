#pragma once
// Scroll view: content moved inside a viewport by drag, wheel and inertia, with elastic or clamped edges,
// optional scrollbars. Normalised positions run 0..1 (x: left to right, y: bottom to top).

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class ScrollRect : public Behaviour<ScrollRect>,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // the object itself when not set
    bool horizontal = true, vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept after one second
    float scrollSensitivity = 1;      // canvas units per wheel line are 60 × this
    Ref<Scrollbar> horizontalScrollbar, verticalScrollbar;
    Event<glm::vec2> onValueChanged;

    ScrollRect() = default;
    ScrollRect(const ScrollRect& o);

    glm::vec2 velocity() const { return velocity_; }
    void SetVelocity(glm::vec2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = {0, 0}; }
    bool isDragging() const { return dragging_; }

    glm::vec2 normalizedPosition() const {
        return {horizontalNormalizedPosition(), verticalNormalizedPosition()};
    }
    void SetNormalizedPosition(glm::vec2 v);
    float horizontalNormalizedPosition() const;
    float verticalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedPositionAxis(v, 0); }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedPositionAxis(v, 1); }

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;
    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;
    void RemapReferences(const CloneMap& map) override;

    // Content and viewport bounds in the viewport's local coordinates.
    Rect ContentBounds() const;
    Rect ViewBounds() const;

protected:
    RectTransform* View() const;
    // How far the content must move to be back inside its bounds, per axis.
    glm::vec2 CalculateOffset(glm::vec2 delta) const;
    void SetContentAnchoredPosition(glm::vec2 p);
    void SetNormalizedPositionAxis(float v, int axis);
    void UpdateScrollbars();
    virtual void OnContentMoved() {}

    glm::vec2 velocity_{0, 0};
    bool dragging_ = false;
    glm::vec2 pointerStartLocal_{0, 0}, contentStartPosition_{0, 0}, prevPosition_{0, 0};
    bool hasPrev_ = false;

private:
    // The scrollbars' handlers this view added (removed again when it is disabled).
    Ref<Scrollbar> hookedH_, hookedV_;
    uint64_t hookH_ = 0, hookV_ = 0;
};

}  // namespace engine::ui
