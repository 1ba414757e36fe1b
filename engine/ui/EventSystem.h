#pragma once
// Pointer and selection events of the UI.
//
// A component receives an event by deriving from its handler interface (IPointerClickHandler, ...).
// Routing, per pointer (the mouse is pointer 0):
//  - the raycast finds the topmost raycast-target graphic under the point (later siblings and higher
//    canvases first); a graphic outside any Mask / RectMask2D above it, an inactive or disabled one, or one
//    under a CanvasGroup that does not block raycasts is skipped. The topmost hit blocks everything below:
//    events go to it and its parents only.
//  - enter / exit go to every object of the hovered chain that was entered or left;
//  - down goes to the nearest object (from the hit up) with a down handler; if there is none, the nearest
//    with a click handler takes the press. The nearest drag handler gets initialize-potential-drag;
//  - moving more than dragThreshold pixels while pressed begins a drag (begin-drag, then drag on every move);
//    a press that turned into a drag of another object is released (up) at once and never clicks;
//  - up goes to the pressed object; click follows when the release is over the same click handler and
//    no drag took the press; a drop goes to the object under the release; end-drag ends a drag;
//  - scroll (wheel) goes to the nearest scroll handler under the pointer;
//  - a press selects the nearest ISelectHandler under it (Selectables select themselves) and deselects the
//    previous selection when that differs.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

#include <glm/vec2.hpp>

#include <functional>
#include <string>
#include <vector>

namespace engine::ui {

class Graphic;

struct RaycastResult {
    GameObject* gameObject = nullptr;
    Graphic* graphic = nullptr;
    glm::vec2 screenPosition{0, 0};
    int depth = 0;
    int sortingOrder = 0;
    bool isValid() const { return gameObject != nullptr; }
};

class BaseEventData {
public:
    virtual ~BaseEventData() = default;
    bool used = false;
    void Use() { used = true; }
    GameObject* selectedObject = nullptr;
};

class PointerEventData : public BaseEventData {
public:
    enum class InputButton { Left, Right, Middle };
    int pointerId = 0;
    InputButton button = InputButton::Left;
    glm::vec2 position{0, 0};  // screen pixels, origin lower left
    glm::vec2 delta{0, 0};     // since the previous frame
    glm::vec2 pressPosition{0, 0};
    glm::vec2 scrollDelta{0, 0};
    float clickTime = 0;
    int clickCount = 0;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    GameObject* pointerEnter = nullptr;     // the object under the pointer (topmost hit), or null
    GameObject* pointerPress = nullptr;     // the object that took the press
    GameObject* rawPointerPress = nullptr;  // the hit object at press time
    GameObject* pointerDrag = nullptr;      // the object that handles the drag
    GameObject* lastPress = nullptr;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    std::vector<GameObject*> hovered;  // the entered chain, outermost last
    bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
};

class AxisEventData : public BaseEventData {
public:
    enum class MoveDirection { Left, Up, Right, Down, None };
    MoveDirection moveDir = MoveDirection::None;
    glm::vec2 moveVector{0, 0};
};

// Handler interfaces. A component implements the ones it wants.
struct IEventSystemHandler {
    virtual ~IEventSystemHandler() = default;
};
struct IPointerEnterHandler : virtual IEventSystemHandler {
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
struct IPointerExitHandler : virtual IEventSystemHandler {
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
struct IPointerDownHandler : virtual IEventSystemHandler {
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler : virtual IEventSystemHandler {
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler : virtual IEventSystemHandler {
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct IInitializePotentialDragHandler : virtual IEventSystemHandler {
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
struct IBeginDragHandler : virtual IEventSystemHandler {
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler : virtual IEventSystemHandler {
    virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler : virtual IEventSystemHandler {
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
struct IDropHandler : virtual IEventSystemHandler {
    virtual void OnDrop(PointerEventData& e) = 0;
};
struct IScrollHandler : virtual IEventSystemHandler {
    virtual void OnScroll(PointerEventData& e) = 0;
};
struct ISelectHandler : virtual IEventSystemHandler {
    virtual void OnSelect(BaseEventData& e) = 0;
};
struct IDeselectHandler : virtual IEventSystemHandler {
    virtual void OnDeselect(BaseEventData& e) = 0;
};
struct IUpdateSelectedHandler : virtual IEventSystemHandler {
    virtual void OnUpdateSelected(BaseEventData& e) = 0;
};
struct IMoveHandler : virtual IEventSystemHandler {
    virtual void OnMove(AxisEventData& e) = 0;
};
struct ISubmitHandler : virtual IEventSystemHandler {
    virtual void OnSubmit(BaseEventData& e) = 0;
};
struct ICancelHandler : virtual IEventSystemHandler {
    virtual void OnCancel(BaseEventData& e) = 0;
};

// Calls `fn` on every enabled component of `go` implementing H; false when there was none.
template <class H, class F>
bool ExecuteEvent(GameObject* go, F&& fn) {
    if (!go || !go->activeInHierarchy()) return false;
    bool any = false;
    // Copy: a handler may add or remove components.
    std::vector<H*> targets;
    for (auto& c : go->components())
        if (auto* h = dynamic_cast<H*>(c.get()); h && c->enabled()) targets.push_back(h);
    for (H* h : targets) {
        fn(*h);
        any = true;
    }
    return any;
}
// The nearest object from `go` up that has an enabled H, or null.
template <class H>
GameObject* GetEventHandler(GameObject* go) {
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        for (auto& c : t->gameObject()->components())
            if (dynamic_cast<H*>(c.get()) && c->enabled()) return t->gameObject();
    }
    return nullptr;
}
// Runs the event on the nearest handler from `go` up; returns the object that handled it.
// (Null when the handler destroyed its own object at once.)
template <class H, class F>
GameObject* ExecuteHierarchy(GameObject* go, F&& fn) {
    const Ref<GameObject> target(GetEventHandler<H>(go));
    if (target) ExecuteEvent<H>(target.get(), fn);
    return target.get();
}

// All raycast hits at a screen point, topmost first.
std::vector<RaycastResult> RaycastAll(glm::vec2 screenPoint);

class EventSystem {
public:
    static EventSystem& Current();

    int dragThreshold = 10;      // pixels
    float clickInterval = 0.3f;  // seconds between clicks that count up clickCount

    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    void SetSelectedGameObject(GameObject* go);
    // Whether pointer `id` is over a UI raycast target.
    bool IsPointerOverGameObject(int pointerId = 0) const;

    // One pointer's state this frame (pixels, origin lower left). Called by UISystem.
    void ProcessPointer(int pointerId, glm::vec2 position, bool pressed, glm::vec2 scrollDelta, float now);
    // Pointers that disappeared (touch lifted off screen) are released and leave.
    void ReleaseMissingPointers(const std::vector<int>& present, float now);
    // Sends the per-frame update-selected event.
    void UpdateSelected();
    // Keys of this frame (SDL keycodes) to the selected object: arrows as move, Return as submit (an input
    // field takes Return itself), Escape as cancel.
    void ProcessKeys(const std::vector<int>& keys);

    const PointerEventData* PointerData(int pointerId) const;
    void Reset();  // forget all pointers and the selection (tests)

private:
    struct Pointer {
        PointerEventData data;
        bool pressed = false;
        std::vector<Ref<GameObject>> hovered;
        // What the event data names across frames, held so that an object destroyed meanwhile reads as null.
        Ref<GameObject> enter, press, rawPress, drag, lastPress, pressHit;
        void Load();   // handles -> the event data's pointers
        void Store();  // the event data's pointers -> handles
    };
    void Press(Pointer& p, float now);
    void Release(Pointer& p);
    void Move(Pointer& p);
    void UpdateHover(Pointer& p, GameObject* over);
    std::vector<std::pair<int, Pointer>> pointers_;
    Ref<GameObject> selected_;
    bool selecting_ = false;
};

// Calls an owner's std::function for each event; the base of the app's pointer listeners.
class EventTrigger : public Behaviour<EventTrigger>,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public IScrollHandler,
                     public ISelectHandler,
                     public IDeselectHandler,
                     public IUpdateSelectedHandler,
                     public IMoveHandler,
                     public ISubmitHandler,
                     public ICancelHandler {
public:
    enum class EventTriggerType {
        PointerEnter,
        PointerExit,
        PointerDown,
        PointerUp,
        PointerClick,
        Drag,
        Drop,
        Scroll,
        UpdateSelected,
        Select,
        Deselect,
        Move,
        InitializePotentialDrag,
        BeginDrag,
        EndDrag,
        Submit,
        Cancel
    };
    struct Entry {
        EventTriggerType eventID;
        std::function<void(BaseEventData&)> callback;
    };
    std::vector<Entry> triggers;

    void OnPointerEnter(PointerEventData& e) override { Run(EventTriggerType::PointerEnter, e); }
    void OnPointerExit(PointerEventData& e) override { Run(EventTriggerType::PointerExit, e); }
    void OnPointerDown(PointerEventData& e) override { Run(EventTriggerType::PointerDown, e); }
    void OnPointerUp(PointerEventData& e) override { Run(EventTriggerType::PointerUp, e); }
    void OnPointerClick(PointerEventData& e) override { Run(EventTriggerType::PointerClick, e); }
    void OnInitializePotentialDrag(PointerEventData& e) override {
        Run(EventTriggerType::InitializePotentialDrag, e);
    }
    void OnBeginDrag(PointerEventData& e) override { Run(EventTriggerType::BeginDrag, e); }
    void OnDrag(PointerEventData& e) override { Run(EventTriggerType::Drag, e); }
    void OnEndDrag(PointerEventData& e) override { Run(EventTriggerType::EndDrag, e); }
    void OnDrop(PointerEventData& e) override { Run(EventTriggerType::Drop, e); }
    void OnScroll(PointerEventData& e) override { Run(EventTriggerType::Scroll, e); }
    void OnSelect(BaseEventData& e) override { Run(EventTriggerType::Select, e); }
    void OnDeselect(BaseEventData& e) override { Run(EventTriggerType::Deselect, e); }
    void OnUpdateSelected(BaseEventData& e) override { Run(EventTriggerType::UpdateSelected, e); }
    void OnMove(AxisEventData& e) override { Run(EventTriggerType::Move, e); }
    void OnSubmit(BaseEventData& e) override { Run(EventTriggerType::Submit, e); }
    void OnCancel(BaseEventData& e) override { Run(EventTriggerType::Cancel, e); }

protected:
    void Run(EventTriggerType type, BaseEventData& e);
};

}  // namespace engine::ui
