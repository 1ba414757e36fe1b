/*
 * Turns pointer samples and key codes into handler calls on UI objects. ProcessPointer raycasts
 * the canvases, then runs press or release, hover, drag and scroll in that order on the pointer's
 * own record in pointers_. Between samples the record keeps its objects as Ref handles: Load turns
 * them into the raw pointers of the event data and Store turns them back, so the steps that
 * dispatch events must run after Load. Keys go to the single selected object, which a press
 * elsewhere clears.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Mask.h"
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

bool ClipsChildren(const GameObject* go) {
    if (!go) return false;
    auto* m = go->GetComponent<Mask>();
    if (m && m->enabled()) return true;
    auto* r = go->GetComponent<RectMask2D>();
    return r && r->enabled();
}

namespace {

// Walks parents before children, so a later hit lies on top of an earlier one. `depth` is shared
// by the whole walk and also counts graphics that are no raycast target: a panel, its untargeted
// label and a button get 1, 2 and 3, and only 1 and 3 can be hits.
void CollectHits(Transform* t, glm::vec2 p, int sortingOrder, int& depth, std::vector<RaycastResult>& out) {
    GameObject* go = t->gameObject();
    if (!go->activeInHierarchy()) return;
    // Leaves out the whole subtree, even a nested group that blocks raycasts or ignores its
    // parents.
    if (auto* g = go->GetComponent<CanvasGroup>(); g && g->enabled() && !g->blocksRaycasts) return;
    for (auto& c : go->components()) {
        auto* gr = dynamic_cast<Graphic*>(c.get());
        if (!gr || !gr->enabled()) continue;
        ++depth;
        if (!gr->raycastTarget) continue;
        if (RectangleContainsScreenPoint(gr->rectTransform(), p) && gr->Raycast(p))
            out.push_back({go, gr, p, depth, sortingOrder});
    }
    // The object's own graphics were tested above, so clipping affects only its descendants: a
    // child that sticks out of the mask can't be hit there.
    if (ClipsChildren(go) && !RectangleContainsScreenPoint(RectOf(go), p)) return;
    for (Transform* c : t->children()) CollectHits(c, p, sortingOrder, depth, out);
}

}  // namespace

std::vector<RaycastResult> RaycastAll(glm::vec2 screenPoint) {
    std::vector<RaycastResult> hits;
    for (Canvas* canvas : UISystem::CanvasesInDrawOrder()) {
        std::vector<RaycastResult> local;
        // Starts again for each canvas, so depths compare only within one canvas.
        int depth = 0;
        CollectHits(canvas->transform(), screenPoint, canvas->sortingOrder, depth, local);
        // Hits A1, A2 of a first canvas and B1 of a second leave as B1, A2, A1 after the reversal,
        // so callers can take the front element as the topmost.
        hits.insert(hits.end(), local.begin(), local.end());
    }
    // Drawn last is hit first.
    std::reverse(hits.begin(), hits.end());
    return hits;
}

EventSystem& EventSystem::Current() {
    static EventSystem es;
    return es;
}

// Forgets pointers and selection silently: no exit, release or deselect events are sent.
void EventSystem::Reset() {
    pointers_.clear();
    selected_.reset();
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
    // Select and deselect handlers run inside this call, and a change they ask for is dropped
    // rather than nested.
    if (selecting_) {
        Log::Warning("selection changed while a selection change was running; ignored");
        return;
    }
    if (selected_.get() == go) return;
    selecting_ = true;
    BaseEventData e;
    if (GameObject* old = selected_.get())
        ExecuteEvent<IDeselectHandler>(old, [&](IDeselectHandler& h) { h.OnDeselect(e); });
    // Set between the two dispatches: OnDeselect still finds the old object selected, OnSelect
    // already the new one.
    selected_ = go;
    e.selectedObject = go;
    if (go) ExecuteEvent<ISelectHandler>(go, [&](ISelectHandler& h) { h.OnSelect(e); });
    selecting_ = false;
}

void EventSystem::UpdateSelected() {
    if (GameObject* go = selected_.get()) {
        BaseEventData e;
        e.selectedObject = go;
        ExecuteEvent<IUpdateSelectedHandler>(go, [&](IUpdateSelectedHandler& h) { h.OnUpdateSelected(e); });
    }
}

void EventSystem::ProcessKeys(const std::vector<int>& keys) {
    for (int k : keys) {
        // Read again for each key, since the handler of an earlier key may have changed or
        // destroyed the selection. Once nothing is selected, the remaining keys are dropped.
        GameObject* go = selected_.get();
        if (!go) return;
        constexpr int kReturn = 13, kEscape = 27, kRight = 0x4000004F, kLeft = 0x40000050, kDown = 0x40000051,
                      kUp = 0x40000052;
        if (k == kReturn || k == 0x40000058) {
            // An input field reads Return from the frame's keys itself.
            if (auto* f = go->GetComponent<InputField>(); f && f->enabled()) continue;
            BaseEventData e;
            e.selectedObject = go;
            ExecuteEvent<ISubmitHandler>(go, [&](ISubmitHandler& h) { h.OnSubmit(e); });
        } else if (k == kEscape) {
            BaseEventData e;
            e.selectedObject = go;
            ExecuteEvent<ICancelHandler>(go, [&](ICancelHandler& h) { h.OnCancel(e); });
        } else if (k == kLeft || k == kRight || k == kUp || k == kDown) {
            AxisEventData e;
            e.selectedObject = go;
            e.moveDir = k == kLeft    ? AxisEventData::MoveDirection::Left
                        : k == kRight ? AxisEventData::MoveDirection::Right
                        : k == kUp    ? AxisEventData::MoveDirection::Up
                                      : AxisEventData::MoveDirection::Down;
            e.moveVector = k == kLeft    ? glm::vec2(-1, 0)
                           : k == kRight ? glm::vec2(1, 0)
                           : k == kUp    ? glm::vec2(0, 1)
                                         : glm::vec2(0, -1);
            ExecuteEvent<IMoveHandler>(go, [&](IMoveHandler& h) { h.OnMove(e); });
        }
    }
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    const PointerEventData* d = PointerData(pointerId);
    return d && d->pointerEnter;
}

// The result points into pointers_, so don't keep it: adding or erasing a pointer can invalidate
// it. An unknown id gives null.
const PointerEventData* EventSystem::PointerData(int pointerId) const {
    for (auto& [id, p] : pointers_)
        if (id == pointerId) return &p.data;
    return nullptr;
}

void EventSystem::Pointer::Load() {
    data.pointerEnter = enter.get();
    data.pointerPress = press.get();
    data.rawPointerPress = rawPress.get();
    data.pointerDrag = drag.get();
    data.lastPress = lastPress.get();
    // The press raycast also carries a graphic, so it is cleared as a whole once the pressed
    // object is gone.
    if (!pressHit) data.pointerPressRaycast = {};
    std::erase_if(hovered, [](const Ref<GameObject>& r) { return !r; });
    data.hovered.clear();
    for (auto& h : hovered) data.hovered.push_back(h.get());
}

// `hovered` isn't copied back here because UpdateHover keeps the handles and the event's list in
// step itself.
void EventSystem::Pointer::Store() {
    enter = data.pointerEnter;
    press = data.pointerPress;
    rawPress = data.rawPointerPress;
    drag = data.pointerDrag;
    lastPress = data.lastPress;
    pressHit = data.pointerPressRaycast.gameObject;
}

// Sends only the difference between the old and new chains. Going from button A to button B in the
// same panel, A gets an exit and B an enter, while the panel and its parents get neither. A null
// `over` makes the chain empty, so everything hovered gets an exit.
void EventSystem::UpdateHover(Pointer& p, GameObject* over) {
    // The chain of objects from `over` to its root.
    std::vector<GameObject*> chain;
    for (Transform* t = over ? over->transform() : nullptr; t; t = t->parent())
        chain.push_back(t->gameObject());
    PointerEventData& e = p.data;
    // Leave what is no longer in the chain (innermost first), enter what is new (outermost first).
    std::vector<Ref<GameObject>> still;
    for (auto& h : p.hovered) {
        GameObject* g = h.get();
        if (!g) continue;
        if (std::find(chain.begin(), chain.end(), g) == chain.end())
            ExecuteEvent<IPointerExitHandler>(g, [&](IPointerExitHandler& x) { x.OnPointerExit(e); });
        else
            still.push_back(h);
    }
    e.pointerEnter = over;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        GameObject* g = *it;
        const bool was =
            std::any_of(still.begin(), still.end(), [&](const Ref<GameObject>& r) { return r.get() == g; });
        if (!was)
            ExecuteEvent<IPointerEnterHandler>(g, [&](IPointerEnterHandler& x) { x.OnPointerEnter(e); });
    }
    p.hovered.clear();
    for (GameObject* g : chain) p.hovered.emplace_back(g);
    e.hovered = chain;
}

// Handlers may destroy objects at once; every object is read back through a handle after each dispatch.
void EventSystem::Press(Pointer& p, float now) {
    PointerEventData& e = p.data;
    const Ref<GameObject> over(e.pointerCurrentRaycast.gameObject);
    e.eligibleForClick = true;
    e.delta = {0, 0};
    e.dragging = false;
    // Set before the initialize-drag call below, so that handler can turn it off and let Move
    // begin the drag at the first movement.
    e.useDragThreshold = true;
    e.pressPosition = e.position;
    e.pointerPressRaycast = e.pointerCurrentRaycast;
    // A press elsewhere ends the current selection.
    if (GetEventHandler<ISelectHandler>(over.get()) != selected_.get()) SetSelectedGameObject(nullptr);
    Ref<GameObject> press(ExecuteHierarchy<IPointerDownHandler>(
        over.get(), [&](IPointerDownHandler& h) { h.OnPointerDown(e); }));
    // A control that handles clicks but not pointer-down must still become the press, or Release
    // would have nothing to click.
    if (!press) press = GetEventHandler<IPointerClickHandler>(over.get());
    // Counted from press to press: a second press on the same object within clickInterval gives 2,
    // a third 3. A late press or another object starts again at 1.
    if (press && press.get() == e.lastPress && now - e.clickTime < clickInterval)
        ++e.clickCount;
    else
        e.clickCount = 1;
    e.clickTime = now;
    e.pointerPress = press.get();
    e.rawPointerPress = over.get();
    // Only a candidate: the drag begins in Move, once the pointer has gone far enough.
    const Ref<GameObject> drag(GetEventHandler<IDragHandler>(over.get()));
    e.pointerDrag = drag.get();
    if (drag)
        ExecuteEvent<IInitializePotentialDragHandler>(
            drag.get(), [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(e); });
    // Written again from the handles because the handlers above may have destroyed these objects;
    // a destroyed one now reads as null instead of a dangling pointer.
    e.pointerDrag = drag.get();
    e.pointerPress = press.get();
    e.rawPointerPress = over.get();
    e.pointerEnter = over.get();
    e.pointerPressRaycast.gameObject = over.get();
    if (!over) e.pointerPressRaycast.graphic = nullptr;
}

// The order is pointer-up, then click or drop, then end of drag. The handles are taken first so
// that each step can tell whether its object outlived the one before.
void EventSystem::Release(Pointer& p) {
    PointerEventData& e = p.data;
    const Ref<GameObject> over(e.pointerCurrentRaycast.gameObject);
    const Ref<GameObject> press(e.pointerPress);
    const Ref<GameObject> drag(e.pointerDrag);
    if (press) ExecuteEvent<IPointerUpHandler>(press.get(), [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
    GameObject* clickHandler = GetEventHandler<IPointerClickHandler>(over.get());
    // Clicks only when the object under the pointer leads to the same click handler as the press;
    // pressing a button and letting go elsewhere gives just the pointer-up. If one object is both
    // pressed and dragged it stays eligible, so releasing over it clicks and sends no drop.
    if (press && press.get() == clickHandler && e.eligibleForClick) {
        ExecuteEvent<IPointerClickHandler>(press.get(),
                                           [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
    } else if (drag && e.dragging) {
        ExecuteHierarchy<IDropHandler>(over.get(), [&](IDropHandler& h) { h.OnDrop(e); });
    }
    e.eligibleForClick = false;
    e.lastPress = press.get();
    e.pointerPress = nullptr;
    e.rawPointerPress = nullptr;
    // Runs with `dragging` still true but the press fields already cleared.
    if (drag && e.dragging)
        ExecuteEvent<IEndDragHandler>(drag.get(), [&](IEndDragHandler& h) { h.OnEndDrag(e); });
    e.dragging = false;
    e.pointerDrag = nullptr;
    // Read from the handle once more, since the end-drag handler may have destroyed the object.
    e.lastPress = press.get();
    if (!over) e.pointerCurrentRaycast = {};
}

void EventSystem::Move(Pointer& p) {
    PointerEventData& e = p.data;
    const Ref<GameObject> drag(e.pointerDrag);
    if (!drag) return;
    if (!e.dragging) {
        const glm::vec2 d = e.position - e.pressPosition;
        // Compares squares to avoid a root. With a threshold of 10, a move of (6, 8) gives 36 + 64
        // = 100 and just begins the drag.
        const bool beyond = d.x * d.x + d.y * d.y >= static_cast<float>(dragThreshold * dragThreshold);
        if (!e.IsPointerMoving() || (e.useDragThreshold && !beyond)) return;
        ExecuteEvent<IBeginDragHandler>(drag.get(), [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
        // Set after the dispatch, so OnBeginDrag still sees `dragging` false.
        e.dragging = true;
        if (!drag) {
            e.pointerDrag = nullptr;
            return;
        }
    }
    const Ref<GameObject> press(e.pointerPress);
    if (press.get() != drag.get()) {
        // The drag takes the press away from the pressed control: it gets its release and never clicks.
        if (press)
            ExecuteEvent<IPointerUpHandler>(press.get(), [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
        e.eligibleForClick = false;
        // Clearing the press keeps later moves from sending a second pointer-up and leaves Release
        // without anything to click.
        e.pointerPress = nullptr;
        e.rawPointerPress = nullptr;
    }
    // The sample that begins a drag also gets its first OnDrag here; a held pointer that stays
    // still gets none.
    if (drag && e.IsPointerMoving())
        ExecuteEvent<IDragHandler>(drag.get(), [&](IDragHandler& h) { h.OnDrag(e); });
    e.pointerDrag = drag.get();
}

void EventSystem::ProcessPointer(int pointerId, glm::vec2 position, bool pressed, glm::vec2 scrollDelta,
                                 float now) {
    auto it = std::find_if(pointers_.begin(), pointers_.end(), [&](auto& x) { return x.first == pointerId; });
    if (it == pointers_.end()) {
        pointers_.emplace_back(pointerId, Pointer{});
        it = pointers_.end() - 1;
        it->second.data.pointerId = pointerId;
        // A new pointer starts where it is first seen, so its first delta is zero rather than a
        // jump from the origin.
        it->second.data.position = position;
    }
    Pointer& p = it->second;
    p.Load();
    PointerEventData& e = p.data;
    // Held as a handle across all dispatches below, to restore the press raycast at the end.
    const Ref<GameObject> pressHit(e.pointerPressRaycast.gameObject);
    e.delta = position - e.position;
    e.position = position;
    e.scrollDelta = scrollDelta;
    e.used = false;
    const auto hits = RaycastAll(position);
    e.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
    const Ref<GameObject> overRef(e.pointerCurrentRaycast.gameObject);

    // Edges come from comparing with the stored state: samples up, down, down, up give nothing, a
    // press, a move and a release.
    const bool pressedNow = pressed && !p.pressed;
    const bool releasedNow = !pressed && p.pressed;
    if (pressedNow) {
        // Hover goes first, so a touch that appears already pressed sends its enter events before
        // pointer-down.
        UpdateHover(p, overRef.get());
        Press(p, now);
    }
    if (releasedNow) {
        Release(p);
    }
    p.pressed = pressed;
    // Hovering follows the pointer, except while a press or drag is held by a control: then only
    // pointerEnter follows (no enter or exit until the release).
    // A handler above may have destroyed what was under the pointer at once.
    e.pointerEnter = overRef.get();
    if (!overRef) e.pointerCurrentRaycast = {};
    if (!pressed || (!e.pointerPress && !e.pointerDrag))
        UpdateHover(p, overRef.get());
    else
        e.pointerEnter = overRef.get();
    // Skipped in the sample of the press itself, which has no movement since the press.
    if (pressed && !pressedNow) Move(p);
    // Scrolling starts at the object under the pointer and doesn't depend on the button state.
    if (scrollDelta != glm::vec2(0))
        ExecuteHierarchy<IScrollHandler>(overRef.get(), [&](IScrollHandler& h) { h.OnScroll(e); });
    e.pointerEnter = overRef.get();
    // A fresh press records the object now under the pointer; other samples keep the earlier one,
    // or null if it has been destroyed.
    e.pointerPressRaycast.gameObject = pressedNow ? overRef.get() : pressHit.get();
    if (!e.pointerPressRaycast.gameObject) e.pointerPressRaycast = {};
    if (!overRef) e.pointerCurrentRaycast = {};
    p.Store();
}

// Ends pointers whose id is not in `present`. A held one is released first, then all its hovered
// objects get their exits, and the record is erased. Its last press goes with it, so the same id
// coming back starts at a click count of 1.
void EventSystem::ReleaseMissingPointers(const std::vector<int>& present, float now) {
    for (auto it = pointers_.begin(); it != pointers_.end();) {
        if (std::find(present.begin(), present.end(), it->first) != present.end()) {
            ++it;
            continue;
        }
        Pointer& p = it->second;
        p.Load();
        if (p.pressed) {
            Release(p);
            p.pressed = false;
        }
        UpdateHover(p, nullptr);
        it = pointers_.erase(it);
    }
}

// Entries run in list order, and several with the same type all run; one without a callback is
// skipped.
void EventTrigger::Run(EventTriggerType type, BaseEventData& e) {
    for (auto& entry : triggers)
        if (entry.eventID == type && entry.callback) entry.callback(e);
}

}  // namespace engine::ui
