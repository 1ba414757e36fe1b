#include "view/MadgwickAHRS.h"

#include <cmath>

namespace AHRS {
namespace {
bool Normalise(float& x, float& y, float& z) {
    const float n = std::sqrt(x * x + y * y + z * z);
    if (!(n > 0.0f) || !std::isfinite(n)) return false;
    x /= n;
    y /= n;
    z /= n;
    return true;
}
}  // namespace

void MadgwickAHRS::Integrate(float gx, float gy, float gz, float s0, float s1, float s2, float s3) {
    auto& q = Quaternion;
    const float sn = std::sqrt(s0 * s0 + s1 * s1 + s2 * s2 + s3 * s3);
    if (sn > 0.0f) {
        s0 /= sn;
        s1 /= sn;
        s2 /= sn;
        s3 /= sn;
    }
    // Rate of change: half of q times the pure rotation rate, less the corrective step.
    const float d0 = 0.5f * (-q[1] * gx - q[2] * gy - q[3] * gz) - Beta * s0;
    const float d1 = 0.5f * (q[0] * gx + q[2] * gz - q[3] * gy) - Beta * s1;
    const float d2 = 0.5f * (q[0] * gy - q[1] * gz + q[3] * gx) - Beta * s2;
    const float d3 = 0.5f * (q[0] * gz + q[1] * gy - q[2] * gx) - Beta * s3;
    std::array<float, 4> next{q[0] + d0 * SamplePeriod, q[1] + d1 * SamplePeriod, q[2] + d2 * SamplePeriod,
                              q[3] + d3 * SamplePeriod};
    const float n = std::sqrt(next[0] * next[0] + next[1] * next[1] + next[2] * next[2] + next[3] * next[3]);
    if (!(n > 0.0f) || !std::isfinite(n)) return;  // a reading that is not a number changes nothing
    for (float& c : next) c /= n;
    q = next;
}

void MadgwickAHRS::Update(float gx, float gy, float gz, float ax, float ay, float az) {
    if (!Normalise(ax, ay, az)) return;
    const auto& q = Quaternion;
    // Gravity objective: earth's up seen in the sensor frame, less the measured direction.
    const float f0 = 2 * (q[1] * q[3] - q[0] * q[2]) - ax;
    const float f1 = 2 * (q[0] * q[1] + q[2] * q[3]) - ay;
    const float f2 = 2 * (0.5f - q[1] * q[1] - q[2] * q[2]) - az;
    // Its Jacobian transposed times the objective.
    const float s0 = -2 * q[2] * f0 + 2 * q[1] * f1;
    const float s1 = 2 * q[3] * f0 + 2 * q[0] * f1 - 4 * q[1] * f2;
    const float s2 = -2 * q[0] * f0 + 2 * q[3] * f1 - 4 * q[2] * f2;
    const float s3 = 2 * q[1] * f0 + 2 * q[2] * f1;
    Integrate(gx, gy, gz, s0, s1, s2, s3);
}

void MadgwickAHRS::Update(float gx, float gy, float gz, float ax, float ay, float az, float mx, float my,
                          float mz) {
    // Without a field the heading cannot be corrected, but tilt and rate still can.
    if (!Normalise(mx, my, mz)) return Update(gx, gy, gz, ax, ay, az);
    if (!Normalise(ax, ay, az)) return;
    const auto& q = Quaternion;
    // The field in the earth frame by the present estimate: q m q*; its horizontal part is north.
    const float hx = mx * (q[0] * q[0] + q[1] * q[1] - q[2] * q[2] - q[3] * q[3]) +
                     2 * my * (q[1] * q[2] - q[0] * q[3]) + 2 * mz * (q[1] * q[3] + q[0] * q[2]);
    const float hy = 2 * mx * (q[1] * q[2] + q[0] * q[3]) +
                     my * (q[0] * q[0] - q[1] * q[1] + q[2] * q[2] - q[3] * q[3]) +
                     2 * mz * (q[2] * q[3] - q[0] * q[1]);
    const float hz = 2 * mx * (q[1] * q[3] - q[0] * q[2]) + 2 * my * (q[2] * q[3] + q[0] * q[1]) +
                     mz * (q[0] * q[0] - q[1] * q[1] - q[2] * q[2] + q[3] * q[3]);
    const float bx = std::sqrt(hx * hx + hy * hy), bz = hz;

    const float f0 = 2 * (q[1] * q[3] - q[0] * q[2]) - ax;
    const float f1 = 2 * (q[0] * q[1] + q[2] * q[3]) - ay;
    const float f2 = 2 * (0.5f - q[1] * q[1] - q[2] * q[2]) - az;
    const float f3 = 2 * bx * (0.5f - q[2] * q[2] - q[3] * q[3]) + 2 * bz * (q[1] * q[3] - q[0] * q[2]) - mx;
    const float f4 = 2 * bx * (q[1] * q[2] - q[0] * q[3]) + 2 * bz * (q[0] * q[1] + q[2] * q[3]) - my;
    const float f5 = 2 * bx * (q[0] * q[2] + q[1] * q[3]) + 2 * bz * (0.5f - q[1] * q[1] - q[2] * q[2]) - mz;

    const float s0 = -2 * q[2] * f0 + 2 * q[1] * f1 - 2 * bz * q[2] * f3 +
                     (-2 * bx * q[3] + 2 * bz * q[1]) * f4 + 2 * bx * q[2] * f5;
    const float s1 = 2 * q[3] * f0 + 2 * q[0] * f1 - 4 * q[1] * f2 + 2 * bz * q[3] * f3 +
                     (2 * bx * q[2] + 2 * bz * q[0]) * f4 + (2 * bx * q[3] - 4 * bz * q[1]) * f5;
    const float s2 = -2 * q[0] * f0 + 2 * q[3] * f1 - 4 * q[2] * f2 + (-4 * bx * q[2] - 2 * bz * q[0]) * f3 +
                     (2 * bx * q[1] + 2 * bz * q[3]) * f4 + (2 * bx * q[0] - 4 * bz * q[2]) * f5;
    const float s3 = 2 * q[1] * f0 + 2 * q[2] * f1 + (-4 * bx * q[3] + 2 * bz * q[1]) * f3 +
                     (-2 * bx * q[0] + 2 * bz * q[2]) * f4 + 2 * bx * q[1] * f5;
    Integrate(gx, gy, gz, s0, s1, s2, s3);
}

}  // namespace AHRS
