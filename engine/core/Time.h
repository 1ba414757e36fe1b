#pragma once
// Frame time, read from an injectable clock so that tests step time exactly.
//
//   frameCount            frames begun so far (0 before the first frame, 1 during it)
//   unscaledDeltaTime     real seconds between the starts of this frame and the last
//   deltaTime             unscaledDeltaTime clamped to maximumDeltaTime, times timeScale
//   time / unscaledTime   sums of the above since start, seconds
//   realtimeSinceStartup  the clock now (live, not per frame), seconds; unaffected by
//                         timeScale and pauses of the frame loop
//
// Tests:
//   engine::ManualClock clock;          // starts at 0 s
//   engine::Time::SetClock(&clock);     // also restarts the counters
//   clock.Advance(0.1);                 // then step a frame (Frame.h): deltaTime == 0.1
//   engine::Time::SetClock(nullptr);    // back to the steady system clock

#include <cstdint>

namespace engine {

// A monotonic source of seconds.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double Now() const = 0;
};

// A clock that moves only when told.
class ManualClock : public Clock {
public:
    explicit ManualClock(double startSeconds = 0) : now_(startSeconds) {}
    double Now() const override { return now_; }
    void Advance(double seconds) { now_ += seconds; }
    void Set(double seconds) { now_ = seconds; }

private:
    double now_;
};

class Time {
public:
    static int64_t frameCount();
    static float deltaTime();
    static float unscaledDeltaTime();
    static double time();
    static double unscaledTime();
    static double realtimeSinceStartup();
    static float timeScale();
    static void SetTimeScale(float scale);  // negative is taken as 0
    // Upper bound of deltaTime before scaling (a long stall does not jump the scene). Default 1/3 s.
    static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);

    // The clock to read (not owned; null = steady system clock). Restarts all counters.
    static void SetClock(const Clock* clock);
    // Counters back to the start (frame 0, time 0, scale 1), keeping the clock.
    static void Reset();

    // Called by the frame driver at the start of each frame.
    static void BeginFrame();
};

}  // namespace engine
