#include "EngineFixture.h"

#include "engine/core/GameObject.h"
#include "engine/task/Task.h"

#include <stdexcept>

using namespace engine;

namespace {
std::vector<std::string> g_trace;

void Mark(const std::string& s) {
    g_trace.push_back(s + "@" + std::to_string(Time::frameCount()));
}

class FrameMarker : public Behaviour<FrameMarker> {
public:
    void Update() override { Mark("Update"); }
    void LateUpdate() override { Mark("LateUpdate"); }
};

Task<> WaitStage(Stage s, std::string name) {
    co_await NextFrame(s);
    Mark(name);
}

struct Tasks : EngineTest {
    void SetUp() override {
        EngineTest::SetUp();
        g_trace.clear();
    }
    std::vector<std::string> Take() { return std::exchange(g_trace, {}); }
};
using V = std::vector<std::string>;
}  // namespace

TEST_F(Tasks, StagesFallInFrameOrder) {
    GameObject::Create("M")->AddComponent<FrameMarker>();
    // Started in reverse so that order comes from the stages, not from the start order.
    WaitStage(Stage::AfterLateUpdate, "AfterLateUpdate").Forget();
    WaitStage(Stage::EndOfUpdate, "EndOfUpdate").Forget();
    WaitStage(Stage::Update, "TaskUpdate").Forget();
    WaitStage(Stage::BeforeUpdate, "BeforeUpdate").Forget();
    Step();
    EXPECT_EQ(Take(), (V{"BeforeUpdate@1", "Update@1", "TaskUpdate@1", "EndOfUpdate@1", "LateUpdate@1",
                         "AfterLateUpdate@1"}));
}

TEST_F(Tasks, RunsSynchronouslyToFirstWaitAndNextFrameNeverResumesInTheSameFrame) {
    auto loop = []() -> Task<> {
        Mark("begin");
        for (int i = 0; i < 3; ++i) {
            co_await NextFrame();
            Mark("tick");
        }
        // Resumed at Update: the end of this frame's update stage is still ahead ...
        co_await Yield(Stage::EndOfUpdate);
        Mark("end-of-update");
        // ... but NextFrame of that stage is the following frame.
        co_await NextFrame(Stage::EndOfUpdate);
        Mark("next-end-of-update");
    };
    Task<> t = loop();
    EXPECT_EQ(Take(), (V{"begin@0"}));
    Steps(5);
    EXPECT_EQ(Take(), (V{"tick@1", "tick@2", "tick@3", "end-of-update@3", "next-end-of-update@4"}));
    EXPECT_TRUE(t.IsCompletedSuccessfully());
}

TEST_F(Tasks, FramesCountFrames) {
    auto f = [](int n) -> Task<> {
        co_await Frames(n);
        Mark("after" + std::to_string(n));
    };
    f(10).Forget();  // from start-up (frame 0): resumes in frame 10
    f(0).Forget();   // at once
    Steps(3, 5.0);   // long frames do not shorten a wait of frames
    EXPECT_EQ(Take(), (V{"after0@0"}));
    Steps(7);
    EXPECT_EQ(Take(), (V{"after10@10"}));
}

TEST_F(Tasks, DelayScaledAndReal) {
    auto d = [](double s, TimeKind k, std::string name) -> Task<> {
        co_await Delay(s, k);
        Mark(name);
    };
    d(0.25, TimeKind::Scaled, "scaled").Forget();
    d(0.25, TimeKind::Real, "real").Forget();
    Steps(3);  // 0.1 s frames: 0.3 s is the first frame past 0.25 s
    EXPECT_EQ(Take(), (V{"scaled@3", "real@3"}));

    // Time scale 0 stops scaled delays only.
    Time::SetTimeScale(0);
    d(0.25, TimeKind::Scaled, "scaled").Forget();
    d(0.25, TimeKind::Real, "real").Forget();
    Steps(5);
    EXPECT_EQ(Take(), (V{"real@6"}));
    Time::SetTimeScale(2);
    Steps(2);  // 0.2 s of scaled time a frame
    EXPECT_EQ(Take(), (V{"scaled@10"}));
    Time::SetTimeScale(1);

    // A long stall: scaled time moves at most maximumDeltaTime a frame, real time fully.
    d(0.5, TimeKind::Scaled, "scaled").Forget();
    d(0.5, TimeKind::Real, "real").Forget();
    Step(1.0);
    EXPECT_EQ(Take(), (V{"real@11"}));
    Step(1.0);
    EXPECT_EQ(Take(), (V{"scaled@12"}));
}

TEST_F(Tasks, WaitUntilChecksOncePerFrameAtUpdate) {
    int checks = 0;
    bool flag = false;
    auto tFn = [&]() -> Task<> {
        co_await WaitUntil([&] {
            ++checks;
            return flag;
        });
        Mark("done");
    };
    auto t = tFn();
    EXPECT_EQ(checks, 1);  // tested at once
    Steps(3);
    EXPECT_EQ(checks, 4);  // then once a frame
    struct Setter : Behaviour<Setter> {
        bool* flag;
        void Update() override { *flag = true; }
    };
    GameObject::Create("S")->AddComponent<Setter>()->flag = &flag;
    Step();  // set in this frame's scene update, seen by this frame's task update
    EXPECT_EQ(Take(), (V{"done@4"}));
    EXPECT_EQ(checks, 5);
    EXPECT_TRUE(t.IsCompleted());

    int whileChecks = 0;
    bool ready = true;  // already true: no wait at all
    auto uFn = [&]() -> Task<> {
        co_await WaitWhile([&] {
            ++whileChecks;
            return !ready;
        });
    };
    auto u = uFn();
    EXPECT_TRUE(u.IsCompleted());
    EXPECT_EQ(whileChecks, 1);
}

TEST_F(Tasks, CompletionSourceResumesAwaitersInsideSetResult) {
    CompletionSource<int> cs;
    auto awaiterFn = [&](std::string name) -> Task<int> {
        int v = co_await cs.task();
        Mark(name + "=" + std::to_string(v));
        co_return v + 1;
    };
    auto awaiter = awaiterFn;
    Task<int> a = awaiter("a");
    Task<int> b = awaiter("b");
    Step();
    EXPECT_EQ(Take(), V{});
    EXPECT_TRUE(cs.TrySetResult(41));
    EXPECT_EQ(Take(), (V{"a=41@1", "b=41@1"}));
    EXPECT_FALSE(cs.TrySetResult(7));  // only once
    EXPECT_EQ(a.GetResult(), 42);
    EXPECT_EQ(b.GetResult(), 42);
    // Awaiting an already completed source does not wait.
    Task<int> c = awaiter("c");
    EXPECT_EQ(Take(), (V{"c=41@1"}));

    CompletionSource<> failed;
    std::string caught;
    auto fFn = [&]() -> Task<> {
        try {
            co_await failed.task();
        } catch (const std::exception& e) {
            caught = e.what();
        }
    };
    auto f = fFn();
    failed.TrySetException(std::make_exception_ptr(std::runtime_error("load failed")));
    EXPECT_EQ(caught, "load failed");
    EXPECT_EQ(log.Count("Unhandled"), 0);

    CompletionSource<> canceled;
    auto gFn = [&]() -> Task<> { co_await canceled.task(); };
    auto g = gFn();
    canceled.TrySetCanceled();
    EXPECT_TRUE(g.IsCanceled());
}

TEST_F(Tasks, CancellationEndsWaitsWithTaskCanceled) {
    CancellationTokenSource cts;
    bool after = false, caught = false;
    auto tFn = [&](CancellationToken ct) -> Task<> {
        try {
            co_await Delay(100, TimeKind::Scaled, Stage::Update, ct);
            after = true;
        } catch (const TaskCanceled&) {
            caught = true;
            throw;
        }
    };
    auto t = tFn(cts.Token());
    auto uFn = [&](CancellationToken ct) -> Task<> {
        while (true) {
            co_await NextFrame(Stage::Update, ct);
        }
    };
    auto u = uFn(cts.Token());
    Steps(2);
    cts.Cancel();
    EXPECT_FALSE(caught);  // cancelled waits resume at their stage, not inside Cancel
    Step();
    EXPECT_TRUE(caught);
    EXPECT_FALSE(after);
    EXPECT_TRUE(t.IsCanceled());
    EXPECT_TRUE(u.IsCanceled());
    EXPECT_EQ(log.Count(LogLevel::Error), 0);  // cancellation is quiet
    EXPECT_EQ(TaskScheduler::pendingCount(), 0);
    // An already cancelled token ends the next wait at once.
    auto vFn = [&](CancellationToken ct) -> Task<> { co_await Frames(5, Stage::Update, ct); };
    auto v = vFn(cts.Token());
    EXPECT_TRUE(v.IsCanceled());
    EXPECT_THROW(cts.Token().ThrowIfCancellationRequested(), TaskCanceled);
    EXPECT_NO_THROW(CancellationToken::None().ThrowIfCancellationRequested());
}

TEST_F(Tasks, ExceptionEndsItsOwnTaskAndIsLoggedOnceAsUnhandled) {
    bool second = false;
    auto badFn = [&]() -> Task<> {
        co_await NextFrame();
        throw std::runtime_error("table missing");
        second = true;
    };
    auto bad = badFn;
    bad().Forget();
    auto otherFn = [&]() -> Task<> {
        co_await Frames(2);
        Mark("other");
    };
    auto other = otherFn();
    Steps(2);
    EXPECT_FALSE(second);
    EXPECT_EQ(log.Count("Unhandled exception in task: table missing"), 1);
    EXPECT_EQ(Take(), (V{"other@2"}));  // the others go on

    // A task started without Forget and dropped: still logged once.
    log.Clear();
    auto thrower = []() -> Task<> {
        throw std::runtime_error("sync throw");
        co_return;
    };
    thrower();
    EXPECT_EQ(log.Count("sync throw"), 1);

    // Awaited: rethrown into the awaiter; caught there, nothing is logged.
    log.Clear();
    std::string got;
    auto outerFn = [&]() -> Task<> {
        try {
            co_await bad();
        } catch (const std::exception& e) {
            got = e.what();
        }
    };
    auto outer = outerFn();
    Steps(2);
    EXPECT_EQ(got, "table missing");
    EXPECT_EQ(log.Count("Unhandled"), 0);

    // Not caught by the awaiter either: logged once, for the outermost task.
    auto chainFn = [&]() -> Task<> { co_await bad(); };
    auto chain = chainFn;
    chain().Forget();
    Steps(2);
    EXPECT_EQ(log.Count("Unhandled exception in task: table missing"), 1);

    // A handle kept and faulted: the fault is observable and read, not logged.
    log.Clear();
    Task<> kept = bad();
    Steps(1);
    EXPECT_TRUE(kept.IsFaulted());
    EXPECT_EQ(log.Count("Unhandled"), 0);
}

TEST_F(Tasks, WhenAllWaitsForEvery) {
    auto after = [](int n) -> Task<int> {
        co_await Frames(n);
        co_return n;
    };
    std::vector<Task<int>> list{after(3), after(1), after(2)};
    Task<std::vector<int>> all = WhenAll(list);
    Task<> pair = WhenAll(after(1), after(4));
    Steps(2);
    EXPECT_FALSE(all.IsCompleted());
    Step();
    ASSERT_TRUE(all.IsCompleted());
    EXPECT_EQ(all.GetResult(), (std::vector<int>{3, 1, 2}));
    EXPECT_FALSE(pair.IsCompleted());
    Step();
    EXPECT_TRUE(pair.IsCompleted());
    EXPECT_TRUE(WhenAll(std::vector<Task<>>{}).IsCompleted());

    // A fault is passed on only once every task has finished.
    auto failAfter = [](int n) -> Task<int> {
        co_await Frames(n);
        throw std::runtime_error("part failed");
    };
    std::vector<Task<int>> mixed{failAfter(1), after(3)};
    Task<std::vector<int>> some = WhenAll(mixed);
    Steps(2);
    EXPECT_FALSE(some.IsCompleted());
    Step();
    EXPECT_TRUE(some.IsFaulted());
    EXPECT_EQ(log.Count("Unhandled"), 0);
}

TEST_F(Tasks, ResetCancelsEveryWait) {
    bool canceled = false;
    auto tFn = [&]() -> Task<> {
        try {
            co_await Delay(1000);
        } catch (const TaskCanceled&) {
            canceled = true;
        }
    };
    auto t = tFn();
    Frame::ResetEngine();
    EXPECT_TRUE(canceled);
    EXPECT_EQ(TaskScheduler::pendingCount(), 0);
}
