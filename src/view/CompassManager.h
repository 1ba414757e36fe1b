#pragma once

// The compass and the device-attitude mode: started after the look-at loop, stepped after it
// every frame. While the mode is on, the device's attitude turns the view and touch only zooms.
// It acts where the run has an attitude source (engine/device): a phone's sensors, a replayed
// trace or the desktop's simulation.

#include <functional>
#include <optional>

#include <glm/gtc/quaternion.hpp>

#include "app/base/Singleton.h"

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

    struct Hooks {
        std::function<void()> clickCompass;               // tell the host the mode was switched on
        std::function<void(bool)> setCompassPanelActive;  // the compass panel's switch
    } hooks;

    bool CompassState = false;  // the device-attitude mode drives the view
    glm::quat offsetQ{1, 0, 0, 0};
    static inline bool CameraState = false;  // the back camera is open

private:
    friend class Singleton<CompassManager>;
    CompassManager() = default;
};
