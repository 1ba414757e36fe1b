/*
 * Turns pointer, wheel and frame-time input into one scroll position measured in items, and
 * reports moves and selections through two callbacks. The pointer handlers set flags and record
 * where a drag began; Step, called from Update, then plays the running animation, pulls back from
 * the ends or applies inertia. Step also measures velocity_ during a drag, lets it decay after
 * release, and hands over to ScrollTo to finish on a whole item. Position changes go through
 * UpdatePosition, so cells hooked to onValueChanged follow them.
 */
#include "engine/ui/SnapScrollView.h"

#include "engine/core/Time.h"

#include <algorithm>

namespace engine::ui {

// Settings and item count are copied, while position, velocity, drag and animation start afresh.
// The callbacks are not copied: SnapScrollView::Initialize stores a lambda holding its own `this`,
// and a copy of that would move the first view's cells.
SnapScroller::SnapScroller(const SnapScroller& o)
    : Behaviour<SnapScroller>(o),
      viewport(o.viewport),
      scrollDirection(o.scrollDirection),
      movementType(o.movementType),
      elasticity(o.elasticity),
      scrollSensitivity(o.scrollSensitivity),
      inertia(o.inertia),
      decelerationRate(o.decelerationRate),
      snapEnabled(o.snapEnabled),
      snapVelocityThreshold(o.snapVelocityThreshold),
      snapDuration(o.snapDuration),
      snapEase(o.snapEase),
      draggable(o.draggable),
      itemsPerViewport(o.itemsPerViewport),
      totalCount_(o.totalCount_) {}

float SnapScroller::ViewportSize() const {
    const RectTransform* v = viewport ? viewport.get() : RectOf(gameObject());
    if (!v) return 1;
    const Rect r = v->rect();
    return std::max(1.0f, scrollDirection == Direction::Horizontal ? r.width : r.height);
}

// Signed distance that brings p back into [0, totalCount_ - 1], or 0 when it is already inside.
// With 5 items, -0.5 gives 0.5 and 4.25 gives -0.25.
float SnapScroller::CalculateOffset(float p) const {
    if (movementType == MovementType::Unrestricted || totalCount_ == 0) return 0;
    if (p < 0) return -p;
    if (p > totalCount_ - 1) return (totalCount_ - 1) - p;
    return 0;
}

void SnapScroller::UpdatePosition(float p) {
    position_ = p;
    if (onValueChanged) onValueChanged(p);
}

void SnapScroller::JumpTo(int index) {
    if (index < 0 || index >= totalCount_) return;
    autoScrolling_ = false;
    velocity_ = 0;
    if (onSelectionChanged) onSelectionChanged(index);
    UpdatePosition(static_cast<float>(index));
}

// With a positive duration this only records the animation, and Step does the moving. It starts
// from the current position, so interrupting another animation causes no jump, but that
// animation's onComplete is replaced without being called.
void SnapScroller::ScrollTo(float target, float duration, Ease ease, std::function<void()> onComplete) {
    if (duration <= 0) {
        JumpTo(static_cast<int>(std::nearbyint(target)));
        if (onComplete) onComplete();
        return;
    }
    autoScrolling_ = true;
    animFrom_ = position_;
    animTo_ = target;
    animDuration_ = duration;
    animElapsed_ = 0;
    animEase_ = ease;
    animDone_ = std::move(onComplete);
    velocity_ = 0;
    if (onSelectionChanged && totalCount_ > 0)
        onSelectionChanged(std::clamp(static_cast<int>(std::nearbyint(target)), 0, totalCount_ - 1));
}

void SnapScroller::OnPointerDown(PointerEventData&) {
    if (!draggable) return;
    hold_ = true;
    velocity_ = 0;
    autoScrolling_ = false;
}

void SnapScroller::OnPointerUp(PointerEventData&) {
    if (!draggable) return;
    // A press released without a drag still snaps to a cell.
    if (hold_ && snapEnabled && !dragging_)
        ScrollTo(std::nearbyint(std::clamp(position_, 0.0f, std::max(0.0f, totalCount_ - 1.0f))),
                 snapDuration, snapEase);
    hold_ = false;
}

void SnapScroller::OnBeginDrag(PointerEventData& e) {
    if (!draggable) return;
    hold_ = false;
    dragging_ = true;
    autoScrolling_ = false;
    velocity_ = 0;
    dragStartPosition_ = position_;
    dragStartCursor_ = scrollDirection == Direction::Horizontal ? -e.pressPosition.x : e.pressPosition.y;
}

void SnapScroller::OnDrag(PointerEventData& e) {
    if (!draggable || !dragging_) return;
    // Screen pixels to canvas units of the viewport, then to items.
    const RectTransform* v = viewport ? viewport.get() : RectOf(gameObject());
    const float unitsPerPixel =
        v ? 1.0f / std::max(1e-6f, std::fabs(scrollDirection == Direction::Horizontal ? v->lossyScale().x
                                                                                      : v->lossyScale().y))
          : 1.0f;
    const float cursor = scrollDirection == Direction::Horizontal ? -e.position.x : e.position.y;
    // Measured from the start of the drag, not the last event, so end resistance does not build
    // up. At scale 2, 100 pixels are 50 units; with a 500-unit viewport, 5 items per viewport and
    // sensitivity 1, that moves 0.5 item.
    float p = dragStartPosition_ + (cursor - dragStartCursor_) * unitsPerPixel / ViewportSize() *
                                       itemsPerViewport * scrollSensitivity;
    const float offset = CalculateOffset(p);
    p += offset;
    // Three quarters of the overshoot remain: a raw p of -2 was just moved to 0 and now becomes
    // -1.5.
    if (movementType == MovementType::Elastic && offset != 0) p -= offset * 0.75f;  // resist beyond the ends
    UpdatePosition(p);
}

void SnapScroller::OnEndDrag(PointerEventData&) {
    dragging_ = false;
}

void SnapScroller::OnScroll(PointerEventData& e) {
    if (!draggable || totalCount_ == 0) return;
    const float delta = scrollDirection == Direction::Horizontal ? e.scrollDelta.x : -e.scrollDelta.y;
    const int target =
        std::clamp(static_cast<int>(std::nearbyint(position_)) + (delta > 0 ? 1 : -1), 0, totalCount_ - 1);
    ScrollTo(static_cast<float>(target), snapDuration, snapEase);
}

void SnapScroller::Update() {
    Step(Time::unscaledDeltaTime());
}

void SnapScroller::Step(float dt) {
    if (dt <= 0) return;
    const float offset = CalculateOffset(position_);
    if (autoScrolling_) {
        animElapsed_ += dt;
        const float t = animDuration_ > 0 ? std::min(1.0f, animElapsed_ / animDuration_) : 1.0f;
        UpdatePosition(animFrom_ + (animTo_ - animFrom_) * Evaluate(animEase_, t));
        if (t >= 1) {
            autoScrolling_ = false;
            // Moved out before the call, so a callback that starts another ScrollTo can store its
            // own animDone_ without losing it here.
            auto done = std::move(animDone_);
            animDone_ = nullptr;
            if (done) done();
        }
    } else if (!(dragging_ || hold_) && (offset != 0 || velocity_ != 0)) {
        float p = position_;
        if (movementType == MovementType::Elastic && offset != 0) {
            // Closes a share of the gap per step: dt 0.02 with elasticity 0.1 gives k = 0.2, so an
            // offset of 1 shrinks to 0.8. Once under 0.01 would remain, the position goes straight
            // to the end.
            const float k = elasticity > 0 ? std::min(1.0f, dt / elasticity) : 1.0f;
            p += offset * k;
            velocity_ = 0;
            if (std::fabs(offset * (1 - k)) < 0.01f) p = position_ + offset;
        } else if (inertia) {
            // decelerationRate is the share of velocity left after one second, whatever the frame
            // rate: 0.03 leaves about 0.17 after half a second.
            velocity_ *= std::pow(decelerationRate, dt);
            if (std::fabs(velocity_) < 0.001f) velocity_ = 0;
            p += velocity_ * dt;
            if (snapEnabled && std::fabs(velocity_) < snapVelocityThreshold) {
                const float target = std::clamp(std::nearbyint(p), 0.0f, std::max(0.0f, totalCount_ - 1.0f));
                UpdatePosition(p);
                ScrollTo(target, snapDuration, snapEase);
                // The early return skips the update at the bottom, and a stale value would distort
                // the next drag's velocity.
                prevPosition_ = position_;
                return;
            }
        } else {
            velocity_ = 0;
        }
        if (movementType == MovementType::Clamped) p += CalculateOffset(p);
        UpdatePosition(p);
        if (velocity_ == 0 && CalculateOffset(p) == 0 && snapEnabled &&
            std::fabs(p - std::nearbyint(p)) > 1e-4f)
            ScrollTo(std::nearbyint(p), snapDuration, snapEase);
    }
    if (dragging_ && inertia) {
        const float v = (position_ - prevPosition_) / dt;
        velocity_ += (v - velocity_) * std::min(1.0f, dt * 10);
    }
    // Catches a rest between items without velocity, such as a drag released with inertia off. The
    // tolerance keeps rounding residue from restarting the snap and repeating onSelectionChanged.
    if (!dragging_ && !autoScrolling_ && velocity_ == 0 && !hold_ && snapEnabled && offset == 0 &&
        totalCount_ > 0 && std::fabs(position_ - std::nearbyint(position_)) > 1e-4f)
        ScrollTo(std::nearbyint(position_), snapDuration, snapEase);
    prevPosition_ = position_;
}

}  // namespace engine::ui
