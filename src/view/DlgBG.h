#pragma once

// The dialog behind everything on screen: the sky background "BG" that takes the taps no control
// takes, the device camera's picture "CamImage" behind the stars in the AR mode, and the
// permission tip. It lives in the camera canvas "Canvas_Cam", which the main camera draws behind
// the sky; the tip is moved to the main UI canvas, over the dialogs.

#include <functional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "ui/frame/DlgBase.h"

namespace engine {
class WebCamTexture;
namespace ui {
class RawImage;
}
}  // namespace engine

class DlgBG : public DlgBase<DlgBG> {
public:
    static constexpr const char* kClassName = "DlgBG";
    Anchor anchor() const override { return Anchor::Full(); }
    engine::Transform* GetCanvas() const override;
    void Init() override;
    void Init2() override;

    // The camera picture fitted to the screen, while it is shown.
    void Update();
    using ClickHandler = std::function<void(engine::ui::PointerEventData&)>;
    // `handler` is called with each tap on the sky background, after those added before it. An
    // `owner` (a dialog) holds one listener: adding again, as a reloaded dialog does, replaces it.
    // Listeners stay through a reload of the background.
    void AddClickEventListener(ClickHandler handler, const void* owner = nullptr);
    size_t ClickListenerCount() const { return listeners_.size(); }
    // The end of start-up: only marks the sky as ready (Global::LoadReady).
    void HideBlackBg();
    // The pointer is over the sky background, not over a control of another dialog.
    bool IsPointerOverSky(int pointerId = 0) const;

    // The permission tip: location, or location and camera (the AR screen's).
    void SetShowPermission1();
    void SetShowPermission2();
    void SetHidePermission();
    // The tip drawn over the other controls of the canvas.
    void SetPermissionAsLast();
    bool PermissionTipShown() const;
    void ClickPermission() { OnClickTips(); }
    void OnClickTips();
    void OnClickTipsCancel();

    // Shows (with the camera's texture) or hides the camera picture.
    void SetCamTex(bool isActive, engine::WebCamTexture* camTex);
    void SetCamAlpha(float alpha);
    bool GetWebCamState() const;
    bool GetCamImgActive() const;

    // The picture's place for a texture of `texture` pixels turned by `rotationDegrees`, on a
    // canvas of `canvas` units: its size before the turn, covering the canvas with the picture's
    // proportions kept (the overflow is cut off at the screen's edges).
    static glm::vec2 CoverSize(glm::vec2 texture, float rotationDegrees, glm::vec2 canvas);

    bool PointerState = false;  // the pointer is over "BG"
    bool mirrored = false;
    float videoRotationAngle = 0;
    engine::Ref<engine::WebCamTexture> webcamTexture;
    engine::ui::RawImage* CamImg = nullptr;

    // Neighbours in higher layers, wired by the app; unset ones are skipped.
    struct Hooks {
        std::function<void()> showPop4;               // the location permission's explanation
        std::function<void()> askLocationPermission;  // the host's location request
    } hooks;

private:
    void OnClick(engine::ui::PointerEventData& eventData);
    void ShowTip(const char* message);
    struct Listener {
        const void* owner;
        ClickHandler handler;
    };
    std::vector<Listener> listeners_;
    engine::Ref<engine::GameObject> tips_;  // "TipsRect", moved to the main canvas
};
