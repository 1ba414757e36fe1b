/*
 * Runs one frame end to end with a manual clock: a task waiting for the next frame finishes with
 * 21 * 2 = 42, and a destroyed object stays referenced until the following step.
 */
#include "engine/core/Frame.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/task/Task.h"

#include <gtest/gtest.h>

namespace {
engine::Task<int> Twice(int v) {
    co_await engine::NextFrame();
    co_return v * 2;
}
}  // namespace

TEST(Smoke, FrameTaskAndObject) {
    engine::ManualClock clock;
    engine::Time::SetClock(&clock);
    engine::Frame::ResetEngine();
    auto* go = engine::GameObject::Create("A");
    engine::Ref<engine::GameObject> ref(go);
    auto t = Twice(21);
    EXPECT_FALSE(t.IsCompleted());
    clock.Advance(0.1);
    engine::Frame::Step();
    ASSERT_TRUE(t.IsCompleted());
    EXPECT_EQ(t.GetResult(), 42);
    EXPECT_EQ(engine::GameObject::Find("A"), go);
    engine::Destroy(go);
    EXPECT_TRUE(ref);
    engine::Frame::Step();
    EXPECT_FALSE(ref);
    engine::Frame::ResetEngine();
    // The clock is a local, so the engine must let go of it before the test returns.
    engine::Time::SetClock(nullptr);
}
