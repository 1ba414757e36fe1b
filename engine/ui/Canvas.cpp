/*
 * Fits root canvases to the screen and answers alpha and interactivity questions by walking up the
 * transform parents. ApplyScreen takes the scale from a CanvasScaler on the same object first,
 * because the rectangle's size is derived from it. Enabling a canvas registers it with UISystem
 * and disabling removes it, while the screen size is one value shared by all canvases.
 */
#include "engine/ui/Canvas.h"

#include "engine/ui/LayoutGroup.h"
#include "engine/ui/UISystem.h"

#include <algorithm>

namespace engine::ui {

namespace {
glm::vec2 g_screen{1080, 1920};
}

glm::vec2 Canvas::ScreenSize() {
    return g_screen;
}
void Canvas::SetScreenSize(glm::vec2 pixels) {
    g_screen = pixels;
}

void Canvas::SetScaleFactor(float f) {
    scaleFactor_ = f > 0 ? f : 1;
}

bool Canvas::isRootCanvas() const {
    const Transform* p = transform() ? transform()->parent() : nullptr;
    return !p || !p->gameObject()->GetComponentInParent<Canvas>();
}

Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    // The walk doesn't stop at the first canvas found, so with nested canvases the outermost one
    // wins.
    for (const Transform* t = transform() ? transform()->parent() : nullptr; t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<Canvas>()) root = c;
    return root;
}

void Canvas::ApplyScreen(glm::vec2 screenPixels) {
    if (!isRootCanvas()) return;
    if (auto* scaler = GetComponent<CanvasScaler>()) SetScaleFactor(scaler->ComputeScale(screenPixels));
    auto* rt = RectOf(gameObject());
    if (!rt) return;
    // On a 540 x 960 screen with scale 0.5 the rectangle becomes 1080 x 1920 units, and the local
    // scale below brings it back to 540 x 960 pixels around (270, 480).
    const glm::vec2 size = screenPixels / scaleFactor_;
    // The root rectangle covers the screen; world units are pixels with the origin at the lower left.
    if (rt->anchorMin() != glm::vec2(0) || rt->anchorMax() != glm::vec2(0) ||
        rt->pivot() != glm::vec2(0.5f) || rt->sizeDelta() != size)
        rt->SetLayout({0, 0}, {0, 0}, {0.5f, 0.5f}, rt->anchoredPosition(), size);
    const glm::vec3 scale(scaleFactor_, scaleFactor_, 1);
    if (rt->localScale() != scale) rt->SetLocalScale(scale);
    const glm::vec3 centre(screenPixels * 0.5f, 0);
    if (rt->position() != centre) rt->SetPosition(centre);
    if (rt->rotation() != glm::quat(1, 0, 0, 0)) rt->SetRotation(glm::quat(1, 0, 0, 0));
    rt->RefreshLayout();
}

void Canvas::ForceUpdateCanvases() {
    UISystem::UpdateLayout();
}

void Canvas::OnEnable() {
    UISystem::RegisterCanvas(this);
}
void Canvas::OnDisable() {
    UISystem::UnregisterCanvas(this);
}

float CanvasScaler::ComputeScale(glm::vec2 screenPixels) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
    return CanvasScaleFactor(screenPixels, referenceResolution, matchWidthOrHeight);
}

// A group of 0.5 inside another of 0.5 gives 0.25. A disabled group is passed over together with
// its ignoreParentGroups, and a null `t` gives 1.
float GroupAlpha(const Transform* t) {
    float a = 1;
    for (; t; t = t->parent()) {
        if (auto* g = t->gameObject()->GetComponent<CanvasGroup>(); g && g->enabled()) {
            a *= g->alpha;
            if (g->ignoreParentGroups) break;
        }
    }
    return a;
}

bool GroupInteractable(const Transform* t) {
    for (; t; t = t->parent()) {
        if (auto* g = t->gameObject()->GetComponent<CanvasGroup>(); g && g->enabled()) {
            // Tested before ignoreParentGroups, so a group that ignores its parents can still
            // switch off its own subtree.
            if (!g->interactable) return false;
            if (g->ignoreParentGroups) break;
        }
    }
    return true;
}

}  // namespace engine::ui
