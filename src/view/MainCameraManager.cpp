#include "view/MainCameraManager.h"

#include "app/base/Global.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"

void MainCameraManager::Start() {
    transform = Global::GetCameraRoot();
    targetRot = transform ? transform->rotation() : glm::quat(1, 0, 0, 0);
    northAngle = glm::vec3(0, 0, 1);
}

void MainCameraManager::SetRotation(glm::quat q) {
    if (transform) transform->SetRotation(q);
    targetRot = q;
}

void MainCameraManager::GetRotationMovement(float pan, float tilt) {
    if (!transform) return;
    targetRot = transform->rotation() * engine::Quat::Euler(-tilt * turnSpeed, pan * turnSpeed, 0);
    glm::vec3 e = engine::Quat::ToEuler(targetRot);
    float pitch = e.x > 180.0f ? e.x - 360.0f : e.x;
    pitch = engine::Mathf::Clamp(pitch, -tiltMin, tiltMax);
    targetRot = engine::Quat::Euler(pitch, e.y, e.z);
    if (!(turnSmoothing > 0) || Global::StarInfoMode)
        transform->SetRotation(targetRot);
    else
        transform->SetRotation(
            engine::Quat::Slerp(transform->rotation(), targetRot, turnSmoothing * engine::Time::deltaTime()));
}
