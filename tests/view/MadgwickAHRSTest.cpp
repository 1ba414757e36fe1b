// The orientation filter against readings made from a known motion.
#include <cmath>
#include <random>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "view/MadgwickAHRS.h"

namespace {

using AHRS::MadgwickAHRS;

glm::quat Of(const MadgwickAHRS& f) {
    const auto& q = f.Quaternion;
    return glm::quat(q[0], q[1], q[2], q[3]);
}

// Angle in degrees between two orientations.
double AngleBetween(glm::quat a, glm::quat b) {
    const double d = std::min(1.0, std::abs(double(glm::dot(glm::normalize(a), glm::normalize(b)))));
    return glm::degrees(2.0 * std::acos(d));
}

// Readings of a phone whose orientation is `q` (sensor to earth: x magnetic north, y west, z
// up), turning at `rate` (radians per second, sensor frame), with Gaussian noise.
struct Sensors {
    glm::vec3 gyro, accel, mag;
};
Sensors Read(glm::quat q, glm::vec3 rate, std::mt19937& rng, float gyroNoise, float vecNoise) {
    std::normal_distribution<float> n(0.0f, 1.0f);
    auto noisy = [&](glm::vec3 v, float s) { return v + s * glm::vec3(n(rng), n(rng), n(rng)); };
    const glm::vec3 up(0, 0, 1);
    // The field points north and down (dip 60°), as over much of the northern hemisphere.
    const glm::vec3 field(std::cos(glm::radians(60.0f)), 0, -std::sin(glm::radians(60.0f)));
    const glm::quat toSensor = glm::inverse(q);
    return {noisy(rate, gyroNoise), noisy(toSensor * up * 9.81f, vecNoise * 9.81f),
            noisy(toSensor * field * 45.0f, vecNoise * 45.0f)};
}

TEST(MadgwickAHRS, StartsAtTheIdentityAndKeepsItFlatAndStill) {
    MadgwickAHRS f(1.0f / 60);
    EXPECT_EQ(Of(f), glm::quat(1, 0, 0, 0));
    for (int i = 0; i < 100; ++i) f.Update(0, 0, 0, 0, 0, 9.81f);
    EXPECT_LT(AngleBetween(Of(f), glm::quat(1, 0, 0, 0)), 1e-3);
}

TEST(MadgwickAHRS, ZeroReadingsSkipOnlyWhatTheyCannotCorrect) {
    MadgwickAHRS f(1.0f / 60);
    f.Update(0.3f, 0.1f, 0, 1, 2, 3, 4, 5, 6);
    const glm::quat before = Of(f);
    f.Update(1, 1, 1, 0, 0, 0, 4, 5, 6);  // no accelerometer: skipped
    f.Update(1, 1, 1, 0, 0, 0);
    EXPECT_EQ(Of(f), before);
    // No magnetometer: the six-axis step still turns with the gyroscope, it does not freeze.
    f.Update(1, 0, 0, 0, 0, 9.81f, 0, 0, 0);
    EXPECT_GT(AngleBetween(Of(f), before), 0.1);
    // Readings that are not numbers change nothing.
    const glm::quat held = Of(f);
    f.Update(NAN, 0, 0, 0, 0, 9.81f, 1, 0, 0);
    EXPECT_EQ(Of(f), held);
}

TEST(MadgwickAHRS, ConvergesToAKnownTurningMotionWithNoise) {
    struct Case {
        const char* name;
        glm::vec3 start;  // Euler angles of the start orientation, degrees
        glm::vec3 rate;   // rotation rate, degrees per second, sensor frame
        bool magnetometer;
    } cases[] = {
        {"held still, tilted", {40, -20, 130}, {0, 0, 0}, true},
        {"turning about two axes", {10, 70, -30}, {15, -25, 8}, true},
        {"upright, panning", {90, 0, 0}, {0, 20, 0}, true},
        // Without a field the heading is the gyroscope's alone: start it right, tilt converges.
        {"no magnetometer, tilted and turning", {0, 0, 0}, {5, -10, 3}, false},
    };
    for (const auto& c : cases) {
        std::mt19937 rng(7);
        const glm::vec3 rate = glm::radians(c.rate);
        glm::quat truth = glm::quat(glm::radians(c.start));
        MadgwickAHRS f(1.0f / 60, 1.0f);
        if (!c.magnetometer) {
            // Same heading, tilted 50° in the first second.
            truth = glm::angleAxis(glm::radians(50.0f), glm::vec3(1, 0, 0));
        }
        const float dt = 1.0f / 60;
        for (int i = 0; i < 60 * 20; ++i) {
            // The truth advances by the body rate: dq/dt = ½ q ⊗ ω.
            truth = glm::normalize(truth * glm::angleAxis(glm::length(rate) * dt, glm::length(rate) > 0
                                                                                      ? glm::normalize(rate)
                                                                                      : glm::vec3(0, 0, 1)));
            const Sensors s = Read(truth, rate, rng, 0.01f, 0.01f);
            if (c.magnetometer)
                f.Update(s.gyro.x, s.gyro.y, s.gyro.z, s.accel.x, s.accel.y, s.accel.z, s.mag.x, s.mag.y,
                         s.mag.z);
            else
                f.Update(s.gyro.x, s.gyro.y, s.gyro.z, s.accel.x, s.accel.y, s.accel.z, 0, 0, 0);
            for (float v : f.Quaternion) ASSERT_TRUE(std::isfinite(v)) << c.name;
        }
        EXPECT_LT(AngleBetween(Of(f), truth), 2.0) << c.name;
    }
}

}  // namespace
