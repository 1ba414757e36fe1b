/*
 * Checks the vertices that Image and Text write into a VertexHelper, and how CanvasGroup settings
 * combine down the tree. Elements are built under the fixture's canvas, PopulateMesh is called
 * directly, and the positions and uvs are read back in canvas units around the element's centre.
 * Each quad is four vertices, with index 0 at its lower left and index 2 at its upper right, so
 * those two corners are enough to check a quad.
 */
#include "UiTestUtil.h"

using namespace uitest;
using UiImage = engine::ui::Image;

namespace {

class GraphicMesh : public UiTest {};

// One image goes through all the modes in turn, so each step starts from the settings the previous
// one left. Moving a step means setting type, size and fill again.
TEST_F(GraphicMesh, ImageFillSliceAndAspect) {
    GameObject* go = Element("Bar", canvas->transform(), {540, 960}, {400, 100});
    auto* im = Img(go);
    auto* tex = NewObject<Texture2D>(64, 64);
    im->sprite = Sprite::Create(tex, {16, 16, 16, 16});
    VertexHelper vh;
    im->PopulateMesh(vh);
    // The sprite has borders, yet the default type ignores them and gives a single quad.
    ASSERT_EQ(vh.vertices.size(), 4u);
    EXPECT_EQ(vh.vertices[0].position, glm::vec2(-200, -50));
    EXPECT_EQ(vh.vertices[2].position, glm::vec2(200, 50));

    struct FillCase {
        UiImage::FillMethod method;
        int origin;
        float amount;
        glm::vec2 mn, mx;
    };
    // 0.3 of the 400 width is 120, so origin 0 ends at -200 + 120 = -80 and origin 1 starts at 200
    // - 120 = 80. Vertically, half of 100 splits the bar at 0.
    const FillCase fills[] = {
        {UiImage::FillMethod::Horizontal, 0, 0.3f, {-200, -50}, {-80, 50}},
        {UiImage::FillMethod::Horizontal, 1, 0.3f, {80, -50}, {200, 50}},
        {UiImage::FillMethod::Vertical, 0, 0.5f, {-200, -50}, {200, 0}},
        {UiImage::FillMethod::Vertical, 1, 0.5f, {-200, 0}, {200, 50}},
    };
    im->type = UiImage::Type::Filled;
    for (const auto& f : fills) {
        im->fillMethod = f.method;
        im->fillOrigin = f.origin;
        im->fillAmount = f.amount;
        // Cleared for each case, so the count of four cannot include a quad from the case before.
        vh.Clear();
        im->PopulateMesh(vh);
        ASSERT_EQ(vh.vertices.size(), 4u);
        EXPECT_NEAR(vh.vertices[0].position.x, f.mn.x, 1e-3);
        EXPECT_NEAR(vh.vertices[0].position.y, f.mn.y, 1e-3);
        EXPECT_NEAR(vh.vertices[2].position.x, f.mx.x, 1e-3);
        EXPECT_NEAR(vh.vertices[2].position.y, f.mx.y, 1e-3);
        // The texture is cut, not squeezed.
        EXPECT_NEAR(vh.vertices[2].uv.x - vh.vertices[0].uv.x,
                    f.method == UiImage::FillMethod::Horizontal ? f.amount : 1, 1e-5);
    }
    im->fillAmount = 0;
    vh.Clear();
    im->PopulateMesh(vh);
    // Nothing filled means no vertices at all, not a quad of zero width.
    EXPECT_TRUE(vh.vertices.empty());
    im->fillMethod = UiImage::FillMethod::Radial360;
    im->fillOrigin = 0;
    im->fillAmount = 0.5f;
    vh.Clear();
    im->PopulateMesh(vh);
    // Needed because the loop below would pass on an empty mesh.
    EXPECT_FALSE(vh.vertices.empty());
    for (auto& v : vh.vertices)
        EXPECT_LE(v.position.x, 1e-3);  // from the bottom, clockwise on screen: the left half

    // Nine-slice: corners keep their 16 pixels, the middle stretches.
    im->type = UiImage::Type::Sliced;
    vh.Clear();
    im->PopulateMesh(vh);
    // The 3 x 3 cells share no vertices, hence 36. The first quad is the lower-left corner, which
    // is why its width is the left border.
    ASSERT_EQ(vh.vertices.size(), 9u * 4);
    EXPECT_NEAR(vh.vertices[2].position.x - vh.vertices[0].position.x, 16, 1e-3);
    EXPECT_NEAR(vh.vertices[2].uv.x, 16.0f / 64, 1e-5);
    // Smaller than its borders: the borders shrink to fit instead of overlapping.
    RectOf(go)->SetSizeDelta({20, 100});
    vh.Clear();
    im->PopulateMesh(vh);
    // Two borders of 16 need 32 units but only 20 are there, so each may take at most 10.
    for (auto& v : vh.vertices) EXPECT_LE(std::fabs(v.position.x), 10 + 1e-3);

    // Preserve aspect: a square picture in a wide rectangle is a centred square.
    RectOf(go)->SetSizeDelta({400, 100});
    im->type = UiImage::Type::Simple;
    im->preserveAspect = true;
    vh.Clear();
    im->PopulateMesh(vh);
    // The square's side is the smaller dimension, 100, so x runs from -50 to 50.
    EXPECT_NEAR(vh.vertices[0].position.x, -50, 1e-3);
    EXPECT_NEAR(vh.vertices[2].position.x, 50, 1e-3);
}

TEST_F(GraphicMesh, TextQuadsLieInsideTheirRectangleAndGrowWithTheCanvasScale) {
    GameObject* go = Element("Label", canvas->transform(), {540, 960}, {600, 100});
    auto* t = go->AddComponent<Text>();
    t->text = "天狼星 Sirius";
    t->fontSize = 40;
    t->alignment = TextAnchor::MiddleCenter;
    VertexHelper vh;
    t->PopulateMesh(vh);
    // Three Chinese characters and six letters: quads are counted per character, not per UTF-8
    // byte.
    ASSERT_EQ(vh.vertices.size(), 9u * 4);  // the blank is not drawn
    // The bounds start inside out so that the first vertex replaces both.
    glm::vec2 mn(1e9f), mx(-1e9f);
    for (auto& v : vh.vertices) {
        mn = glm::min(mn, v.position);
        mx = glm::max(mx, v.position);
        EXPECT_EQ(v.mode, 1.0f);
    }
    EXPECT_GT(mn.x, -300);
    EXPECT_LT(mx.x, 300);
    EXPECT_NEAR((mn.x + mx.x) / 2, 0, 6);
    EXPECT_GT(mn.y, -50);
    EXPECT_LT(mx.y, 50);
    // At half screen size the glyphs are rendered at 20 pixels but keep their size in canvas units.
    UIInput in;
    in.screenSize = {540, 960};
    // The update applies the 0.5 canvas scale, so it has to come before the mesh is built again.
    UISystem::Update(in, 0, 0);
    VertexHelper half;
    t->PopulateMesh(half);
    ASSERT_EQ(half.vertices.size(), vh.vertices.size());
    // One pixel is now two canvas units, so the tolerance leaves room for a shift of a single
    // pixel.
    EXPECT_NEAR(half.vertices[0].position.x, vh.vertices[0].position.x, 2.5);
    // Truncated lines below the rectangle are dropped.
    t->horizontalOverflow = Text::HorizontalWrapMode::Wrap;
    t->text = "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十";
    RectOf(go)->SetSizeDelta({200, 50});
    VertexHelper cut;
    t->PopulateMesh(cut);
    // 40 characters of about 40 units fit roughly five to a line of 200, far more lines than a
    // height of 50 can show.
    EXPECT_LT(cut.vertices.size(), 40u * 4);
    // A rectangle lower than one line still shows that line.
    t->text = "天狼星";
    RectOf(go)->SetSizeDelta({600, 10});
    VertexHelper low;
    t->PopulateMesh(low);
    EXPECT_EQ(low.vertices.size(), 3u * 4);
}

TEST_F(GraphicMesh, CanvasGroupAlphaMultipliesDown) {
    GameObject* a = Element("A", canvas->transform(), {540, 960}, {100, 100});
    GameObject* b = Element("B", a->transform(), {50, 50}, {10, 10});
    a->AddComponent<CanvasGroup>()->alpha = 0.5f;
    b->AddComponent<CanvasGroup>()->alpha = 0.5f;
    EXPECT_FLOAT_EQ(GroupAlpha(b->transform()), 0.25f);
    b->GetComponent<CanvasGroup>()->ignoreParentGroups = true;
    // The flag cuts off A's 0.5, but B's own 0.5 still counts.
    EXPECT_FLOAT_EQ(GroupAlpha(b->transform()), 0.5f);
    a->GetComponent<CanvasGroup>()->interactable = false;
    EXPECT_TRUE(GroupInteractable(b->transform()));  // b ignores its parents' groups
    EXPECT_FALSE(GroupInteractable(a->transform()));
}

}  // namespace
