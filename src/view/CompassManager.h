#pragma once

// The compass and the device-attitude mode: started after the look-at loop, stepped after it
// every frame. While the mode is on, the device's attitude turns the view and touch only zooms.
// It acts where the run has an attitude source (engine/device): a phone's sensors, a replayed
// trace or the desktop's simulation.

#include <functional>
#include <optional>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>

#include "app/base/Singleton.h"
#include "engine/core/Object.h"
#include "engine/task/Task.h"

namespace engine {
class WebCamTexture;
namespace device {
struct CameraInfo;
}
namespace ui {
class RectTransform;
}
}  // namespace engine

class CompassManager : public Singleton<CompassManager> {
public:
    static constexpr float kSlideThresholdPx = 5.0f;

    void Start();
    // The per-frame blend of the attitude into the view.
    void Update();
    // Switch the mode; the host hears of it only when it turns on.
    void Enable();
    void Disable();
    // The device's attitude in scene terms; the identity without an attitude source.
    glm::quat GetAttitude();
    glm::quat GetGyroQuaternion() { return GetAttitude(); }
    static glm::quat GetGyroRotation();
    // The compass heading: where the device's back camera looks, in degrees from north towards
    // east, 0 to 360. None without an attitude source, or looking straight up or down.
    std::optional<float> MagneticHeading();
    static std::optional<float> HeadingOf(glm::quat attitude);
    // A drag over the sky that moved more than the threshold in this frame: one finger (the
    // mouse's first button is the first touch), or on the desktop the secondary button that
    // turns the view. It ends an object's tracking and the attitude mode.
    bool IsValidTouchSlide() const;
    // Ends the mode on such a drag, the view staying where the attitude had put it.
    bool CheckTouchSlide();
    // The blend factor towards an attitude `angleDegrees` away, for a frame of `dt` seconds.
    static float BlendFactor(float angleDegrees, float dt);

    // The camera watchdog: while the home screen's camera flag is set, the back camera is opened
    // when it is not playing, and checked again half a second later. A camera that cannot open
    // (none, busy, refused) counts as a refused permission: the watchdog stops and the AR tip is
    // shown once; the next opening of the AR screen tries again.
    void WaitOpenCamera();
    bool WatchdogRunning() const { return watchdogRunning_; }
    // Opens the first camera that is not front-facing and shows its picture behind the sky, with
    // the landscape and the atmosphere off and the time panel closed. False, with nothing shown
    // and CameraState false, when it cannot (LastCameraError says why).
    bool OpenCamera();
    // Safe without an open camera.
    void CloseCamera();
    const std::string& LastCameraError() const { return cameraError_; }
    // Not called by the app: an element sized after the camera texture's requested shape, and a
    // camera's first listed resolution (the screen's size when it lists none).
    engine::WebCamTexture* AdjustImageSize(engine::ui::RectTransform* rt);
    static glm::ivec2 SelectBestResolution(const engine::device::CameraInfo& device);

    struct Hooks {
        std::function<void()> clickCompass;               // tell the host the mode was switched on
        std::function<void(bool)> setCompassPanelActive;  // the compass panel's switch
        // The home screen's camera flag (unset: the watchdog does not run), its landscape and
        // atmosphere switches, the time panel's close, and the AR tip for a refused camera.
        std::function<bool()> isCamOpen;
        std::function<void(bool)> trySetLandscapeActive;
        std::function<void(bool)> trySetAtmosphereActive;
        std::function<void()> closeTimePanel;
        std::function<void()> cameraRefused;
    } hooks;

    bool CompassState = false;  // the device-attitude mode drives the view
    glm::quat offsetQ{1, 0, 0, 0};
    static inline bool CameraState = false;  // the back camera is open
    engine::Ref<engine::WebCamTexture> camTexture;

private:
    friend class Singleton<CompassManager>;
    CompassManager() = default;
    engine::Task<> Watchdog(int run);
    void DropTexture();
    int watchdogRun_ = 0;
    bool watchdogRunning_ = false;
    std::string cameraError_;
};
