#pragma once
// A clean engine per test, on a manual clock that the test moves.

#include "engine/core/Frame.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetConsole(engine::Log::Console::None);
        engine::Time::SetClock(&clock);
        engine::Frame::ResetEngine();
    }
    void TearDown() override {
        engine::Frame::ResetEngine();
        engine::Time::SetClock(nullptr);
        engine::Log::SetConsole(engine::Log::Console::Auto);
    }
    // One frame that lasts `seconds` of real time.
    void Step(double seconds = 0.1) {
        clock.Advance(seconds);
        engine::Frame::Step();
    }
    void Steps(int n, double seconds = 0.1) {
        for (int i = 0; i < n; ++i) Step(seconds);
    }

    engine::ManualClock clock;
    engine::LogCapture log;
};
