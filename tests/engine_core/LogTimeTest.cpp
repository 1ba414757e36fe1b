/*
 * Checks logging and time through a shared fixture that captures log lines in log and drives time
 * from an injected clock. The log tests compare what is captured, what the mark-up converters
 * return and what reaches stderr. The time test is one running sequence: each Step or clock
 * advance adds to the totals that later checks expect, so its steps can't be reordered or changed
 * alone.
 */
#include "EngineFixture.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

using namespace engine;

using LogAndTime = EngineTest;

TEST_F(LogAndTime, LogKeepsMarkupAsTextAndPrintsItPlainOrColoured) {
    Log::Debug("<color=red>加载失败</color> code {}", 3);
    Log::Warning("plain {braces} stay");  // no arguments: not a format pattern
    Log::Error("x");
    // ASSERT ends the test here on a wrong count, so the indexing below can't run past the
    // captured lines.
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines()[0].text, "<color=red>加载失败</color> code 3");
    EXPECT_EQ(log.lines()[0].level, LogLevel::Debug);
    EXPECT_EQ(log.lines()[1].text, "plain {braces} stay");
    EXPECT_EQ(log.Count(LogLevel::Error), 1);

    EXPECT_EQ(Log::StripMarkup("<color=red>加载失败</color> code 3"), "加载失败 code 3");
    EXPECT_EQ(Log::StripMarkup("<b>bold</b> <i>it</i> <size=20>big</size> <color=#FF8800FF>hex</color>"),
              "bold it big hex");
    // Text that only looks like mark-up stays.
    EXPECT_EQ(Log::StripMarkup("a<b and 1 < 2 > 0 <colour>"), "a<b and 1 < 2 > 0 <colour>");
    EXPECT_EQ(Log::MarkupToAnsi("<color=red>r</color>n"), "\x1b[38;2;255;0;0mr\x1b[0mn");
    // The tag is never closed, yet a reset is still added at the end, so the colour can't run on
    // into later output.
    EXPECT_EQ(Log::MarkupToAnsi("<color=#00ff00>g"), "\x1b[38;2;0;255;0mg\x1b[0m");
    // Nested colours return to the outer one.
    EXPECT_EQ(Log::MarkupToAnsi("<color=red>a<color=blue>b</color>c</color>"),
              "\x1b[38;2;255;0;0ma\x1b[38;2;0;0;255mb\x1b[0m\x1b[38;2;255;0;0mc\x1b[0m");
}

TEST_F(LogAndTime, ErrorOnceSaysEachTextOnce) {
    for (int i = 0; i < 3; ++i) {
        Log::ErrorOnce("Missing picture: Resources/LogTimeTest/a");
        Log::ErrorOnce("Missing picture: Resources/LogTimeTest/b");
    }
    EXPECT_EQ(log.Count("LogTimeTest/a"), 1);
    EXPECT_EQ(log.Count("LogTimeTest/b"), 1);
    // Six calls with two alternating texts leave two lines, so a repeat is dropped even when
    // another text came in between.
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

TEST_F(LogAndTime, TimeFollowsTheInjectedClock) {
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_EQ(Time::realtimeSinceStartup(), 0.0);
    Step(0.25);
    EXPECT_EQ(Time::frameCount(), 1);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.25f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.25f);
    Time::SetTimeScale(0.5f);
    Step(0.25);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.125f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.25f);
    // Scaled time sums the scaled deltas: 0.25 * 1 + 0.25 * 0.5 = 0.375, while unscaled time sums
    // to 0.5.
    EXPECT_DOUBLE_EQ(Time::time(), 0.375);
    EXPECT_DOUBLE_EQ(Time::unscaledTime(), 0.5);
    // Real time is live and ignores the scale.
    clock.Advance(0.1);
    EXPECT_DOUBLE_EQ(Time::realtimeSinceStartup(), 0.6);
    EXPECT_DOUBLE_EQ(Time::unscaledTime(), 0.5);  // frame values move only per frame
    Time::SetTimeScale(1);
    // A stall: delta capped, unscaled delta and real time not.
    Step(5.0 - 0.1);
    // The 0.1 s advanced by hand belongs to this frame too: 0.1 + 4.9 = 5.0.
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 5.0f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), Time::maximumDeltaTime());
    // A negative scale is stored as 0, so scaled time can stop but not run backwards.
    Time::SetTimeScale(-1);
    EXPECT_EQ(Time::timeScale(), 0.f);
    // A clock going backwards never gives a negative delta.
    clock.Advance(-1);
    Step(0);
    EXPECT_EQ(Time::unscaledDeltaTime(), 0.f);
}

TEST_F(LogAndTime, ConsoleShowsMarkupPlainOrAsTerminalColour) {
    Log::SetConsole(Log::Console::Plain);
    testing::internal::CaptureStderr();
    Log::Warning("<color=red>星</color> plain");
    // Reading the captured text also ends the capture, so each part below has to start its own.
    std::string plain = testing::internal::GetCapturedStderr();
    EXPECT_NE(plain.find("星 plain"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("<color"), std::string::npos);
    EXPECT_NE(plain.find("warn"), std::string::npos);

    Log::SetConsole(Log::Console::Ansi);
    testing::internal::CaptureStderr();
    Log::Error("<color=red>r</color>");
    std::string ansi = testing::internal::GetCapturedStderr();
    EXPECT_NE(ansi.find("\x1b[38;2;255;0;0mr\x1b[0m"), std::string::npos) << ansi;

    Log::SetConsoleLevel(LogLevel::Error);
    testing::internal::CaptureStderr();
    Log::Debug("quiet");
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("quiet"), std::string::npos);
    EXPECT_TRUE(log.Contains("quiet"));  // still captured
    Log::SetConsoleLevel(LogLevel::Debug);
    Log::SetConsole(Log::Console::None);
}
