/*
 * Turns the virtual event methods of an EventTrigger into callbacks that can be assigned from
 * outside. An owner calls Get on an object and fills the slots it needs; each override then passes
 * its event to the matching slot through Call. The two classes differ in one respect:
 * UIEventListener's overrides do not go on to EventTrigger's own methods, while UGUIHover's do.
 */
#pragma once

// Pointer-event forwarding: UIEventListener hands each event of its object to the handler its
// owner set (an unset handler ignores the event); UGUIHover records in UIManager::IsHoverUI
// whether the pointer is over a UI control.

#include <functional>

#include "engine/core/GameObject.h"
#include "engine/ui/EventSystem.h"

class UIEventListener : public engine::Behaviour<UIEventListener, engine::ui::EventTrigger> {
public:
    using PointerDelegate = std::function<void(engine::ui::PointerEventData&)>;
    using BaseDelegate = std::function<void(engine::ui::BaseEventData&)>;
    using AxisDelegate = std::function<void(engine::ui::AxisEventData&)>;

    // One handler per event: assigning a slot replaces what was there, and since Get returns the
    // component an object already has, a second owner overwrites the first.
    PointerDelegate _OnPointerEnter, _OnPointerExit, _OnDrag, _OnDrop, _OnPointerDown, _OnPointerUp,
        _OnPointerClick;
    BaseDelegate _OnSelect, _OnDeselect;
    PointerDelegate _OnScroll;
    AxisDelegate _OnMove;
    BaseDelegate _OnUpdateSelected;
    PointerDelegate _OnInitializePotentialDrag, _OnBeginDrag, _OnEndDrag;
    BaseDelegate _OnSubmit, _OnCancel;

    // The listener on `go`, added when it has none.
    static UIEventListener* Get(engine::GameObject* go);

    void OnPointerEnter(engine::ui::PointerEventData& e) override { Call(_OnPointerEnter, e); }
    void OnPointerExit(engine::ui::PointerEventData& e) override { Call(_OnPointerExit, e); }
    void OnDrag(engine::ui::PointerEventData& e) override { Call(_OnDrag, e); }
    void OnDrop(engine::ui::PointerEventData& e) override { Call(_OnDrop, e); }
    void OnPointerDown(engine::ui::PointerEventData& e) override { Call(_OnPointerDown, e); }
    void OnPointerUp(engine::ui::PointerEventData& e) override { Call(_OnPointerUp, e); }
    void OnPointerClick(engine::ui::PointerEventData& e) override { Call(_OnPointerClick, e); }
    void OnSelect(engine::ui::BaseEventData& e) override { Call(_OnSelect, e); }
    void OnDeselect(engine::ui::BaseEventData& e) override { Call(_OnDeselect, e); }
    void OnScroll(engine::ui::PointerEventData& e) override { Call(_OnScroll, e); }
    void OnMove(engine::ui::AxisEventData& e) override { Call(_OnMove, e); }
    void OnUpdateSelected(engine::ui::BaseEventData& e) override { Call(_OnUpdateSelected, e); }
    void OnInitializePotentialDrag(engine::ui::PointerEventData& e) override {
        Call(_OnInitializePotentialDrag, e);
    }
    void OnBeginDrag(engine::ui::PointerEventData& e) override { Call(_OnBeginDrag, e); }
    void OnEndDrag(engine::ui::PointerEventData& e) override { Call(_OnEndDrag, e); }
    void OnSubmit(engine::ui::BaseEventData& e) override { Call(_OnSubmit, e); }
    void OnCancel(engine::ui::BaseEventData& e) override { Call(_OnCancel, e); }

private:
    // Calling an empty std::function would throw, so unset slots are skipped. As a template, one
    // helper serves the three delegate types with their different event classes.
    template <class F, class E>
    static void Call(const F& f, E& e) {
        if (f) f(e);
    }
};

// Holds no state of its own: hover objects all write the one flag in UIManager. Moving straight
// from one control to another ends in true when the first one's exit comes before the second one's
// enter.
class UGUIHover : public engine::Behaviour<UGUIHover, engine::ui::EventTrigger> {
public:
    static UGUIHover* Get(engine::GameObject* go);

    void OnPointerEnter(engine::ui::PointerEventData& e) override;
    void OnPointerExit(engine::ui::PointerEventData& e) override;
    void OnDrag(engine::ui::PointerEventData& e) override;
};
