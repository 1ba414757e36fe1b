/*
 * Steps a TweenRunner by hand with chosen time slices and checks the values, callbacks and status
 * its tweens report, so no result depends on a real clock. The setter lambdas write into locals of
 * the test, and sentinels such as -1 show that a setter has not run yet. The last test awaits
 * tweens through AsTask, where the runner's updates and a token's cancellation decide how each
 * coroutine ends.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/ui/Tween.h"

using namespace engine::ui;

namespace {

TEST(Ease, EveryCurveRunsFromZeroToOne) {
    // Relies on the enumerators being contiguous from 0 with OutBack last; a curve added after it
    // would not be visited.
    for (int e = 0; e <= static_cast<int>(Ease::OutBack); ++e) {
        EXPECT_NEAR(Evaluate(static_cast<Ease>(e), 0), 0, 1e-6) << e;
        EXPECT_NEAR(Evaluate(static_cast<Ease>(e), 1), 1, 1e-6) << e;
        EXPECT_NEAR(Evaluate(static_cast<Ease>(e), 2), 1, 1e-6) << e;  // clamped
    }
    // 1 - (1 - 0.5)^3 = 0.875.
    EXPECT_NEAR(Evaluate(Ease::OutCubic, 0.5f), 0.875f, 1e-6);
    EXPECT_NEAR(Evaluate(Ease::Linear, 0.25f), 0.25f, 1e-6);
}

TEST(Tween, ReachesExactlyItsEndValueAndCompletesOnce) {
    TweenRunner runner;
    std::vector<float> seen;
    int completed = 0, killed = 0;
    Tween t = runner.To(
        0, 1, 0.5f, [&](float v) { seen.push_back(v); }, Ease::Linear);
    t.OnComplete([&] { ++completed; }).OnKill([&] { ++killed; });
    EXPECT_TRUE(seen.empty());  // nothing before the first step
    // The steps reach 0.2, 0.4 and 0.6 s of a 0.5 s tween: 0.2 / 0.5 = 0.4, then 0.8, and the
    // overshoot ends on exactly 1.
    for (int i = 0; i < 3; ++i) runner.Update(0.2f);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NEAR(seen[0], 0.4f, 1e-6);
    EXPECT_NEAR(seen[1], 0.8f, 1e-6);
    EXPECT_EQ(seen[2], 1.0f);
    EXPECT_EQ(completed, 1);
    // OnKill also runs when a tween ends by itself, right alongside OnComplete.
    EXPECT_EQ(killed, 1);
    EXPECT_EQ(t.Status(), TweenStatus::Completed);
    runner.Update(0.2f);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(runner.ActiveCount(), 0u);

    // Downwards, with easing: the end value is still exact.
    float last = -1;
    runner.To(
        1, 0, 0.5f, [&](float v) { last = v; }, Ease::OutCubic);
    // Six steps of 1/12 s make 0.5 s only up to float rounding; the seventh carries the tween past
    // its end.
    for (int i = 0; i < 7; ++i) runner.Update(1 / 12.0f);
    EXPECT_EQ(last, 0.0f);
}

TEST(Tween, CancellationStopsValuesAndCompletion) {
    TweenRunner runner;
    float value = -1;
    int completed = 0, killed = 0;
    Tween t = runner.To(0, 1, 1, [&](float v) { value = v; });
    t.OnComplete([&] { ++completed; }).OnKill([&] { ++killed; });
    runner.Update(0.25f);
    const float mid = value;
    t.Kill();
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(t.Status(), TweenStatus::Cancelled);
    runner.Update(1);
    EXPECT_EQ(value, mid);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(killed, 1);
    t.Kill();  // twice is harmless
    EXPECT_EQ(killed, 1);

    // Kill with completion jumps to the end.
    Tween u = runner.To(0, 5, 1, [&](float v) { value = v; });
    u.OnComplete([&] { ++completed; });
    // No Update has run for this tween, so the setter and OnComplete are called from inside Kill
    // itself.
    u.Kill(true);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(u.Status(), TweenStatus::Completed);
}

TEST(Tween, CallbacksMayStartAndKillTweensAndThrowingSettersEndOnlyTheirTween) {
    TweenRunner runner;
    float second = -1, other = -1;
    // Declared ahead of the callback that fills it by reference; until then it is an empty handle.
    Tween b;
    Tween a = runner.To(0, 1, 0.1f, [&](float) {});
    a.OnComplete([&] { b = runner.To(0, 2, 0.1f, [&](float v) { second = v; }); });
    Tween bad = runner.To(0, 1, 1, [](float) { throw std::runtime_error("boom"); });
    Tween c = runner.To(0, 1, 1, [&](float v) { other = v; });
    engine::LogCapture log;
    // This one step finishes a, whose callback starts b, lets bad throw, and must still reach c,
    // which was added after bad.
    runner.Update(0.1f);
    EXPECT_EQ(log.Count("boom"), 1);  // through the app's log, not around it
    EXPECT_FALSE(bad.IsActive());
    EXPECT_EQ(bad.Status(), TweenStatus::Cancelled);
    EXPECT_TRUE(b.IsActive());
    EXPECT_EQ(second, -1);  // made during the step: first steps in the next one
    EXPECT_GT(other, 0);
    runner.Update(0.1f);
    EXPECT_EQ(second, 2);
    // Delay and unscaled time.
    float d = -1;
    Tween delayed = runner.To(
        0, 1, 0.5f, [&](float v) { d = v; }, Ease::Linear);
    delayed.SetDelay(0.5f).SetUnscaledTime();
    // The first argument is scaled time, the second unscaled. With scaled time at 0, only the
    // unscaled clock can move this tween.
    runner.Update(0, 0.25f);
    EXPECT_EQ(d, -1);
    // Unscaled time is now 0.75 s: 0.5 s goes to the delay, and the remaining 0.25 s of a 0.5 s
    // tween gives 0.5.
    runner.Update(0, 0.5f);
    EXPECT_NEAR(d, 0.5f, 1e-6);
    runner.KillAll();
    EXPECT_EQ(runner.ActiveCount(), 0u);
    EXPECT_EQ(Tween().Status(), TweenStatus::Cancelled);
}

}  // namespace

namespace {

// Writes 1 to state when the tween finishes and 2 when the wait is cancelled. The tween and token
// are held by value in the coroutine, but state is a bare pointer, so the caller's int must
// outlive the task.
engine::Task<> AwaitTween(Tween t, engine::CancellationToken token, int* state) {
    try {
        co_await AsTask(t, token);
        *state = 1;
    } catch (const engine::TaskCanceled&) {
        *state = 2;
    }
}

TEST(Tween, AwaitedTweensCompleteOrFailWhenTheirTokenIsCancelled) {
    TweenRunner runner;
    int done = 0, cancelled = 0;
    float value = 0;
    engine::CancellationTokenSource a, b;
    auto t1 = AwaitTween(runner.To(0, 1, 0.5f, [&](float v) { value = v; }), a.Token(), &done);
    auto t2 = AwaitTween(runner.To(0, 1, 0.5f, [](float) {}), b.Token(), &cancelled);
    runner.Update(0.25f);
    b.Cancel();  // a new add or remove of a constellation cancels the running animation
    // No Update lies between Cancel and this check: the waiting coroutine is resumed within
    // Cancel.
    EXPECT_EQ(cancelled, 2);
    EXPECT_EQ(done, 0);
    runner.Update(0.25f);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(value, 1);
    // A token already cancelled stops the tween before its first value.
    int late = 0;
    float never = -1;
    auto t3 = AwaitTween(runner.To(0, 1, 0.5f, [&](float v) { never = v; }), b.Token(), &late);
    runner.Update(0.1f);
    EXPECT_EQ(late, 2);
    EXPECT_EQ(never, -1);
}

}  // namespace
