/*
 * Checks where elements end up on the screen, in pixels from the lower-left corner with y upwards.
 * Elements are built under the fixture's canvas and their world rectangles are compared with
 * values worked out by hand. Changes to anchors, sizes and parents are read back directly, while a
 * new screen size first goes through UISystem::Update, and groups and fitters through a rebuild or
 * UISystem::UpdateLayout. The tests also cover the way back, from screen points and local
 * positions to layout values.
 */
#include "UiTestUtil.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/LayoutGroup.h"

#include <nlohmann/json.hpp>

using namespace uitest;

namespace {

class RectLayout : public UiTest {};

// Screen rectangle of an element, in pixels.
Rect ScreenRect(GameObject* go) {
    // The canvas scale is included: 200 units on a half-size screen come out as 100 pixels.
    return RectOf(go)->WorldRect();
}

// Uses EXPECT, so one wrong edge does not hide the others; the tolerance is in pixels and the
// label tells which case failed.
void ExpectRect(const Rect& r, const Rect& want, const char* what, float tol = 0.01f) {
    EXPECT_NEAR(r.x, want.x, tol) << what;
    EXPECT_NEAR(r.y, want.y, tol) << what;
    EXPECT_NEAR(r.width, want.width, tol) << what;
    EXPECT_NEAR(r.height, want.height, tol) << what;
}

TEST_F(RectLayout, ScalerAnchorsAndPivotPlaceElementsOnTheScreen) {
    struct Case {
        const char* what;
        glm::vec2 screen;
        float match;
        glm::vec2 aMin, aMax, pivot, pos, size;
        Rect pixels;
    };
    // Matching height on the tall phone gives a scale of 2400 / 1920 = 1.25, so the bar is 180 *
    // 1.25 = 225 high while its stretched width stays the screen's 1080. In the landscape window
    // the scale is 1080 / 1920 = 0.5625, which makes the page 607.5 wide, centred on 960.
    const Case cases[] = {
        {"reference screen, centred",
         {1080, 1920},
         0,
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {200, 100},
         {440, 910, 200, 100}},
        {"half-size screen scales by 0.5",
         {540, 960},
         0,
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {200, 100},
         {220, 455, 100, 50}},
        {"tall phone matching width keeps width",
         {1080, 2400},
         0,
         {0, 0},
         {1, 0},
         {0.5f, 0},
         {0, 0},
         {0, 180},
         {0, 0, 1080, 180}},
        {"tall phone matching height",
         {1080, 2400},
         1,
         {0, 0},
         {1, 0},
         {0.5f, 0},
         {0, 0},
         {0, 180},
         {0, 0, 1080, 225}},
        {"top-right corner with pivot top-right",
         {1080, 1920},
         0,
         {1, 1},
         {1, 1},
         {1, 1},
         {-20, -30},
         {100, 50},
         {960, 1840, 100, 50}},
        {"full screen with its top lowered by 80",
         {1080, 1920},
         0,
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, -40},
         {0, -80},
         {0, 0, 1080, 1840}},
        {"landscape desktop window matching height",
         {1920, 1080},
         1,
         {0.5f, 0},
         {0.5f, 0},
         {0.5f, 0.5f},
         {0, 960},
         {1080, 1920},
         {960 - 303.75f, 0, 607.5f, 1080}},
    };
    for (const Case& c : cases) {
        // Set before the update, which works out the canvas scale from it and the screen size.
        canvas->GetComponent<CanvasScaler>()->matchWidthOrHeight = c.match;
        UIInput in;
        in.screenSize = c.screen;
        UISystem::Update(in, 0, 0);
        GameObject* e = GameObject::Create("E", canvas->transform());
        AddRect(e, c.aMin, c.aMax, c.pos, c.size, c.pivot);
        ExpectRect(ScreenRect(e), c.pixels, c.what, 0.05f);
        // Removed at once, so the next case starts with a canvas that has no leftover element.
        DestroyImmediate(e);
    }
}

TEST_F(RectLayout, ChildrenFollowTheirParentsSizeAndLocalPositionWritesMoveTheAnchoredPosition) {
    GameObject* panel = GameObject::Create("Panel", canvas->transform());
    AddRect(panel, {0, 0}, {0, 0}, {540, 960}, {400, 400});
    GameObject* child = GameObject::Create("Child", panel->transform());
    AddRect(child, {0, 0}, {1, 0}, {0, 10}, {-20, 50}, {0.5f, 0});  // a strip along the bottom, 10 in
    // The panel spans x 340 to 740 and starts at y 760. The strip is 400 - 20 = 380 wide around
    // 540, and its lower edge is 10 above the panel's.
    ExpectRect(ScreenRect(child), {350, 770, 380, 50}, "strip");
    // Only the parent is changed; the child's stretched anchors must pick up the new width, 600 -
    // 20 = 580.
    RectOf(panel)->SetSizeDelta({600, 400});
    ExpectRect(ScreenRect(child), {250, 770, 580, 50}, "strip follows the wider parent");
    // Writing the local position (as label placement does) moves the anchored position with it.
    child->transform()->SetLocalPosition({5, -190, 0});
    // The local position counts from the panel's centre, the anchored one from the anchor at the
    // middle of its bottom edge, (0, -200). So (5, -190) becomes (5, 10).
    EXPECT_NEAR(RectOf(child)->anchoredPosition().x, 5, 1e-3);
    EXPECT_NEAR(RectOf(child)->anchoredPosition().y, 10, 1e-3);
    // The anchored y of 10 is what survives a resize: the bottom edge is now at -300, so the local
    // y becomes -290.
    RectOf(panel)->SetSizeDelta({600, 600});
    EXPECT_NEAR(child->transform()->localPosition().y, -290, 1e-3);
    // offsetMin / offsetMax
    RectOf(child)->SetOffsetMin({0, 0});
    RectOf(child)->SetOffsetMax({0, 100});
    // The offsets are the lower-left and upper-right corners measured from anchorMin and
    // anchorMax. Both anchors lie on the panel's bottom edge, at 960 - 300 = 660, so the strip
    // takes the full 600 width and a height of 100.
    ExpectRect(ScreenRect(child), {240, 660, 600, 100}, "offsets");
}

TEST_F(RectLayout, ReparentingKeepsTheScreenRectangleAndSiblingOrderIsDrawOrder) {
    GameObject* a = Element("A", canvas->transform(), {300, 300}, {400, 400});
    GameObject* b = Element("B", canvas->transform(), {800, 1500}, {200, 200});
    GameObject* c = Element("C", a->transform(), {100, 100}, {50, 60});
    const Rect before = ScreenRect(c);
    // Without a second argument SetParent keeps the place on the screen and works out new layout
    // values; the last test in this file passes false to keep the values instead.
    c->transform()->SetParent(b->transform());
    ExpectRect(ScreenRect(c), before, "kept on screen");
    // Its anchored position now means the same place relative to B.
    RectOf(b)->SetAnchoredPosition({800, 1400});
    ExpectRect(ScreenRect(c), {before.x, before.y - 100, 50, 60}, "moves with its new parent");
    // Move to last sibling: drawn (and hit) above A.
    GameObject* top = Element("Top", canvas->transform(), {300, 300}, {100, 100});
    // The images are added in the opposite order to the siblings, so the hit order below can only
    // come from the sibling order.
    Img(top);
    Img(a);
    EXPECT_EQ(RaycastAll({300, 300}).front().gameObject, top);
    a->transform()->SetAsLastSibling();
    EXPECT_EQ(RaycastAll({300, 300}).front().gameObject, a);
}

TEST_F(RectLayout, ScreenPointsConvertToLocalPointsEvenWhenTurned) {
    GameObject* parent = Element("P", canvas->transform(), {540, 960}, {400, 400});
    glm::vec2 local;
    // The element's centre is at (540, 960), so the point is 100 to the right of it and 50 above.
    ASSERT_TRUE(ScreenPointToLocalPointInRectangle(RectOf(parent), {640, 1010}, local));
    EXPECT_NEAR(local.x, 100, 1e-3);
    EXPECT_NEAR(local.y, 50, 1e-3);
    parent->transform()->SetLocalEulerAngles({0, 0, 90});
    // After a quarter turn the local x axis points up the screen, so a point 100 pixels above the
    // centre is at local (100, 0).
    ASSERT_TRUE(ScreenPointToLocalPointInRectangle(RectOf(parent), {540, 1060}, local));
    EXPECT_NEAR(local.x, 100, 1e-3);
    EXPECT_NEAR(local.y, 0, 1e-3);
    // Seen edge on, there is no point.
    parent->transform()->SetLocalEulerAngles({0, 90, 0});
    EXPECT_FALSE(ScreenPointToLocalPointInRectangle(RectOf(parent), {540, 960}, local));
    // At half scale, local units are two pixels.
    UIInput in;
    in.screenSize = {540, 960};
    UISystem::Update(in, 0, 0);
    // The turn is undone first, so that only the scale affects the result.
    parent->transform()->SetLocalEulerAngles({0, 0, 0});
    // The centre is now at (270, 480); the distance of (50, 25) pixels divided by 0.5 gives (100,
    // 50).
    ASSERT_TRUE(ScreenPointToLocalPointInRectangle(RectOf(parent), {320, 505}, local));
    EXPECT_NEAR(local.x, 100, 1e-3);
    EXPECT_NEAR(local.y, 50, 1e-3);
}

TEST_F(RectLayout, VerticalGroupAndFitterReflowImmediately) {
    GameObject* grid = GameObject::Create("Grid", canvas->transform());
    // Anchor and pivot are both at the top left, so a change of height moves the bottom edge and
    // leaves the top where it is.
    AddRect(grid, {0, 1}, {0, 1}, {20, -20}, {600, 100}, {0, 1});
    auto* v = grid->AddComponent<VerticalLayoutGroup>();
    v->padding = {10, 10, 20, 20};
    v->spacing = 5;
    v->childControlWidth = true;
    v->childControlHeight = true;
    // Rows keep their preferred height instead of sharing out spare room.
    v->childForceExpandHeight = false;
    auto* fit = grid->AddComponent<ContentSizeFitter>();
    fit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    GameObject* rows[3];
    for (int i = 0; i < 3; ++i) {
        rows[i] = GameObject::Create(i == 0 ? "Title" : (i == 1 ? "Body" : "Hidden"), grid->transform());
        AddRect(rows[i], {0, 1}, {0, 1}, {0, 0}, {100, 100});
        // Preferred heights are 40, 80 and 120.
        rows[i]->AddComponent<LayoutElement>()->preferredHeight = 40.0f * (i + 1);
    }
    // An inactive row must drop out together with its spacing, or the height would come to more
    // than 165.
    rows[2]->SetActive(false);
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(grid));
    // 20 + 40 + 5 + 80 + 20 = 165; rows fill the width inside the padding.
    EXPECT_NEAR(RectOf(grid)->rect().height, 165, 1e-3);
    // Read after the rebuild, since the fitter changes the height; the rows are then counted down
    // from the top edge.
    const Rect g = ScreenRect(grid);
    ExpectRect(ScreenRect(rows[0]), {g.x + 10, g.yMax() - 20 - 40, 580, 40}, "first row");
    ExpectRect(ScreenRect(rows[1]), {g.x + 10, g.yMax() - 20 - 40 - 5 - 80, 580, 80}, "second row");
    // Showing the third row reflows at once.
    rows[2]->SetActive(true);
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(grid));
    // The third row brings its own 120 and one more spacing of 5.
    EXPECT_NEAR(RectOf(grid)->rect().height, 165 + 5 + 120, 1e-3);

    // A text sized by its content.
    GameObject* label = GameObject::Create("Label", canvas->transform());
    AddRect(label, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
    auto* text = label->AddComponent<Text>();
    text->fontSize = 40;
    text->text = "天狼星";
    auto* lf = label->AddComponent<ContentSizeFitter>();
    lf->horizontalFit = lf->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(label));
    // Three characters about as wide as the font size: 3 * 40 = 120, with a tenth allowed for the
    // font's real widths.
    EXPECT_NEAR(RectOf(label)->rect().width, 120, 12);
    EXPECT_GT(RectOf(label)->rect().height, 40);
    // The fitted size follows a new text, size and wrap width (the measured sizes are kept between passes).
    text->text = "天狼星天狼星";
    // Rebuilt after each change below, so a size measured for the old text or font size would show
    // up as a wrong width.
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(label));
    EXPECT_NEAR(RectOf(label)->rect().width, 240, 24);
    text->fontSize = 20;
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(label));
    EXPECT_NEAR(RectOf(label)->rect().width, 120, 12);
    // Measured while the label is still about 120 wide, enough for all six characters on one line.
    const float oneLine = text->preferredHeight();
    // The fitter must let go of the width before it is set by hand. At 20 units a character, 50
    // holds two, so six characters need three lines.
    lf->horizontalFit = ContentSizeFitter::FitMode::Unconstrained;
    RectOf(label)->SetSizeDelta({50, 10});
    EXPECT_GT(text->preferredHeight(), oneLine * 2.5f);  // wrapped into three lines or more
}

TEST_F(RectLayout, HorizontalAndGridGroupsPlaceCellsInOrder) {
    GameObject* bar = GameObject::Create("Bottom", canvas->transform());
    AddRect(bar, {0, 0}, {1, 0}, {0, 0}, {0, 200}, {0.5f, 0});
    auto* h = bar->AddComponent<HorizontalLayoutGroup>();
    // The cells have no preferred size, so each gets an equal share of the bar, 1080 / 6 = 180,
    // and its full height of 200.
    h->childControlWidth = true;
    h->childControlHeight = true;
    for (int i = 0; i < 6; ++i)
        AddRect(GameObject::Create("Ceil", bar->transform()), {0, 0}, {0, 0}, {0, 0}, {10, 10});
    // Lays out the pending groups without naming one, unlike the forced rebuild of a single
    // rectangle in the test above.
    UISystem::UpdateLayout();
    for (int i = 0; i < 6; ++i)
        ExpectRect(ScreenRect(bar->transform()->GetChild(i)->gameObject()), {180.0f * i, 0, 180, 200},
                   "cell");

    GameObject* g = GameObject::Create("Grid", canvas->transform());
    // Three cells and two gaps take 320 of the 330; a fourth would need 430.
    AddRect(g, {0, 1}, {0, 1}, {0, 0}, {330, 500}, {0, 1});
    auto* grid = g->AddComponent<GridLayoutGroup>();
    grid->cellSize = {100, 50};
    grid->spacing = {10, 10};
    for (int i = 0; i < 5; ++i)
        AddRect(GameObject::Create("C", g->transform()), {0, 0}, {0, 0}, {0, 0}, {1, 1});
    UISystem::UpdateLayout();
    // Three columns fit in 330; the fourth cell starts the second row.
    ExpectRect(ScreenRect(g->transform()->GetChild(3)->gameObject()), {0, 1920 - 110, 100, 50},
               "grid cell 3");
    // Column 2 starts at 2 * (100 + 10) = 220. Cell 3 is one row down, so its lower edge is 50 +
    // 10 + 50 = 110 below the top.
    ExpectRect(ScreenRect(g->transform()->GetChild(2)->gameObject()), {220, 1920 - 50, 100, 50},
               "grid cell 2");
}

}  // namespace

namespace {

// The rectangles are read straight after instantiating or parenting, with no update or layout pass
// in between.
TEST_F(RectLayout, ACopyPutUnderAParentIsPlacedByItsAnchorsAtOnce) {
    // A page standing on the bottom centre, as the information page's anchor record puts it.
    const char* json =
        R"({"name": "Page", "transform": {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
                           "pivot": [0.5, 0.5], "anchoredPosition": [0, 960], "sizeDelta": [1080, 1920]}})";
    GameObject* tmpl = TemplateBuilder::Build(nlohmann::json::parse(json), "UI/Page/Page");
    ASSERT_NE(tmpl, nullptr);
    // False keeps the template's anchors and offsets. The pivot is then 960 above the bottom edge,
    // half the page's height, so the page fills the screen from 0.
    GameObject* page = Instantiate(tmpl, canvas->transform(), false);
    ExpectRect(ScreenRect(page), {0, 0, 1080, 1920}, "instantiated under the canvas");
    // A copy made at the root and then put under the canvas keeping its local values.
    GameObject* loose = Instantiate(tmpl);
    // With false the anchored position stays as in the template; keeping the place on the screen
    // would replace it by a value worked out from where the loose copy stood.
    loose->transform()->SetParent(canvas->transform(), false);
    ExpectRect(ScreenRect(loose), {0, 0, 1080, 1920}, "parented afterwards");
    EXPECT_NEAR(RectOf(loose)->anchoredPosition().y, 960, 1e-3);
}

}  // namespace
