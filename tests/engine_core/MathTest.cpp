// The maths conventions every scene part relies on, pinned against hand-computed values.
#include "engine/core/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace engine;

namespace {
constexpr float kTol = 1e-5f;

void ExpectVec(const glm::vec3& got, const glm::vec3& want, float tol = kTol) {
    EXPECT_NEAR(got.x, want.x, tol) << "x";
    EXPECT_NEAR(got.y, want.y, tol) << "y";
    EXPECT_NEAR(got.z, want.z, tol) << "z";
}
// Same rotation (q and -q are the same).
void ExpectSameRotation(const glm::quat& a, const glm::quat& b, float tol = 1e-5f) {
    EXPECT_NEAR(std::fabs(Quat::Dot(a, b)), 1.f, tol);
}
const float s30 = 0.5f, c30 = std::sqrt(3.f) / 2.f, r2 = std::sqrt(0.5f);
}  // namespace

// Euler(x, y, z) = qy * qx * qz: roll, then pitch, then yaw. Each row distinguishes the order.
TEST(MathConventions, EulerComposition) {
    struct Case {
        glm::vec3 euler, v, want;
    } cases[] = {
        {{90, 0, 0}, Vec3::forward, {0, -1, 0}},                   // pitch down
        {{0, 90, 0}, Vec3::forward, {1, 0, 0}},                    // yaw right
        {{0, 0, 90}, Vec3::right, {0, 1, 0}},                      // roll
        {{90, 90, 0}, Vec3::forward, {0, -1, 0}},                  // pitch before yaw (else (1,0,0))
        {{0, 90, 90}, Vec3::right, {0, 1, 0}},                     // roll before yaw (else (0,0,-1))
        {{90, 0, 90}, Vec3::right, {0, 0, 1}},                     // roll before pitch (else (0,1,0))
        {{-30, 45, 0}, Vec3::forward, {c30 * r2, s30, c30 * r2}},  // altitude 30, azimuth 45 on the sky
        {{-30, 270, 0}, Vec3::forward, {-c30, s30, 0}},            // azimuth 270 is west (-x)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "Euler(" << c.euler.x << "," << c.euler.y << "," << c.euler.z << ")");
        ExpectVec(Quat::Euler(c.euler) * c.v, c.want);
    }
}

TEST(MathConventions, EulerReadBackInZeroTo360) {
    struct Case {
        glm::vec3 in, want;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{-30, 45, 0}, {330, 45, 0}},
        {{10, -20, 30}, {10, 340, 30}},
        {{370, 0, 0}, {10, 0, 0}},
        {{0, 720.5f, 0}, {0, 0.5f, 0}},
        {{100, 0, 0}, {80, 180, 180}},  // past the pole reads as the equivalent pitch
        {{-90, 0, 0}, {270, 0, 0}},
        {{90, 30, 0}, {90, 30, 0}},   // at the pole roll reads 0 ...
        {{90, 30, 20}, {90, 10, 0}},  // ... and yaw takes up the roll
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "in (" << c.in.x << "," << c.in.y << "," << c.in.z << ")");
        ExpectVec(Quat::ToEuler(Quat::Euler(c.in)), c.want, 2e-3f);
    }
    // Any rotation reads back in [0, 360) and rebuilds the same rotation.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> d(-720.f, 720.f);
    for (int i = 0; i < 2000; ++i) {
        glm::quat q = Quat::Euler(d(rng), d(rng), d(rng));
        glm::vec3 e = Quat::ToEuler(q);
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(e[k], 0.f);
            EXPECT_LT(e[k], 360.f);
        }
        ExpectSameRotation(Quat::Euler(e), q, 1e-4f);
    }
    // A tiny negative angle wraps below 360, never to 360 itself.
    EXPECT_LT(Quat::ToEuler(Quat::Euler(0, 0, -1e-6f)).z, 360.f);
}

TEST(MathConventions, LookRotation) {
    ExpectSameRotation(Quat::LookRotation({1, 0, 0}), Quat::Euler(0, 90, 0));
    ExpectSameRotation(Quat::LookRotation({0, 0, -1}), Quat::Euler(0, 180, 0));
    ExpectSameRotation(Quat::LookRotation({0, 0, 5}), Quat::identity);
    // Direction of altitude 30, azimuth 45 gives Euler (-30, 45, 0) read back as (330, 45, 0).
    ExpectVec(Quat::ToEuler(Quat::LookRotation({c30 * r2, s30, c30 * r2})), {330, 45, 0}, 1e-3f);
    // Up as close to the asked up as forward allows: up (1,1,0) over forward z is a roll of -45.
    glm::quat tilted = Quat::LookRotation({0, 0, 1}, {1, 1, 0});
    ExpectVec(tilted * Vec3::up, {r2, r2, 0});
    ExpectVec(tilted * Vec3::right, {r2, -r2, 0});
    ExpectVec(Quat::ToEuler(tilted), {0, 0, 315}, 1e-3f);
    // Zero forward: identity. Forward along up: still points forward where asked.
    ExpectSameRotation(Quat::LookRotation({0, 0, 0}), Quat::identity);
    ExpectVec(Quat::LookRotation({0, 3, 0}) * Vec3::forward, {0, 1, 0});
    ExpectVec(Quat::LookRotation({0, -3, 0}) * Vec3::forward, {0, -1, 0});
}

TEST(MathConventions, FromToRotation) {
    glm::quat q = Quat::FromToRotation({1, 0, 0}, {0, 1, 0});
    ExpectVec(q * Vec3::right, {0, 1, 0});
    ExpectVec(q * Vec3::forward, {0, 0, 1});  // shortest arc: the axis z is kept
    EXPECT_NEAR(Quat::Angle(Quat::identity, q), 90.f, 1e-4f);
    // Opposite vectors: half a turn.
    glm::quat h = Quat::FromToRotation({0, 0, 1}, {0, 0, -1});
    ExpectVec(h * Vec3::forward, {0, 0, -1});
    EXPECT_NEAR(Quat::Angle(Quat::identity, h), 180.f, 1e-3f);
    ExpectVec(Quat::FromToRotation({1, 0, 0}, {-3, 0, 0}) * Vec3::right, {-1, 0, 0});
    // Same direction or a zero vector: identity.
    ExpectSameRotation(Quat::FromToRotation({0, 0, 1}, {0, 0, 2}), Quat::identity);
    ExpectSameRotation(Quat::FromToRotation({0, 0, 0}, {0, 1, 0}), Quat::identity);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> d(-1.f, 1.f);
    for (int i = 0; i < 500; ++i) {
        glm::vec3 a{d(rng), d(rng), d(rng)}, b{d(rng), d(rng), d(rng)};
        glm::quat r = Quat::FromToRotation(a, b);
        ExpectVec(r * Vec3::Normalize(a), Vec3::Normalize(b), 1e-4f);
        EXPECT_NEAR(Quat::Angle(Quat::identity, r), Vec3::Angle(a, b), 2e-3f);
    }
}

TEST(MathConventions, NormalizeToZeroBelow1e5) {
    ExpectVec(Vec3::Normalize({1e-6f, 0, 0}), {0, 0, 0});
    ExpectVec(Vec3::Normalize({0, 9e-6f, 0}), {0, 0, 0});
    ExpectVec(Vec3::Normalize({2e-5f, 0, 0}), {1, 0, 0});
    ExpectVec(Vec3::Normalize({3, 4, 0}), {0.6f, 0.8f, 0});
    EXPECT_EQ(Vec2::Normalize({1e-6f, 1e-6f}), glm::vec2(0.f));
    EXPECT_NEAR(Vec2::Normalize({0, -5}).y, -1.f, kTol);
}

TEST(MathConventions, AnglesAndInterpolation) {
    EXPECT_NEAR(Vec3::Angle({1, 0, 0}, {0, 1, 0}), 90.f, 1e-5f);
    EXPECT_NEAR(Vec3::Angle({1, 0, 0}, {-1, 0, 0}), 180.f, 1e-5f);
    EXPECT_EQ(Vec3::Angle({0, 0, 0}, {1, 0, 0}), 0.f);
    // Small angles stay exact (a thousandth of a degree).
    float a = 0.001f * Mathf::Deg2Rad;
    EXPECT_NEAR(Vec3::Angle({1, 0, 0}, {std::cos(a), std::sin(a), 0}), 0.001f, 1e-6f);
    EXPECT_NEAR(Quat::Angle(Quat::identity, Quat::AngleAxis(0.05f, Vec3::up)), 0.05f, 1e-5f);
    EXPECT_NEAR(Quat::Angle(Quat::Euler(0, 10, 0), Quat::Euler(0, 350, 0)), 20.f, 1e-4f);
    EXPECT_NEAR(Vec3::SignedAngle({0, 0, 1}, {1, 0, 0}, Vec3::up), 90.f, 1e-4f);
    EXPECT_NEAR(Vec3::SignedAngle({1, 0, 0}, {0, 0, 1}, Vec3::up), -90.f, 1e-4f);

    ExpectVec(Quat::AngleAxis(90, {0, 2, 0}) * Vec3::forward, {1, 0, 0});
    // Slerp clamps t and goes the short way (350 -> 10 passes through 0).
    ExpectSameRotation(Quat::Slerp(Quat::Euler(0, 350, 0), Quat::Euler(0, 10, 0), 0.5f), Quat::identity);
    ExpectSameRotation(Quat::Slerp(Quat::identity, Quat::Euler(0, 90, 0), 2.f), Quat::Euler(0, 90, 0));
    ExpectSameRotation(Quat::SlerpUnclamped(Quat::identity, Quat::Euler(0, 90, 0), 2.f),
                       Quat::Euler(0, 180, 0));
    ExpectSameRotation(Quat::RotateTowards(Quat::identity, Quat::Euler(0, 90, 0), 30), Quat::Euler(0, 30, 0));
    float angle;
    glm::vec3 axis;
    Quat::ToAngleAxis(Quat::AngleAxis(40, {0, 0, 1}), angle, axis);
    EXPECT_NEAR(angle, 40.f, 1e-4f);
    ExpectVec(axis, {0, 0, 1});
}

TEST(MathConventions, Mathf) {
    struct {
        float t, len, want;
    } repeats[] = {{-10, 360, 350}, {370, 360, 10},   {360, 360, 0},
                   {0, 360, 0},     {-1e-8f, 360, 0}, {7.5f, 2, 1.5f}};
    for (auto& r : repeats) EXPECT_NEAR(Mathf::Repeat(r.t, r.len), r.want, 1e-4f) << r.t;
    struct {
        float a, b, want;
    } deltas[] = {{350, 10, 20}, {10, 350, -20}, {0, 180, 180}, {0, -180, 180}, {720, 30, 30}};
    for (auto& d : deltas) EXPECT_NEAR(Mathf::DeltaAngle(d.a, d.b), d.want, 1e-4f) << d.a << "->" << d.b;
    struct {
        double v, want;
    } rounds[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {0.5, 0},          {1.5, 2},
                  {2.4, 2}, {2.6, 3}, {-3.5, -4}, {1e15 + 0.5, 1e15}};
    for (auto& r : rounds) EXPECT_EQ(Mathf::RoundToEven(r.v), r.want) << r.v;
    EXPECT_EQ(Mathf::RoundToInt(2.5f), 2);
    EXPECT_EQ(Mathf::RoundToInt(-0.5f), 0);
    EXPECT_EQ(Mathf::Lerp(0, 10, 1.5f), 10.f);
    EXPECT_EQ(Mathf::Lerp(0, 10, -1.f), 0.f);
    EXPECT_EQ(Mathf::LerpUnclamped(0, 10, 1.5f), 15.f);
    EXPECT_EQ(Mathf::InverseLerp(10, 20, 15), 0.5f);
    EXPECT_EQ(Mathf::InverseLerp(10, 10, 15), 0.f);
    EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
    EXPECT_EQ(Mathf::Clamp(-1.f, 0.f, 3.f), 0.f);
    EXPECT_NEAR(Mathf::LerpAngle(350, 10, 0.25f), 355.f, 1e-4f);
    EXPECT_NEAR(Mathf::PingPong(3, 2), 1.f, 1e-5f);
    EXPECT_EQ(Mathf::MoveTowards(0, 10, 3), 3.f);
    EXPECT_EQ(Mathf::MoveTowards(9, 10, 3), 10.f);
    EXPECT_TRUE(Mathf::Approximately(1.f, 1.f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.f, 1.001f));
    EXPECT_FLOAT_EQ(Mathf::Deg2Rad, 0.0174532924f);
}
