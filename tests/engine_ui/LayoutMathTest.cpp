/*
 * Checks the pure layout arithmetic with tables of numbers, without a canvas or any objects. Each
 * placement row goes through PlaceRect, and its result is fed to SolveRect, which must give back
 * the row's anchored position and size delta; the two functions are held to being inverses. A
 * second table checks how CanvasScaleFactor weighs width against height.
 */
#include <gtest/gtest.h>

#include "engine/ui/LayoutMath.h"

using namespace engine::ui;

namespace {

// Rows are filled by position, so the order of the fields matters. Anchors and pivot are
// fractions, the anchors of the parent and the pivot of the child itself; the other values are in
// parent units.
struct PlaceCase {
    const char* what;
    glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect expectedInParent;  // the child's rectangle in parent coordinates
};

TEST(LayoutMath, PlaceRectTable) {
    // A 1080 x 1920 parent with its pivot in the middle.
    const Rect parent{-540, -960, 1080, 1920};
    // The size is the anchor span plus sizeDelta, and the pivot sits at anchoredPosition from its
    // fraction of that span. With the top lowered by 80, the height is 1920 - 80 = 1840 and the
    // centre is at y = -40, so the bottom stays at -40 - 920 = -960.
    const PlaceCase cases[] = {
        {"centred fixed size",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {200, 100},
         {-100, -50, 200, 100}},
        {"stretched over the parent", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {-540, -960, 1080, 1920}},
        {"stretched, top edge lowered by 80",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, -40},
         {0, -80},
         {-540, -960, 1080, 1840}},
        {"bottom-centre anchor, page standing on it",
         {0.5f, 0},
         {0.5f, 0},
         {0.5f, 0.5f},
         {0, 960},
         {1080, 1920},
         {-540, -960, 1080, 1920}},
        {"top-left corner, pivot top-left",
         {0, 1},
         {0, 1},
         {0, 1},
         {20, -30},
         {300, 60},
         {-520, 960 - 30 - 60, 300, 60}},
        {"bottom bar stretched in x", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 180}, {-540, -960, 1080, 180}},
        {"right edge, pivot right",
         {1, 0.5f},
         {1, 0.5f},
         {1, 0.5f},
         {-10, 0},
         {100, 100},
         {540 - 110, -50, 100, 100}},
        {"stretch with margins", {0, 0}, {1, 1}, {0, 0}, {10, 20}, {-20, -40}, {-530, -940, 1060, 1880}},
    };
    for (const auto& c : cases) {
        const RectPlacement p =
            PlaceRect(parent, c.anchorMin, c.anchorMax, c.pivot, c.anchoredPosition, c.sizeDelta);
        // The local rectangle is measured from the child's own pivot; adding the pivot's place in
        // the parent makes it comparable with the table.
        const Rect inParent{p.pivotInParent.x + p.local.x, p.pivotInParent.y + p.local.y, p.local.width,
                            p.local.height};
        EXPECT_FLOAT_EQ(inParent.x, c.expectedInParent.x) << c.what;
        EXPECT_FLOAT_EQ(inParent.y, c.expectedInParent.y) << c.what;
        EXPECT_FLOAT_EQ(inParent.width, c.expectedInParent.width) << c.what;
        EXPECT_FLOAT_EQ(inParent.height, c.expectedInParent.height) << c.what;
        // The pivot is at its fraction of the rectangle.
        EXPECT_FLOAT_EQ(-p.local.x / p.local.width, c.pivot.x) << c.what;

        glm::vec2 pos, delta;
        SolveRect(parent, c.anchorMin, c.anchorMax, c.pivot, p.pivotInParent, p.local.size(), pos, delta);
        // An absolute tolerance, since many expected values are 0, where EXPECT_FLOAT_EQ would
        // allow almost no rounding error.
        EXPECT_NEAR(pos.x, c.anchoredPosition.x, 1e-3) << c.what;
        EXPECT_NEAR(pos.y, c.anchoredPosition.y, 1e-3) << c.what;
        EXPECT_NEAR(delta.x, c.sizeDelta.x, 1e-3) << c.what;
        EXPECT_NEAR(delta.y, c.sizeDelta.y, 1e-3) << c.what;
    }
}

TEST(LayoutMath, CanvasScaleTable) {
    const glm::vec2 ref{1080, 1920};
    struct Case {
        glm::vec2 screen;
        float match;
        float scale;
    };
    // Match 0 takes the width ratio and match 1 the height ratio: 2400 / 1920 = 1.25 for the tall
    // phone.
    const Case cases[] = {
        {{1080, 1920}, 0, 1},
        {{1080, 1920}, 1, 1},
        {{540, 960}, 0.5f, 0.5f},
        {{1080, 2400}, 0, 1},      // tall phone, match width: width fits exactly
        {{1080, 2400}, 1, 1.25f},  // match height
        {{1920, 1080}, 0, 1920.0f / 1080},
        {{1920, 1080}, 1, 1080.0f / 1920},
        {{2160, 1920}, 0.5f, 1.41421356f},  // geometric mean of 2 and 1
    };
    for (const auto& c : cases)
        EXPECT_NEAR(CanvasScaleFactor(c.screen, ref, c.match), c.scale, 1e-5)
            << c.screen.x << "x" << c.screen.y << " m" << c.match;
    // A screen without width would give a ratio of 0 here; the result falls back to 1 instead.
    EXPECT_EQ(CanvasScaleFactor({0, 100}, ref, 0), 1.0f);
}

}  // namespace
