// The home screen's and sky tools' rules that need no running app.
#include <gtest/gtest.h>

#include "ui/home/DlgHomeNew.h"
#include "ui/home/DlgRuler2.h"

namespace {

TEST(HomeTools, GroundFadesBetweenFiveAndTenDegrees) {
    struct Case {
        float view, alpha;
    } cases[] = {{60, 1}, {10, 1}, {7.5f, 0.5f}, {5, 0}, {1, 0}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(DlgHomeNew::LandscapeAlpha(c.view), c.alpha) << c.view;
}

TEST(HomeTools, CalibrationHeadingTakesTheShortWayAndGathersOnlyWhileTurning) {
    auto& home = DlgHomeNew::Instance();
    struct Case {
        float from, to, dt;
        float result, gathered;
    } cases[] = {
        {359, 1, 0.1f, 0.0f, 0.6f},   // across north: 2° the short way, half of it in 0.1 s
        {1, 359, 0.1f, 0.0f, 0.6f},   // and back
        {10, 50, 0.1f, 50, 0},        // more than 30° away: jumps, gathers nothing
        {100, 100, 0.1f, 100, 0},     // held still
        {100, 110, 1.0f, 110, 3.0f},  // a whole step (t limited to 1)
    };
    for (const auto& c : cases) {
        home.m_gyroRotation = c.from;
        home.m_Accuracy = 0;
        EXPECT_NEAR(home.GetLerpRotation(c.to, c.dt), c.result, 1e-4) << c.from << "->" << c.to;
        EXPECT_NEAR(home.m_Accuracy, c.gathered, 1e-4) << c.from << "->" << c.to;
    }
    struct Word {
        float accuracy;
        const char* word;
    } words[] = {{0, "低"}, {99.9f, "低"}, {100, "中"}, {499, "中"}, {500, "高"}};
    for (const auto& w : words) {
        home.m_Accuracy = w.accuracy;
        EXPECT_EQ(home.GetAccuracyTips(), w.word) << w.accuracy;
    }
    home.m_Accuracy = 0;
    home.m_gyroRotation = 0;
}

TEST(HomeTools, IntroductionShownOnOneLine) {
    EXPECT_EQ(OneLine("a\nb\r\nc"), "abc");
    EXPECT_EQ(OneLine(""), "");
}

TEST(HomeTools, EyepieceTrueField) {
    struct Case {
        float apparent, eyepiece, telescope, field;
    } cases[] = {{50, 10, 700, 0.7142857f}, {89, 24, 100, 21.36f}, {40, 3, 2000, 0.06f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(DlgRuler2::TrueField({c.apparent, c.eyepiece, c.telescope}), c.field, 1e-5) << c.apparent;
    }
    // The wheels' first, start and last items.
    EXPECT_FLOAT_EQ(DlgRuler2::WheelValue(0, 0), 40);
    EXPECT_FLOAT_EQ(DlgRuler2::WheelValue(0, 10), 50);
    EXPECT_FLOAT_EQ(DlgRuler2::WheelValue(0, 49), 89);
    EXPECT_FLOAT_EQ(DlgRuler2::WheelValue(1, 7), 10);
    EXPECT_FLOAT_EQ(DlgRuler2::WheelValue(1, 21), 24);
    EXPECT_FLOAT_EQ(DlgRuler2::WheelValue(2, 6), 700);
    EXPECT_FLOAT_EQ(DlgRuler2::WheelValue(2, 19), 2000);
}

}  // namespace
