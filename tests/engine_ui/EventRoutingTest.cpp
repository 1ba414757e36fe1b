/*
 * Drives the UI event system with simulated taps, drags, wheel steps and keys, then checks which
 * object received each event and how the controls changed. A test builds a small tree under the
 * fixture's canvas, sends input through Tap, Drag, Pointer or UISystem::Update, and reads back
 * click counters, control values or rectangles. Recorded objects append "Name:event" strings to
 * the shared log, so tests that compare it step by step clear it in between. Positions are in
 * canvas units with y pointing up, and an Element is placed by its centre, measured from its
 * parent's lower-left corner. Pointer sets position and button state for one step, so a press or
 * release is the change from the call before.
 */
#include "UiTestUtil.h"

#include "engine/ui/InputField.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"

#include <SDL.h>

using namespace uitest;

namespace {

class EventRouting : public UiTest {};

TEST_F(EventRouting, TapClicksAndADragBeyondTheThresholdDoesNot) {
    GameObject* b = Element("B", canvas->transform(), {540, 960}, {300, 120});
    Img(b);
    int clicks = 0;
    b->AddComponent<Button>()->onClick.Add([&] { ++clicks; });
    Record(b);

    // The button covers x 390..690 and y 900..1020. The wobble that follows moves it by (6, 4),
    // about 7.2 units, while the last drag ends at (900, 1500), well outside.
    Tap({540, 960});
    EXPECT_EQ(clicks, 1);
    // A wobble inside the drag threshold is still a tap (the button has no drag handler of its own).
    Drag({540, 960}, {546, 964});
    EXPECT_EQ(clicks, 2);
    // Released outside the button: no click.
    Drag({540, 960}, {900, 1500});
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(Contains(log, "B:down"));
    EXPECT_TRUE(Contains(log, "B:up"));
}

TEST_F(EventRouting, ADragInsideAScrollViewTakesThePressFromTheButton) {
    GameObject* view = Element("View", canvas->transform(), {540, 960}, {800, 800});
    Img(view);
    auto* sr = view->AddComponent<ScrollRect>();
    view->AddComponent<RectMask2D>();
    GameObject* content = GameObject::Create("Content", view->transform());
    // Anchored along the view's top edge and stretched to its width, the content is 2000 high in a
    // view of 800. That leaves 1200 units to scroll, so the 200-unit drag below reaches no limit.
    AddRect(content, {0, 1}, {1, 1}, {0, 0}, {0, 2000}, {0.5f, 1});
    sr->content = RectOf(content);
    sr->horizontal = false;
    sr->inertia = false;
    GameObject* b = Element("Cell", content->transform(), {400, -100}, {600, 150});
    // Replaces the placement Element gave: the cell now hangs from the middle of the content's top
    // edge, with its centre 100 below it.
    AddRect(b, {0.5f, 1}, {0.5f, 1}, {0, -100}, {600, 150});
    Img(b);
    int clicks = 0;
    b->AddComponent<Button>()->onClick.Add([&] { ++clicks; });
    b->AddComponent<PressRecorder>()->log = &log;
    Record(view);
    // View centre 960 plus half its height, 400, gives the top edge at 1360; 100 below that is the
    // cell's centre, y 1260.
    const glm::vec2 onCell(540, 960 + 400 - 100);

    Tap(onCell);
    EXPECT_EQ(clicks, 1);
    // The tap has already logged a down, an up and a click for the cell. Without clearing, the
    // checks after the drag would see those old entries.
    log.clear();
    Drag(onCell, onCell + glm::vec2(0, 200));
    EXPECT_EQ(clicks, 1);
    // With inertia off the content stops where the drag ends, so its offset equals the 200 units
    // dragged.
    EXPECT_NEAR(RectOf(content)->anchoredPosition().y, 200, 1);
    // The cell was pressed, then released when the drag began; the view got the drag.
    EXPECT_TRUE(Contains(log, "Cell:down"));
    EXPECT_TRUE(Contains(log, "Cell:up"));
    EXPECT_FALSE(Contains(log, "Cell:click"));
    EXPECT_TRUE(Contains(log, "View:begindrag"));
    EXPECT_TRUE(Contains(log, "View:enddrag"));
}

TEST_F(EventRouting, EnterAndExitFollowTheHoveredChain) {
    GameObject* panel = Element("Panel", canvas->transform(), {540, 960}, {600, 600});
    Img(panel);
    GameObject* child = Element("Child", panel->transform(), {150, 150}, {100, 100});
    Img(child);
    GameObject* other = Element("Other", canvas->transform(), {540, 200}, {200, 100});
    Img(other);
    Record(panel);
    Record(child);
    Record(other);
    // The panel spans x 240..840 and y 660..1260, the child only 340..440 by 760..860, so this
    // point is on the panel but clear of the child.
    Pointer({540, 960}, false);
    EXPECT_EQ(log, (std::vector<std::string>{"Panel:enter"}));
    log.clear();
    // Panel's lower-left corner is at (240, 660); the child is centred 150 units into it.
    Pointer({390, 810}, false);
    EXPECT_EQ(log, (std::vector<std::string>{"Child:enter"}));  // the panel is not left
    log.clear();
    Pointer({540, 200}, false);
    // The order matters in this comparison: exits run from the innermost object outwards, and only
    // then is the new object entered.
    EXPECT_EQ(log, (std::vector<std::string>{"Child:exit", "Panel:exit", "Other:enter"}));
    log.clear();
    Pointer({50, 50}, false);
    EXPECT_EQ(log, (std::vector<std::string>{"Other:exit"}));
    EXPECT_FALSE(EventSystem::Current().IsPointerOverGameObject());
}

TEST_F(EventRouting, RaycastTargetsAboveBlockAndGroupsMayLetThrough) {
    GameObject* below = Element("Below", canvas->transform(), {540, 960}, {400, 400});
    Img(below);
    int clicks = 0;
    below->AddComponent<Button>()->onClick.Add([&] { ++clicks; });
    GameObject* cover =
        Element("Cover", canvas->transform(), {540, 960}, {1000, 1000});  // later sibling: on top
    engine::ui::Image* coverImage = Img(cover);

    // Both objects share a centre, and the 1000-unit cover hides the whole 400-unit button. Each
    // tap below changes one condition, so the running click count shows whether that condition let
    // the press through.
    Tap({540, 960});
    EXPECT_EQ(clicks, 0);  // blocked, although the cover has no handler
    coverImage->raycastTarget = false;
    Tap({540, 960});
    EXPECT_EQ(clicks, 1);
    coverImage->raycastTarget = true;
    // The image is a raycast target again, so it is the group alone that lets this tap reach the
    // button.
    cover->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    Tap({540, 960});
    EXPECT_EQ(clicks, 2);
    // Moved first among its siblings, the cover is drawn below and no longer blocks.
    cover->GetComponent<CanvasGroup>()->blocksRaycasts = true;
    // The count staying at 2 proves that the cover blocks again, so the click after the reordering
    // can only come from the new sibling order.
    Tap({540, 960});
    EXPECT_EQ(clicks, 2);
    cover->transform()->SetAsFirstSibling();
    Tap({540, 960});
    EXPECT_EQ(clicks, 3);
    // An inactive object is not hit.
    below->SetActive(false);
    const auto hits = RaycastAll({540, 960});
    // Stops the test here if the list is not exactly one long, because the next line indexes its
    // first entry.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].gameObject, cover);
}

TEST_F(EventRouting, MasksClipRaycastsOfTheirChildren) {
    // The mask spans x 440..640. Its child is centred on the same point but 800 wide, x 140..940,
    // so a hit at x 800 lies on the child and 160 units past the mask's edge.
    GameObject* mask = Element("Mask", canvas->transform(), {540, 960}, {200, 200});
    Img(mask);
    mask->AddComponent<Mask>();
    GameObject* wide =
        Element("Wide", mask->transform(), {100, 100}, {800, 100});  // pokes out left and right
    Img(wide);
    EXPECT_EQ(RaycastAll({540, 960}).front().gameObject, wide);
    // Inside the child's rectangle but outside the mask: nothing.
    EXPECT_TRUE(RaycastAll({800, 960}).empty());
    // Disabling the component lifts the clipping while the object stays active, so the same point
    // now hits the child.
    mask->GetComponent<Mask>()->SetEnabled(false);
    EXPECT_EQ(RaycastAll({800, 960}).front().gameObject, wide);
}

TEST_F(EventRouting, PressSelectsAndPressingElsewhereDeselects) {
    GameObject* field = Element("Field", canvas->transform(), {540, 1500}, {600, 100});
    Img(field);
    GameObject* textGo = Element("Text", field->transform(), {300, 50}, {580, 90});
    auto* text = textGo->AddComponent<Text>();
    // The text covers nearly the whole field. As it is no raycast target, the press lands on the
    // field object, which is the one expected to be selected.
    text->raycastTarget = false;
    auto* input = field->AddComponent<InputField>();
    input->textComponent = text;
    std::vector<std::string> ended;
    input->onEndEdit.Add([&](const std::string& s) { ended.push_back(s); });
    Record(field);
    // Gives the second tap something to hit that is not selectable: it covers y 100..500, far
    // below the field at 1450..1550.
    GameObject* bg = Element("Background", canvas->transform(), {540, 300}, {1080, 400});
    Img(bg);
    bg->transform()->SetAsFirstSibling();

    Tap({540, 1500});
    EXPECT_TRUE(input->isFocused());
    EXPECT_EQ(EventSystem::Current().currentSelectedGameObject(), field);
    input->ProcessInput("天狼", {}, "");
    // The backspace removes 狼 as one whole character, not one of its UTF-8 bytes, leaving 天 before
    // "xy" is appended.
    input->ProcessInput("xy", {SDLK_BACKSPACE}, "");  // the backspace comes before the typed text
    EXPECT_EQ(input->text(), "天xy");
    EXPECT_EQ(text->text, "天xy");
    Tap({540, 300});
    EXPECT_FALSE(input->isFocused());
    // Exactly one entry: losing focus reports the finished text once, and the typing before it
    // reported nothing here.
    EXPECT_EQ(ended, (std::vector<std::string>{"天xy"}));
    EXPECT_TRUE(Contains(log, "Field:select"));
    EXPECT_TRUE(Contains(log, "Field:deselect"));
    // Limits count code points, and a number field keeps digits only.
    input->characterLimit = 2;
    input->SetText("北斗七星");
    EXPECT_EQ(input->text(), "北斗");
    // Zero means no limit. With the limit still at 2, the four characters of "-123" expected below
    // could not fit.
    input->characterLimit = 0;
    input->contentType = InputField::ContentType::IntegerNumber;
    // The letter is dropped from the middle and the digits close up, while the leading minus is
    // kept.
    input->SetText("-12a3");
    EXPECT_EQ(input->text(), "-123");
}

TEST_F(EventRouting, TogglesAndGroupsAndSliders) {
    GameObject* groupGo = Element("Group", canvas->transform(), {540, 960}, {800, 400});
    auto* group = groupGo->AddComponent<ToggleGroup>();
    Toggle* toggles[2];
    int changes = 0;
    for (int i = 0; i < 2; ++i) {
        GameObject* t = Element(i ? "T1" : "T0", groupGo->transform(), {200.0f + 400 * i, 200}, {300, 100});
        Img(t);
        toggles[i] = t->AddComponent<Toggle>();
        // The starting state, T0 on and T1 off, is set before the toggle joins the group and
        // before the listener is added, so the counter sees only what the taps cause.
        toggles[i]->SetIsOnWithoutNotify(i == 0);
        toggles[i]->SetGroup(group);
        toggles[i]->onValueChanged.Add([&](bool) { ++changes; });
    }
    // Group lower-left at (140, 760); T1 centred at (740, 960).
    Tap({740, 960});
    EXPECT_TRUE(toggles[1]->isOn());
    EXPECT_FALSE(toggles[0]->isOn());
    // One tap gives two notifications: T1 turning on and the group turning T0 off.
    EXPECT_EQ(changes, 2);
    Tap({740, 960});  // the last one on stays on without allowSwitchOff
    EXPECT_TRUE(toggles[1]->isOn());

    GameObject* s = Element("Slider", canvas->transform(), {540, 400}, {800, 60});
    Img(s);
    GameObject* fillArea = GameObject::Create("Fill Area", s->transform());
    AddRect(fillArea, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    GameObject* fill = GameObject::Create("Fill", fillArea->transform());
    // The fill starts with no width, both x anchors at 0. The slider widens it by its value: at 10
    // of 10 it is 800 units wide, at 3 of 10 it is 240.
    AddRect(fill, {0, 0}, {0, 1}, {0, 0}, {0, 0});
    Img(fill, false);
    auto* slider = s->AddComponent<Slider>();
    slider->fillRect = RectOf(fill);
    slider->minValue = 0;
    slider->maxValue = 10;
    std::vector<float> values;
    slider->onValueChanged.Add([&](float v) { values.push_back(v); });
    // The slider spans x 140..940: a press at 340 is a quarter.
    Pointer({340, 400}, false);
    Pointer({340, 400}, true);
    // (340 - 140) / 800 is 0.25, and a quarter of the range 0..10 is 2.5. At x 740 the same sum
    // gives 7.5, and x 2000 is clamped to the maximum.
    EXPECT_NEAR(slider->value(), 2.5f, 1e-3);
    Pointer({740, 400}, true);  // drags at once: no threshold for a slider
    EXPECT_NEAR(slider->value(), 7.5f, 1e-3);
    Pointer({2000, 400}, true);
    EXPECT_EQ(slider->value(), 10);
    Pointer({2000, 400}, false);
    EXPECT_NEAR(RectOf(fill)->rect().width, 800, 1e-3);
    slider->wholeNumbers = true;
    // With whole numbers on, 3.4 is rounded before it is stored, so the fill width and the value
    // passed to listeners both use 3.
    slider->SetValue(3.4f);
    EXPECT_EQ(slider->value(), 3);
    EXPECT_NEAR(RectOf(fill)->rect().width, 240, 1e-3);
    EXPECT_EQ(values.back(), 3);
}

}  // namespace

namespace {

TEST_F(EventRouting, WheelScrollsTheViewAndTheScrollbarFollowsBothWays) {
    GameObject* view = Element("View", canvas->transform(), {540, 960}, {600, 500});
    Img(view);
    view->AddComponent<RectMask2D>();
    auto* sr = view->AddComponent<ScrollRect>();
    sr->horizontal = false;
    sr->movementType = ScrollRect::MovementType::Clamped;
    GameObject* content = GameObject::Create("Content", view->transform());
    // Content of 1500 in a view of 500 leaves a scroll range of 1000, the divisor behind the
    // normalized positions below.
    AddRect(content, {0, 1}, {1, 1}, {0, 0}, {0, 1500}, {0.5f, 1});
    sr->content = RectOf(content);
    GameObject* barGo = Element("Bar", canvas->transform(), {860, 960}, {20, 500});
    Img(barGo);
    GameObject* handle = GameObject::Create("Handle", barGo->transform());
    AddRect(handle, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Img(handle);
    auto* bar = barGo->AddComponent<Scrollbar>();
    bar->handleRect = RectOf(handle);
    bar->direction = SliderDirection::BottomToTop;
    sr->verticalScrollbar = bar;
    sr->OnEnable();  // hooks the bar (it was set after the view was enabled)
    EXPECT_NEAR(sr->verticalNormalizedPosition(), 1, 1e-4);  // at the top

    Pointer({540, 960}, false, {0, -2});  // two lines towards the user: the content moves up
    // Two wheel lines move the content 120 units, 60 a line. The bar runs from 1 at the top to 0
    // at the end, so it reads 1 - 0.12 = 0.88, and its size is the visible third of the content.
    EXPECT_NEAR(RectOf(content)->anchoredPosition().y, 120, 1e-3);
    EXPECT_NEAR(bar->value(), 1 - 120.0f / 1000, 1e-4);
    EXPECT_NEAR(bar->size(), 500.0f / 1500, 1e-4);
    // Far down, clamped at the end.
    Pointer({540, 960}, false, {0, -100});
    // A hundred lines would be 6000 units; the Clamped movement type holds the content at 1000
    // with no overshoot.
    EXPECT_NEAR(RectOf(content)->anchoredPosition().y, 1000, 1e-3);
    EXPECT_NEAR(bar->value(), 0, 1e-4);
    // Setting the bar moves the content.
    bar->SetValue(0.5f);
    // Offset is (1 - value) * range: 0.5 gives 500, and position 1 below brings the content back
    // to 0.
    EXPECT_NEAR(RectOf(content)->anchoredPosition().y, 500, 1e-2);
    sr->SetVerticalNormalizedPosition(1);
    EXPECT_NEAR(RectOf(content)->anchoredPosition().y, 0, 1e-2);
}

}  // namespace

namespace {

TEST_F(EventRouting, KeysGoToTheSelectedObject) {
    GameObject* b = Element("B", canvas->transform(), {540, 960}, {300, 120});
    Img(b);
    int clicks = 0;
    auto* button = b->AddComponent<Button>();
    button->onClick.Add([&] { ++clicks; });
    auto* trig = b->AddComponent<EventTrigger>();
    std::vector<std::string> got;
    trig->triggers.push_back(
        {EventTrigger::EventTriggerType::Move, [&](BaseEventData& e) {
             // The cast relies on Move events being delivered as AxisEventData, so this callback
             // must stay registered for Move only.
             got.push_back(
                 static_cast<AxisEventData&>(e).moveDir == AxisEventData::MoveDirection::Up ? "up" : "other");
         }});
    trig->triggers.push_back(
        {EventTrigger::EventTriggerType::Cancel, [&](BaseEventData&) { got.push_back("cancel"); }});
    UIInput in;
    in.keys = {SDLK_RETURN};
    UISystem::Update(in, 0, 0);
    EXPECT_EQ(clicks, 0);  // nothing selected yet
    button->Select();
    // One update carries all three keys: Return clicks the selected button, Up arrives as a Move
    // and Escape as a Cancel, in that order.
    in.keys = {SDLK_RETURN, SDLK_UP, SDLK_ESCAPE};
    UISystem::Update(in, 0, 0);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(got, (std::vector<std::string>{"up", "cancel"}));
}

}  // namespace

namespace {

// Closes its dialog at once when pressed or clicked.
struct Closer : Behaviour<Closer>, IPointerDownHandler, IPointerClickHandler {
    // Picks the moment of closing. When set, the dialog is gone at the press, before a click could
    // arrive.
    bool onDown = false;
    void OnPointerDown(PointerEventData&) override {
        // The dialog takes this component with it, so nothing here may touch a member after the
        // call.
        if (onDown) DestroyImmediate(gameObject()->transform()->parent()->gameObject());
    }
    void OnPointerClick(PointerEventData&) override {
        DestroyImmediate(gameObject()->transform()->parent()->gameObject());
    }
};

TEST_F(EventRouting, ControlsDestroyedByTheirOwnHandlersOrBetweenFramesAreForgotten) {
    // Variant 0 closes the dialog in the click handler, 1 in the press handler, and 2 destroys it
    // from outside while the button is held. The next round builds a new dialog at the same place.
    for (int variant = 0; variant < 3; ++variant) {
        GameObject* dlg = Element("Dlg", canvas->transform(), {540, 960}, {600, 600});
        GameObject* b = Element("Close", dlg->transform(), {300, 300}, {200, 100});
        Img(b);
        auto* c = b->AddComponent<Closer>();
        c->onDown = variant == 1;
        Pointer({540, 960}, false);
        Pointer({540, 960}, true);
        if (variant == 2) DestroyImmediate(dlg);  // gone between press and release
        // Moves 5 units with the button held, little enough to remain a tap, so variant 0 still
        // gets its click on release. In the other variants the pressed object no longer exists at
        // this step.
        Pointer({545, 960}, true);
        Pointer({545, 960}, false);
        Pointer({545, 960}, false);
        EXPECT_TRUE(RaycastAll({540, 960}).empty()) << variant;
        // The event system must not keep a pointer to the destroyed button as its pressed object.
        EXPECT_EQ(EventSystem::Current().PointerData(0)->pointerPress, nullptr);
    }
}

}  // namespace

namespace {

TEST_F(EventRouting, SlidersFillAndPlaceTheHandleInEveryDirection) {
    struct Case {
        SliderDirection dir;
        // Expected fill anchors and handle position at value 0.3, as fractions of the track. The
        // reversed directions measure from the far end: 1 - 0.3 = 0.7, so the fill covers 0.7..1
        // there.
        glm::vec2 fillMin, fillMax, handle;
    };
    const Case cases[] = {
        {SliderDirection::LeftToRight, {0, 0}, {0.3f, 1}, {0.3f, 0.5f}},
        {SliderDirection::RightToLeft, {0.7f, 0}, {1, 1}, {0.7f, 0.5f}},
        {SliderDirection::BottomToTop, {0, 0}, {1, 0.3f}, {0.5f, 0.3f}},
        {SliderDirection::TopToBottom, {0, 0.7f}, {1, 1}, {0.5f, 0.7f}},
    };
    for (const Case& c : cases) {
        GameObject* s = Element("S", canvas->transform(), {540, 960}, {400, 400});
        GameObject* fill = GameObject::Create("Fill", s->transform());
        AddRect(fill, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        GameObject* handle = GameObject::Create("Handle", s->transform());
        AddRect(handle, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {20, 20});
        auto* slider = s->AddComponent<Slider>();
        slider->direction = c.dir;
        slider->fillRect = RectOf(fill);
        slider->handleRect = RectOf(handle);
        // Set last, once direction and both rectangles are known, since this is the call that
        // moves their anchors.
        slider->SetValue(0.3f);
        EXPECT_NEAR(RectOf(fill)->anchorMin().x, c.fillMin.x, 1e-5) << static_cast<int>(c.dir);
        EXPECT_NEAR(RectOf(fill)->anchorMin().y, c.fillMin.y, 1e-5) << static_cast<int>(c.dir);
        EXPECT_NEAR(RectOf(fill)->anchorMax().x, c.fillMax.x, 1e-5) << static_cast<int>(c.dir);
        EXPECT_NEAR(RectOf(fill)->anchorMax().y, c.fillMax.y, 1e-5) << static_cast<int>(c.dir);
        const Rect h = RectOf(handle)->WorldRect();
        // The track's lower-left corner is (340, 760) and its side 400. Left to right, the handle
        // sits at x 340 + 120 = 460 and stays centred across the track at y 960.
        EXPECT_NEAR(h.center().x, 340 + 400 * c.handle.x, 1e-3) << static_cast<int>(c.dir);
        EXPECT_NEAR(h.center().y, 760 + 400 * c.handle.y, 1e-3) << static_cast<int>(c.dir);
        // A press at the far end of the track sets the maximum.
        Img(s);
        // Each point lies 5 units inside the track's end, so the press still hits it. The value is
        // then 395 / 400 = 0.9875, which the tolerance of 0.02 accepts as 1.
        const glm::vec2 end = c.dir == SliderDirection::LeftToRight   ? glm::vec2(735, 960)
                              : c.dir == SliderDirection::RightToLeft ? glm::vec2(345, 960)
                              : c.dir == SliderDirection::BottomToTop ? glm::vec2(540, 1155)
                                                                      : glm::vec2(540, 765);
        Tap(end);
        EXPECT_NEAR(slider->value(), 1, 0.02f) << static_cast<int>(c.dir);
        // All cases use the same spot, so this slider is removed before the next is built.
        DestroyImmediate(s);
    }
}

}  // namespace
