// The 3D view's orbit camera on synthetic touches and mouse input, and the development
// components when placed by hand.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/testing/App.h"
#include "sky/Dlg3DViewManager.h"
#include "sky/HighLoadGenerator.h"

namespace {

// Drives the orbit camera through a headless app: a test queues touches or mouse input, steps
// frames, then reads the singleton's angles and distances. The per-frame hook calls the manager's
// Update only while the static flag is set, so input must be followed by a step before its effect
// can be checked. Expectations are mostly relative to values read at the start of a test.
class ViewCamera : public ::testing::Test {
protected:
    void SetUp() override {
        engine::testing::AppOptions o;
        o.resourcesDir = ORVANTA_RESOURCES_DIR;
        engine::AppHooks hooks;
        hooks.afterInput = [](engine::Player&) {
            // The lambda captures nothing, so it can read the flag only because that is static.
            if (driving) Dlg3DViewManager::Instance().Update();
        };
        app = std::make_unique<engine::testing::App>(o, hooks);
        ASSERT_TRUE(app->ok());
        auto* root = engine::GameObject::Create("3DView");
        engine::GameObject::Create("Camera", root->transform())->AddComponent<engine::Camera>();
        auto& v = Dlg3DViewManager::Instance();
        v.Init();
        ASSERT_TRUE(v.camera);
        // Set last, so that Update never runs before Init has found its camera; a failed assertion
        // above leaves it false.
        driving = true;
    }
    // The static flag outlives the fixture, so it has to be cleared here.
    void TearDown() override { driving = false; }
    static inline bool driving = false;
    std::unique_ptr<engine::testing::App> app;
    const glm::vec2 c{270, 480};
};

TEST_F(ViewCamera, OneFingerTurnsTwoFingersZoomWithoutAJump) {
    auto& v = Dlg3DViewManager::Instance();
    const float x0 = v.rotationX, y0 = v.rotationY;
    app->FingerDown(0, c);
    app->Step(1);
    app->FingerMove(0, c + glm::vec2(40, 20));
    app->Step(1);
    // Half a degree per pixel: 40 px across adds 20 degrees, 20 px in y takes 10 away.
    EXPECT_NEAR(v.rotationX, x0 + 20, 1e-3f);
    EXPECT_NEAR(v.rotationY, y0 - 10, 1e-3f);
    // A second finger: the pinch starts where the drag was, the angles keep still.
    app->FingerDown(1, c + glm::vec2(140, 20));
    app->Step(1);
    EXPECT_TRUE(v.isPinching);
    EXPECT_FALSE(v.isDragging);
    EXPECT_NEAR(v.rotationX, x0 + 20, 1e-3f);
    EXPECT_NEAR(v.rotationY, y0 - 10, 1e-3f);
    // Spreading far brings the camera to its nearest, never nearer.
    app->FingerMove(1, c + glm::vec2(2000, 20));
    app->Step(1);
    EXPECT_FLOAT_EQ(v.distance, v.minDistance);
    app->FingerUp(1, c);
    app->FingerUp(0, c);
    app->Step(1);
    EXPECT_FALSE(v.isPinching || v.isDragging);
    // Dragging down far tilts over the pole: no limit.
    app->FingerDown(0, c);
    app->Step(1);
    // Four moves of 100 px at half a degree each take 200 degrees off rotationY, well past the
    // pole.
    for (int i = 1; i <= 4; ++i) {
        app->FingerMove(0, c + glm::vec2(0, 100.0f * i));
        app->Step(1);
    }
    app->FingerUp(0, c);
    app->Step(1);
    EXPECT_LT(v.rotationY, -90.0f);
}

TEST_F(ViewCamera, TheDesktopMouseTurnsAndZoomsAndTheCameraEases) {
    auto& v = Dlg3DViewManager::Instance();
    const float x0 = v.rotationX, d0 = v.distance;
    app->Drag(c, c + glm::vec2(80, 0), 4, 1);  // secondary button
    EXPECT_NEAR(v.rotationX, x0 + 40, 1e-3f);
    EXPECT_FALSE(v.isDragging);
    app->Wheel(1);  // one notch forward: closer
    app->Step(1);
    // Holds only while d0 is at least one unit above minDistance; otherwise the clamp would show
    // instead.
    EXPECT_FLOAT_EQ(v.distance, d0 - 1);
    app->Wheel(-100);
    app->Step(1);
    EXPECT_FLOAT_EQ(v.distance, v.maxDistance);
    // The smoothed distance follows at twice the gap per second.
    const float before = v.currentDistance;
    app->Step(1);
    EXPECT_GT(v.currentDistance, before);
    EXPECT_LT(v.currentDistance, v.maxDistance);
    // The gap shrinks by a fraction of itself each frame, so it fades out gradually; hence many
    // frames and a tolerance.
    app->Step(600);
    EXPECT_NEAR(v.currentDistance, v.maxDistance, 0.01f);
    // The camera stands at that distance from the target, looking at it.
    engine::Transform* t = v.camera->transform();
    EXPECT_NEAR(glm::length(t->position() - v.targetPosition), v.currentDistance, 1e-3f);
    // A dot product of 0.9999 allows under one degree of error.
    EXPECT_GT(glm::dot(t->forward(), glm::normalize(v.targetPosition - t->position())), 0.9999f);
}

TEST_F(ViewCamera, LoadGeneratorIsBoundedAndCleansUp) {
    driving = false;
    auto* go = engine::GameObject::Create("Load");
    auto* gen = go->AddComponent<HighLoadGenerator>();
    gen->gpuObjectCount = 50;
    gen->memoryAllocationSize = 64;
    // With no wait between allocations, 200 frames are enough to reach the block cap.
    gen->memoryAllocationInterval = 0;
    app->Step(200);
    ASSERT_EQ(gen->gpuObjects.size(), 50u);
    for (auto& cube : gen->gpuObjects) EXPECT_LE(glm::length(cube->transform()->position()), 10.0f);
    EXPECT_EQ(gen->memoryBlocks.size(), gen->maxMemoryBlocks) << "the cap holds";
    // Taken before the destruction, because gen goes away with its object; the reference then
    // tests false once the root is gone too.
    engine::Ref<engine::GameObject> root = gen->gpuObjectsRoot;
    engine::DestroyImmediate(go);
    app->Step(1);
    EXPECT_FALSE(root);

    auto* looker = engine::GameObject::Create("Looker");
    looker->transform()->SetPosition({3, 4, 5});
    looker->AddComponent<Test_LookAtZero>();
    app->Step(1);
    // From (3, 4, 5) the origin lies along the negated, normalized position.
    EXPECT_GT(glm::dot(looker->transform()->forward(), -glm::normalize(glm::vec3(3, 4, 5))), 0.9999f);
}

}  // namespace
