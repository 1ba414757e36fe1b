/*
 * Orbits a camera around targetPosition. Update reads touches, then the mouse; both change just
 * the wanted angles and distance, which the camera then approaches a little each frame. The two
 * input paths share isDragging and lastMousePosition, and mouseHeld_ stops the touch path from
 * ending a drag made with the secondary button. Without a camera the values still change, but
 * nothing is placed.
 */
#include "sky/Dlg3DViewManager.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"

void Dlg3DViewManager::Init() {
    if (!camera)
        if (engine::GameObject* go = engine::GameObject::Find("3DView/Camera"))
            camera = go->GetComponent<engine::Camera>();
    // Starts at the wanted rotation at once, so the first view does not swing into place.
    rotation_lerp = engine::Quat::Euler(rotationY, rotationX, 0);
    UpdateCameraTransform();
}

void Dlg3DViewManager::Update() {
    // On a phone only touches come; on the desktop the first button is the first touch and the
    // secondary button and the wheel take the mouse path.
    HandleTouchInput();
    HandleMouseInput();
    const float dt = engine::Time::deltaTime();
    const glm::quat target = engine::Quat::Euler(rotationY, rotationX, 0);
    // Easing starts from the camera's actual rotation, so a turn applied to it from elsewhere is
    // carried on from there.
    const glm::quat from = camera ? camera->transform()->rotation() : rotation_lerp;
    // The clamp stops a long frame from overshooting. At intensity 2, a frame of 0.1 s covers 0.2
    // of the remaining way, and one of 0.5 s or more lands on the target.
    const float t = std::clamp(dt * rotationIntensity, 0.0f, 1.0f);
    // Component-wise, taking the shorter way round.
    const glm::quat to = glm::dot(from, target) < 0 ? -target : target;
    // Blending components shortens the quaternion, so it must be normalized before it is used as a
    // rotation.
    rotation_lerp = glm::normalize(glm::quat(from.w + (to.w - from.w) * t, from.x + (to.x - from.x) * t,
                                             from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t));
    currentDistance += (distance - currentDistance) * std::clamp(dt * distanceIntensity, 0.0f, 1.0f);
    UpdateCameraTransform();
}

void Dlg3DViewManager::UpdateCameraTransform() {
    if (!camera) return;
    engine::Transform* t = camera->transform();
    t->SetRotation(rotation_lerp);
    // The camera stands currentDistance away along its own negative z axis: with no rotation and a
    // distance of 10, it is at targetPosition + (0, 0, -10).
    t->SetPosition(targetPosition + rotation_lerp * glm::vec3(0, 0, -currentDistance));
}

void Dlg3DViewManager::HandleTouchInput() {
    const int n = engine::Input::touchCount();
    const auto ended = [](engine::TouchPhase p) {
        return p == engine::TouchPhase::Ended || p == engine::TouchPhase::Canceled;
    };
    if (n == 1) {
        const engine::Touch t = engine::Input::GetTouch(0);
        if (t.phase == engine::TouchPhase::Began) {
            isDragging = true;
            isPinching = false;
            // A new touch sets the reference point, so the first move does not jump from where the
            // last drag ended.
            lastMousePosition = t.position;
        } else if (t.phase == engine::TouchPhase::Moved && isDragging) {
            // Half a degree per pixel: a move of 100 pixels in x adds 50 to rotationX.
            const glm::vec2 d = (t.position - lastMousePosition) * 0.5f;
            rotationX += d.x;
            rotationY -= d.y;
            lastMousePosition = t.position;
        } else if (ended(t.phase)) {
            isDragging = false;
        }
        return;
    }
    if (n == 2) {
        const engine::Touch a = engine::Input::GetTouch(0), b = engine::Input::GetTouch(1);
        const glm::vec2 c = (a.position + b.position) * 0.5f;
        const float s = glm::distance(a.position, b.position);
        // When either finger is new, spacing and midpoint are both taken afresh.
        if (a.phase == engine::TouchPhase::Began || b.phase == engine::TouchPhase::Began) {
            isDragging = false;
            isPinching = true;
            lastPinchDistance = s;
            lastMousePosition = c;
        } else if ((a.phase == engine::TouchPhase::Moved || b.phase == engine::TouchPhase::Moved) &&
                   isPinching) {
            // Spreading the fingers by 100 pixels brings the wanted distance 1 unit closer, within
            // the limits.
            distance = std::clamp(distance + (s - lastPinchDistance) * -0.01f, minDistance, maxDistance);
            const glm::vec2 d = (c - lastMousePosition) * 0.35f;
            rotationX += d.x;
            rotationY -= d.y;
            lastPinchDistance = s;
            lastMousePosition = c;
        } else if (ended(a.phase) || ended(b.phase)) {
            // With both flags cleared, a finger that stays down turns nothing until a new touch
            // begins.
            isDragging = false;
            isPinching = false;
        }
        return;
    }
    // The secondary button's drag is the mouse path's; a lone touch state is cleared here.
    if (!mouseHeld_) {
        isDragging = false;
        isPinching = false;
    }
}

void Dlg3DViewManager::HandleMouseInput() {
    const glm::vec2 mouse(engine::Input::mousePosition());
    if (engine::Input::GetMouseButton(1)) {
        // The first frame of a press just records the position, since lastMousePosition may be
        // left over from an earlier drag.
        if (!mouseHeld_) {
            isDragging = true;
        } else {
            const glm::vec2 d = mouse - lastMousePosition;
            rotationX += d.x * 0.5f;
            rotationY -= d.y * 0.5f;
        }
        lastMousePosition = mouse;
        mouseHeld_ = true;
    } else if (mouseHeld_) {
        isDragging = false;
        mouseHeld_ = false;
    }
    const float a = engine::Input::GetAxis("Mouse ScrollWheel");
    // A wheel value of 0.1 moves the wanted distance 1 unit closer.
    if (a != 0) distance = std::clamp(distance - 10.0f * a, minDistance, maxDistance);
}
