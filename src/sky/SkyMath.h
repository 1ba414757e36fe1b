#pragma once
// Small pure helpers shared by the sky layers (no scene, no GL).

#include <array>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace skymath {

// Mean of right ascensions (degrees) taken on the circle, in [0, 360): the mean of 350
// and 10 is 0, not 180. With opposite points (no defined mean) the plain mean is kept.
double CircularMeanDeg(const std::vector<double>& raDeg);

// Scene position (y zenith, +z north, +x east) of altitude/azimuth in degrees; what the
// Euler rotation (-alt, az, 0) does to (0, 0, radius).
glm::vec3 AltAzToScene(double altDeg, double azDeg, double radius);

// Engine Euler order (roll, then pitch about x, then yaw about y), degrees.
glm::quat EulerQuat(float pitchDeg, float yawDeg, float rollDeg = 0);

// Remap of v from [a0, a1] to [b0, b1], unclamped.
inline float Remap(float v, float a0, float a1, float b0, float b1) {
    return b0 + (v - a0) * (b1 - b0) / (a1 - a0);
}
inline float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// Angle in degrees between two vectors (0 when either is shorter than 1e-15 in product).
float AngleDeg(glm::vec3 a, glm::vec3 b);

}  // namespace skymath
