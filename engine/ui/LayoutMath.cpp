/*
 * Pure functions with no shared state: one turns anchors into a placement, the next undoes it
 * through the same anchor reference, and the last blends two screen ratios.
 */
#include "engine/ui/LayoutMath.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

RectPlacement PlaceRect(const Rect& parent, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
                        glm::vec2 anchoredPosition, glm::vec2 sizeDelta) {
    const glm::vec2 pmin = parent.min(), psize = parent.size();
    const glm::vec2 aMin = pmin + anchorMin * psize;
    const glm::vec2 aMax = pmin + anchorMax * psize;
    // Parent 200 wide from x -100, anchors 0 to 1, pivot 0.5, anchored x 10, delta -20: size 180,
    // reference 0, pivot at 10, local x from -90.
    const glm::vec2 size = (aMax - aMin) + sizeDelta;
    const glm::vec2 reference = aMin + (aMax - aMin) * pivot;
    RectPlacement out;
    out.pivotInParent = reference + anchoredPosition;
    out.local = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    return out;
}

void SolveRect(const Rect& parent, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
               glm::vec2 pivotInParent, glm::vec2 size, glm::vec2& anchoredPosition, glm::vec2& sizeDelta) {
    const glm::vec2 pmin = parent.min(), psize = parent.size();
    const glm::vec2 aMin = pmin + anchorMin * psize;
    const glm::vec2 aMax = pmin + anchorMax * psize;
    sizeDelta = size - (aMax - aMin);
    anchoredPosition = pivotInParent - (aMin + (aMax - aMin) * pivot);
}

float CanvasScaleFactor(glm::vec2 screenPixels, glm::vec2 referenceResolution, float match) {
    // The logarithms below need positive ratios, so an empty screen or reference leaves the scale
    // at 1.
    if (screenPixels.x <= 0 || screenPixels.y <= 0 || referenceResolution.x <= 0 ||
        referenceResolution.y <= 0)
        return 1.0f;
    match = std::clamp(match, 0.0f, 1.0f);
    const float logW = std::log2(screenPixels.x / referenceResolution.x);
    const float logH = std::log2(screenPixels.y / referenceResolution.y);
    // Opposite ratios cancel in logarithms: 2 and 0.5 with match 0.5 give 1 and -1, hence a factor
    // of 1.
    return std::exp2(logW + (logH - logW) * match);
}

}  // namespace engine::ui
