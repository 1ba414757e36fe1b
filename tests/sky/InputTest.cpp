// Sky-camera control on synthetic pointer input: drags (left button as the first touch, the
// secondary button as the desktop path), the wheel, pinches, SetView, SetLookAt and the
// pitch clamp.
#include <cmath>

#include "SkySceneFixture.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "view/CompassManager.h"

namespace skytest {
namespace {
InputManager& In() {
    return InputManager::Instance();
}
glm::vec3 RootForward() {
    return Global::GetCameraRoot()->forward();
}
const glm::vec2 kCentre(kWidth / 2.0f, kHeight / 2.0f);
}  // namespace

TEST_F(SkyScene, SetViewClampsAndActsAtOnce) {
    struct C {
        float in, out;
    };
    for (const C c : {C{500, 120}, C{0, 0.1f}, C{-3, 0.1f}, C{45, 45}}) {
        In().SetView(c.in);
        EXPECT_FLOAT_EQ(In().GetView(), c.out) << c.in;  // same frame, no easing
        EXPECT_FLOAT_EQ(In().TargetFieldOfView(), c.out);
    }
    In().SetView(60);
    In().SetViewAdd();
    EXPECT_FLOAT_EQ(In().TargetFieldOfView(), 30);
    In().SetViewAdd();
    EXPECT_FLOAT_EQ(In().TargetFieldOfView(), 15);
    In().SetView(80);
    In().SetViewMinus();
    EXPECT_FLOAT_EQ(In().TargetFieldOfView(), 120);
    In().SetView(50);
}

TEST_F(SkyScene, WheelStepZoomsAndEases) {
    In().SetView(50);
    app->MouseMove(kCentre);
    app->Wheel(1.0f);  // forward: in
    app->Step(1);
    // A notch (axis 0.1) is a fixed fraction of the field of view, not a rate per second.
    EXPECT_NEAR(In().TargetFieldOfView(), 50 * std::exp(-0.1f * InputManager::WHEEL_ZOOM_PER_AXIS), 1e-3);
    EXPECT_TRUE(In().ScaleChange());
    const float eased = In().GetView();
    EXPECT_LT(eased, 50);
    EXPECT_GT(eased, In().TargetFieldOfView());
    app->Step(120);
    EXPECT_NEAR(In().GetView(), In().TargetFieldOfView(), 1e-3);
    EXPECT_FALSE(In().ScaleChange());
    // The notch back restores the view exactly; ten notches out widen it well past 100 degrees.
    app->Wheel(-1.0f);
    app->Step(1);
    EXPECT_NEAR(In().TargetFieldOfView(), 50, 1e-3);
    for (int i = 0; i < 10; ++i) {
        app->Wheel(-1.0f);
        app->Step(1);
    }
    EXPECT_NEAR(In().TargetFieldOfView(), 120, 1e-3);
    In().SetView(50);
}

TEST_F(SkyScene, SetLookAtTurnsTheViewLevel) {
    const glm::vec3 p = skymath::AltAzToScene(30, 120, 500);
    In().SetLookAt(p, true);
    EXPECT_LT(skymath::AngleDeg(RootForward(), p), 0.01f);
    EXPECT_NEAR(In().RotationX(), -30, 1e-3);
    EXPECT_NEAR(In().RotationY(), 120, 1e-3);
    EXPECT_NEAR(Global::GetCameraRoot()->right().y, 0, 1e-5);  // no roll: the horizon stays level
    // Without `immediate` the easing turns the view there over frames.
    In().SetLookAt(skymath::AltAzToScene(10, 140, 500), false);
    app->Step(1);
    const float after1 = skymath::AngleDeg(RootForward(), skymath::AltAzToScene(10, 140, 1));
    EXPECT_GT(after1, 1.0f);
    app->Step(240);
    EXPECT_LT(skymath::AngleDeg(RootForward(), skymath::AltAzToScene(10, 140, 1)), 0.05f);
}

TEST_F(SkyScene, PitchStopsAtEightyFive) {
    In().SetLookAt(skymath::AltAzToScene(89, 10, 500), true);
    EXPECT_FLOAT_EQ(In().RotationX(), -85);
    In().SetLookAt(skymath::AltAzToScene(-89, 10, 500), true);
    EXPECT_FLOAT_EQ(In().RotationX(), 85);
    // A drag that would tilt further stops there; the yaw wraps freely.
    In().SetLookAt(skymath::AltAzToScene(80, 175, 500), true);
    In().SetView(50);
    app->Drag(kCentre, kCentre + glm::vec2(0, -400), 8);  // finger down: the view turns up
    EXPECT_GE(In().RotationX(), -85.0f);
    EXPECT_NEAR(In().RotationX(), -85.0f, 1e-3);
    float x = 10, y = 190;
    InputManager::ClampAngles(x, y);
    EXPECT_FLOAT_EQ(y, -170);
    x = -200, y = 0;
    InputManager::ClampAngles(x, y);
    EXPECT_FLOAT_EQ(x, 85);  // -200 wraps to 160, then the pitch limit
}

// The sky point under the finger when the drag begins ends under the finger.
void ExpectDragFollows(engine::testing::App* app, int button, glm::vec2 delta) {
    In().SetLookAt(skymath::AltAzToScene(20, 200, 500), true);
    In().SetView(50);
    app->Step(1);
    const glm::vec2 from = kCentre;
    engine::Camera* cam = Global::GetCamera();
    const glm::vec3 grabbed =
        cam->ScreenToWorldPoint(glm::vec3(from, Global::SphereRadius + Global::CameraDistance));
    const float x0 = In().RotationX(), y0 = In().RotationY();
    app->Drag(from, from + delta, 10, button);
    EXPECT_TRUE(std::abs(In().RotationX() - x0) > 1 || std::abs(In().RotationY() - y0) > 1)
        << "view did not turn";
    app->Step(240);  // easing settles
    const glm::vec2 now = SkyScene_ScreenOf(grabbed);
    EXPECT_LT(glm::distance(now, from + delta), 6.0f)
        << "button " << button << ": grabbed point at " << now.x << "," << now.y;
}

TEST_F(SkyScene, DragTurnsTheSkyWithThePointer) {
    ExpectDragFollows(app, 0, {120, 0});  // left button: the first touch
    ExpectDragFollows(app, 0, {0, 150});
    ExpectDragFollows(app, 1, {-100, 80});  // secondary button: the desktop path
    // Dragging up turns the view down (the sky follows the finger): pitch grows.
    In().SetLookAt(skymath::AltAzToScene(20, 200, 500), true);
    const float x0 = In().RotationX();
    app->Drag(kCentre, kCentre + glm::vec2(0, 100), 5);
    EXPECT_GT(In().RotationX(), x0);
}

TEST_F(SkyScene, NarrowFieldDragIsProportionalToTheMove) {
    In().SetLookAt(skymath::AltAzToScene(20, 200, 500), true);
    In().SetView(0.4f);
    const float y0 = In().RotationY(), x0 = In().RotationX();
    app->Drag(kCentre, kCentre + glm::vec2(60, 30), 3);  // three moves of (20, 10) px
    const float k = 0.4f * InputManager::ROTATION_SENSITIVITY * (1.0f / 60);
    EXPECT_NEAR(In().RotationY(), y0 - 60 * k, 1e-4);
    EXPECT_NEAR(In().RotationX(), x0 + 30 * k, 1e-4);
    In().SetView(50);
}

TEST_F(SkyScene, PinchZoomsByTheFingerDistance) {
    In().SetView(40);
    app->Step(1);
    app->FingerDown(0, kCentre - glm::vec2(100, 0));
    app->Step(1);
    app->FingerDown(1, kCentre + glm::vec2(100, 0));
    app->Step(1);
    app->FingerMove(0, kCentre - glm::vec2(200, 0));
    app->FingerMove(1, kCentre + glm::vec2(200, 0));
    app->Step(1);
    EXPECT_NEAR(In().TargetFieldOfView(), 20, 1e-3);  // spread from 200 to 400 px halves it
    app->FingerUp(0, kCentre - glm::vec2(200, 0));
    app->FingerUp(1, kCentre + glm::vec2(200, 0));
    app->Step(2);
    In().SetView(50);
}

TEST_F(SkyScene, TrackingFollowsAStarUntilCancelled) {
    auto& sm = StarManager::Instance();
    ASSERT_GT(sm.Stars.size(), 100u);
    StarObject* a = sm.Stars[3];
    StarObject* b = sm.Stars[10];
    In().SetLookAt(a).Forget();
    app->Step(2);
    EXPECT_LT(skymath::AngleDeg(RootForward(), a->trans->position()), 0.05f);
    In().CancelLookAt();
    In().SetLookAt(b).Forget();
    app->Step(3);
    EXPECT_LT(skymath::AngleDeg(RootForward(), b->trans->position()), 0.05f);  // only B tracked
    In().CancelLookAt();
    app->Step(1);
}

TEST_F(SkyScene, ADragEndsTheTrackingOnTouchAndOnTheDesktop) {
    // The app's wiring: the compass manager's slide test ends a tracking.
    In().hooks.validTouchSlide = [] { return CompassManager::Instance().IsValidTouchSlide(); };
    StarObject* a = StarManager::Instance().Stars[3];
    for (int button : {0, 1}) {
        SCOPED_TRACE(button == 0 ? "first touch" : "secondary button");
        In().SetLookAt(a).Forget();
        app->Step(2);
        ASSERT_LT(skymath::AngleDeg(RootForward(), a->trans->position()), 0.05f);
        // Moves of 4 px a frame stay under the threshold: the tracking holds the view.
        app->Drag(kCentre, kCentre + glm::vec2(16, 0), 4, button);
        app->Step(2);
        EXPECT_LT(skymath::AngleDeg(RootForward(), a->trans->position()), 0.05f);
        // 40 px moves take the view away from the star, and it stays away.
        app->Drag(kCentre, kCentre + glm::vec2(200, 0), 5, button);
        app->Step(60);
        EXPECT_GT(skymath::AngleDeg(RootForward(), a->trans->position()), 5.0f);
        In().CancelLookAt();
    }
    In().hooks.validTouchSlide = nullptr;
}

}  // namespace skytest
