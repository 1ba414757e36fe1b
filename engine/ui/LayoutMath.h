#pragma once
// Pure rectangle maths of the UI: anchors, pivot, canvas scaling.
// Coordinates are canvas units, x to the right, y up (as screen points, whose origin is the lower left).

#include <glm/vec2.hpp>

namespace engine::ui {

// An axis-aligned rectangle: lower-left corner and size.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    glm::vec2 min() const { return {x, y}; }
    glm::vec2 max() const { return {x + width, y + height}; }
    glm::vec2 size() const { return {width, height}; }
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
    static Rect MinMax(glm::vec2 mn, glm::vec2 mx) { return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y}; }
    bool operator==(const Rect&) const = default;
};

// Where a child rectangle lands, in its parent's local coordinates (the parent's pivot at the origin).
//  parent:          the parent's rectangle in its own local coordinates
//  anchorMin/Max:   the child's anchor corners as fractions of the parent
//  pivot:           the child's pivot as a fraction of its own rectangle
//  anchoredPosition: the pivot's offset from the anchor reference point (the pivot-weighted point between the
//  anchors) sizeDelta:       the child's size minus the distance between its anchors
// Returns the child's rectangle in its own local coordinates (pivot at the origin) in .local,
// and the child's pivot position in the parent's local coordinates in .pivotInParent.
struct RectPlacement {
    Rect local;
    glm::vec2 pivotInParent{0, 0};
};
RectPlacement PlaceRect(const Rect& parent, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
                        glm::vec2 anchoredPosition, glm::vec2 sizeDelta);

// The inverse used when a rectangle is reparented without moving: given the wanted pivot position (in the
// parent's local coordinates) and the wanted size, the anchored position and size delta that give them.
void SolveRect(const Rect& parent, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
               glm::vec2 pivotInParent, glm::vec2 size, glm::vec2& anchoredPosition, glm::vec2& sizeDelta);

// Scale factor of a canvas that scales with the screen: the geometric blend of the width ratio and the height
// ratio, weighted by match (0: match width, 1: match height).
float CanvasScaleFactor(glm::vec2 screenPixels, glm::vec2 referenceResolution, float match);

}  // namespace engine::ui
