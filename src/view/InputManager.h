#pragma once
// Sky-camera control: drag turns the view (the mouse's left button acts as the first touch,
// the secondary button is the desktop path), the wheel and a pinch zoom; both ease toward
// their targets every frame. Angles in degrees; pitch about x (positive looks down), yaw
// about y; rotations are Euler(pitch, yaw, 0) with the engine's roll-pitch-yaw order.

#include <cstdint>
#include <functional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "app/base/Singleton.h"
#include "engine/core/Object.h"
#include "engine/task/Task.h"

class StarObject;
namespace engine {
class GameObject;
class Camera;
class Transform;
}  // namespace engine

class InputManager : public Singleton<InputManager> {
public:
    static constexpr float MAX_FIELD_OF_VIEW = 120.0f;
    // One wheel notch (axis 0.1) narrows or widens the field of view by the same fraction
    // (about 11 %) whatever the frame rate: scaling a notch by the frame time made it worth
    // 0.08 degrees at 240 frames per second.
    static constexpr float WHEEL_ZOOM_PER_AXIS = 1.2f;
    static constexpr float LERP_SPEED = 10.0f;
    static constexpr float MIN_SLERP_FACTOR = 0.5f;
    static constexpr float MAX_SLERP_FACTOR = 5.0f;
    static constexpr float ROTATION_SENSITIVITY = 0.065f;
    static constexpr float FOV_THRESHOLD = 0.5f;
    const float MIN_FIELD_OF_VIEW = 0.1f;

    float ViewMin() const { return MIN_FIELD_OF_VIEW; }
    float ViewMax() const { return MAX_FIELD_OF_VIEW; }

    void Start();
    void Update();

    float GetView() const;  // the eased field of view applied this frame
    void SetView(float view);
    void SetViewAdd();
    void SetViewMinus();
    void SetLookAt(glm::vec3 lookAtPoint, bool immediate);
    // Keeps the view on the object as the sky turns, until cancelled; callers do not wait.
    engine::Task<> SetLookAt(StarObject* starObject);
    void CancelLookAt();
    bool RotationChange() const { return _isDragging; }
    void HandleDesktopInput();
    void HandleMobileInput();
    void ClampView();
    bool ScaleChange() const { return _isScaling; }

    float TargetFieldOfView() const { return _targetFieldOfView; }
    float RotationX() const { return _rotationX; }
    float RotationY() const { return _rotationY; }
    glm::quat TargetRotation() const { return _targetRotation; }

    // Neighbours this manager consults; unset means "off" / "over the sky".
    struct Hooks {
        std::function<bool()> compassState;      // device-attitude mode drives the root
        std::function<bool()> pointerOverSky;    // pointer over the full-screen sky background
        std::function<bool()> compassPanelMode;  // compass panel's compass mode
        std::function<bool()> validTouchSlide;   // one-finger drag over the sky
        std::function<void()> showTestPanel;
        std::function<void()> forceLookAtUpdate;  // LookAtManager::ForceUpdateOnce
        std::function<bool()> entryGone;          // the app's entry object is gone
    };
    Hooks hooks;

    // Pure steps (tested without a scene).
    static void ClampAngles(float& rotationX, float& rotationY);
    static float EaseFieldOfView(float current, float target, float dt);
    static float SlerpFactor(float fov, float dt);
    // Pitch and yaw (degrees, [0, 360)) that look from the origin at `point`.
    static glm::vec2 LookAngles(glm::vec3 point);

private:
    friend class Singleton<InputManager>;
    InputManager() = default;
    void PinchZoom();
    void WheelZoom();
    void TouchDrag();
    void MouseDrag();
    void DragMapping(glm::vec2 c, glm::vec2 p);
    glm::vec2 HelperAngles(glm::vec3 worldPoint);  // pitch, yaw that look at the point
    void EaseRotation();
    float ClampFov(float v) const;

    bool _isScaling = false;
    bool _isDragging = false;
    float _targetFieldOfView = 60.0f;
    float _currentFieldOfView = 60.0f;
    float _initialTouchDistance = 0;
    float _initialFieldOfView = 0;
    float _rotationX = 0;
    float _rotationY = 0;
    glm::quat _targetRotation{1, 0, 0, 0};
    glm::vec2 _lastMousePosition{0};
    bool mouseDragActive_ = false;                  // which button started the current mouse drag is held
    engine::Ref<engine::GameObject> _lookAtHelper;  // "TransLookAt_Helper"
    uint64_t cancelCount_ = 0;  // a tracking ends when this passes the value it started with
};
