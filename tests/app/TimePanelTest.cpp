// Time travel: the panel's steps, edits and speeds, and the whole app played fast, stepped with
// the buttons and brought back to the clock, all through the mouse.
#include <cmath>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/base/TimeManager.h"
#include "astro/UtilsAstro.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "sky/SunSystemManager.h"
#include "ui/home/DlgTimePanel.h"

using apptest::D;
using Step = DlgTimePanel::Step;

namespace {

double SecondsBetween(DateTime a, DateTime b) {
    return double(a.Ticks - b.Ticks) / TimeSpan::TicksPerSecond;
}

// An hour of frames at speed 1 adds up to an hour, whatever the frame rate (rounding each
// frame's step to milliseconds made it 2 % fast at 60 and 4 % slow at 120 frames a second).
TEST(TimeTravel, FramesAddUpToTheirSum) {
    auto& panel = DlgTimePanel::Instance();
    auto& tm = TimeManager::Instance();
    panel.TimeSpeed = 1;
    for (int fps : {60, 120, 240}) {
        const DateTime start = D(2025, 1, 1, 12);
        tm.SetOffsetData(start);
        const float dt = 1.0f / float(fps);  // as the engine hands it on
        for (int i = 0; i < 3600 * fps; ++i) panel.AdvanceOffsetTime(dt);
        EXPECT_NEAR(SecondsBetween(tm.GetOffsetData(), start), 3600.0, 1.0) << fps << " fps";
    }
    // Backwards at the fastest speed too.
    panel.TimeSpeed = -10000;
    tm.SetOffsetData(D(2025, 1, 1, 12));
    for (int i = 0; i < 240; ++i) panel.AdvanceOffsetTime(1.0f / 240);
    EXPECT_NEAR(SecondsBetween(D(2025, 1, 1, 12), tm.GetOffsetData()), 10000.0, 1e-3);
    // Past the end of the calendar the offset stays, without an exception.
    tm.SetOffsetData(DateTime{DateTime::MaxTicks - TimeSpan::TicksPerSecond});
    panel.TimeSpeed = 10000;
    EXPECT_NO_THROW(panel.AdvanceOffsetTime(1.0f));
    EXPECT_EQ(tm.GetOffsetData().Ticks, DateTime::MaxTicks - TimeSpan::TicksPerSecond);
    panel.TimeSpeed = 1;
}

TEST(TimeTravel, SliderSpeedsAndTexts) {
    struct Case {
        float v;
        int speed;
    } cases[] = {{0.5f, 0},      {1.0f, 10000}, {0.0f, -10000}, {0.50005f, 1},
                 {0.49995f, -1}, {0.68f, 3600}, {0.75f, 5000},  {0.500025f, 0}};
    for (const auto& c : cases) EXPECT_EQ(DlgTimePanel::SpeedOfSlider(c.v), c.speed) << c.v;
}

TEST(TimeTravel, EditedFieldsAreCheckedAsOneDate) {
    const DateTime leap = D(2024, 2, 29, 10, 20, 30, 500), april = D(2025, 4, 10, 8);
    struct Case {
        DateTime from;
        Step unit;
        int value;
        std::optional<DateTime> to;
    } cases[] = {
        {leap, Step::Year, 2028, D(2028, 2, 29, 10, 20, 30)},  // the fraction of a second goes
        {leap, Step::Year, 2023, std::nullopt},                // 29 February of a common year
        {april, Step::Year, 5000, D(5000, 4, 10, 8)},
        {april, Step::Year, 9999, D(9999, 4, 10, 8)},  // the steps' range: the whole calendar
        {april, Step::Year, 10000, std::nullopt},
        {april, Step::Year, 0, std::nullopt},
        {april, Step::Day, 31, std::nullopt},
        {april, Step::Day, 30, D(2025, 4, 30, 8)},
        {D(2025, 3, 31), Step::Month, 4, std::nullopt},
        {leap, Step::Day, 30, std::nullopt},
        {april, Step::Hour, 24, std::nullopt},
        {april, Step::Hour, 23, D(2025, 4, 10, 23)},
        {april, Step::Minute, -1, std::nullopt},
        {april, Step::Second, 59, D(2025, 4, 10, 8, 0, 59)},
        {april, Step::Second, 60, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DlgTimePanel::WithComponent(c.from, c.unit, c.value), c.to)
            << c.from.ToString() << " unit " << int(c.unit) << " value " << c.value;

    EXPECT_EQ(DlgTimePanel::ParseInt(" 12 "), 12);
    EXPECT_EQ(DlgTimePanel::ParseInt("-1"), -1);
    EXPECT_EQ(DlgTimePanel::ParseInt("+7"), 7);
    for (const char* bad : {"abc", "", " ", "1a", "1 2", "99999999999"})
        EXPECT_FALSE(DlgTimePanel::ParseInt(bad)) << bad;
}

// ---- the whole app ----

struct PanelRun : apptest::AppRun {
    explicit PanelRun(const std::string& clock = "2025-01-01T04:00:00Z") : AppRun(clock) {}
    DlgTimePanel& panel = DlgTimePanel::Instance();
    engine::Transform* Node(std::string_view path) const {
        return panel.UIAsset ? panel.UIAsset->transform()->Find(path) : nullptr;
    }
    bool Click(std::string_view path) { return apptest::ClickOn(*app, Node(path)); }
    // The editor opened as a user opens it: a click on the compact bar's time.
    bool OpenEditor() { return Click("DefaultTime/TimeText") && !panel.StateDefault; }
    // Started, the editor open, time travel on and paused (the offset moves only by the controls).
    bool StartPausedTravel() {
        return app->ok() && apptest::StartUp(*app) && OpenEditor() && Click("RectImage/ReturnButton") &&
               Click("RectImage/PauseButton") && panel.Pause && Click("RectImage/SecondDown") &&
               panel.StateOffsetTime;
    }
    DateTime Offset() const { return TimeManager::Instance().GetOffsetData(); }
    std::string FieldText(int i) const { return panel.m_Fields[i] ? panel.m_Fields[i]->text() : ""; }
};

TEST(TimeTravelApp, PlayingFastMovesTheSkyAndReturnBringsItBack) {
    apptest::ScopedTz tz("EST5EDT,M3.2.0,M11.1.0");  // not the panel's old fixed UTC+8
    PanelRun run;
    ASSERT_TRUE(run.app->ok());
    ASSERT_TRUE(apptest::StartUp(*run.app));
    auto& panel = run.panel;
    ASSERT_TRUE(panel.Prepared);
    EXPECT_TRUE(run.Node("DefaultTime")->gameObject()->activeSelf());
    EXPECT_FALSE(run.Node("RectImage")->gameObject()->activeSelf());
    ASSERT_TRUE(run.OpenEditor());
    EXPECT_TRUE(run.Node("RectImage")->gameObject()->activeInHierarchy());
    EXPECT_FALSE(panel.StateOffsetTime);
    EXPECT_EQ(panel.m_RectImage_TipsText_Text->text, "实时速度");

    // The slider at ×3600 switches time travel on from the local now.
    auto* slider = panel.m_RectImage_Scrollbar_Scrollbar.get();
    ASSERT_TRUE(slider);
    slider->SetValue(0.68f);
    EXPECT_TRUE(panel.StateOffsetTime);
    EXPECT_EQ(panel.TimeSpeed, 3600);
    EXPECT_EQ(panel.m_RectImage_TipsText_Text->text, "速度 x3600");
    EXPECT_LT(std::abs(SecondsBetween(Global::LocalToUtc(run.Offset()), Global::GetUtcNow())), 1.0);

    // Ten seconds of frames from 09:00 local (EST) on 31 December 2024 give midnight UTC.
    TimeManager::Instance().SetOffsetData(D(2024, 12, 31, 9));
    run.app->Step(600);
    const DateTime expected = D(2025, 1, 1, 0);
    EXPECT_LT(std::abs(SecondsBetween(UtilsAstro::_Time, expected)), 1.0) << UtilsAstro::_Time.ToString();
    EXPECT_LT(std::abs(SecondsBetween(Global::LocalToUtc(panel.curTime), expected)), 1.0);
    // The Sun stands where the reference ephemeris (PyEphem, tests/astro/fixtures/bodies.csv)
    // puts it then, seen from Beijing: a minute off would be a quarter of a degree.
    const PlanetObject* sun = SunSystemManager::Instance().Find(PlanetName::SUN);
    ASSERT_TRUE(sun);
    EXPECT_NEAR(sun->data.alt, 3.071286, 0.05);
    EXPECT_NEAR(sun->data.az, 123.704712, 0.05);

    // Back to now with the mouse, within one frame: the clock's sky, speed 1, slider centred.
    ASSERT_TRUE(run.Click("RectImage/ReturnButton"));
    run.app->Step(1);
    EXPECT_FALSE(panel.StateOffsetTime);
    EXPECT_EQ(panel.TimeSpeed, 1);
    EXPECT_FALSE(panel.Pause);
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
    EXPECT_EQ(panel.m_RectImage_TipsText_Text->text, "实时速度");
    EXPECT_TRUE(run.Node("RectImage/PauseButton")->gameObject()->activeSelf());
    EXPECT_FALSE(run.Node("RectImage/PlayButton")->gameObject()->activeSelf());
    EXPECT_LT(std::abs(SecondsBetween(UtilsAstro::_Time, Global::GetUtcNow())), 1.0);
    PlanetPosData now;
    SunSystemManager::BodyHorizontal(PlanetName::SUN, Global::GetUtcNow(), now);
    EXPECT_NEAR(sun->data.alt, now.alt, 0.01);
    EXPECT_NEAR(sun->data.az, now.az, 0.01);

    // The close button brings the compact bar back, and so does a tap on the sky that is not
    // part of a drag.
    ASSERT_TRUE(run.Click("RectImage/CloseButton"));
    EXPECT_TRUE(panel.StateDefault);
    ASSERT_TRUE(run.OpenEditor());
    engine::ui::PointerEventData tap;
    tap.dragging = true;
    panel.OnClickReturn(tap);
    EXPECT_FALSE(panel.StateDefault);
    tap.dragging = false;
    panel.OnClickReturn(tap);
    EXPECT_TRUE(panel.StateDefault);
    EXPECT_TRUE(run.Node("DefaultTime")->gameObject()->activeInHierarchy());
}

TEST(TimeTravelApp, EveryStepButtonAtMonthEndsAndLeapYears) {
    PanelRun run;
    ASSERT_TRUE(run.StartPausedTravel());
    const DateTime kMax{DateTime::MaxTicks};
    struct Case {
        const char* button;
        DateTime from, to;
    } cases[] = {
        {"YearUp", D(2024, 2, 29, 10), D(2023, 2, 28, 10)},
        {"YearDown", D(2024, 2, 29, 10), D(2025, 2, 28, 10)},
        {"YearDown", D(2023, 2, 28), D(2024, 2, 28)},
        {"monthUp", D(2025, 3, 31, 6), D(2025, 2, 28, 6)},
        {"monthUp", D(2024, 3, 31), D(2024, 2, 29)},
        {"monthUp", D(2025, 1, 15), D(2024, 12, 15)},
        {"monthDown", D(2025, 1, 31), D(2025, 2, 28)},
        {"monthDown", D(2024, 1, 31), D(2024, 2, 29)},
        {"monthDown", D(2025, 12, 31, 23, 59, 59), D(2026, 1, 31, 23, 59, 59)},
        {"DayUp", D(2024, 3, 1, 12), D(2024, 2, 29, 12)},
        {"DayDown", D(2024, 2, 28), D(2024, 2, 29)},
        {"DayDown", D(2023, 2, 28), D(2023, 3, 1)},
        {"DayDown", D(2025, 12, 31, 8), D(2026, 1, 1, 8)},
        {"HourUp", D(2025, 3, 1, 0, 30), D(2025, 2, 28, 23, 30)},
        {"HourDown", D(2024, 2, 28, 23, 15), D(2024, 2, 29, 0, 15)},
        {"MinuteUp", D(2025, 1, 1, 0, 0, 30), D(2024, 12, 31, 23, 59, 30)},
        {"MinuteDown", D(2025, 4, 30, 23, 59), D(2025, 5, 1)},
        {"SecondUp", D(2000, 3, 1), D(2000, 2, 29, 23, 59, 59)},
        {"SecondDown", D(2025, 12, 31, 23, 59, 59, 250), D(2026, 1, 1, 0, 0, 0, 250)},  // fraction kept
        // At the ends of the calendar a step that would leave it stops there.
        {"YearDown", D(9999, 3, 1), D(9999, 3, 1)},
        {"monthDown", D(9999, 12, 15), D(9999, 12, 15)},
        {"DayDown", D(9999, 12, 31, 12), D(9999, 12, 31, 12)},
        {"SecondDown", kMax, kMax},
        {"YearUp", D(1, 6, 1), D(1, 6, 1)},
        {"monthUp", D(1, 1, 31), D(1, 1, 31)},
        {"SecondUp", D(1, 1, 1), D(1, 1, 1)},
    };
    for (const auto& c : cases) {
        TimeManager::Instance().SetOffsetData(c.from);
        ASSERT_TRUE(run.Click(std::string("RectImage/") + c.button)) << c.button;
        EXPECT_EQ(run.Offset(), c.to) << c.button << " from " << c.from.ToString("yyyy-MM-dd HH:mm:ss.fff")
                                      << " gave " << run.Offset().ToString("yyyy-MM-dd HH:mm:ss.fff");
        EXPECT_EQ(run.FieldText(0), std::to_string(c.to.Year())) << c.button;
        EXPECT_EQ(run.FieldText(2), c.to.ToString("dd")) << c.button;
    }
    EXPECT_TRUE(run.panel.StateOffsetTime);
}

TEST(TimeTravelApp, HeldStepButtonRepeatsAndTypedFieldsApply) {
    PanelRun run;
    ASSERT_TRUE(run.StartPausedTravel());

    // Held for one second: the first repeat after 0.3 s, then one each 0.05 s, and one more for
    // the click of the release.
    TimeManager::Instance().SetOffsetData(D(2025, 1, 1));
    const glm::vec2 p = apptest::ScreenCentre(run.Node("RectImage/DayDown"));
    run.app->MouseDown(p);
    run.app->Step(60);
    EXPECT_TRUE(run.panel.LongPressRunning());
    run.app->MouseUp(p);
    run.app->Step(1);
    EXPECT_FALSE(run.panel.LongPressRunning());
    const double days = SecondsBetween(run.Offset(), D(2025, 1, 1)) / 86400.0;
    EXPECT_GE(days, 14);
    EXPECT_LE(days, 17);
    // Released off the button: the repeats stop and no click follows.
    TimeManager::Instance().SetOffsetData(D(2025, 1, 1));
    run.app->MouseDown(p);
    run.app->Step(30);  // 0.5 s: the first repeat and three more
    run.app->MouseMove({20, 300});
    run.app->Step(1);
    run.app->MouseUp({20, 300});
    run.app->Step(1);
    EXPECT_FALSE(run.panel.LongPressRunning());
    const double held = SecondsBetween(run.Offset(), D(2025, 1, 1)) / 86400.0;
    EXPECT_GE(held, 3);
    EXPECT_LE(held, 6);
    run.app->Step(10);
    EXPECT_EQ(SecondsBetween(run.Offset(), D(2025, 1, 1)) / 86400.0, held);

    // Typing into the fields: a valid value applies, an invalid one is put back.
    TimeManager::Instance().SetOffsetData(D(2024, 2, 29, 10, 20, 30));
    auto type = [&](const char* field, const char* text) {
        ASSERT_TRUE(run.Click(std::string("RectImage/") + field));
        EXPECT_TRUE(run.panel.isSelectInputField);
        auto* f =
            run.Node(std::string("RectImage/") + field)->gameObject()->GetComponent<engine::ui::InputField>();
        f->SetTextWithoutNotify("");
        run.app->TypeText(text);
        run.app->PressKey(engine::KeyCode::Return);  // ends the edit
        EXPECT_FALSE(run.panel.isSelectInputField);
    };
    type("InputFieldYear", "2023");  // 29 February 2023 does not exist
    EXPECT_EQ(run.Offset(), D(2024, 2, 29, 10, 20, 30));
    EXPECT_EQ(run.FieldText(0), "2024");
    type("InputFieldYear", "2028");
    EXPECT_EQ(run.Offset(), D(2028, 2, 29, 10, 20, 30));
    type("InputFieldHour", "24");
    EXPECT_EQ(run.Offset(), D(2028, 2, 29, 10, 20, 30));
    EXPECT_EQ(run.FieldText(3), "10");
}

}  // namespace
