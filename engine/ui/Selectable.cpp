/*
 * Implements how the controls react to pointer, selection and submit events. Selectable reduces
 * events to three flags, from which UpdateTint picks the target graphic's tint together with
 * IsInteractable. Toggle, Slider and Scrollbar pass changes through a private Set that adjusts or
 * refuses the value, refreshes the visuals and raises the event last. Slider and Scrollbar place
 * their parts by anchors, as fractions of the parent rectangle, and convert pointer positions back
 * to such fractions.
 */
#include "engine/ui/Selectable.h"

#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

// ---------------------------------------------------------------- Selectable

bool Selectable::IsInteractable() const {
    return interactable_ && GroupInteractable(transform());
}

void Selectable::Select() {
    if (IsInteractable()) EventSystem::Current().SetSelectedGameObject(gameObject());
}

// The tests run in order of priority: disabled, pressed, highlighted, selected, normal. A press
// keeps its colour after the pointer slides off, and the multiplier scales alpha too.
void Selectable::UpdateTint() {
    Graphic* g = targetGraphic.get();
    if (!g || transition != Transition::ColorTint) return;
    glm::vec4 c = colors.normalColor;
    if (!IsInteractable())
        c = colors.disabledColor;
    else if (isPointerDown_ && isPointerInside_)
        c = colors.pressedColor;
    else if (isPointerDown_)
        c = colors.pressedColor;
    else if (isPointerInside_)
        c = colors.highlightedColor;
    else if (hasSelection_)
        c = colors.selectedColor;
    g->tint = c * colors.colorMultiplier;
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left || !IsInteractable()) return;
    Select();
    isPointerDown_ = true;
    UpdateTint();
}
// No interactable test, so a control disabled in mid-press still drops its pressed state.
void Selectable::OnPointerUp(PointerEventData& e) {
    isPointerDown_ = false;
    UpdateTint();
}
void Selectable::OnPointerEnter(PointerEventData&) {
    // Recorded even while not interactable, so the right colour appears once the control is
    // interactable again.
    isPointerInside_ = true;
    UpdateTint();
}
void Selectable::OnPointerExit(PointerEventData&) {
    isPointerInside_ = false;
    UpdateTint();
}
void Selectable::OnSelect(BaseEventData&) {
    hasSelection_ = true;
    UpdateTint();
}
void Selectable::OnDeselect(BaseEventData&) {
    hasSelection_ = false;
    UpdateTint();
}
void Selectable::OnEnable() {
    UpdateTint();
}
void Selectable::OnDisable() {
    // Clears the flags, so a control enabled again later doesn't come back looking pressed or
    // hovered.
    isPointerDown_ = isPointerInside_ = hasSelection_ = false;
    if (Graphic* g = targetGraphic.get(); g && transition == Transition::ColorTint)
        g->tint = colors.normalColor;
}

// ---------------------------------------------------------------- Button

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left || !isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}
void Button::OnSubmit(BaseEventData&) {
    if (isActiveAndEnabled() && IsInteractable()) onClick.Invoke();
}

// ---------------------------------------------------------------- Toggle

ToggleGroup* Toggle::group() const {
    return group_.get();
}

// Leaves the old group before joining the new one. An inactive toggle only stores the reference
// and registers in OnEnable; an active one that is on switches the new group's others off.
void Toggle::SetGroup(ToggleGroup* g) {
    if (group_.get() == g) return;
    if (ToggleGroup* old = group_.get()) old->UnregisterToggle(this);
    group_ = g;
    if (g && isActiveAndEnabled()) g->RegisterToggle(this);
    if (g && isOn_ && isActiveAndEnabled()) g->NotifyToggleOn(this);
}

void Toggle::ShowGraphic() {
    if (Graphic* g = graphic.get()) g->tint.a = isOn_ ? 1.0f : 0.0f;
}

void Toggle::Set(bool v, bool notify) {
    if (isOn_ == v) {
        ShowGraphic();
        return;
    }
    // Inside a group that must keep one toggle on, the last one on stays on.
    ToggleGroup* g = group_.get();
    // isOn_ is still true here, so this toggle can be in the list itself and is left out of the
    // search. With A on and B off, switching A off is refused without an event.
    if (!v && g && isActiveAndEnabled() && !g->allowSwitchOff) {
        bool otherOn = false;
        for (Toggle* t : g->ActiveToggles()) otherOn |= t != this;
        if (!otherOn) return;
    }
    // Set before the group is told, so handlers of the toggles being switched off already see this
    // one on. Their events come before this toggle's own.
    isOn_ = v;
    if (v && g && isActiveAndEnabled()) g->NotifyToggleOn(this, notify);
    ShowGraphic();
    if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left || !isActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}
void Toggle::OnSubmit(BaseEventData&) {
    if (isActiveAndEnabled() && IsInteractable()) SetIsOn(!isOn_);
}
void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = group_.get()) {
        g->RegisterToggle(this);
        // Silent: if several toggles of a group start on, the last one enabled stays on and the
        // others go off without events.
        if (isOn_) g->NotifyToggleOn(this, false);
    }
    ShowGraphic();
}
void Toggle::OnDisable() {
    Selectable::OnDisable();
    // A disabled toggle keeps isOn_ but no longer counts as the group's one toggle that is on.
    if (ToggleGroup* g = group_.get()) g->UnregisterToggle(this);
}
void Toggle::OnDestroy() {
    if (ToggleGroup* g = group_.get()) g->UnregisterToggle(this);
}
void Toggle::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    graphic = map.Map(graphic);
    group_ = map.Map(group_);
}

// SetGroup and OnEnable may both register the same toggle, hence the duplicate test. Order matters
// to EnsureValidState, which picks the front entry.
void ToggleGroup::RegisterToggle(Toggle* t) {
    std::erase_if(toggles_, [](const Ref<Toggle>& r) { return !r; });
    if (std::none_of(toggles_.begin(), toggles_.end(), [&](const Ref<Toggle>& r) { return r.get() == t; }))
        toggles_.emplace_back(t);
}
void ToggleGroup::UnregisterToggle(Toggle* t) {
    std::erase_if(toggles_, [&](const Ref<Toggle>& r) { return !r || r.get() == t; });
}
void ToggleGroup::NotifyToggleOn(Toggle* on, bool notify) {
    for (auto& r : toggles_) {
        Toggle* t = r.get();
        if (!t || t == on || !t->isOn_) continue;
        t->isOn_ = false;
        t->ShowGraphic();
        if (notify) t->onValueChanged.Invoke(false);
    }
}
bool ToggleGroup::AnyTogglesOn() const {
    return !ActiveToggles().empty();
}
std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (auto& r : toggles_)
        if (r && r->isOn_) out.push_back(r.get());
    return out;
}
void ToggleGroup::SetAllTogglesOff(bool notify) {
    const bool old = allowSwitchOff;
    // Lifted for the loop, since Set would otherwise refuse to switch off the last toggle. The
    // loop runs over a copy because handlers may register or unregister toggles.
    allowSwitchOff = true;
    for (auto& r : std::vector<Ref<Toggle>>(toggles_))
        if (r) r->Set(false, notify);
    allowSwitchOff = old;
}
// If one toggle must be on and none is, switches on the first registered one, with its event.
void ToggleGroup::EnsureValidState() {
    if (!allowSwitchOff && !AnyTogglesOn() && !toggles_.empty() && toggles_.front())
        toggles_.front()->SetIsOn(true);
}

// ---------------------------------------------------------------- slider and scrollbar helpers

namespace {

int AxisOf(SliderDirection d) {
    return d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft ? 0 : 1;
}
bool Reversed(SliderDirection d) {
    return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom;
}

// Sets anchors of `rt` along `axis` to [a, b] of its parent, keeping zero offsets on that axis.
void SetAnchorsAlong(RectTransform* rt, int axis, float a, float b) {
    glm::vec2 mn = rt->anchorMin(), mx = rt->anchorMax(), pos = rt->anchoredPosition(),
              delta = rt->sizeDelta();
    // Only the chosen axis of the anchors changes; position and size delta go back as read, so
    // existing offsets survive.
    mn[axis] = a;
    mx[axis] = b;
    rt->SetLayout(mn, mx, rt->pivot(), pos, delta);
}

// The pointer's fraction along the parent rectangle of `handle` (or of `self` when there is none).
bool PointerFraction(const RectTransform* area, const PointerEventData& e, int axis, glm::vec2 offset,
                     float& fraction) {
    glm::vec2 local;
    if (!area || !ScreenPointToLocalPointInRectangle(area, e.position, local)) return false;
    const Rect r = area->rect();
    const float len = r.size()[axis];
    if (len <= 0) return false;
    // Offset shifts the pointer back to the handle's centre: local 60 with offset 10 on a 0..200
    // rectangle gives 0.25. On a false return, fraction is left unwritten.
    fraction = std::clamp(((local - offset)[axis] - r.min()[axis]) / len, 0.0f, 1.0f);
    return true;
}

}  // namespace

// ---------------------------------------------------------------- Slider

Slider::Slider(const Slider& o)
    : Behaviour<Slider, Selectable>(o),
      fillRect(o.fillRect),
      handleRect(o.handleRect),
      direction(o.direction),
      minValue(o.minValue),
      maxValue(o.maxValue),
      wholeNumbers(o.wholeNumbers),
      value_(o.value_) {}

void Slider::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    fillRect = map.Map(fillRect);
    handleRect = map.Map(handleRect);
}

float Slider::normalizedValue() const {
    // Equal bounds would divide by zero. A reversed range works: value 4 between min 10 and max 0
    // gives -6 / -10 = 0.6.
    if (maxValue == minValue) return 0;
    return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float v) {
    SetValue(minValue + (maxValue - minValue) * v);
}

void Slider::Set(float v, bool notify) {
    // std::clamp needs its bounds in order, and minValue may be above maxValue.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::nearbyint(v);
    const bool changed = v != value_;
    value_ = v;
    // Runs even for an unchanged value, as range or direction may have been edited since. The
    // event waits until the visuals match.
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(value_);
}

// The fill spans from the starting end to the value and the handle's two anchors meet there: n =
// 0.25 gives a fill of 0..0.25, or 0.75..1 when reversed.
void Slider::UpdateVisuals() {
    const int axis = AxisOf(direction);
    const float n = normalizedValue();
    const bool rev = Reversed(direction);
    if (RectTransform* f = fillRect.get()) {
        if (rev)
            SetAnchorsAlong(f, axis, 1 - n, 1);
        else
            SetAnchorsAlong(f, axis, 0, n);
    }
    if (RectTransform* h = handleRect.get()) {
        const float at = rev ? 1 - n : n;
        SetAnchorsAlong(h, axis, at, at);
    }
}

// Measures in the handle's parent first, because the handle's anchors are fractions of that
// rectangle; the fill's parent and then the slider itself are fallbacks.
void Slider::UpdateDrag(const PointerEventData& e) {
    const RectTransform* area = nullptr;
    if (RectTransform* h = handleRect.get(); h && RectOf(h->parent()))
        area = RectOf(h->parent());
    else if (RectTransform* f = fillRect.get(); f && RectOf(f->parent()))
        area = RectOf(f->parent());
    if (!area) area = RectOf(gameObject());
    float frac;
    if (!PointerFraction(area, e, AxisOf(direction), offset_, frac)) return;
    SetNormalizedValue(Reversed(direction) ? 1 - frac : frac);
}

void Slider::OnPointerDown(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left || !IsInteractable()) return;
    Selectable::OnPointerDown(e);
    offset_ = {0, 0};
    // Pressing the handle keeps the grab point under the pointer; elsewhere the value jumps to the pointer.
    if (RectTransform* h = handleRect.get(); h && RectangleContainsScreenPoint(h, e.position)) {
        glm::vec2 local;
        if (ScreenPointToLocalPointInRectangle(h, e.position, local)) offset_ = local - h->rect().center();
    } else {
        UpdateDrag(e);
    }
}

void Slider::OnDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left || !IsInteractable()) return;
    UpdateDrag(e);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    // Fits the stored value to the current range and refreshes the visuals, without an event.
    Set(value_, false);
}

// ---------------------------------------------------------------- Scrollbar

Scrollbar::Scrollbar(const Scrollbar& o)
    : Behaviour<Scrollbar, Selectable>(o),
      handleRect(o.handleRect),
      direction(o.direction),
      numberOfSteps(o.numberOfSteps),
      value_(o.value_),
      size_(o.size_) {}

void Scrollbar::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    handleRect = map.Map(handleRect);
}

void Scrollbar::Set(float v, bool notify) {
    v = std::clamp(v, 0.0f, 1.0f);
    // Five steps give the stops 0, 0.25, 0.5, 0.75 and 1, so 0.3 becomes 0.25. A single step would
    // divide by zero and counts as continuous.
    if (numberOfSteps > 1) v = std::nearbyint(v * (numberOfSteps - 1)) / (numberOfSteps - 1);
    const bool changed = v != value_;
    value_ = v;
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(value_);
}

void Scrollbar::UpdateVisuals() {
    RectTransform* h = handleRect.get();
    if (!h) return;
    const int axis = AxisOf(direction);
    // The handle slides over the part of the track it doesn't cover: value 0.25 and size 0.2 give
    // anchors 0.2..0.4, or 0.6..0.8 when reversed.
    const float movement = value_ * (1 - size_);
    float a = movement, b = movement + size_;
    if (Reversed(direction)) {
        a = 1 - movement - size_;
        b = 1 - movement;
    }
    SetAnchorsAlong(h, axis, a, b);
}

void Scrollbar::OnBeginDrag(PointerEventData& e) {
    // After a press beside the handle the offset stays zero, so dragging brings the handle's
    // centre to the pointer.
    offset_ = {0, 0};
    if (RectTransform* h = handleRect.get(); h && RectangleContainsScreenPoint(h, e.pressPosition)) {
        glm::vec2 local;
        if (ScreenPointToLocalPointInRectangle(h, e.pressPosition, local))
            offset_ = local - h->rect().center();
    }
}

void Scrollbar::OnDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left || !IsInteractable()) return;
    RectTransform* h = handleRect.get();
    const RectTransform* area = h ? RectOf(h->parent()) : nullptr;
    if (!area) return;
    const int axis = AxisOf(direction);
    glm::vec2 local;
    if (!ScreenPointToLocalPointInRectangle(area, e.position, local)) return;
    const Rect r = area->rect();
    const float handleLen = r.size()[axis] * size_;
    const float travel = r.size()[axis] - handleLen;
    if (travel <= 0) return;
    // Inverse of UpdateVisuals: on a 0..200 track with size 0.2 the handle is 40 long and travels
    // 160, so a pointer at 100 gives 80 / 160 = 0.5. Set clamps the result.
    float v = ((local - offset_)[axis] - r.min()[axis] - handleLen * 0.5f) / travel;
    if (Reversed(direction)) v = 1 - v;
    SetValue(v);
}

}  // namespace engine::ui
