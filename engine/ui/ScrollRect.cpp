/*
 * Moves a content rectangle behind a viewport in response to drags, wheel input, scrollbars and
 * leftover velocity. Drag and wheel handlers work out a target position, correct it with
 * CalculateOffset where the movement type calls for it, and hand it to SetContentAnchoredPosition,
 * which applies it and reports the change. LateUpdate springs back or glides between drags, and
 * during a drag it measures the velocity for the glide. Scrollbars are written without
 * notification, so their handlers don't feed the movement back.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

// The change event, velocity, drag state and scrollbar hooks are left out, so a copy starts at
// rest with no listeners.
ScrollRect::ScrollRect(const ScrollRect& o)
    : Behaviour<ScrollRect>(o),
      content(o.content),
      viewport(o.viewport),
      horizontal(o.horizontal),
      vertical(o.vertical),
      movementType(o.movementType),
      elasticity(o.elasticity),
      inertia(o.inertia),
      decelerationRate(o.decelerationRate),
      scrollSensitivity(o.scrollSensitivity),
      horizontalScrollbar(o.horizontalScrollbar),
      verticalScrollbar(o.verticalScrollbar) {}

void ScrollRect::RemapReferences(const CloneMap& map) {
    content = map.Map(content);
    viewport = map.Map(viewport);
    horizontalScrollbar = map.Map(horizontalScrollbar);
    verticalScrollbar = map.Map(verticalScrollbar);
}

RectTransform* ScrollRect::View() const {
    return viewport ? viewport.get() : RectOf(gameObject());
}

Rect ScrollRect::ViewBounds() const {
    RectTransform* v = View();
    return v ? v->rect() : Rect{};
}

Rect ScrollRect::ContentBounds() const {
    RectTransform* c = content.get();
    RectTransform* v = View();
    if (!c || !v) return {};
    const auto corners = c->GetWorldCorners();
    glm::vec2 mn(1e30f), mx(-1e30f);
    for (auto& w : corners) {
        const glm::vec2 p(v->InverseTransformPoint(w));
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
    }
    return Rect::MinMax(mn, mx);
}

// Returns the correction for content moved by delta, without moving it. With a view of 0..100 and
// content of 0..300, a delta of +20 puts the left edge at 20, so offset.x is -20.
glm::vec2 ScrollRect::CalculateOffset(glm::vec2 delta) const {
    glm::vec2 offset(0);
    if (movementType == MovementType::Unrestricted) return offset;
    const Rect view = ViewBounds();
    Rect cb = ContentBounds();
    cb.x += delta.x;
    cb.y += delta.y;
    // A content smaller than the view sticks to the view's top / left.
    for (int axis = 0; axis < 2; ++axis) {
        if ((axis == 0 && !horizontal) || (axis == 1 && !vertical)) continue;
        float cMin = cb.min()[axis], cMax = cb.max()[axis];
        const float vMin = view.min()[axis], vMax = view.max()[axis];
        const float csize = cMax - cMin, vsize = vMax - vMin;
        if (csize < vsize) {
            // Align the small content to the start of the view (left, or top).
            if (axis == 0)
                offset.x = vMin - cMin;
            else
                offset.y = vMax - cMax;
            continue;
        }
        if (cMin > vMin)
            offset[axis] = vMin - cMin;
        else if (cMax < vMax)
            offset[axis] = vMax - cMax;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(glm::vec2 p) {
    RectTransform* c = content.get();
    if (!c) return;
    const glm::vec2 cur = c->anchoredPosition();
    if (!horizontal) p.x = cur.x;
    if (!vertical) p.y = cur.y;
    // Scrollbars and listeners run only on a real change; LateUpdate may pass the position the
    // content already has.
    if (p != cur) {
        c->SetAnchoredPosition(p);
        UpdateScrollbars();
        onValueChanged.Invoke(normalizedPosition());
        OnContentMoved();
    }
}

// Fraction of the hidden width lying left of the view: view 0..100 over content -50..250 gives 50
// / 200 = 0.25. It isn't clamped, so content pulled past an edge reads below 0 or above 1.
float ScrollRect::horizontalNormalizedPosition() const {
    const Rect v = ViewBounds(), c = ContentBounds();
    if (c.width <= v.width) return v.xMin() > c.xMin() ? 1.0f : 0.0f;
    return (v.xMin() - c.xMin()) / (c.width - v.width);
}

float ScrollRect::verticalNormalizedPosition() const {
    const Rect v = ViewBounds(), c = ContentBounds();
    if (c.height <= v.height) return v.yMin() > c.yMin() ? 1.0f : 0.0f;
    return (v.yMin() - c.yMin()) / (c.height - v.height);
}

void ScrollRect::SetNormalizedPositionAxis(float value, int axis) {
    RectTransform* c = content.get();
    if (!c) return;
    const Rect v = ViewBounds(), cb = ContentBounds();
    const float hidden = cb.size()[axis] - v.size()[axis];
    // Inverse of the normalised getters: value 0.25 with 200 units hidden and a view starting at 0
    // wants the content's minimum at -50.
    const float wantMin = v.min()[axis] - value * hidden;
    const float shift = wantMin - cb.min()[axis];
    if (std::fabs(shift) < 1e-4f) return;
    glm::vec2 p = c->anchoredPosition();
    // Content local units may be scaled against the view; the anchored position moves in the parent's units.
    p[axis] += shift;
    c->SetAnchoredPosition(p);
    // Drops leftover velocity on this axis, otherwise LateUpdate would glide away from the
    // requested position.
    velocity_[axis] = 0;
    UpdateScrollbars();
    onValueChanged.Invoke(normalizedPosition());
    OnContentMoved();
}

void ScrollRect::SetNormalizedPosition(glm::vec2 v) {
    SetNormalizedPositionAxis(v.x, 0);
    SetNormalizedPositionAxis(v.y, 1);
}

void ScrollRect::UpdateScrollbars() {
    const Rect v = ViewBounds(), c = ContentBounds();
    if (Scrollbar* s = horizontalScrollbar.get()) {
        s->SetSize(c.width > 0 ? std::clamp(v.width / c.width, 0.0f, 1.0f) : 1.0f);
        s->SetValueWithoutNotify(horizontalNormalizedPosition());
    }
    if (Scrollbar* s = verticalScrollbar.get()) {
        s->SetSize(c.height > 0 ? std::clamp(v.height / c.height, 0.0f, 1.0f) : 1.0f);
        s->SetValueWithoutNotify(verticalNormalizedPosition());
    }
}

void ScrollRect::OnEnable() {
    // Removes hooks from an earlier enable first, so a scrollbar can't end up driving this view
    // twice.
    OnDisable();
    if (Scrollbar* s = horizontalScrollbar.get()) {
        hookH_ = s->onValueChanged.Add([this](float v) { SetHorizontalNormalizedPosition(v); });
        // Remembers the scrollbar actually hooked, because the public field may point elsewhere by
        // the time the handler is removed.
        hookedH_ = s;
    }
    if (Scrollbar* s = verticalScrollbar.get()) {
        hookV_ = s->onValueChanged.Add([this](float v) { SetVerticalNormalizedPosition(v); });
        hookedV_ = s;
    }
    UpdateScrollbars();
}

void ScrollRect::OnDisable() {
    if (Scrollbar* s = hookedH_.get()) s->onValueChanged.Remove(hookH_);
    if (Scrollbar* s = hookedV_.get()) s->onValueChanged.Remove(hookV_);
    hookedH_.reset();
    hookedV_.reset();
    dragging_ = false;
    velocity_ = {0, 0};
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
    velocity_ = {0, 0};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    RectTransform* v = View();
    if (!v || !content) return;
    glm::vec2 local;
    // From the press point, so the content stays under the finger across the drag threshold.
    if (!ScreenPointToLocalPointInRectangle(v, e.pressPosition, local)) return;
    pointerStartLocal_ = local;
    contentStartPosition_ = content->anchoredPosition();
    dragging_ = true;
}

namespace {
// Maps overshoot to a shorter stretch that keeps its sign and approaches viewSize: 100 units over
// a 100-unit view give (1 - 1 / 1.55) * 100, about 35.5.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}
}  // namespace

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_) return;
    RectTransform* v = View();
    glm::vec2 local;
    if (!v || !ScreenPointToLocalPointInRectangle(v, e.position, local)) return;
    // Measured from the start of the drag rather than the last event, so edge corrections don't
    // build up.
    glm::vec2 position = contentStartPosition_ + (local - pointerStartLocal_);
    const glm::vec2 offset = CalculateOffset(position - content->anchoredPosition());
    position += offset;
    if (movementType == MovementType::Elastic) {
        const Rect view = ViewBounds();
        // Adding offset put the content on the edge; subtracting the damped offset lets it out
        // again by the smaller amount.
        if (offset.x != 0) position.x -= RubberDelta(offset.x, view.width);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, view.height);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    // velocity_ is kept, for LateUpdate to continue as a glide.
    dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!content) return;
    glm::vec2 delta = e.scrollDelta;
    // Wheel up shows what is above: the content moves down.
    delta.y *= -1;
    if (vertical && !horizontal) {
        // With one axis enabled, the stronger wheel direction drives it, so a sideways wheel still
        // scrolls a vertical list.
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    glm::vec2 position = content->anchoredPosition() + delta * (60.0f * scrollSensitivity);
    if (movementType == MovementType::Clamped)
        position += CalculateOffset(position - content->anchoredPosition());
    SetContentAnchoredPosition(position);
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.get();
    if (!c) return;
    const float dt = Time::unscaledDeltaTime();
    const glm::vec2 offset = CalculateOffset({0, 0});
    if (!dragging_ && (offset != glm::vec2(0) || velocity_ != glm::vec2(0))) {
        glm::vec2 position = c->anchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            if (movementType == MovementType::Elastic && offset[axis] != 0) {
                // Spring back within about `elasticity` seconds.
                const float k = elasticity > 0 ? std::min(1.0f, dt / elasticity) : 1.0f;
                position[axis] += offset[axis] * k;
                // The spring covers a fraction per frame (dt 0.02 and elasticity 0.1 turn 50 into
                // 40) and would only creep towards the edge, so a rest under half a unit is added
                // at once.
                if (std::fabs(offset[axis]) * (1 - k) < 0.5f) position[axis] += offset[axis] * (1 - k);
                velocity_[axis] = 0;
            } else if (inertia) {
                // Raising the rate to dt makes the decay independent of frame length: two
                // half-second steps keep 0.367 * 0.367 = 0.135.
                velocity_[axis] *= std::pow(decelerationRate, dt);
                if (std::fabs(velocity_[axis]) < 1) velocity_[axis] = 0;
                position[axis] += velocity_[axis] * dt;
            } else {
                velocity_[axis] = 0;
            }
        }
        if (movementType == MovementType::Clamped)
            position += CalculateOffset(position - c->anchoredPosition());
        SetContentAnchoredPosition(position);
    }
    if (dragging_ && inertia && dt > 0 && hasPrev_) {
        // Blends towards the latest speed with weight dt * 10, so one jerky frame doesn't set the
        // glide and holding still before release lets it fade. hasPrev_ skips the first frame,
        // which has no earlier position.
        const glm::vec2 v = (c->anchoredPosition() - prevPosition_) / dt;
        velocity_ += (v - velocity_) * std::min(1.0f, dt * 10);
    }
    prevPosition_ = c->anchoredPosition();
    hasPrev_ = true;
}

}  // namespace engine::ui
