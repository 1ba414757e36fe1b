#pragma once
// Holds the camera root and applies rotations to it.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "app/base/Singleton.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
}

class MainCameraManager : public Singleton<MainCameraManager> {
public:
    void Start();
    void Update() {}

    void SetRotation(glm::quat q);  // camera root's world rotation and targetRot
    void GetRotationMovement(float pan, float tilt);

    engine::Ref<engine::Transform> transform;  // the camera root
    float turnSpeed = 3;
    float turnSmoothing = 4;
    glm::vec3 northAngle{0, 0, 1};
    float tiltMax = 85;
    float tiltMin = 85;
    glm::quat targetRot{1, 0, 0, 0};
    float EulerY = 0;

private:
    friend class Singleton<MainCameraManager>;
    MainCameraManager() = default;
};
