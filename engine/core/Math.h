#pragma once
// Maths conventions of the scene, on glm (single precision, as the scene is):
//
//  - Left-handed, y up, z forward, x right. Quat * vector rotates the vector.
//  - Euler angles in degrees: x = pitch (about x), y = yaw (about y), z = roll (about z).
//    Euler(x, y, z) composes roll first, then pitch, then yaw: q = qy * qx * qz.
//    ToEuler reads back each angle in [0, 360).
//    Euler(90, 0, 0) turns forward (0,0,1) to (0,-1,0); Euler(0, 90, 0) turns it to (1,0,0).
//  - Normalising a vector shorter than 1e-5 gives zero.
//  - LookRotation(forward, up): z along forward, y as close to up as possible; a zero forward
//    gives identity; forward parallel to up turns z onto forward by the shortest arc.
//  - FromToRotation(a, b): shortest arc from a to b (180 degrees about a perpendicular axis when
//    opposite; identity when either is zero).
//  - Slerp/Lerp clamp t to [0, 1] and take the shorter way; the *Unclamped forms do not clamp.
//  - Angle(a, b) in degrees, in [0, 180].
//  - Mathf: Lerp clamps t; Repeat(t, len) is in [0, len); DeltaAngle in (-180, 180];
//    RoundToEven rounds half to even.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cmath>

namespace engine {

namespace Mathf {
inline constexpr float PI = 3.14159274f;
// The single-precision constants of the usual engine, used as they are.
inline constexpr float Deg2Rad = 0.0174532924f;
inline constexpr float Rad2Deg = 57.29578f;
inline constexpr float Epsilon = 1.401298e-45f;

inline float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline float Clamp01(float v) {
    return Clamp(v, 0.f, 1.f);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
// Where v lies between a and b, clamped to [0, 1]; 0 when a == b.
inline float InverseLerp(float a, float b, float v) {
    return a != b ? Clamp01((v - a) / (b - a)) : 0.f;
}
// t wrapped into [0, length).
float Repeat(float t, float length);
// Back and forth between 0 and length.
float PingPong(float t, float length);
// Shortest signed difference target - current, degrees, in (-180, 180].
float DeltaAngle(float current, float target);
// Lerp between angles the short way round (degrees), t clamped.
float LerpAngle(float a, float b, float t);
float MoveTowards(float current, float target, float maxDelta);
// Half to even (banker's rounding), independent of the current rounding mode.
double RoundToEven(double v);
float RoundToEven(float v);
int RoundToInt(float v);  // half to even
inline float Sign(float v) {
    return v >= 0.f ? 1.f : -1.f;
}
// Equal within a relative tolerance of single precision.
bool Approximately(float a, float b);
}  // namespace Mathf

namespace Vec3 {
inline constexpr glm::vec3 zero{0, 0, 0};
inline constexpr glm::vec3 one{1, 1, 1};
inline constexpr glm::vec3 forward{0, 0, 1};
inline constexpr glm::vec3 back{0, 0, -1};
inline constexpr glm::vec3 up{0, 1, 0};
inline constexpr glm::vec3 down{0, -1, 0};
inline constexpr glm::vec3 right{1, 0, 0};
inline constexpr glm::vec3 left{-1, 0, 0};

inline constexpr float kNormalizeEpsilon = 1e-5f;
// Unit vector, or zero when shorter than 1e-5.
glm::vec3 Normalize(const glm::vec3& v);
float Magnitude(const glm::vec3& v);
inline float SqrMagnitude(const glm::vec3& v) {
    return v.x * v.x + v.y * v.y + v.z * v.z;
}
float Distance(const glm::vec3& a, const glm::vec3& b);
inline float Dot(const glm::vec3& a, const glm::vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline glm::vec3 Cross(const glm::vec3& a, const glm::vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Unsigned angle in degrees, [0, 180]; 0 when either is (nearly) zero.
float Angle(const glm::vec3& from, const glm::vec3& to);
// Signed angle about `axis` (degrees, (-180, 180]); positive clockwise seen looking along axis.
float SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis);
inline glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t) {
    return a + (b - a) * Mathf::Clamp01(t);
}
inline glm::vec3 LerpUnclamped(const glm::vec3& a, const glm::vec3& b, float t) {
    return a + (b - a) * t;
}
glm::vec3 Project(const glm::vec3& v, const glm::vec3& onNormal);
glm::vec3 ProjectOnPlane(const glm::vec3& v, const glm::vec3& planeNormal);
glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistance);
glm::vec3 ClampMagnitude(const glm::vec3& v, float maxLength);
}  // namespace Vec3

namespace Vec2 {
glm::vec2 Normalize(const glm::vec2& v);  // zero when shorter than 1e-5
float Magnitude(const glm::vec2& v);
float Distance(const glm::vec2& a, const glm::vec2& b);
float Angle(const glm::vec2& from, const glm::vec2& to);  // degrees, [0, 180]
}  // namespace Vec2

namespace Quat {
inline const glm::quat identity{1.f, 0.f, 0.f, 0.f};
// Euler degrees (pitch x, yaw y, roll z) -> q = qy * qx * qz.
glm::quat Euler(float xDeg, float yDeg, float zDeg);
inline glm::quat Euler(const glm::vec3& deg) {
    return Euler(deg.x, deg.y, deg.z);
}
// The inverse of Euler, each angle in [0, 360). At the poles (pitch +-90) roll reads 0.
glm::vec3 ToEuler(const glm::quat& q);
glm::quat AngleAxis(float angleDeg, const glm::vec3& axis);
// Angle in degrees [0, 360] and unit axis (x axis for identity).
void ToAngleAxis(const glm::quat& q, float& angleDeg, glm::vec3& axis);
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = {0, 1, 0});
glm::quat FromToRotation(const glm::vec3& from, const glm::vec3& to);
glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t);
glm::quat SlerpUnclamped(const glm::quat& a, const glm::quat& b, float t);
glm::quat Lerp(const glm::quat& a, const glm::quat& b, float t);  // normalised, short way
glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees);
// Angle between two rotations in degrees, [0, 180].
float Angle(const glm::quat& a, const glm::quat& b);
inline float Dot(const glm::quat& a, const glm::quat& b) {
    return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
}
glm::quat Inverse(const glm::quat& q);
glm::quat Normalize(const glm::quat& q);  // identity when (nearly) zero
}  // namespace Quat

}  // namespace engine
