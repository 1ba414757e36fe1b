// The device-attitude mode: the sensors' readings (a replayed trace of a known motion) turn the
// view through the filter, and a one-finger drag ends the mode where the attitude had put it.
#include <cmath>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include "ViewAppRun.h"

#include "app/AppScene.h"
#include "app/ClientMain.h"
#include "app/base/Global.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Transform.h"
#include "engine/device/Attitude.h"
#include "engine/host/RecordingHost.h"
#include "engine/render/Camera.h"
#include "engine/testing/App.h"
#include "engine/ui/Graphic.h"
#include "support/TablesDir.h"
#include "ui/home/DlgLoading.h"
#include "ui/home/DlgPopWindow.h"
#include "view/CompassManager.h"
#include "view/DlgBG.h"
#include "view/DlgCompass.h"
#include "view/GyroAttitude.h"
#include "view/InputManager.h"

namespace {

// Altitude and azimuth (degrees) of a scene direction: +y up, +z north, +x east.
glm::vec2 AltAz(glm::vec3 d) {
    d = glm::normalize(d);
    float az = glm::degrees(std::atan2(d.x, d.z));
    if (az < 0) az += 360;
    return {glm::degrees(std::asin(d.y)), az};
}

float AngleDeg(glm::vec3 a, glm::vec3 b) {
    return glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f)));
}

glm::vec3 AltAzDir(float alt, float az) {
    alt = glm::radians(alt);
    az = glm::radians(az);
    return {std::cos(alt) * std::sin(az), std::sin(alt), std::cos(alt) * std::cos(az)};
}

TEST(DeviceAttitude, SceneTermsOfKnownPoses) {
    // Flat, screen up: the camera looks straight down.
    const glm::quat flat = GyroAttitude::SceneAttitude(glm::quat(1, 0, 0, 0));
    EXPECT_LT(AngleDeg(flat * glm::vec3(0, 0, 1), {0, -1, 0}), 1e-3f);
    // Upright facing magnetic north: the view is north on the horizon, upright.
    const glm::quat upright = glm::angleAxis(glm::radians(-90.0f), glm::vec3(0, 1, 0)) *
                              glm::angleAxis(glm::radians(-90.0f), glm::vec3(0, 0, 1));
    const glm::quat view = GyroAttitude::SceneAttitude(upright);
    EXPECT_LT(AngleDeg(view * glm::vec3(0, 0, 1), {0, 0, 1}), 1e-3f);
    EXPECT_LT(AngleDeg(view * glm::vec3(0, 1, 0), {0, 1, 0}), 1e-3f);
    // Turned right by 90° (clockwise from above): east.
    const glm::quat east = glm::angleAxis(glm::radians(-90.0f), glm::vec3(0, 0, 1)) * upright;
    EXPECT_LT(AngleDeg(GyroAttitude::SceneAttitude(east) * glm::vec3(0, 0, 1), {1, 0, 0}), 1e-3f);
}

TEST(DeviceAttitude, BlendFactorFollowsTheGap) {
    EXPECT_FLOAT_EQ(CompassManager::BlendFactor(90, 1.0f / 60), 0.5f);
    EXPECT_FLOAT_EQ(CompassManager::BlendFactor(0.1f, 1.0f / 60), 2.0f / 60);
    EXPECT_FLOAT_EQ(CompassManager::BlendFactor(180, 0.5f), 1.0f);
}

TEST(MotionTrace, ParsesReadingsAndRejectsDamage) {
    std::string error;
    const auto ok = engine::device::TraceAttitudeSource::Parse(
        "# c\n\n0 1 2 3 4 5 6 7 8 9\n0.5 0 0 0 0 0 9.8 0 0 0\n", error);
    ASSERT_TRUE(ok);
    ASSERT_EQ(ok->size(), 2u);
    EXPECT_EQ((*ok)[0].mag, glm::vec3(7, 8, 9));
    struct Bad {
        const char* text;
        const char* says;
    } bad[] = {
        {"0 1 2 3\n", "line 1: not ten numbers"},
        {"0 1 2 3 4 5 6 7 8 9 10\n", "not ten numbers"},
        {"1 0 0 0 0 0 0 0 0 0\n0.5 0 0 0 0 0 0 0 0 0\n", "line 2: the time goes back"},
        {"0 nan 0 0 0 0 0 0 0 0\n", "line 1"},
        {"0 x 0 0 0 0 0 0 0 0\n", "not ten numbers"},
    };
    for (const auto& b : bad) {
        error.clear();
        EXPECT_FALSE(engine::device::TraceAttitudeSource::Parse(b.text, error)) << b.text;
        EXPECT_NE(error.find(b.says), std::string::npos) << error;
    }
    EXPECT_FALSE(engine::device::TraceAttitudeSource::Load("/nonexistent/trace"));
}

using AppRun = ViewAppRun;

// The end pose a trace names in its header: altitude, azimuth, roll.
glm::vec3 EndOf(const std::string& path) {
    std::ifstream f(path);
    std::string line;
    while (std::getline(f, line)) {
        glm::vec3 e;
        if (std::sscanf(line.c_str(), "# end: altitude %f azimuth %f roll %f", &e.x, &e.y, &e.z) == 3)
            return e;
    }
    ADD_FAILURE() << path << " names no end pose";
    return {};
}

TEST(DeviceAttitude, ReplayedMotionTurnsTheViewToItsEndAndADragEndsTheMode) {
    for (const char* name : {"raise_to_az120_alt30.trace", "turn_to_west_alt60.trace"}) {
        SCOPED_TRACE(name);
        AppRun run;
        ASSERT_TRUE(run.app->ok());
        ASSERT_TRUE(run.StartUp());
        const std::string path = std::string(ORVANTA_TEST_DIR) + "/fixtures/" + name;
        auto trace = engine::device::TraceAttitudeSource::Load(path);
        ASSERT_TRUE(trace);
        auto* replay = trace.get();
        engine::device::SetAttitude(std::move(trace));
        auto& compass = CompassManager::Instance();
        compass.Enable();
        compass.Enable();
        EXPECT_EQ(run.host->CountOf("clickCompass"), 1);  // the host hears of it once
        ASSERT_TRUE(run.app->StepUntil([&] { return replay->Finished(); }, 900));
        run.app->Step(30);

        engine::Transform* root = Global::GetCameraRoot();
        const glm::vec3 end = EndOf(path);
        const glm::vec3 target = AltAzDir(end.x, end.y);
        EXPECT_LT(AngleDeg(root->forward(), target), 1.0f)
            << "view at altitude " << AltAz(root->forward()).x << " azimuth " << AltAz(root->forward()).y;
        // Upright: the view's right lies on the horizon.
        EXPECT_LT(std::abs(glm::degrees(std::asin(root->right().y))), 1.0f);

        // A one-finger move of 5 pixels keeps the mode; 6 end it, the view where it was.
        const glm::vec2 c(270, 480);
        run.app->FingerDown(0, c);
        run.app->Step();
        run.app->FingerMove(0, c + glm::vec2(3, 4));
        run.app->Step();
        EXPECT_TRUE(compass.CompassState);
        const glm::quat before = root->rotation();
        run.app->FingerMove(0, c + glm::vec2(3, 4) + glm::vec2(6, 0));
        run.app->Step();
        EXPECT_FALSE(compass.CompassState);
        EXPECT_LT(glm::degrees(glm::angle(glm::inverse(before) * root->rotation())), 0.5f);
        run.app->FingerUp(0, c);
        run.app->Step();
    }
}

}  // namespace

namespace {

TEST(CompassManager, TheHeadingIsWhereTheBackCameraLooks) {
    // Held upright facing magnetic north, then turned towards the east about the vertical.
    const glm::quat north = engine::device::SimulatedAttitudeSource().orientation;
    for (float east : {0.0f, 1.0f, 90.0f, 180.0f, 270.0f, 359.0f}) {
        const glm::quat sensor = glm::angleAxis(glm::radians(-east), glm::vec3(0, 0, 1)) * north;
        const std::optional<float> h = CompassManager::HeadingOf(GyroAttitude::SceneAttitude(sensor));
        ASSERT_TRUE(h.has_value()) << east;
        EXPECT_GE(*h, 0.0f);
        EXPECT_LT(*h, 360.0f);
        EXPECT_NEAR(std::remainder(*h - east, 360.0f), 0.0f, 0.01f) << east;
    }
    const glm::quat up = north * glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
    EXPECT_FALSE(CompassManager::HeadingOf(GyroAttitude::SceneAttitude(up)).has_value());
    // Tilted 10 degrees down, the heading is unchanged.
    const glm::quat down = north * glm::angleAxis(glm::radians(-10.0f), glm::vec3(1, 0, 0));
    EXPECT_NEAR(std::remainder(*CompassManager::HeadingOf(GyroAttitude::SceneAttitude(down)), 360.0f), 0.0f,
                0.01f);
}

TEST(CompassPanel, DialRollIsTheViewsYaw) {
    struct Case {
        glm::vec3 forward;
        float roll;
    } cases[] = {{{0, 0, 1}, 0}, {{1, 0, 0}, 90}, {{-1, 0, 0}, -90}, {{0, 0.5f, 1}, 0}, {{0, 1, 0}, 0}};
    for (const auto& c : cases) EXPECT_NEAR(DlgCompass::DialRoll(c.forward), c.roll, 1e-3f) << c.forward.x;
    EXPECT_NEAR(std::abs(DlgCompass::DialRoll({0, 0, -1})), 180, 1e-3f);
}

TEST(CompassPanel, TheDialsButtonSwitchesTheModeAfterThePromptAndTheDialFollowsTheView) {
    AppRun run;
    ASSERT_TRUE(run.app->ok());
    ASSERT_TRUE(run.StartUp());
    auto sim = std::make_unique<engine::device::SimulatedAttitudeSource>();
    // Upright, facing north, looking 10° below the horizon.
    sim->orientation = sim->orientation * glm::angleAxis(glm::radians(-10.0f), glm::vec3(1, 0, 0));
    engine::device::SetAttitude(std::move(sim));
    auto& panel = DlgCompass::Instance();
    ASSERT_TRUE(panel.Prepared);
    ASSERT_TRUE(panel.m_ImageBG);
    EXPECT_FALSE(panel.m_ImageBG->activeSelf());
    // The dial sits at the bottom centre: 128.5 reference units up, half of that in a 540 x 960 window.
    const glm::vec2 dial(270, 64);
    // The first press asks for the location: its pop-up and the background's tip; OK goes on.
    run.app->Click(dial);
    run.app->Step(3);
    auto& pop = DlgPopWindow::Instance();
    ASSERT_TRUE(pop.IsVisible());
    ASSERT_TRUE(pop.m_BG2_Text_Text);
    EXPECT_NE(pop.m_BG2_Text_Text->text.find("“位置”权限"), std::string::npos);
    EXPECT_TRUE(DlgBG::Instance().PermissionTipShown());
    EXPECT_FALSE(panel.m_compassReady);
    pop.OnClickPromptOK();
    run.app->Step(3);
    EXPECT_EQ(engine::Prefs::GetInt("clickCompass", 0), 1);
    // The device looks below the horizon: the prompt waits.
    EXPECT_TRUE(panel.m_ImageBG->activeSelf());
    EXPECT_TRUE(panel.m_compassReady);
    EXPECT_FALSE(CompassManager::Instance().CompassState);
    // A second press hides the prompt and switches the mode on at once.
    run.app->Click(dial);
    run.app->Step(2);
    EXPECT_FALSE(panel.m_ImageBG->activeSelf());
    EXPECT_TRUE(panel.m_compassState);
    EXPECT_TRUE(CompassManager::Instance().CompassState);
    EXPECT_EQ(run.host->CountOf("initCompass"), 2);
    EXPECT_EQ(run.host->CountOf("clickCompass"), 1);
    EXPECT_NEAR(panel.m_Rotation_Bg_Image->color.a, 0.2f, 1e-6f);
    // The view follows the device and the dial the view.
    run.app->Step(240);
    engine::Transform* root = Global::GetCameraRoot();
    // Exact readings leave the filter dithering by about its gain times the frame time.
    EXPECT_LT(AngleDeg(root->forward(), AltAzDir(-10, 0)), 2.0f);
    const float roll = glm::degrees(glm::eulerAngles(panel.m_Rotation->transform()->localRotation()).z);
    EXPECT_NEAR(roll, DlgCompass::DialRoll(root->forward()), 0.5f);
    // Pressed again: off, the view handed to touch control.
    run.app->Click(dial);
    run.app->Step(2);
    EXPECT_FALSE(CompassManager::Instance().CompassState);
    EXPECT_NEAR(panel.m_Rotation_Bg_Image->color.a, 0.02f, 1e-6f);
}

}  // namespace

namespace {

// The simulated phone held still, asked again after a pause (the prompt or the mode off
// meanwhile): the filter goes on from where it was instead of one step over the whole pause,
// so a phone below the horizon does not pass the raise-the-phone prompt at once.
TEST(CompassPanel, AfterAPauseTheAttitudeGoesOnFromWhereItWas) {
    AppRun run;
    ASSERT_TRUE(run.app->ok());
    ASSERT_TRUE(run.StartUp());
    auto sim = std::make_unique<engine::device::SimulatedAttitudeSource>();
    sim->orientation = sim->orientation * glm::angleAxis(glm::radians(-5.0f), glm::vec3(1, 0, 0));
    engine::device::SetAttitude(std::move(sim));
    auto& gyro = GyroAttitude::Instance();
    auto forward = [&] { return gyro.CaculateAttitude() * glm::vec3(0, 0, 1); };
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(gyro.Update());
        run.app->Step();
    }
    const glm::vec3 settled = forward();
    ASSERT_LT(AngleDeg(settled, AltAzDir(-5, 0)), 1.0f);
    for (const int frames : {20, 60, 180}) {
        run.app->Step(frames);
        ASSERT_TRUE(gyro.Update());
        EXPECT_LT(AngleDeg(forward(), settled), 1.0f) << frames << " frames";
    }
    engine::Prefs::SetInt("clickCompass", 1);  // the location asked before
    // Each time the dial is pressed after a pause the prompt waits for the phone to be raised;
    // pressed again, the mode starts, and a third press stops it.
    auto& panel = DlgCompass::Instance();
    for (int round = 0; round < 3; ++round) {
        run.app->Step(90);
        panel.OnClickCompass();
        run.app->Step(30);
        EXPECT_TRUE(panel.m_compassReady) << round;
        EXPECT_FALSE(CompassManager::Instance().CompassState) << round;
        panel.OnClickCompass();
        run.app->Step(60);
        EXPECT_TRUE(CompassManager::Instance().CompassState) << round;
        panel.OnClickCompass();
        run.app->Step();
        EXPECT_FALSE(CompassManager::Instance().CompassState) << round;
    }
}

TEST(AimMarker, TextsArrowsAndFades) {
    EXPECT_EQ(DlgCompass::AngleText(12.5f), "12°");
    EXPECT_EQ(DlgCompass::AngleText(13.5f), "14°");
    EXPECT_EQ(DlgCompass::AngleText(0.0f), "0°");
    EXPECT_EQ(DlgCompass::AngleText(180.0f), "180°");
    const glm::vec3 f(0, 0, 1), up(0, 1, 0), right(1, 0, 0);
    EXPECT_NEAR(DlgCompass::ArrowRoll(f, up, right, {1, 0, 1}), -90, 1e-3f);  // to the right: clockwise
    EXPECT_NEAR(DlgCompass::ArrowRoll(f, up, right, {-1, 0, 1}), 90, 1e-3f);
    EXPECT_NEAR(DlgCompass::ArrowRoll(f, up, right, {0, 1, 1}), 0, 1e-3f);
    EXPECT_NEAR(DlgCompass::ArrowRoll(f, up, right, {0, 0, 1}), 0, 1e-3f);  // straight ahead
    // Fades stay within [0, ceiling]: the text's 0.5 is not passed by a frame's step.
    EXPECT_FLOAT_EQ(DlgCompass::Fade(0.49f, true, 0.5f, 0.1f), 0.5f);
    EXPECT_FLOAT_EQ(DlgCompass::Fade(0.05f, false, 1.0f, 0.1f), 0.0f);
    EXPECT_FLOAT_EQ(DlgCompass::Fade(0.5f, true, 1.0f, 0.1f), 0.6f);
    EXPECT_FLOAT_EQ(DlgCompass::Fade(0.0f, false, 1.0f, 0.1f), 0.0f);
}

TEST(AimMarker, PointsAtTheTargetOnTheScreenAndLetsGoOfADestroyedOne) {
    AppRun run;
    ASSERT_TRUE(run.app->ok());
    ASSERT_TRUE(run.StartUp());
    auto& panel = DlgCompass::Instance();
    ASSERT_TRUE(panel.m_Aim);
    InputManager::Instance().SetLookAt(glm::vec3(0, 0, 100), true);  // north, on the horizon
    run.app->Step(2);
    engine::Transform* root = Global::GetCameraRoot();
    struct Case {
        float alt, az;
    } cases[] = {{20, 40}, {-15, -30}, {5, 100}, {60, 0}, {10, 170}};
    for (const auto& c : cases) {
        auto* target = engine::GameObject::Create("aim target");
        target->transform()->SetPosition(AltAzDir(c.alt, c.az) * 500.0f);
        panel.SetAimActive(target->transform());
        run.app->Step(3);
        ASSERT_TRUE(panel.AimActive());
        const float truth = AngleDeg(root->forward(), target->transform()->position());
        const int shown = std::stoi(panel.m_Aim_Tips_Text->text);
        EXPECT_LE(std::abs(shown - truth), 0.5f + 1e-3f) << panel.m_Aim_Tips_Text->text << " for " << truth;
        // The arrow's way on the screen: its root's roll turns the upward arrow.
        const float roll = glm::degrees(glm::eulerAngles(panel.m_Aim_ArrowRoot->localRotation()).z);
        const glm::vec2 arrow(-std::sin(glm::radians(roll)), std::cos(glm::radians(roll)));
        glm::vec3 way = glm::normalize(target->transform()->position());
        way -= glm::dot(way, root->forward()) * root->forward();
        const glm::vec2 expected =
            glm::normalize(glm::vec2(glm::dot(way, root->right()), glm::dot(way, root->up())));
        EXPECT_LT(glm::degrees(std::acos(std::clamp(glm::dot(arrow, expected), -1.0f, 1.0f))), 1.0f)
            << c.alt << " " << c.az;
        if (c.az < 90 && c.az > -90) {
            // In front: the same way as the target's place on the screen from the centre.
            const glm::vec3 s = engine::Camera::main()->WorldToScreenPoint(target->transform()->position());
            const glm::vec2 onScreen = glm::normalize(glm::vec2(s) - glm::vec2(270, 480));
            EXPECT_LT(glm::degrees(std::acos(std::clamp(glm::dot(arrow, onScreen), -1.0f, 1.0f))), 1.0f);
        }
        const float length = panel.m_Aim_ArrowRoot_Arrow_Image->transform()->localScale().x;
        EXPECT_NEAR(length, truth / 180 * 0.7f + 0.3f, 0.01f);
        engine::Destroy(target);
        run.app->Step(2);
        EXPECT_FALSE(panel.AimActive()) << "a destroyed target is not aimed at";
    }
    // A plain sky click closes the aim.
    auto* target = engine::GameObject::Create("aim target");
    target->transform()->SetPosition(AltAzDir(10, 10) * 500.0f);
    panel.SetAimActive(target->transform());
    run.app->Step();
    ASSERT_TRUE(panel.AimActive());
    run.app->Click({270, 600});
    run.app->Step();
    EXPECT_FALSE(panel.AimActive());
}

}  // namespace

namespace {

TEST(SkyTaps, EveryListenerHearsATapOnceAndAReloadedBackgroundKeepsThem) {
    AppRun run;
    ASSERT_TRUE(run.app->ok());
    ASSERT_TRUE(run.StartUp());
    auto& bg = DlgBG::Instance();
    std::vector<std::string> heard;
    int owner = 0;
    bg.AddClickEventListener([&](engine::ui::PointerEventData&) { heard.push_back("first"); }, &owner);
    bg.AddClickEventListener([&](engine::ui::PointerEventData&) { heard.push_back("second"); });
    // The same owner again (a reloaded dialog): replaced, not added.
    bg.AddClickEventListener([&](engine::ui::PointerEventData&) { heard.push_back("first again"); }, &owner);
    const glm::vec2 sky(270, 600);
    run.app->Click(sky);
    run.app->Step();
    EXPECT_EQ(heard, (std::vector<std::string>{"first again", "second"}));
    // The compass panel's own listener is still there: a plain tap closed its aim.
    auto* target = engine::GameObject::Create("aim target");
    target->transform()->SetPosition(glm::vec3(0, 0, 500));
    DlgCompass::Instance().SetAimActive(target->transform());
    run.app->Step();
    bg.CloseAndDestroyAsset();
    bg.SetVisible(true);
    run.app->Step(2);
    heard.clear();
    run.app->Click(sky);
    run.app->Step();
    EXPECT_EQ(heard, (std::vector<std::string>{"first again", "second"}));
    EXPECT_FALSE(DlgCompass::Instance().AimActive());
}

}  // namespace
