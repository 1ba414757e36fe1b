#pragma once
// The orbit camera of a body's 3D view: one finger (or the mouse's first button) turns the
// camera around the body, two fingers turn and zoom it, and on the desktop the secondary
// button turns it and the wheel zooms; the camera eases toward the asked angles and distance.
// Angles in degrees: rotationX about the vertical axis, rotationY the tilt (neither bounded).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "app/base/Singleton.h"
#include "engine/core/Object.h"

namespace engine {
class Camera;
}

class Dlg3DViewManager : public Singleton<Dlg3DViewManager> {
public:
    engine::Ref<engine::Camera> camera;  // "3DView/Camera"
    glm::vec3 targetPosition{0, 0, 0};
    float distance = 10, currentDistance = 10;
    float minDistance = 2, maxDistance = 20;
    float rotationX = 0, rotationY = 30;
    float rotationIntensity = 2, distanceIntensity = 2;  // smoothing rates per second
    bool isDragging = false;
    glm::vec2 lastMousePosition{0};
    bool isPinching = false;
    float lastPinchDistance = 0;
    glm::quat rotation_lerp{1, 0, 0, 0};

    void Init();
    // Input (touch, then the desktop's mouse), then easing and placing the camera.
    void Update();
    void UpdateCameraTransform();
    void HandleTouchInput();
    void HandleMouseInput();

private:
    friend class Singleton<Dlg3DViewManager>;
    Dlg3DViewManager() = default;
    bool mouseHeld_ = false;  // the secondary button was down in the last frame
};
