/*
 * Gives each test a fresh engine with one canvas and turns short gesture calls into whole UISystem
 * frames. Handlers on the test's objects append "name:event" strings to the fixture's log, which
 * the test then compares or searches. Nothing here clears that log between gestures, so entries
 * add up over a test in the order the events arrived.
 */
#pragma once
// Building blocks for UI tests: a 1080 x 1920 overlay canvas in the scene, elements placed by rectangle,
// pointer input stepped through UISystem, and a recorder of the events an object receives.

#include <gtest/gtest.h>

#include "engine/core/Frame.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UITemplates.h"

#include <string>
#include <vector>

namespace uitest {

using namespace engine;
using namespace engine::ui;

// Reuses the object's RectTransform if it has one, so a second call moves the element. With both
// anchors at the same point, size is the element's full size and pos is the offset of its pivot
// from that point.
inline RectTransform* AddRect(GameObject* go, glm::vec2 aMin, glm::vec2 aMax, glm::vec2 pos, glm::vec2 size,
                              glm::vec2 pivot = {0.5f, 0.5f}) {
    auto* rt = go->GetComponent<RectTransform>();
    if (!rt) rt = go->AddComponent<RectTransform>();
    // SetLayout takes the pivot before position and size, while AddRect has it last to give it a
    // default. All are vec2, so a swapped order would still compile.
    rt->SetLayout(aMin, aMax, pivot, pos, size);
    return rt;
}

// A child element centred at `centre` (canvas units from the lower left) of the given size.
inline GameObject* Element(const char* name, Transform* parent, glm::vec2 centre, glm::vec2 size) {
    GameObject* go = GameObject::Create(name, parent);
    AddRect(go, {0, 0}, {0, 0}, centre, size);
    return go;
}

// The root rectangle and the screen size get the same value. Pointer reports 1080 x 1920 whatever
// is passed here.
inline GameObject* MakeCanvas(glm::vec2 screen = {1080, 1920}) {
    GameObject* go = GameObject::Create("Canvas");
    AddRect(go, {0, 0}, {0, 0}, {0, 0}, screen);
    go->AddComponent<Canvas>();
    go->AddComponent<CanvasScaler>();
    Canvas::SetScreenSize(screen);
    // Lays the canvas out at once, so its rectangle can be used before the first input frame.
    UISystem::UpdateLayout();
    return go;
}

// Takes every pointer, drag, scroll, drop and selection event listed here, so an object carrying
// it is itself a drag target.
struct Recorder : Behaviour<Recorder>,
                  IPointerEnterHandler,
                  IPointerExitHandler,
                  IPointerDownHandler,
                  IPointerUpHandler,
                  IPointerClickHandler,
                  IBeginDragHandler,
                  IDragHandler,
                  IEndDragHandler,
                  IScrollHandler,
                  IDropHandler,
                  ISelectHandler,
                  IDeselectHandler {
    // Not owned. While it is null, events are dropped silently; UiTest::Record points it at the
    // fixture's log, which outlives TearDown.
    std::vector<std::string>* log = nullptr;
    void Add(const char* what) {
        if (log) log->push_back(gameObject()->name + ":" + what);
    }
    void OnPointerEnter(PointerEventData&) override { Add("enter"); }
    void OnPointerExit(PointerEventData&) override { Add("exit"); }
    void OnPointerDown(PointerEventData&) override { Add("down"); }
    void OnPointerUp(PointerEventData&) override { Add("up"); }
    void OnPointerClick(PointerEventData&) override { Add("click"); }
    void OnBeginDrag(PointerEventData&) override { Add("begindrag"); }
    void OnDrag(PointerEventData&) override { Add("drag"); }
    void OnEndDrag(PointerEventData&) override { Add("enddrag"); }
    void OnScroll(PointerEventData&) override { Add("scroll"); }
    void OnDrop(PointerEventData&) override { Add("drop"); }
    void OnSelect(BaseEventData&) override { Add("select"); }
    void OnDeselect(BaseEventData&) override { Add("deselect"); }
};

// Only press and click: it does not take drags away from a scroll view above it.
struct PressRecorder : Behaviour<PressRecorder>,
                       IPointerDownHandler,
                       IPointerUpHandler,
                       IPointerClickHandler {
    // Record does not create this type, so a test adds the component and sets the log itself.
    std::vector<std::string>* log = nullptr;
    void Add(const char* what) {
        if (log) log->push_back(gameObject()->name + ":" + what);
    }
    void OnPointerDown(PointerEventData&) override { Add("down"); }
    void OnPointerUp(PointerEventData&) override { Add("up"); }
    void OnPointerClick(PointerEventData&) override { Add("click"); }
};

// Fixture for pointer-driven tests. GoogleTest builds a new one for each test, so log starts
// empty.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        Frame::ResetEngine();
        UISystem::Reset();
        RegisterUIComponents();
        canvas = MakeCanvas();
    }
    void TearDown() override {
        UISystem::Reset();
        Frame::ResetEngine();
    }
    // One frame of UI input with the mouse at `p` (canvas units = pixels at 1080 x 1920).
    void Pointer(glm::vec2 p, bool pressed, glm::vec2 scroll = {0, 0}) {
        UIInput in;
        in.screenSize = {1080, 1920};
        in.pointers = {{0, p, pressed}};
        in.scrollDelta = scroll;
        // Scaled and unscaled time both advance by 1/60 s. The pressed flag is a state, not an
        // event: a press needs an unpressed frame before it, and a release needs one after.
        UISystem::Update(in, 1 / 60.0f, 1 / 60.0f);
    }
    // Hovers, presses and releases over three frames at one point.
    void Tap(glm::vec2 p) {
        Pointer(p, false);
        Pointer(p, true);
        Pointer(p, false);
    }
    void Drag(glm::vec2 from, glm::vec2 to, int steps = 6) {
        Pointer(from, false);
        Pointer(from, true);
        // The cast keeps i / steps from being integer division, which would hold the pointer at
        // the start until the last step. From x = 0 to 600 in 6 steps, it moves to 100, 200 and so
        // on up to 600, so the release at `to` adds no movement.
        for (int i = 1; i <= steps; ++i) Pointer(from + (to - from) * (static_cast<float>(i) / steps), true);
        Pointer(to, false);
    }
    Recorder* Record(GameObject* go) {
        auto* r = go->AddComponent<Recorder>();
        r->log = &log;
        return r;
    }
    // The type is spelled out because engine has an Image as well, and both namespaces are open
    // here. With raycast false the picture is drawn but is no target for the pointer.
    engine::ui::Image* Img(GameObject* go, bool raycast = true) {
        auto* im = go->AddComponent<engine::ui::Image>();
        im->raycastTarget = raycast;
        return im;
    }
    GameObject* canvas = nullptr;
    std::vector<std::string> log;
};

// Matches a whole entry such as "Button:click", not part of one, and says nothing about order or
// how often it occurred.
inline bool Contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

}  // namespace uitest
