// Pointer-event forwarding to the owner's handlers and the hover flag.
#include <gtest/gtest.h>

#include "engine/core/Frame.h"
#include "ui/frame/UIEventListener.h"
#include "ui/frame/UIManager.h"

namespace {

// Calls the event methods of two components directly with hand-made event data, so no frame is
// stepped and no real pointer is involved. The engine is reset on both sides of each test, which
// keeps the objects one test creates away from the next.
class PointerForwarding : public ::testing::Test {
protected:
    void SetUp() override { engine::Frame::ResetEngine(); }
    void TearDown() override { engine::Frame::ResetEngine(); }
};

TEST_F(PointerForwarding, ListenerCallsOnlyTheHandlersThatAreSet) {
    engine::GameObject* go = engine::GameObject::Create("Button");
    UIEventListener* l = UIEventListener::Get(go);
    ASSERT_TRUE(l);
    EXPECT_EQ(UIEventListener::Get(go), l);  // the same component the second time
    engine::ui::PointerEventData e;
    engine::ui::BaseEventData b;
    engine::ui::AxisEventData axis;
    l->OnPointerClick(e);  // nothing set: ignored
    l->OnSubmit(b);
    l->OnMove(axis);
    int clicks = 0, downs = 0, moves = 0;
    l->_OnPointerClick = [&](engine::ui::PointerEventData&) { ++clicks; };
    l->_OnPointerDown = [&](engine::ui::PointerEventData&) { ++downs; };
    l->_OnMove = [&](engine::ui::AxisEventData&) { ++moves; };
    l->OnPointerClick(e);
    l->OnPointerDown(e);
    l->OnMove(axis);
    // No handler is set for this one while others are; the counts of 1 below also show that it
    // does not fall through to click or down.
    l->OnPointerUp(e);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(moves, 1);
}

TEST_F(PointerForwarding, HoverFollowsEnterExitAndDrag) {
    engine::GameObject* go = engine::GameObject::Create("Panel");
    UGUIHover* h = UGUIHover::Get(go);
    EXPECT_EQ(UGUIHover::Get(go), h);
    auto& ui = UIManager::Instance();
    engine::ui::PointerEventData e;
    h->OnPointerEnter(e);
    EXPECT_TRUE(ui.IsHoverUI);
    e.pointerEnter = nullptr;  // dragged off every control, without a leave event
    h->OnDrag(e);
    EXPECT_FALSE(ui.IsHoverUI);
    // Dragging back onto a control raises the flag again with no new enter event.
    e.pointerEnter = go;
    h->OnDrag(e);
    EXPECT_TRUE(ui.IsHoverUI);
    // `pointerEnter` still names the panel here, so leaving must clear the flag whatever the event
    // data says.
    h->OnPointerExit(e);
    EXPECT_FALSE(ui.IsHoverUI);
}

}  // namespace
