#pragma once

// Madgwick's gradient-descent orientation filter (2010): gyroscope, accelerometer and, when it
// reads anything, magnetometer fused into the quaternion (q0 scalar, q1, q2, q3) that turns the
// sensor's frame into the earth's (x magnetic north, y west, z up; the accelerometer reads +z at
// rest). Pure: no clock, no device.

#include <array>

namespace AHRS {

class MadgwickAHRS {
public:
    explicit MadgwickAHRS(float samplePeriod, float beta = 1.0f) : SamplePeriod(samplePeriod), Beta(beta) {}

    // One step. Gyroscope in radians per second; accelerometer and magnetometer in any units.
    // A zero accelerometer skips the step; a zero magnetometer takes the six-axis step.
    void Update(float gx, float gy, float gz, float ax, float ay, float az, float mx, float my, float mz);
    // One step without magnetometer; a zero accelerometer skips it.
    void Update(float gx, float gy, float gz, float ax, float ay, float az);

    float SamplePeriod;
    float Beta;
    std::array<float, 4> Quaternion{1, 0, 0, 0};

private:
    // Advances by the gyroscope's rate less Beta times the unit gradient step s (none when s is 0).
    void Integrate(float gx, float gy, float gz, float s0, float s1, float s2, float s3);
};

}  // namespace AHRS
