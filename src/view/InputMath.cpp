// The pure steps of the sky-camera control, kept apart from the scene so they test alone.
#include <algorithm>
#include <cmath>

#include "view/InputManager.h"

void InputManager::ClampAngles(float& rotationX, float& rotationY) {
    if (rotationX < -180.0f) rotationX += 360.0f;
    if (rotationX > 180.0f) rotationX -= 360.0f;
    if (rotationY < -180.0f) rotationY += 360.0f;
    if (rotationY > 180.0f) rotationY -= 360.0f;
    rotationX = std::clamp(rotationX, -85.0f, 85.0f);
}

float InputManager::EaseFieldOfView(float current, float target, float dt) {
    return current + (target - current) * std::min(1.0f, std::max(0.0f, LERP_SPEED * dt));
}

float InputManager::SlerpFactor(float fov, float dt) {
    const float s = MIN_SLERP_FACTOR + (MAX_SLERP_FACTOR - MIN_SLERP_FACTOR) * std::min(1.0f, std::max(0.0f, fov));
    return std::clamp(s * dt, 0.0f, 1.0f);
}

glm::vec2 InputManager::LookAngles(glm::vec3 point) {
    const float len = glm::length(point);
    if (len < 1e-5f) return glm::vec2(0);
    const glm::vec3 d = point / len;
    float pitch = glm::degrees(-std::asin(std::clamp(d.y, -1.0f, 1.0f)));
    float yaw = glm::degrees(std::atan2(d.x, d.z));
    if (pitch < 0) pitch += 360.0f;
    if (yaw < 0) yaw += 360.0f;
    if (pitch >= 360.0f) pitch -= 360.0f;
    if (yaw >= 360.0f) yaw -= 360.0f;
    return glm::vec2(pitch, yaw);
}

float InputManager::ClampFov(float v) const { return std::clamp(v, ViewMin(), ViewMax()); }
