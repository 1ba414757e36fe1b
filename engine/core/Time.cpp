/*
 * Keeps all frame counters in one static state that BeginFrame advances once per frame from the
 * installed clock, or from the steady system clock when none is set. The frame getters return
 * stored values, so they hold still within a frame, while realtimeSinceStartup reads the clock
 * live.
 */
#include "engine/core/Time.h"

#include <algorithm>
#include <chrono>

namespace engine {

namespace {
struct TimeState {
    const Clock* clock = nullptr;
    double start = 0;      // clock reading at the last restart
    double lastFrame = 0;  // clock reading at the start of the last frame
    int64_t frameCount = 0;
    float deltaTime = 0, unscaledDeltaTime = 0;
    double time = 0, unscaledTime = 0;
    float timeScale = 1;
    float maximumDeltaTime = 1.f / 3.f;
};

double SteadyNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

TimeState& T() {
    static TimeState t = [] {
        TimeState s;
        s.start = s.lastFrame = SteadyNow();
        return s;
    }();
    return t;
}

double Now() {
    return T().clock ? T().clock->Now() : SteadyNow();
}
}  // namespace

int64_t Time::frameCount() {
    return T().frameCount;
}
float Time::deltaTime() {
    return T().deltaTime;
}
float Time::unscaledDeltaTime() {
    return T().unscaledDeltaTime;
}
double Time::time() {
    return T().time;
}
double Time::unscaledTime() {
    return T().unscaledTime;
}
double Time::realtimeSinceStartup() {
    return Now() - T().start;
}
float Time::timeScale() {
    return T().timeScale;
}
void Time::SetTimeScale(float scale) {
    T().timeScale = std::max(0.f, scale);
}
float Time::maximumDeltaTime() {
    return T().maximumDeltaTime;
}
void Time::SetMaximumDeltaTime(float seconds) {
    T().maximumDeltaTime = std::max(0.f, seconds);
}

void Time::SetClock(const Clock* clock) {
    // Must precede Reset, which takes the new start from this clock; different clocks need not
    // share an origin.
    T().clock = clock;
    Reset();
}

void Time::Reset() {
    auto& t = T();
    const Clock* c = t.clock;
    // Puts maximumDeltaTime back to its default too.
    t = TimeState{};
    t.clock = c;
    t.start = t.lastFrame = Now();
}

void Time::BeginFrame() {
    auto& t = T();
    double now = Now();
    // A clock set backwards yields a zero step.
    double udt = std::max(0.0, now - t.lastFrame);
    t.lastFrame = now;
    ++t.frameCount;
    t.unscaledDeltaTime = static_cast<float>(udt);
    // A 2 s stall at scale 0.5 gives 1/3 * 0.5, about 0.167 s, while unscaledTime gains the full 2
    // s.
    t.deltaTime = std::min(t.unscaledDeltaTime, t.maximumDeltaTime) * t.timeScale;
    t.unscaledTime += udt;
    t.time += t.deltaTime;
}

}  // namespace engine
