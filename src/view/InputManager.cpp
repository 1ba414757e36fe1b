/*
 * Turns touch, mouse and wheel input into a target field of view and a target rotation, and eases
 * the camera towards both. Update clears the frame's flags, reads the zoom input, then the drags
 * unless the attitude hook reports true, and eases last. Both drags end in DragMapping, which
 * shares the pitch and yaw with SetLookAt, so a drag carries on from wherever the view was last
 * pointed. Start seeds that state from the camera root and should run before the first Update.
 */
#include "view/InputManager.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "app/base/Global.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "sky/SceneRecords.h"
#include "view/MainCameraManager.h"

void InputManager::Start() {
    if (hooks.showTestPanel) hooks.showTestPanel();
    if (!_lookAtHelper) _lookAtHelper = engine::GameObject::Create("TransLookAt_Helper");
    _lookAtHelper->transform()->SetPositionAndRotation(glm::vec3(0), glm::quat(1, 0, 0, 0));
    engine::Transform* root = Global::GetCameraRoot();
    // Seeding from the root keeps the first easing from swinging the view away, and lets the first
    // drag continue from the present angles.
    _targetRotation = root ? root->rotation() : glm::quat(1, 0, 0, 0);
    const glm::vec3 e = engine::Quat::ToEuler(_targetRotation);
    _rotationX = e.x;
    _rotationY = e.y;
}

void InputManager::Update() {
    // Both flags describe one frame only, so they are cleared before the handlers below can set
    // them.
    _isScaling = false;
    _isDragging = false;
    // The mouse's left button is the first touch (as on a phone); the wheel and the secondary
    // button are the desktop path. Both run: they read different inputs.
    PinchZoom();
    WheelZoom();
    const bool attitude = hooks.compassState && hooks.compassState();
    if (!attitude) {
        TouchDrag();
        MouseDrag();
    }
    // This runs in attitude mode too, so zooming still works while drags are ignored.
    _currentFieldOfView = EaseFieldOfView(_currentFieldOfView, _targetFieldOfView, engine::Time::deltaTime());
    if (engine::Camera* cam = Global::GetCamera()) cam->fieldOfView = _currentFieldOfView;
    if (!attitude) EaseRotation();
}

float InputManager::GetView() const {
    if (engine::Camera* cam = Global::GetCamera()) return cam->fieldOfView;
    return _currentFieldOfView;
}

void InputManager::SetView(float view) {
    // Setting target and current together makes the view jump; setting the target alone would
    // ease.
    _targetFieldOfView = _currentFieldOfView = ClampFov(view);
    if (engine::Camera* cam = Global::GetCamera()) cam->fieldOfView = _currentFieldOfView;
    if (hooks.forceLookAtUpdate) hooks.forceLookAtUpdate();
}

void InputManager::SetViewAdd() {
    // Works from the target, not the eased value, so quick repeated calls compound: 60, 30, 15.
    _targetFieldOfView = ClampFov(_targetFieldOfView * 0.5f);
}
void InputManager::SetViewMinus() {
    _targetFieldOfView = ClampFov(_targetFieldOfView * 2.0f);
}

void InputManager::PinchZoom() {
    if (engine::Input::touchCount() != 2) return;
    const engine::Touch t0 = engine::Input::GetTouch(0), t1 = engine::Input::GetTouch(1);
    if (t1.phase == engine::TouchPhase::Began) {
        _initialTouchDistance = glm::distance(t0.position, t1.position);
        // The second finger's landing fixes the reference for the whole pinch. Scaling from it,
        // not from the last frame, keeps errors from adding up: from 60 degrees, fingers going
        // from 200 to 400 pixels apart give 30.
        _initialFieldOfView = _targetFieldOfView;
        return;
    }
    if (t0.phase != engine::TouchPhase::Moved && t1.phase != engine::TouchPhase::Moved) return;
    const float d = glm::distance(t0.position, t1.position);
    if (d < 0.1f) return;
    _targetFieldOfView = ClampFov(_initialFieldOfView * _initialTouchDistance / d);
    _isScaling = true;
}

void InputManager::WheelZoom() {
    const float a = engine::Input::GetAxis("Mouse ScrollWheel");
    if (std::abs(a) <= 0.01f) return;
    // The exponential makes opposite notches cancel: 0.1 takes 60 to about 53.2, and -0.1 brings
    // it back, unless a limit cut in.
    _targetFieldOfView = ClampFov(_targetFieldOfView * std::exp(-a * WHEEL_ZOOM_PER_AXIS));
    _isScaling = true;
}

void InputManager::TouchDrag() {
    const int n = engine::Input::touchCount();
    if (n < 1) return;
    if (hooks.pointerOverSky && !hooks.pointerOverSky()) return;
    glm::vec2 present(0), previous(0);
    for (int i = 0; i < n; ++i) {
        const engine::Touch t = engine::Input::GetTouch(i);
        present += t.position;
        // Averaging over the fingers means a symmetric pinch leaves the centre still and turns
        // nothing.
        previous += t.position - t.deltaPosition;
    }
    present /= float(n);
    previous /= float(n);
    if (glm::distance(present, previous) <= 0.1f) return;
    DragMapping(present, previous);
    _isDragging = true;
}

void InputManager::MouseDrag() {
    const glm::vec2 mouse(engine::Input::mousePosition());
    if (engine::Input::GetMouseButtonDown(1)) {
        // The press only sets the anchor; without it the first step would span the distance from
        // the previous drag's end.
        _lastMousePosition = mouse;
        mouseDragActive_ = true;
        return;
    }
    if (!engine::Input::GetMouseButton(1)) {
        mouseDragActive_ = false;
        return;
    }
    if (!mouseDragActive_) {  // held since before this manager saw the press
        _lastMousePosition = mouse;
        mouseDragActive_ = true;
        return;
    }
    DragMapping(mouse, _lastMousePosition);
    _lastMousePosition = mouse;
    _isDragging = true;
}

glm::vec2 InputManager::HelperAngles(glm::vec3 worldPoint) {
    if (!_lookAtHelper) return LookAngles(worldPoint);
    engine::Transform* h = _lookAtHelper->transform();
    h->LookAt(worldPoint);
    const glm::vec3 e = h->eulerAngles();
    return {e.x, e.y};
}

void InputManager::DragMapping(glm::vec2 c, glm::vec2 p) {
    engine::Camera* cam = Global::GetCamera();
    // In a wide view both pointer positions are projected onto the sky sphere and the view turns
    // by the angle between them, so the sky follows the pointer. In a narrow view, or without a
    // camera, the turn is pixels scaled by the field of view.
    if (_currentFieldOfView > FOV_THRESHOLD && cam) {
        const float depth = Global::SphereRadius + Global::CameraDistance;
        const glm::vec2 ac = HelperAngles(cam->ScreenToWorldPoint(glm::vec3(c, depth)));
        const glm::vec2 ap = HelperAngles(cam->ScreenToWorldPoint(glm::vec3(p, depth)));
        _rotationX -= ac.x - ap.x;
        // The difference may cross the 0/360 seam: 359 minus 1 takes a yaw of 0 to -358, which
        // ClampAngles brings back to 2.
        _rotationY -= ac.y - ap.y;
    } else {
        const float k = _currentFieldOfView * ROTATION_SENSITIVITY;
        const float dt = engine::Time::deltaTime();
        _rotationY -= (c.x - p.x) * k * dt;
        _rotationX += (c.y - p.y) * k * dt;
    }
    ClampAngles(_rotationX, _rotationY);
    _targetRotation = engine::Quat::Euler(_rotationX, _rotationY, 0);
}

void InputManager::EaseRotation() {
    engine::Transform* root = Global::GetCameraRoot();
    if (!root) return;
    const float f = GetView();
    const float t = SlerpFactor(f, engine::Time::deltaTime());
    MainCameraManager::Instance().SetRotation(engine::Quat::Slerp(root->rotation(), _targetRotation, t));
}

void InputManager::SetLookAt(glm::vec3 lookAtPoint, bool immediate) {
    const glm::vec2 a = HelperAngles(lookAtPoint);
    _rotationX = a.x;
    _rotationY = a.y;
    ClampAngles(_rotationX, _rotationY);
    _targetRotation = engine::Quat::Euler(_rotationX, _rotationY, 0);
    // Otherwise EaseRotation carries the view there over the following frames.
    if (immediate) MainCameraManager::Instance().SetRotation(_targetRotation);
}

engine::Task<> InputManager::SetLookAt(StarObject* starObject) {
    // Cancelling is a change of this count: CancelLookAt ends every tracking begun before it,
    // while one begun later takes the new value and runs on.
    const uint64_t generation = cancelCount_;
    try {
        while (!(hooks.entryGone && hooks.entryGone()) && cancelCount_ == generation) {
            if (hooks.compassPanelMode && hooks.compassPanelMode()) break;
            if (hooks.validTouchSlide && hooks.validTouchSlide()) break;
            co_await engine::NextFrame();
            // Checked again because a cancel may arrive during the wait, and the view must not be
            // turned after it.
            if (cancelCount_ != generation) break;
            if (!starObject || !starObject->trans) break;
            SetLookAt(starObject->trans->position(), true);
        }
    } catch (const engine::TaskCanceled&) {
        // Cancellation is passed on to whoever runs the task; other standard exceptions end the
        // tracking with a log entry.
        throw;
    } catch (const std::exception& e) {
        engine::Log::Error("追踪天体时发生错误: {}", e.what());
    }
}

void InputManager::CancelLookAt() {
    ++cancelCount_;
}

void InputManager::HandleDesktopInput() {
    // Moves the targets without Update's attitude check; calling it in the same frame as Update
    // would apply the wheel twice.
    MouseDrag();
    WheelZoom();
}

void InputManager::HandleMobileInput() {
    TouchDrag();
    PinchZoom();
}

void InputManager::ClampView() {
    _targetFieldOfView = ClampFov(_targetFieldOfView);
}

// Wrapping must come before the pitch limit: straight up arrives as 270, becomes -90 and stops at
// -85, whereas clamping first would give 85, looking down. One turn of correction is enough for
// inputs within 540 degrees of zero.
void InputManager::ClampAngles(float& rotationX, float& rotationY) {
    if (rotationX < -180.0f) rotationX += 360.0f;
    if (rotationX > 180.0f) rotationX -= 360.0f;
    if (rotationY < -180.0f) rotationY += 360.0f;
    if (rotationY > 180.0f) rotationY -= 360.0f;
    rotationX = std::clamp(rotationX, -85.0f, 85.0f);
}

float InputManager::EaseFieldOfView(float current, float target, float dt) {
    // The share is capped at 1, so a frame of 0.1 seconds or longer lands on the target instead of
    // overshooting; at 0.02 seconds a fifth of the gap closes.
    return current + (target - current) * std::min(1.0f, std::max(0.0f, LERP_SPEED * dt));
}

float InputManager::SlerpFactor(float fov, float dt) {
    // The rate grows with the field of view up to 1 degree and is constant above. With a 0.02
    // second frame the factor is 0.1 at 1 degree or wider, and 0.019 at 0.1 degrees.
    const float s =
        MIN_SLERP_FACTOR + (MAX_SLERP_FACTOR - MIN_SLERP_FACTOR) * std::min(1.0f, std::max(0.0f, fov));
    return std::clamp(s * dt, 0.0f, 1.0f);
}

glm::vec2 InputManager::LookAngles(glm::vec3 point) {
    const float len = glm::length(point);
    // A point at the origin has no direction, and dividing by its length would give NaN.
    if (len < 1e-5f) return glm::vec2(0);
    const glm::vec3 d = point / len;
    float pitch = glm::degrees(-std::asin(std::clamp(d.y, -1.0f, 1.0f)));
    float yaw = glm::degrees(std::atan2(d.x, d.z));
    if (pitch < 0) pitch += 360.0f;
    if (yaw < 0) yaw += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360 in float, which would break the
    // half-open range.
    if (pitch >= 360.0f) pitch -= 360.0f;
    if (yaw >= 360.0f) yaw -= 360.0f;
    return glm::vec2(pitch, yaw);
}

float InputManager::ClampFov(float v) const {
    return std::clamp(v, ViewMin(), ViewMax());
}
