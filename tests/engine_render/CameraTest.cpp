// Camera projection: world ↔ screen, rays, and the left-handed y-up z-forward convention.
#include <gtest/gtest.h>

#include <cmath>

#include "RenderTestScene.h"
#include "engine/core/Math.h"

namespace {

using rt::RenderTest;

constexpr float kTan30 = 0.57735026919f;

TEST_F(RenderTest, WorldToScreenPointTable) {
    camera->fieldOfView = 60;  // vertical
    const float aspect = static_cast<float>(rt::kWidth) / rt::kHeight;
    struct Case {
        glm::vec3 world;
        glm::vec3 screen;
    } cases[] = {
        {{0, 0, 10}, {100, 50, 10}},                     // straight ahead: centre
        {{0, 10 * kTan30, 10}, {100, 100, 10}},          // top edge (y up from the bottom)
        {{0, -10 * kTan30, 10}, {100, 0, 10}},           // bottom edge
        {{10 * kTan30 * aspect, 0, 10}, {200, 50, 10}},  // right edge: +x is right
        {{-5 * kTan30 * aspect, 0, 5}, {0, 50, 5}},      // left edge, nearer
        {{0, 0, -10}, {100, 50, -10}},                   // behind: negative depth
    };
    for (const auto& c : cases) {
        const glm::vec3 s = camera->WorldToScreenPoint(c.world);
        EXPECT_NEAR(s.x, c.screen.x, 1e-3) << c.world.x << "," << c.world.y << "," << c.world.z;
        EXPECT_NEAR(s.y, c.screen.y, 1e-3) << c.world.x << "," << c.world.y << "," << c.world.z;
        EXPECT_NEAR(s.z, c.screen.z, 1e-4);
    }
}

TEST_F(RenderTest, ScreenToWorldPointInvertsAndFollowsTheCameraTurn) {
    // Turned 90 degrees to the right (yaw): forward is +x, and moved.
    camera->transform()->SetPosition({1, 2, 3});
    camera->transform()->SetRotation(engine::Quat::Euler(0, 90, 0));
    const glm::vec3 centre = camera->ScreenToWorldPoint({100, 50, 777});
    EXPECT_NEAR(centre.x, 1 + 777, 1e-2);
    EXPECT_NEAR(centre.y, 2, 1e-3);
    EXPECT_NEAR(centre.z, 3, 1e-3);
    for (glm::vec3 s : {glm::vec3(10, 20, 5), glm::vec3(199, 1, 100), glm::vec3(57.5f, 80.25f, 802)}) {
        const glm::vec3 back = camera->WorldToScreenPoint(camera->ScreenToWorldPoint(s));
        EXPECT_NEAR(back.x, s.x, 2e-3 * s.z);
        EXPECT_NEAR(back.y, s.y, 2e-3 * s.z);
        EXPECT_NEAR(back.z, s.z, 1e-3 * s.z);
    }
    // Pitch down 90 degrees looks at the ground (-y).
    camera->transform()->SetRotation(engine::Quat::Euler(90, 0, 0));
    const glm::vec3 down = camera->ScreenToWorldPoint({100, 50, 10});
    EXPECT_NEAR(down.y, 2 - 10, 1e-3);
}

TEST_F(RenderTest, ScreenPointToRayStartsOnTheNearPlane) {
    camera->nearClipPlane = 0.5f;
    const engine::Ray centre = camera->ScreenPointToRay(glm::vec2(100, 50));
    EXPECT_NEAR(centre.origin.z, 0.5f, 1e-5);
    EXPECT_NEAR(centre.direction.z, 1.0f, 1e-6);
    const engine::Ray top = camera->ScreenPointToRay(glm::vec2(100, 100));
    // 30 degrees up at the top edge of a 60-degree view.
    EXPECT_NEAR(std::atan2(top.direction.y, top.direction.z) * 180 / M_PI, 30.0, 1e-3);
    EXPECT_NEAR(glm::length(top.direction), 1.0f, 1e-6);
    // A point along the ray lands back on the same pixel.
    const glm::vec3 s = camera->WorldToScreenPoint(top.GetPoint(100));
    EXPECT_NEAR(s.x, 100, 1e-2);
    EXPECT_NEAR(s.y, 100, 1e-2);
}

TEST_F(RenderTest, ViewportRectAndOrthographic) {
    camera->rect = {0.5f, 0, 0.5f, 1};  // right half
    EXPECT_EQ(camera->pixelWidth(), 100);
    EXPECT_EQ(camera->pixelHeight(), 100);
    EXPECT_NEAR(camera->WorldToScreenPoint({0, 0, 10}).x, 150, 1e-3);
    camera->rect = {0, 0, 1, 1};
    camera->orthographic = true;
    camera->orthographicSize = 5;
    const glm::vec3 s = camera->WorldToScreenPoint({10, 5, 3});
    EXPECT_NEAR(s.x, 200, 1e-3);  // half width 5 * aspect 2 = 10
    EXPECT_NEAR(s.y, 100, 1e-3);
    const engine::Ray r = camera->ScreenPointToRay(glm::vec2(0, 0));
    EXPECT_NEAR(r.direction.z, 1, 1e-6);
    EXPECT_NEAR(r.origin.x, -10, 1e-4);
}

TEST_F(RenderTest, MainCameraIsTheTaggedOne) {
    EXPECT_EQ(engine::Camera::main(), camera);
    camera->SetEnabled(false);
    EXPECT_EQ(engine::Camera::main(), nullptr);
    camera->SetEnabled(true);
    auto* other = engine::GameObject::Create("Other")->AddComponent<engine::Camera>();
    other->depth = -1;
    const auto all = engine::Camera::allCameras();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], other);
    EXPECT_EQ(engine::Camera::main(), camera);
}

}  // namespace
