#pragma once
// The root of a UI tree. An overlay canvas covers the screen: its rectangle is the screen size divided by
// the scale factor and it is scaled so that its world units are screen pixels. A camera canvas is drawn
// the same way but behind the 3D scene (the camera picture of the AR mode).

#include "engine/core/Component.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

#include <glm/vec2.hpp>

namespace engine::ui {

class Canvas : public Behaviour<Canvas> {
public:
    enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    float planeDistance = 100;
    int sortingOrder = 0;          // higher draws later (on top) and is hit first
    bool overrideSorting = false;  // for a nested canvas: its own sortingOrder

    // The scale from canvas units to screen pixels (set by the CanvasScaler, 1 without one).
    float scaleFactor() const { return scaleFactor_; }
    void SetScaleFactor(float f);
    bool isRootCanvas() const;
    Canvas* rootCanvas() const;

    // Brings a root canvas to the screen size (pixels); called by UISystem every frame.
    void ApplyScreen(glm::vec2 screenPixels);

    // Layout rebuilds and rectangle refresh of every canvas now (the usual ForceUpdateCanvases).
    static void ForceUpdateCanvases();
    static glm::vec2 ScreenSize();
    static void SetScreenSize(glm::vec2 pixels);

    // A camera canvas is drawn into its camera's target right after that camera's clear, behind everything
    // the camera draws (also when the camera renders into a texture); without a camera it draws as an
    // overlay.
    Camera* worldCamera() const { return worldCamera_.get(); }
    void SetWorldCamera(Camera* camera) { worldCamera_ = camera; }

    void OnEnable() override;
    void OnDisable() override;
    void RemapReferences(const CloneMap& map) override { worldCamera_ = map.Map(worldCamera_); }

private:
    float scaleFactor_ = 1;
    Ref<Camera> worldCamera_;
};

class CanvasScaler : public Behaviour<CanvasScaler> {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    glm::vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0;  // 0: match width, 1: match height
    float scaleFactor = 1;         // for ConstantPixelSize

    float ComputeScale(glm::vec2 screenPixels) const;
};

// Alpha, interactivity and raycast blocking for a subtree.
class CanvasGroup : public Behaviour<CanvasGroup> {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

// Product of the CanvasGroup alphas above (and at) `t`; whether it is interactable.
float GroupAlpha(const Transform* t);
bool GroupInteractable(const Transform* t);

}  // namespace engine::ui
