/*
 * Pure conversions on angles and vectors that keep no state between calls.
 */
#include "sky/SkyMath.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

namespace skymath {

double CircularMeanDeg(const std::vector<double>& raDeg) {
    if (raDeg.empty()) return 0;
    constexpr double kRad = 0.017453292519943295;
    double s = 0, c = 0, plain = 0;
    for (double r : raDeg) {
        s += std::sin(r * kRad);
        c += std::cos(r * kRad);
        plain += r;
    }
    double mean;
    // Opposite points almost cancel: 0 and 180 give c = 0 and s near 1e-16, below the limit of
    // 2e-9, so the plain mean 90 is used instead of a direction made of rounding noise.
    if (std::hypot(s, c) < 1e-9 * raDeg.size()) {
        mean = plain / raDeg.size();
    } else {
        mean = std::atan2(s, c) / kRad;
    }
    // atan2 answers between -180 and 180, so a mean of -90 becomes 270 here.
    mean = std::fmod(mean, 360.0);
    if (mean < 0) mean += 360.0;
    return mean;
}

glm::vec3 AltAzToScene(double altDeg, double azDeg, double radius) {
    constexpr double kRad = 0.017453292519943295;
    const double h = altDeg * kRad, a = azDeg * kRad;
    return glm::vec3(float(radius * std::cos(h) * std::sin(a)), float(radius * std::sin(h)),
                     float(radius * std::cos(h) * std::cos(a)));
}

glm::quat EulerQuat(float pitchDeg, float yawDeg, float rollDeg) {
    const glm::quat qx = glm::angleAxis(glm::radians(pitchDeg), glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(glm::radians(yawDeg), glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(glm::radians(rollDeg), glm::vec3(0, 0, 1));
    // The rightmost factor turns a vector first, so the order roll, pitch, yaw is written
    // backwards.
    return qy * qx * qz;
}

float AngleDeg(glm::vec3 a, glm::vec3 b) {
    const glm::dvec3 da(a), db(b);
    if (glm::length(da) * glm::length(db) < 1e-15) return 0;
    // atan2 of sine and cosine: exact also for small angles (acos of a float dot is not).
    return float(std::atan2(glm::length(glm::cross(da, db)), glm::dot(da, db)) * 57.29577951308232);
}

}  // namespace skymath
