/*
 * Tests the recycled list, the snapping wheel and the plain scroll rect by building small views in
 * code, moving a pointer over them and reading back positions, indexes and cells. A list is given
 * its row count first and filled afterwards; its source then supplies, labels and takes back cells
 * as rows come and go. The wheel's cells and the wheel itself share one context holding the
 * selected index, so a selection changes that index, refreshes the cells and is recorded. Wheel
 * tests step the scroller by hand, while the fling tests run whole frames on a manual clock, so
 * none of the motion depends on real time.
 */
#include "UiTestUtil.h"

#include "engine/core/Time.h"
#include "engine/ui/LoopScrollRect.h"
#include "engine/ui/Mask.h"
#include "engine/ui/SnapScrollView.h"

#include <fmt/format.h>

#include <stack>

using namespace uitest;

namespace {

// A cell source and data source as the app's list components are: a pool of handed-back cells, reused
// last in, first out.
struct Source : Behaviour<Source>, LoopScrollPrefabSource, LoopScrollDataSource {
    Ref<GameObject> item;
    std::stack<Ref<GameObject>> pool;
    int made = 0;
    std::vector<std::pair<GameObject*, int>> filled;
    // The argument is ignored, as any cell can serve any row. A new copy is handed out as
    // instantiated, while a pooled one is switched back on first because ReturnObject switched it
    // off.
    GameObject* GetObject(int) override {
        if (pool.empty()) {
            ++made;
            return Instantiate(item.get());
        }
        // The pointer is read before pop(), which returns nothing and destroys the stack's entry.
        GameObject* go = pool.top().get();
        pool.pop();
        go->SetActive(true);
        return go;
    }
    // Moves the cell out of the list's content and under the source's own object, so a pooled cell
    // is no longer among the content's children.
    void ReturnObject(Transform* cell) override {
        cell->gameObject()->SetActive(false);
        cell->SetParent(transform(), false);
        pool.push(Ref<GameObject>(cell->gameObject()));
    }
    void ProvideData(Transform* cell, int index) override {
        cell->gameObject()->GetComponentInChildren<Text>(true)->text = std::to_string(index);
        // Entries are appended and never cleared, so one cell can appear several times with
        // different rows; a reader has to check which row it holds now.
        filled.emplace_back(cell->gameObject(), index);
    }
};

class ScrollLists : public UiTest {
protected:
    // Builds a 600-wide view centred at (540, 960), so at the default height it spans y 710 to
    // 1210. The source comes back through src. No row exists yet: the caller sets totalCount and
    // then calls RefillCells.
    LoopVerticalScrollRect* MakeList(Source*& src, float viewHeight = 500) {
        GameObject* view = Element("VerticalScroll", canvas->transform(), {540, 960}, {600, viewHeight});
        Img(view);
        view->AddComponent<RectMask2D>();
        GameObject* content = GameObject::Create("Content", view->transform());
        // Anchored to the view's top edge with the pivot at its own top, so anchoredPosition.y is
        // 0 at the first row and grows as the list scrolls down. The height starts at 0 and comes
        // from the row count on refill.
        AddRect(content, {0, 1}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 1});
        auto* list = view->AddComponent<LoopVerticalScrollRect>();
        list->content = RectOf(content);
        // Without inertia the content stays where a drag leaves it, which lets the tests work out
        // the visible rows from the drag distance alone.
        list->inertia = false;
        list->movementType = ScrollRect::MovementType::Clamped;
        // The cell template: 100 high with a text.
        GameObject* item = Element("Cell", view->transform(), {0, 0}, {600, 100});
        GameObject* label = Element("Text", item->transform(), {300, 50}, {600, 100});
        label->AddComponent<Text>();
        // The template hangs under the view, not under the content, and is switched off so that it
        // does not show as a row.
        item->SetActive(false);
        src = view->AddComponent<Source>();
        src->item = item;
        list->prefabSource = src;
        list->dataSource = src;
        return list;
    }
    // Reads back the number ProvideData wrote. std::stoi throws on text that is not a number, so a
    // cell that was never filled fails the test here.
    static int IndexShown(Transform* cell) {
        return std::stoi(cell->gameObject()->GetComponentInChildren<Text>(true)->text);
    }
};

TEST_F(ScrollLists, ShowsOnlyTheRowsInViewWithTheirOwnIndex) {
    Source* src;
    LoopVerticalScrollRect* list = MakeList(src);
    list->totalCount = 100;
    list->RefillCells(0, false, 0);
    EXPECT_EQ(list->visibleCount(), 5);  // 500 / 100
    // 100 rows of 100 units: the content has the full height although just five rows have cells.
    EXPECT_EQ(RectOf(list->content.get())->rect().height, 10000);
    for (int i = 0; i < 5; ++i) {
        Transform* c = list->CellAt(i);
        ASSERT_NE(c, nullptr) << i;
        EXPECT_EQ(IndexShown(c), i);
        // Row i lies i rows below the content's top.
        EXPECT_NEAR(RectOf(c)->WorldRect().yMax(), 960 + 250 - 100.0f * i, 1e-2);
    }
    // Five cells fill the view exactly, and one spare is tolerated.
    const int madeAtStart = src->made;
    EXPECT_LE(madeAtStart, 6);
}

TEST_F(ScrollLists, ScrollingHandsBackCellsAndReusesThemForNewRows) {
    Source* src;
    LoopVerticalScrollRect* list = MakeList(src);
    list->totalCount = 100;
    list->RefillCells();
    const int made = src->made;
    // Drag up by 250 units: rows 2.5 to 7.5 are in view.
    Drag({540, 900}, {540, 1150});
    // The view now covers 250 to 750 below the content's top. Row 2 spans 200 to 300 and row 7
    // spans 700 to 800, so both are cut in half and six rows need cells. Rows 0 and 1 end at or
    // above 200 and have been handed back.
    EXPECT_EQ(list->firstVisibleIndex(), 2);
    EXPECT_EQ(list->CellAt(0), nullptr);
    EXPECT_EQ(list->CellAt(1), nullptr);
    for (int i = 2; i <= 7; ++i) {
        ASSERT_NE(list->CellAt(i), nullptr) << i;
        EXPECT_EQ(IndexShown(list->CellAt(i)), i);
    }
    // Cells were reused rather than made: at most one more than fit the view ever existed.
    EXPECT_LE(src->made, made + 1);
    // Every fill named the row its cell now shows.
    for (auto& [cell, index] : src->filled)
        if (cell->activeSelf() && list->CellAt(index) == cell->transform())
            EXPECT_EQ(IndexShown(cell->transform()), index);
    // A cell handed back and asked for again is the same object, active again.
    list->ClearCells();
    // ClearCells has pushed the cells into the pool, and the top is the one handed back last. The
    // empty check comes first because top() on an empty stack is undefined.
    GameObject* back = src->pool.empty() ? nullptr : src->pool.top().get();
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->activeSelf());
    EXPECT_EQ(src->GetObject(99), back);
    EXPECT_TRUE(back->activeSelf());
    // Puts the borrowed cell back, leaving it inactive and pooled as before.
    src->ReturnObject(back->transform());
}

TEST_F(ScrollLists, RefillFromTheTopWithANewCount) {
    Source* src;
    LoopVerticalScrollRect* list = MakeList(src);
    list->totalCount = 100;
    list->RefillCells();
    // Scrolls 500 units down, beyond the 300 units that three rows will occupy. The refill must
    // therefore bring the content back to 0, or the view would look past the last row.
    Drag({540, 900}, {540, 1400});
    list->totalCount = 3;
    list->RefillCells(0, false, 0);
    EXPECT_EQ(RectOf(list->content.get())->anchoredPosition().y, 0);
    EXPECT_EQ(list->visibleCount(), 3);
    EXPECT_EQ(IndexShown(list->CellAt(2)), 2);
    list->totalCount = 0;
    list->RefillCells();
    EXPECT_EQ(list->visibleCount(), 0);
}

// A wheel in the manner of the eyepiece simulator's: text cells, a selection that reports once per change.
struct ItemData {
    std::string Message;
};
struct WheelContext {
    // -1 means nothing is selected, so selecting index 0 for the first time still counts as a
    // change.
    int SelectedIndex = -1;
};
// The highlight is worked out from the shared context at fill time, not stored in the cell. A
// change of SelectedIndex therefore shows only after the cells are filled again.
struct WheelCell : Behaviour<WheelCell, SnapCell<ItemData, WheelContext>> {
    Ref<Text> message;
    float lastPosition = -1;
    void UpdateContent(const ItemData& item) override {
        // The text is looked up on the first fill and kept for later ones.
        if (!message) message = GetComponentInChildrenText();
        message->text = item.Message;
        message->color = Context->SelectedIndex == Index ? glm::vec4(0, 1, 1, 166 / 255.0f)
                                                         : glm::vec4(1, 1, 1, 99 / 255.0f);
    }
    // Records the position for the tests and passes it on; without the base call the cell would no
    // longer get the base class's handling of it.
    void UpdatePosition(float p) override {
        lastPosition = p;
        SnapCell::UpdatePosition(p);
    }
    Text* GetComponentInChildrenText() { return gameObject()->GetComponentInChildren<Text>(true); }
};
struct Wheel : Behaviour<Wheel, SnapScrollView<ItemData, WheelContext>> {
    std::vector<int> reported;
    // Dereferences scroller, so that field has to be assigned before this runs. The callback
    // captures this and must not be called once the wheel is gone.
    void Initialize() override {
        SnapScrollView::Initialize();
        scroller->onSelectionChanged = [this](int i) { UpdateSelection(i); };
    }
    // Reached both from SelectCell and from the scroller's callback. The early return absorbs the
    // second report: after SelectCell(10), a callback with 10 changes nothing and adds no entry to
    // reported.
    void UpdateSelection(int i) {
        if (i == Context->SelectedIndex) return;
        // Written before Refresh, because the refilled cells compare their own index with this
        // value.
        Context->SelectedIndex = i;
        Refresh();
        reported.push_back(i);
    }
    void SelectCell(int i) {
        if (i < 0 || i >= static_cast<int>(ItemsSource().size()) || i == Context->SelectedIndex) return;
        // The selection is reported at once, before the scroller has moved, and the 0.35 second
        // scroll follows.
        UpdateSelection(i);
        scroller->ScrollTo(static_cast<float>(i), 0.35f, Ease::OutCubic);
    }
};

class Wheels : public UiTest {
protected:
    // Item i is labelled with 40 + i degrees, so item 10 reads "50°". The template and scroller
    // are assigned before UpdateContents, which puts the wheel to use.
    Wheel* MakeWheel(int items) {
        GameObject* view = Element("ScrollView1", canvas->transform(), {540, 960}, {300, 500});
        Img(view);
        view->AddComponent<RectMask2D>();
        auto* scroller = view->AddComponent<SnapScroller>();
        GameObject* cell = Element("Cell", view->transform(), {150, 250}, {300, 100});
        cell->AddComponent<WheelCell>();
        Element("Message", cell->transform(), {150, 50}, {300, 100})->AddComponent<Text>()->raycastTarget =
            false;
        cell->SetActive(false);
        auto* wheel = view->AddComponent<Wheel>();
        wheel->cellTemplate = cell;
        wheel->scroller = scroller;
        std::vector<ItemData> data;
        for (int i = 0; i < items; ++i) data.push_back({fmt::format("{}°", 40 + i)});
        wheel->UpdateContents(data);
        return wheel;
    }
    // Runs the scroller alone in fixed steps of a sixtieth of a second; 0.5 seconds is about 30
    // steps, enough for the 0.35 second scroll to finish.
    void Frames(Wheel* w, float seconds) {
        for (float t = 0; t < seconds; t += 1 / 60.0f) w->scroller->Step(1 / 60.0f);
    }
};

TEST_F(Wheels, SelectingReportsOnceAndScrollsToTheCell) {
    Wheel* w = MakeWheel(50);
    w->SelectCell(10);
    EXPECT_EQ(w->reported, (std::vector<int>{10}));
    Frames(w, 0.5f);
    EXPECT_FLOAT_EQ(w->scroller->position(), 10);
    // The selected cell stands at the middle and shows "50°" highlighted.
    WheelCell* middle = nullptr;
    // Cells() can include hidden pooled cells with an old index, so visibility is checked along
    // with the index.
    for (auto* c : w->Cells())
        if (c->IsVisible() && c->Index == 10) middle = static_cast<WheelCell*>(c);
    ASSERT_NE(middle, nullptr);
    EXPECT_NEAR(middle->lastPosition, 0.5f, 1e-4);
    EXPECT_EQ(middle->message->text, "50°");
    EXPECT_NEAR(middle->message->color.a, 166 / 255.0f, 1e-6);
    // The same index, -1 and the count do nothing.
    w->SelectCell(10);
    w->SelectCell(-1);
    w->SelectCell(50);
    EXPECT_EQ(w->reported.size(), 1u);
}

TEST_F(Wheels, ADragSettlesOnTheNearestCellAndReportsIt) {
    Wheel* w = MakeWheel(50);
    w->scroller->inertia = false;  // released, it settles on the nearest cell
    // Starts from a known selection and lets the scroll end before the drag. This reports 0, so
    // the 2 expected at the end can only come from the drag.
    w->SelectCell(0);
    Frames(w, 0.5f);
    // One item is a fifth of the 500-unit view (cell interval 0.2): drag up 230 units, about 2.3 items.
    Pointer({540, 900}, false);
    Pointer({540, 900}, true);
    for (int i = 1; i <= 10; ++i) {
        Pointer({540, 900 + 23.0f * i}, true);
        w->scroller->Step(1 / 60.0f);
    }
    // Released where the last move ended, 900 + 230, so letting go adds no distance. From 2.3 the
    // nearest whole position is 2.
    Pointer({540, 1130}, false);
    Frames(w, 3);
    EXPECT_FLOAT_EQ(w->scroller->position(), std::nearbyint(w->scroller->position()));
    const int settled = static_cast<int>(w->scroller->position());
    EXPECT_EQ(settled, 2);
    EXPECT_EQ(w->reported.back(), settled);
    // Cells are pooled: no more than fit the visible range.
    EXPECT_LE(w->Cells().size(), 6u);
    int visible = 0;
    for (auto* c : w->Cells()) visible += c->IsVisible();
    EXPECT_GE(visible, 4);
}

}  // namespace

namespace {

// Runs on a clock moved by hand. It is installed after the base set-up and removed before the base
// tear-down, while clock_ still exists, so that Time is not left pointing at a destroyed member.
class ScrollMotion : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Time::SetClock(&clock_);
    }
    void TearDown() override {
        Time::SetClock(nullptr);
        UiTest::TearDown();
    }
    // One whole frame (Start, LateUpdate of the scroll view) with the mouse at p.
    void FrameAt(glm::vec2 p, bool pressed) {
        // The clock moves before the step, so the frame sees this sixtieth of a second as its
        // elapsed time.
        clock_.Advance(1 / 60.0);
        Frame::Step([&] {
            UIInput in;
            in.screenSize = {1080, 1920};
            in.pointers = {{0, p, pressed}};
            UISystem::Update(in, Time::deltaTime(), Time::unscaledDeltaTime());
        });
    }
    // The content is 3000 high in a view of 500, which leaves 2500 units of scroll range.
    ScrollRect* MakeView(ScrollRect::MovementType type) {
        GameObject* view = Element("View", canvas->transform(), {540, 960}, {600, 500});
        Img(view);
        view->AddComponent<RectMask2D>();
        auto* sr = view->AddComponent<ScrollRect>();
        sr->horizontal = false;
        sr->movementType = type;
        GameObject* content = GameObject::Create("Content", view->transform());
        AddRect(content, {0, 1}, {1, 1}, {0, 0}, {0, 3000}, {0.5f, 1});
        sr->content = RectOf(content);
        return sr;
    }
    ManualClock clock_;
};

TEST_F(ScrollMotion, AFlingCoastsAndSlowsDownAndAPullPastTheEdgeSpringsBack) {
    ScrollRect* sr = MakeView(ScrollRect::MovementType::Elastic);
    RectTransform* content = sr->content.get();
    FrameAt({540, 800}, false);
    FrameAt({540, 800}, true);
    // Six moves of 40 units, one per frame, make 240 units at about 2400 units per second; the
    // test asks for a velocity above 1000 after release.
    for (int i = 1; i <= 6; ++i) FrameAt({540, 800 + 40.0f * i}, true);
    FrameAt({540, 1040}, false);
    const float released = content->anchoredPosition().y;
    EXPECT_GE(released, 239);  // the finger moved it 240; the release frame already coasts
    EXPECT_GT(sr->velocity().y, 1000);
    for (int i = 0; i < 30; ++i) FrameAt({540, 1040}, false);
    const float coasted = content->anchoredPosition().y;
    EXPECT_GT(coasted, released + 200);
    // Ten more seconds of frames. The velocity must then be exactly 0, so a tiny leftover speed
    // would fail.
    for (int i = 0; i < 600; ++i) FrameAt({540, 1040}, false);
    EXPECT_EQ(sr->velocity().y, 0);  // stopped, inside its range
    EXPECT_LE(content->anchoredPosition().y, 2500 + 1);

    // Pulled down past the top, it is rubber-banded while held and returns to the top when let go.
    sr->StopMovement();
    // Back to the top with no speed left, so the pull that follows starts from a known place.
    content->SetAnchoredPosition({0, 0});
    FrameAt({540, 1000}, true);
    // Pulls 300 units down in five frames. An elastic view follows by a smaller amount, so the
    // offset must lie between -300 and 0.
    for (int i = 1; i <= 5; ++i) FrameAt({540, 1000 - 60.0f * i}, true);
    const float pulled = content->anchoredPosition().y;
    EXPECT_LT(pulled, 0);
    EXPECT_GT(pulled, -300);  // less than the pointer moved
    FrameAt({540, 700}, false);
    for (int i = 0; i < 120; ++i) FrameAt({540, 700}, false);
    EXPECT_NEAR(content->anchoredPosition().y, 0, 0.5);
}

}  // namespace

namespace {

// The original already has live cells and a selection when it is copied. The copy must start with
// its own context at -1 and refer to its own scroller instead of the original's.
TEST_F(Wheels, ACopyOfAWheelHasItsOwnSelectionAndCells) {
    Wheel* w = MakeWheel(20);
    w->SelectCell(3);
    GameObject* copyGo = Instantiate(w->gameObject(), canvas->transform(), false);
    auto* copy = copyGo->GetComponent<Wheel>();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->Context, w->Context);
    EXPECT_EQ(copy->Context->SelectedIndex, -1);
    EXPECT_EQ(copy->scroller.get(), copyGo->GetComponent<SnapScroller>());
    copy->UpdateContents({{"a"}, {"b"}, {"c"}});
    copy->SelectCell(1);
    // With a shared context this would read 1, the index just selected on the copy.
    EXPECT_EQ(w->Context->SelectedIndex, 3);
    for (auto* c : copy->Cells()) EXPECT_TRUE(c->transform()->IsChildOf(copyGo->transform()));
}

}  // namespace
