/*
 * Parks waiting coroutines in one queue per frame stage and resumes them when their condition
 * holds. The wait functions build an awaiter; awaiting it either goes straight on or hands its
 * address to Schedule, and RunStage later polls it and resumes the coroutine, where
 * ResumeAfterWait throws any cancellation or stored error. When a task ends, Finish resumes
 * whoever awaits it. The queues have no lock, so all of this must stay on one thread.
 */
#include "engine/task/Task.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <array>

namespace engine {

namespace {
struct SchedulerState {
    // Raw pointers to waiters that live inside suspended coroutine frames. A frame must not be
    // destroyed while its waiter is still queued.
    std::array<std::vector<detail::Waiter*>, kStageCount> queues;
    bool shuttingDown = false;
};
SchedulerState& Sched() {
    static auto* s = new SchedulerState();  // never destroyed, like the scene
    return *s;
}

std::string WhatOf(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "unknown exception";
    }
}

bool IsCancel(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const TaskCanceled&) {
        return true;
    } catch (...) {
        return false;
    }
}
}  // namespace

// ---------------------------------------------------------------- cancellation

void CancellationToken::Register(std::function<void()> fn) const {
    // A default token can never be cancelled, so the callback is simply dropped.
    if (!s_) return;
    if (s_->canceled)
        fn();
    else
        s_->callbacks.push_back(std::move(fn));
}

void CancellationTokenSource::Cancel() {
    if (s_->canceled) return;
    s_->canceled = true;
    // The list is taken out before it is run. A callback that registers another finds `canceled`
    // already set, so the new one runs at once and the loop's vector is untouched.
    auto cbs = std::move(s_->callbacks);
    s_->callbacks.clear();
    for (auto& f : cbs) {
        try {
            f();
        } catch (const std::exception& e) {
            Log::Error("Exception in cancellation callback: {}", e.what());
        }
    }
}

// ---------------------------------------------------------------- task state

namespace detail {

TaskStateBase::~TaskStateBase() {
    LogIfUnobserved();
}

// Must run before Finish, which turns a status that is still Pending into Succeeded.
void TaskStateBase::SetError(std::exception_ptr e) {
    error = std::move(e);
    status = IsCancel(error) ? TaskStatus::Canceled : TaskStatus::Faulted;
}

void TaskStateBase::LogIfUnobserved() {
    if (status != TaskStatus::Faulted || observed) return;
    // Marks the fault as reported, so the destructor's later call does not log it again.
    observed = true;
    Log::Error("Unhandled exception in task: {}", WhatOf(error));
}

void TaskStateBase::Finish(bool aloneAfter) {
    if (status == TaskStatus::Pending) status = TaskStatus::Succeeded;
    // Moved to a local first, so resumed coroutines cannot alter the list being walked.
    auto conts = std::move(continuations);
    continuations.clear();
    // With awaiters present nothing is logged here, since each one rethrows the fault on resuming.
    if (status == TaskStatus::Faulted && conts.empty() && (aloneAfter || forgotten)) LogIfUnobserved();
    for (auto h : conts) h.resume();
}

void TaskStateBase::Rethrow() {
    if (status == TaskStatus::Faulted || status == TaskStatus::Canceled) std::rethrow_exception(error);
}

void Schedule(Stage stage, Waiter* w) {
    Sched().queues[static_cast<int>(stage)].push_back(w);
}
bool ShuttingDown() {
    return Sched().shuttingDown;
}

void ResumeAfterWait(Waiter& w) {
    if (w.error) std::rethrow_exception(w.error);
    if (w.canceled || w.token.IsCancellationRequested()) throw TaskCanceled();
}

bool FrameWait::ReadyNow() {
    // A token already cancelled counts as ready: the coroutine does not suspend, and
    // ResumeAfterWait throws at once.
    return token.IsCancellationRequested() || Time::frameCount() >= targetFrame;
}
bool FrameWait::Poll() {
    return Time::frameCount() >= targetFrame;
}

static double DelayNow(TimeKind k) {
    return k == TimeKind::Scaled ? Time::time() : Time::realtimeSinceStartup();
}
// A nanosecond of slack so that sums of frame times that equal the delay on paper count.
bool DelayWait::ReadyNow() {
    return token.IsCancellationRequested() || seconds <= 0;
}
bool DelayWait::Poll() {
    // Ten frames of 0.1 s can add up to 0.9999999999999999, which still completes a delay of 1.0.
    return DelayNow(kind) - start >= seconds - 1e-9;
}

bool UntilWait::ReadyNow() {
    // Cancellation is tested first, so a cancelled wait does not call `pred`. For WaitWhile
    // `negate` is true, so a true `pred` gives true != true and the wait goes on.
    return token.IsCancellationRequested() || (pred() != negate);
}
bool UntilWait::Poll() {
    return pred() != negate;
}

}  // namespace detail

// ---------------------------------------------------------------- waits

detail::YieldWait Yield(Stage stage, CancellationToken ct) {
    detail::YieldWait w;
    w.stage = stage;
    w.token = std::move(ct);
    return w;
}

detail::FrameWait Frames(int n, Stage stage, CancellationToken ct) {
    detail::FrameWait w;
    w.stage = stage;
    w.token = std::move(ct);
    // At frame 100, n = 3 gives 103, while n = -2 gives 100, which is ready at once.
    w.targetFrame = Time::frameCount() + (n > 0 ? n : 0);
    return w;
}

detail::FrameWait NextFrame(Stage stage, CancellationToken ct) {
    return Frames(1, stage, std::move(ct));
}

detail::DelayWait Delay(double seconds, TimeKind kind, Stage stage, CancellationToken ct) {
    detail::DelayWait w;
    w.stage = stage;
    w.token = std::move(ct);
    w.seconds = seconds;
    w.kind = kind;
    // The clock starts when Delay is called, not when the result is awaited.
    w.start = detail::DelayNow(kind);
    return w;
}

detail::UntilWait WaitUntil(std::function<bool()> pred, Stage stage, CancellationToken ct) {
    detail::UntilWait w;
    w.stage = stage;
    w.token = std::move(ct);
    w.pred = std::move(pred);
    return w;
}

detail::UntilWait WaitWhile(std::function<bool()> pred, Stage stage, CancellationToken ct) {
    detail::UntilWait w = WaitUntil(std::move(pred), stage, std::move(ct));
    w.negate = true;
    return w;
}

// The tasks are already running, so awaiting them in turn does not run them one after another.
// Awaiting also marks each as observed, so faults after the first are neither passed on nor
// logged.
Task<> WhenAll(std::vector<Task<>> tasks) {
    std::exception_ptr first;
    for (auto& t : tasks) {
        try {
            co_await t;
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

// ---------------------------------------------------------------- scheduler

namespace {
// The frame driver in core runs the scheduler through FrameStages once this file is linked in.
[[maybe_unused]] const bool kRegistered = [] {
    FrameStages::runStage = &TaskScheduler::RunStage;
    FrameStages::cancelAll = &TaskScheduler::CancelAll;
    return true;
}();
}  // namespace

void TaskScheduler::RunStage(Stage stage) {
    auto& q = Sched().queues[static_cast<int>(stage)];
    if (q.empty()) return;
    std::vector<detail::Waiter*> current;
    current.swap(q);  // waits added while this pass runs wait for the next pass
    std::vector<detail::Waiter*> keep;
    keep.reserve(current.size());
    for (detail::Waiter* w : current) {
        bool ready = false;
        if (Sched().shuttingDown || w->token.IsCancellationRequested()) {
            // Set on the waiter itself, because at shutdown its token may not be cancelled and
            // ResumeAfterWait must still throw.
            w->canceled = true;
            ready = true;
        } else {
            try {
                ready = w->Poll();
            } catch (...) {
                // Kept for ResumeAfterWait, so the exception surfaces in the waiting coroutine and
                // not in the frame driver.
                w->error = std::current_exception();
                ready = true;
            }
        }
        if (ready)
            w->handle.resume();  // may free `w` (it lives in the resumed frame)
        else
            keep.push_back(w);
    }
    // Older waits stay ahead of new ones. If A, B and C were queued and B resumed and parked D,
    // the queue becomes A, C, D.
    keep.insert(keep.end(), q.begin(), q.end());
    q.swap(keep);
}

void TaskScheduler::CancelAll() {
    auto& s = Sched();
    s.shuttingDown = true;
    // While the flag is set, a newly made wait throws instead of parking. The cap on rounds ends
    // the loop even if something keeps queueing.
    for (int round = 0; round < 16 && pendingCount() > 0; ++round)
        for (int i = 0; i < kStageCount; ++i) RunStage(static_cast<Stage>(i));
    s.shuttingDown = false;
}

// Waiters that a running RunStage has taken out of its queue are not counted until it puts them
// back.
int TaskScheduler::pendingCount() {
    int n = 0;
    for (auto& q : Sched().queues) n += static_cast<int>(q.size());
    return n;
}

}  // namespace engine
