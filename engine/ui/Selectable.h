/*
 * Declares controls that turn pointer, selection and submit events into state, visuals and events
 * of their own. Toggle, Slider and Scrollbar send changes from code and from the pointer through
 * one private Set, so the same limits hold on both routes and the notify flag alone decides about
 * the event. A toggle refers to its group, while the group lists the toggles that have registered
 * with it. Copies take over settings and references but no event handlers, and RemapReferences
 * then puts the references through a CloneMap.
 */
#pragma once
// Interactive controls: Button, Toggle (+ ToggleGroup), Slider, Scrollbar. Each is a Selectable: it
// tints its target graphic for the normal, highlighted, pressed and disabled states (a multiplier kept
// apart from the graphic's own colour, so dialog code may set colours freely) and selects itself when
// pressed.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

#include <glm/vec4.hpp>

namespace engine::ui {

// One colour is picked per state and scaled by colorMultiplier, alpha included; the disabled
// default also halves alpha.
struct ColorBlock {
    glm::vec4 normalColor{1, 1, 1, 1};
    glm::vec4 highlightedColor{0.96f, 0.96f, 0.96f, 1};
    glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1};
    glm::vec4 selectedColor{0.96f, 0.96f, 0.96f, 1};
    glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
};

// Derived controls that override OnEnable, OnDisable or RemapReferences call the base version too,
// which looks after the tint and targetGraphic.
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    enum class Transition { None, ColorTint };
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    Ref<Graphic> targetGraphic;

    bool interactable() const { return interactable_; }
    void SetInteractable(bool v) {
        interactable_ = v;
        UpdateTint();
    }
    // Interactable itself and under no non-interactable CanvasGroup.
    bool IsInteractable() const;
    void Select();

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnSelect(BaseEventData& e) override;
    void OnDeselect(BaseEventData& e) override;
    void OnEnable() override;
    void OnDisable() override;
    void RemapReferences(const CloneMap& map) override { targetGraphic = map.Map(targetGraphic); }

protected:
    void UpdateTint();
    // Raw input state, kept whether or not the control is interactable; UpdateTint decides what
    // shows.
    bool isPointerInside_ = false, isPointerDown_ = false, hasSelection_ = false;

private:
    // The control's own switch; IsInteractable also takes the groups above it into account.
    bool interactable_ = true;
};

class Button : public Behaviour<Button, Selectable>, public IPointerClickHandler, public ISubmitHandler {
public:
    Event<> onClick;
    void OnPointerClick(PointerEventData& e) override;
    void OnSubmit(BaseEventData& e) override;
    Button() = default;
    // Handlers are not copied: a clone starts with an empty click event (as templates hold none).
    Button(const Button& o) : Behaviour<Button, Selectable>(o) {}
};

class ToggleGroup;

class Toggle : public Behaviour<Toggle, Selectable>, public IPointerClickHandler, public ISubmitHandler {
public:
    Ref<Graphic> graphic;  // shown while on (the check mark)
    Event<bool> onValueChanged;

    Toggle() = default;
    // The copied group reference isn't a registration: the clone enters the group's list in
    // OnEnable.
    Toggle(const Toggle& o)
        : Behaviour<Toggle, Selectable>(o), graphic(o.graphic), isOn_(o.isOn_), group_(o.group_) {}

    bool isOn() const { return isOn_; }
    void SetIsOn(bool v) { Set(v, true); }
    void SetIsOnWithoutNotify(bool v) { Set(v, false); }
    ToggleGroup* group() const;
    void SetGroup(ToggleGroup* g);

    void OnPointerClick(PointerEventData& e) override;
    void OnSubmit(BaseEventData& e) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void RemapReferences(const CloneMap& map) override;

private:
    // The group switches members off by writing isOn_ directly.
    friend class ToggleGroup;
    void Set(bool v, bool notify);
    void ShowGraphic();
    bool isOn_ = true;
    Ref<ToggleGroup> group_;
};

class ToggleGroup : public Behaviour<ToggleGroup> {
public:
    // When false, an active toggle can't be switched off while it is the only one on in the group.
    bool allowSwitchOff = false;
    void NotifyToggleOn(Toggle* t, bool notify = true);
    void RegisterToggle(Toggle* t);
    void UnregisterToggle(Toggle* t);
    bool AnyTogglesOn() const;
    void SetAllTogglesOff(bool notify = true);
    std::vector<Toggle*> ActiveToggles() const;
    ToggleGroup() = default;
    // The member list stays behind; toggles register themselves with their group when enabled.
    ToggleGroup(const ToggleGroup& o) : Behaviour<ToggleGroup>(o), allowSwitchOff(o.allowSwitchOff) {}
    void EnsureValidState();

private:
    // Kept in order of registration. An entry can become null once its toggle is gone, so loops
    // test each one.
    std::vector<Ref<Toggle>> toggles_;
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Behaviour<Slider, Selectable>,
               public IDragHandler,
               public IInitializePotentialDragHandler {
public:
    Ref<RectTransform> fillRect;    // stretched from the start to the value
    Ref<RectTransform> handleRect;  // placed at the value
    SliderDirection direction = SliderDirection::LeftToRight;
    // May be in either order. Assigning them doesn't clamp the value or move the handle; the next
    // Set does both.
    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    Event<float> onValueChanged;

    Slider() = default;
    Slider(const Slider& o);

    float value() const { return value_; }
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float normalizedValue() const;
    void SetNormalizedValue(float v);

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    // Turns the drag threshold off, so small movements count from the start.
    void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
    void OnEnable() override;
    void RemapReferences(const CloneMap& map) override;
    void UpdateVisuals();

private:
    void Set(float v, bool notify);
    void UpdateDrag(const PointerEventData& e);
    float value_ = 0;
    // Pointer distance from the handle's centre at the press, subtracted while dragging so the
    // handle doesn't jump.
    glm::vec2 offset_{0, 0};
};

class Scrollbar : public Behaviour<Scrollbar, Selectable>,
                  public IDragHandler,
                  public IBeginDragHandler,
                  public IInitializePotentialDragHandler {
public:
    Ref<RectTransform> handleRect;
    SliderDirection direction = SliderDirection::LeftToRight;
    // Below 2 the value is continuous; from 2 on it snaps to evenly spaced stops that include both
    // ends.
    int numberOfSteps = 0;
    Event<float> onValueChanged;

    Scrollbar() = default;
    Scrollbar(const Scrollbar& o);

    float value() const { return value_; }
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float size() const { return size_; }
    // Size is the share of the track the handle covers. Changing it redraws the handle but keeps
    // the value and raises no event; at size 1 the handle fills the track whatever the value.
    void SetSize(float s) {
        size_ = std::clamp(s, 0.0f, 1.0f);
        UpdateVisuals();
    }

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
    void RemapReferences(const CloneMap& map) override;
    void UpdateVisuals();

private:
    void Set(float v, bool notify);
    float value_ = 0, size_ = 0.2f;
    glm::vec2 offset_{0, 0};
};

}  // namespace engine::ui
