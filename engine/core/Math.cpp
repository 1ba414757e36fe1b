/*
 * Scalar, vector and rotation arithmetic on glm types, with angles in degrees at the interface.
 * Much of the angle and rotation work widens to double and narrows to float at the end, which
 * keeps rounding error out of the sines, cross products and square roots. The functions build on
 * each other: DeltaAngle and PingPong rest on Repeat, the vector angles on AngleRad, ToEuler on
 * Wrap360, and the rotation blends end in Quat::Normalize. No state is kept, so the order of calls
 * does not matter.
 */
#include "engine/core/Math.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;

// Degrees into [0, 360) as a float (a value that rounds to 360.0f reads 0).
float Wrap360(double deg) {
    double v = std::fmod(deg, 360.0);
    // fmod keeps the sign of its first argument: -90 stays -90 here and becomes 270.
    if (v < 0) v += 360.0;
    float f = static_cast<float>(v);
    return f >= 360.f ? 0.f : f;
}
}  // namespace

// ------------------------------------------------------------------ Mathf

float Mathf::Repeat(float t, float length) {
    if (length == 0.f) return 0.f;
    // floor, not truncation, makes negative t wrap upwards: Repeat(-30, 360) has floor -1 and
    // gives 330.
    double r = static_cast<double>(t) - std::floor(static_cast<double>(t) / length) * length;
    float f = static_cast<float>(r);
    if (f < 0.f) f = 0.f;
    // Narrowing to float can round a value just below length up to length itself: t = -1e-9 with
    // length 360 would give 360, outside the half-open range.
    if (f >= length) f = 0.f;
    return f;
}

float Mathf::PingPong(float t, float length) {
    // One period is up and down again, hence twice the length. With length 3 and t = 4, r is 4 and
    // the result is 3 - |4 - 3| = 2.
    float r = Repeat(t, length * 2.f);
    return length - std::fabs(r - length);
}

float Mathf::DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.f);
    // From 10 to 350 the wrapped difference is 340, which becomes -20. Exactly 180 is kept, so a
    // half turn comes out positive.
    if (d > 180.f) d -= 360.f;
    return d;
}

float Mathf::LerpAngle(float a, float b, float t) {
    // The sum is not wrapped: halfway from 350 to 10 is 360, not 0.
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float Mathf::MoveTowards(float current, float target, float maxDelta) {
    // Returning target itself avoids overshoot and makes arrival exact, so callers can compare
    // with ==. A negative maxDelta moves away from target.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

double Mathf::RoundToEven(double v) {
    // Infinity minus its own floor is NaN, so non-finite values leave before the subtraction.
    if (!std::isfinite(v)) return v;
    double f = std::floor(v);
    double diff = v - f;
    if (diff < 0.5) return f;
    if (diff > 0.5) return f + 1.0;
    // An exact half goes to the even neighbour: 2.5 has f = 2 and stays 2, 3.5 has f = 3 and gives
    // 4, -1.5 has f = -2 and stays -2.
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}
float Mathf::RoundToEven(float v) {
    return static_cast<float>(RoundToEven(static_cast<double>(v)));
}
int Mathf::RoundToInt(float v) {
    // The rounded value must fit an int, since the cast is undefined outside that range.
    return static_cast<int>(RoundToEven(static_cast<double>(v)));
}

bool Mathf::Approximately(float a, float b) {
    // The tolerance grows with the larger operand, about 0.001 near 1000. The tiny floor keeps it
    // above zero, without which the strict comparison would call 0 and 0 different.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.f);
}

// ------------------------------------------------------------------ Vec3 / Vec2

glm::vec3 Vec3::Normalize(const glm::vec3& v) {
    float m = Magnitude(v);
    return m > kNormalizeEpsilon ? v / m : glm::vec3(0.f);
}
float Vec3::Magnitude(const glm::vec3& v) {
    return std::sqrt(SqrMagnitude(v));
}
float Vec3::Distance(const glm::vec3& a, const glm::vec3& b) {
    return Magnitude(a - b);
}

// atan2 of |a x b| and a . b keeps small angles exact where acos of the dot does not.
static double AngleRad(const glm::dvec3& a, const glm::dvec3& b) {
    glm::dvec3 c{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    return std::atan2(std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z), a.x * b.x + a.y * b.y + a.z * b.z);
}

float Vec3::Angle(const glm::vec3& from, const glm::vec3& to) {
    // These are squared lengths, so the cut-off is a length of about 3e-8. That is far below
    // kNormalizeEpsilon: a vector that Normalize turns into zero can still have an angle here.
    if (SqrMagnitude(from) < 1e-15f || SqrMagnitude(to) < 1e-15f) return 0.f;
    return static_cast<float>(AngleRad(glm::dvec3(from), glm::dvec3(to)) * kRadToDeg);
}

float Vec3::SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis) {
    float a = Angle(from, to);
    // The axis supplies the sign alone, so its length does not matter. From forward to right the
    // cross product is (0, 1, 0), giving +90 about up. A zero dot product counts as positive.
    return Dot(axis, Cross(from, to)) < 0.f ? -a : a;
}

glm::vec3 Vec3::Project(const glm::vec3& v, const glm::vec3& n) {
    float sq = SqrMagnitude(n);
    if (sq < 1e-15f) return glm::vec3(0.f);
    // Dividing by the squared length means n need not be unit: (3, 4, 0) on (2, 0, 0) gives 6 / 4
    // = 1.5 times n, or (3, 0, 0).
    return n * (Dot(v, n) / sq);
}
glm::vec3 Vec3::ProjectOnPlane(const glm::vec3& v, const glm::vec3& n) {
    // For a nearly zero normal Project returns zero, so v comes back unchanged.
    return v - Project(v, n);
}

glm::vec3 Vec3::MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistance) {
    glm::vec3 d = target - current;
    float m = Magnitude(d);
    // The zero test matters when maxDistance is negative, where the first test fails and d / m
    // would divide by zero.
    if (m <= maxDistance || m == 0.f) return target;
    return current + d / m * maxDistance;
}

glm::vec3 Vec3::ClampMagnitude(const glm::vec3& v, float maxLength) {
    float m = Magnitude(v);
    return m > maxLength && m > 0.f ? v * (maxLength / m) : v;
}

glm::vec2 Vec2::Normalize(const glm::vec2& v) {
    float m = Magnitude(v);
    return m > Vec3::kNormalizeEpsilon ? v / m : glm::vec2(0.f);
}
float Vec2::Magnitude(const glm::vec2& v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}
float Vec2::Distance(const glm::vec2& a, const glm::vec2& b) {
    return Magnitude(a - b);
}
float Vec2::Angle(const glm::vec2& from, const glm::vec2& to) {
    if (Magnitude(from) * Magnitude(to) < 1e-15f) return 0.f;
    return static_cast<float>(AngleRad(glm::dvec3(from, 0.0), glm::dvec3(to, 0.0)) * kRadToDeg);
}

// ------------------------------------------------------------------ Quat

glm::quat Quat::Euler(float xDeg, float yDeg, float zDeg) {
    double hx = xDeg * kDegToRad * 0.5, hy = yDeg * kDegToRad * 0.5, hz = zDeg * kDegToRad * 0.5;
    glm::dquat qx(std::cos(hx), std::sin(hx), 0, 0);
    glm::dquat qy(std::cos(hy), 0, std::sin(hy), 0);
    glm::dquat qz(std::cos(hz), 0, 0, std::sin(hz));
    // The rightmost factor acts first. Changing the order here breaks ToEuler, which reads its
    // angles from this same product.
    return glm::quat(qy * qx * qz);
}

glm::vec3 Quat::ToEuler(const glm::quat& qf) {
    glm::dquat q(qf);
    double n = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    if (n < 1e-12) return glm::vec3(0.f);
    // The matrix terms below hold for a unit quaternion, so the length is divided out first.
    double w = q.w / n, x = q.x / n, y = q.y / n, z = q.z / n;
    // Rows/columns of the rotation matrix R = Ry Rx Rz that the angles are read from.
    double r02 = 2 * (x * z + w * y), r22 = 1 - 2 * (x * x + y * y);
    double r10 = 2 * (x * y + w * z), r11 = 1 - 2 * (x * x + z * z);
    // With this order r12 is -sin(pitch). The pairs r02, r22 and r10, r11 are the sine and cosine
    // of yaw and of roll, each scaled by cos(pitch), which cancels inside atan2.
    double r12 = 2 * (y * z - w * x);
    double r00 = 1 - 2 * (y * y + z * z), r20 = 2 * (x * z - w * y);
    // Rounding can push the value slightly past 1, where asin returns NaN.
    double sx = std::clamp(-r12, -1.0, 1.0);
    double ex, ey, ez;
    // Within about 0.06 degrees of the pole cos(pitch) is too small to divide out reliably, so
    // pitch snaps to the pole.
    if (std::fabs(sx) > 0.9999995) {
        // Looking straight up or down: yaw and roll turn about the same axis; roll reads 0.
        ex = sx > 0 ? 90.0 : -90.0;
        // The whole turn goes into yaw: Euler(90, 50, 20) reads back as (90, 30, 0), and
        // Euler(-90, 50, 20) as (270, 70, 0).
        ey = std::atan2(-r20, r00) * kRadToDeg;
        ez = 0.0;
    } else {
        ex = std::asin(sx) * kRadToDeg;
        ey = std::atan2(r02, r22) * kRadToDeg;
        ez = std::atan2(r10, r11) * kRadToDeg;
    }
    return {Wrap360(ex), Wrap360(ey), Wrap360(ez)};
}

glm::quat Quat::AngleAxis(float angleDeg, const glm::vec3& axis) {
    glm::dvec3 a(axis);
    double m = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    if (m < 1e-12) return identity;
    a /= m;
    double h = angleDeg * kDegToRad * 0.5, s = std::sin(h);
    return glm::quat(glm::dquat(std::cos(h), a.x * s, a.y * s, a.z * s));
}

void Quat::ToAngleAxis(const glm::quat& q, float& angleDeg, glm::vec3& axis) {
    glm::dquat n = glm::normalize(glm::dquat(q));
    double w = std::clamp(n.w, -1.0, 1.0);
    double s = std::sqrt(std::max(0.0, 1 - w * w));
    // The sign of w is kept, so angles over 180 are possible: w = -0.5 gives 240.
    angleDeg = static_cast<float>(2 * std::acos(w) * kRadToDeg);
    // Near 0 or 360 degrees the vector part vanishes and no axis can be recovered from it.
    if (s < 1e-9)
        axis = {1, 0, 0};
    else
        axis = glm::vec3(glm::dvec3(n.x, n.y, n.z) / s);
}

glm::quat Quat::LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    glm::vec3 f = Vec3::Normalize(forward);
    if (f == glm::vec3(0.f)) return identity;
    // The order up × f yields the right-hand side: up (0, 1, 0) with forward (0, 0, 1) gives (1,
    // 0, 0).
    glm::vec3 r = Vec3::Cross(up, f);
    if (Vec3::Magnitude(r) < 1e-6f) return FromToRotation(Vec3::forward, f);
    r = Vec3::Normalize(r);
    glm::vec3 u = Vec3::Cross(f, r);
    return Normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

glm::quat Quat::FromToRotation(const glm::vec3& from, const glm::vec3& to) {
    glm::dvec3 a(Vec3::Normalize(from)), b(Vec3::Normalize(to));
    if (a == glm::dvec3(0.0) || b == glm::dvec3(0.0)) return identity;
    double d = a.x * b.x + a.y * b.y + a.z * b.z;
    if (d >= 1.0 - 1e-12) return identity;
    if (d <= -1.0 + 1e-12) {
        // Opposite: half a turn about any axis perpendicular to `from`.
        glm::dvec3 axis{0.0, a.z, -a.y};                                         // x × a
        // x × a vanishes when `from` lies along x, so y is used instead: (1, 0, 0) gives the axis
        // (0, 0, 1).
        if (axis.y * axis.y + axis.z * axis.z < 1e-12) axis = {-a.z, 0.0, a.x};  // y × a
        axis = glm::normalize(axis);
        return glm::quat(glm::dquat(0.0, axis.x, axis.y, axis.z));
    }
    glm::dvec3 c{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    // Adding 1 to the cosine halves the angle without trigonometry. At 90 degrees d is 0 and c has
    // length 1, so w normalises to 0.707, the cosine of 45.
    return glm::quat(glm::normalize(glm::dquat(1.0 + d, c.x, c.y, c.z)));
}

glm::quat Quat::SlerpUnclamped(const glm::quat& a, const glm::quat& b, float t) {
    return Normalize(glm::slerp(a, b, t));
}
glm::quat Quat::Slerp(const glm::quat& a, const glm::quat& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

glm::quat Quat::Lerp(const glm::quat& a, const glm::quat& b, float t) {
    t = Mathf::Clamp01(t);
    // q and -q are the same rotation; flipping b when the dot is negative makes the blend take the
    // shorter arc.
    glm::quat bb = Dot(a, b) < 0.f ? -b : b;
    glm::quat r(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t,
                a.z + (bb.z - a.z) * t);
    return Normalize(r);
}

float Quat::Angle(const glm::quat& a, const glm::quat& b) {
    glm::dquat d = glm::inverse(glm::normalize(glm::dquat(a))) * glm::normalize(glm::dquat(b));
    double v = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The absolute value folds q and -q together, so a raw 270 degrees reads as 90.
    double ang = 2 * std::atan2(v, std::fabs(d.w)) * kRadToDeg;
    return static_cast<float>(std::min(ang, 180.0));
}

glm::quat Quat::RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.f) return to;
    // The step becomes a fraction of the arc: 30 degrees out of 90 gives t = 1/3. Capping at 1
    // prevents overshoot.
    return SlerpUnclamped(from, to, std::min(1.f, maxDegrees / angle));
}

glm::quat Quat::Inverse(const glm::quat& q) {
    return glm::inverse(q);
}

glm::quat Quat::Normalize(const glm::quat& q) {
    float n = std::sqrt(Dot(q, q));
    if (n < 1e-6f) return identity;
    return glm::quat(q.w / n, q.x / n, q.y / n, q.z / n);
}

}  // namespace engine
