#include "sky/MeshGrid.h"

#include <cmath>

int MeshGrid::LevelOf(int v) {
    if (v % 20 == 0) return 1;
    if (v % 10 == 0) return 2;
    if (v % 5 == 0) return 3;
    return 4;
}

int MeshGrid::VisibleLevels(float v) {
    if (v > 25) return 1;
    if (v > 12) return 2;
    if (v > 5) return 3;
    return 4;
}

glm::vec3 MeshGrid::GetPosition(float az, float alt, float radius) {
    const float k = 0.017453292f;
    return {std::cos(az * k) * std::cos(alt * k) * radius, std::sin(alt * k) * radius,
            std::sin(az * k) * std::cos(alt * k) * radius};
}

glm::vec2 MeshGrid::GetAngle(glm::vec3 p) {
    const float len = glm::length(p);
    const glm::vec3 u = len < 1e-5f ? glm::vec3(0) : p / len;
    float az = glm::degrees(std::atan2(u.z, u.x));
    if (az < 0) az += 360.0f;
    const float alt = glm::degrees(std::atan2(u.y, std::sqrt(u.x * u.x + u.z * u.z)));
    return {az, alt};
}
