// The sky time's step: the observer frame is stepped first, then the layers that follow it, in
// the order they subscribed; a layer that throws is logged and the next frame steps again.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "astro/UtilsAstro.h"
#include "engine/core/Log.h"
#include "sky/SkyClock.h"

namespace {

TEST(SkyClock, StepsTheObserverFrameThenItsSubscribersInOrder) {
    const DateTime t0 = DateTime::Make(2025, 1, 1);
    UtilsAstro::SetHooks({});
    UtilsAstro::Init(1000, t0);
    const DateTime later = t0 + TimeSpan::FromHours(6);

    std::string calls;
    bool sawNewTime = false;
    const auto a = SkyClock::MainUpdate.Add([&] {
        calls += "a";
        sawNewTime = UtilsAstro::_Time == later;  // the frame is rebuilt before the layers run
    });
    const auto b = SkyClock::MainUpdate.Add([&] { calls += "b"; });
    SkyClock::Step(later, std::nullopt);
    EXPECT_EQ(calls, "ab");
    EXPECT_TRUE(sawNewTime);

    SkyClock::MainUpdate.Remove(a);
    engine::LogCapture log;
    const auto boom = SkyClock::MainUpdate.Add([] { throw std::runtime_error("boom"); });
    const auto c = SkyClock::MainUpdate.Add([&] { calls += "c"; });
    SkyClock::Step(later, std::nullopt);  // the throw ends this call of the event
    EXPECT_EQ(calls, "abb");
    EXPECT_EQ(log.Count("boom"), 1);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);

    SkyClock::MainUpdate.Remove(boom);
    SkyClock::Step(later, std::nullopt);
    EXPECT_EQ(calls, "abbbc");
    SkyClock::MainUpdate.Remove(b);
    SkyClock::MainUpdate.Remove(c);
}

}  // namespace
