#pragma once
// Frame-stepped asynchronous tasks on C++20 coroutines. Everything runs on the main thread:
// a task runs synchronously up to its first wait, and the frame driver (engine/core/Frame.h)
// resumes waiting tasks at the stages of each frame. No threads.
//
//   engine::Task<> Boot() {
//       co_await engine::Frames(10);                        // 10 frames later, Update stage
//       co_await engine::WaitUntil([] { return loaded; });  // tested once per frame (Update)
//       co_await engine::NextFrame(Stage::EndOfUpdate);     // next frame, end of its update stage
//       co_await engine::Delay(0.5);                        // 0.5 s of scaled time
//       co_await engine::Delay(0.5, TimeKind::Real);        // 0.5 s of real time
//       int n = co_await LoadCount();                       // Task<int>
//   }
//   Boot().Forget();                                        // fire and forget
//
// Waits:
//   NextFrame(stage)   resumes at `stage` of a later frame (never the current one).
//   Yield(stage)       resumes at the next pass of `stage` (this frame if it is still ahead).
//   Frames(n, stage)   resumes at `stage` of the frame n frames on (n <= 0: at once).
//   Delay(s, kind)     resumes at the first pass of `stage` when s seconds have passed:
//                      Scaled counts Time::time() (stops while timeScale is 0), Real counts
//                      Time::realtimeSinceStartup(). s <= 0: at once.
//   WaitUntil(pred)    true at once, or else tested once per frame at `stage` (Update).
//   WaitWhile(pred)    the same with the condition negated.
//   CompletionSource<T>::task()   until TrySetResult / TrySetException / TrySetCanceled;
//                      awaiters resume synchronously inside that call.
//   WhenAll(tasks)     until all have finished; then the first fault or cancellation is passed on.
// Each wait takes an optional CancellationToken; a cancelled wait resumes at its stage's next
// pass by throwing TaskCanceled.
//
// Errors: an exception ends its own task. Awaiting a faulted task rethrows into the awaiter.
// A fault nobody observes (no awaiter, handle dropped or Forget()) is logged once as
// "Unhandled exception in task: <what>". TaskCanceled ends a task quietly.
//
// Pitfall: a coroutine lambda's captures live in the lambda object, not in the task. Never
// call a capturing lambda temporary (`[&]() -> Task<> {...}()`); keep the lambda alive as long
// as its task runs, or pass what it needs as parameters (those are copied into the task).
// GCC 12 destroys the temporaries of a co_await expression twice when they have destructors of
// their own (a lambda with captures, a std::string argument, a Task): name what is awaited
// (`auto t = LoadCount(name); int n = co_await t;`).

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/FrameStages.h"

namespace engine {

enum class TimeKind : uint8_t { Scaled, Real };

class TaskCanceled : public std::runtime_error {
public:
    TaskCanceled() : std::runtime_error("task canceled") {}
};

// ---------------------------------------------------------------- cancellation
namespace detail {
struct CancelState {
    bool canceled = false;
    std::vector<std::function<void()>> callbacks;
};
}  // namespace detail

class CancellationToken {
public:
    CancellationToken() = default;  // never cancelled
    static CancellationToken None() { return {}; }
    bool IsCancellationRequested() const { return s_ && s_->canceled; }
    bool CanBeCanceled() const { return s_ != nullptr; }
    void ThrowIfCancellationRequested() const {
        if (IsCancellationRequested()) throw TaskCanceled();
    }
    // Called at Cancel (at once when already cancelled).
    void Register(std::function<void()> fn) const;

private:
    friend class CancellationTokenSource;
    explicit CancellationToken(std::shared_ptr<detail::CancelState> s) : s_(std::move(s)) {}
    std::shared_ptr<detail::CancelState> s_;
};

class CancellationTokenSource {
public:
    CancellationTokenSource() : s_(std::make_shared<detail::CancelState>()) {}
    CancellationToken Token() const { return CancellationToken(s_); }
    void Cancel();
    bool IsCancellationRequested() const { return s_->canceled; }

private:
    std::shared_ptr<detail::CancelState> s_;
};

// ---------------------------------------------------------------- task state
namespace detail {

enum class TaskStatus : uint8_t { Pending, Succeeded, Faulted, Canceled };

struct TaskStateBase {
    TaskStatus status = TaskStatus::Pending;
    std::exception_ptr error;
    bool observed = false;   // someone awaited the result (or the fault was logged)
    bool forgotten = false;  // Forget(): log a fault at completion
    bool isCoroutine = false;
    std::vector<std::coroutine_handle<>> continuations;

    TaskStateBase() = default;
    TaskStateBase(const TaskStateBase&) = delete;
    ~TaskStateBase();
    void SetError(std::exception_ptr e);
    // Marks done and resumes the awaiters; `aloneAfter` = no handle is left to observe it.
    void Finish(bool aloneAfter);
    void LogIfUnobserved();
    void Rethrow();  // for awaiters: throws the stored fault or TaskCanceled
};

template <class T>
struct TaskState : TaskStateBase {
    std::optional<T> value;
};
template <>
struct TaskState<void> : TaskStateBase {};

// A wait parked in the scheduler until Poll() says it is ready.
struct Waiter {
    std::coroutine_handle<> handle;
    CancellationToken token;
    bool canceled = false;
    std::exception_ptr error;  // Poll threw
    virtual ~Waiter() = default;
    virtual bool Poll() = 0;
};

void Schedule(Stage stage, Waiter* w);
bool ShuttingDown();
void ResumeAfterWait(Waiter& w);  // throws TaskCanceled or the Poll error

}  // namespace detail

// ---------------------------------------------------------------- Task<T>
template <class T = void>
class Task;

namespace detail {
template <class T>
struct PromiseBase {
    std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();

    std::suspend_never initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class P>
        void await_suspend(std::coroutine_handle<P> h) noexcept {
            std::shared_ptr<TaskState<T>> s = std::move(h.promise().state);
            h.destroy();  // the frame goes before anyone resumes; only `s` is touched now
            bool alone = s.use_count() == 1;
            s->Finish(alone);
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() { state->SetError(std::current_exception()); }
};

template <class T>
struct Promise : PromiseBase<T> {
    template <class U>
    void return_value(U&& v) {
        this->state->value.emplace(std::forward<U>(v));
    }
};
template <>
struct Promise<void> : PromiseBase<void> {
    void return_void() {}
};
}  // namespace detail

template <class T>
class Task {
public:
    using State = detail::TaskState<T>;

    struct promise_type : detail::Promise<T> {
        Task get_return_object() {
            this->state->isCoroutine = true;
            return Task(this->state);
        }
    };

    // A default Task is already completed (with a default value).
    Task() = default;
    explicit Task(std::shared_ptr<State> s) : s_(std::move(s)) {}
    static Task CompletedTask() { return Task(); }
    template <class U = T>
    static Task FromResult(U v) requires(!std::is_void_v<T>) {
        auto s = std::make_shared<State>();
        s->value.emplace(std::move(v));
        s->status = detail::TaskStatus::Succeeded;
        return Task(std::move(s));
    }

    bool IsCompleted() const { return !s_ || s_->status != detail::TaskStatus::Pending; }
    bool IsCompletedSuccessfully() const { return !s_ || s_->status == detail::TaskStatus::Succeeded; }
    // Asking counts as observing: a fault seen here is not logged as unhandled.
    bool IsFaulted() const {
        if (!s_ || s_->status != detail::TaskStatus::Faulted) return false;
        s_->observed = true;
        return true;
    }
    bool IsCanceled() const { return s_ && s_->status == detail::TaskStatus::Canceled; }
    // The result of a completed task (throws its fault; T{} when not completed).
    template <class U = T>
    U GetResult() const requires(!std::is_void_v<T>) {
        if (!s_ || s_->status == detail::TaskStatus::Pending) return U{};
        s_->observed = true;
        s_->Rethrow();
        return *s_->value;
    }

    // Let it run on; a fault is logged when it happens.
    void Forget() {
        if (!s_) return;
        s_->forgotten = true;
        if (s_->status != detail::TaskStatus::Pending) s_->LogIfUnobserved();
    }

    auto operator co_await() const {
        struct Awaiter {
            std::shared_ptr<State> s;
            bool await_ready() const { return !s || s->status != detail::TaskStatus::Pending; }
            void await_suspend(std::coroutine_handle<> h) { s->continuations.push_back(h); }
            T await_resume() {
                if constexpr (std::is_void_v<T>) {
                    if (!s) return;
                    s->observed = true;
                    s->Rethrow();
                } else {
                    if (!s) return T{};
                    s->observed = true;
                    s->Rethrow();
                    return *s->value;
                }
            }
        };
        return Awaiter{s_};
    }

private:
    std::shared_ptr<State> s_;
};

// ---------------------------------------------------------------- completion source
template <class T = void>
class CompletionSource {
public:
    CompletionSource() : s_(std::make_shared<detail::TaskState<T>>()) {}
    Task<T> task() const { return Task<T>(s_); }
    bool IsCompleted() const { return s_->status != detail::TaskStatus::Pending; }

    template <class U = T>
    bool TrySetResult(U&& v) requires(!std::is_void_v<T>) {
        if (IsCompleted()) return false;
        s_->value.emplace(std::forward<U>(v));
        s_->Finish(false);
        return true;
    }
    bool TrySetResult() requires(std::is_void_v<T>) {
        if (IsCompleted()) return false;
        s_->Finish(false);
        return true;
    }
    bool TrySetException(std::exception_ptr e) {
        if (IsCompleted()) return false;
        s_->SetError(std::move(e));
        s_->Finish(false);
        return true;
    }
    bool TrySetCanceled() { return TrySetException(std::make_exception_ptr(TaskCanceled())); }

private:
    std::shared_ptr<detail::TaskState<T>> s_;
};

// ---------------------------------------------------------------- waits
namespace detail {
// A wait through the scheduler: Poll decides, the stage says when it is asked.
template <class Derived>
struct ScheduledWait : Waiter {
    Stage stage = Stage::Update;
    bool await_ready() { return ShuttingDown() || static_cast<Derived*>(this)->ReadyNow(); }
    void await_suspend(std::coroutine_handle<> h) {
        handle = h;
        Schedule(stage, this);
    }
    void await_resume() {
        if (ShuttingDown() && !handle) throw TaskCanceled();
        ResumeAfterWait(*this);
    }
};

struct FrameWait : ScheduledWait<FrameWait> {
    int64_t targetFrame;
    bool ReadyNow();
    bool Poll() override;
};
struct YieldWait : ScheduledWait<YieldWait> {
    bool ReadyNow() { return token.IsCancellationRequested(); }
    bool Poll() override { return true; }
};
struct DelayWait : ScheduledWait<DelayWait> {
    double seconds;
    double start;
    TimeKind kind;
    bool ReadyNow();
    bool Poll() override;
};
struct UntilWait : ScheduledWait<UntilWait> {
    std::function<bool()> pred;
    bool negate = false;
    bool ReadyNow();
    bool Poll() override;
};
}  // namespace detail

detail::FrameWait NextFrame(Stage stage = Stage::Update, CancellationToken ct = {});
detail::YieldWait Yield(Stage stage = Stage::Update, CancellationToken ct = {});
detail::FrameWait Frames(int n, Stage stage = Stage::Update, CancellationToken ct = {});
detail::DelayWait Delay(double seconds, TimeKind kind = TimeKind::Scaled, Stage stage = Stage::Update,
                        CancellationToken ct = {});
detail::UntilWait WaitUntil(std::function<bool()> pred, Stage stage = Stage::Update,
                            CancellationToken ct = {});
detail::UntilWait WaitWhile(std::function<bool()> pred, Stage stage = Stage::Update,
                            CancellationToken ct = {});

// All have finished; then the first fault (in list order) is passed on.
Task<> WhenAll(std::vector<Task<>> tasks);
template <class T>
Task<std::vector<T>> WhenAll(std::vector<Task<T>> tasks) {
    std::vector<T> out;
    out.reserve(tasks.size());
    std::exception_ptr first;
    for (auto& t : tasks) {
        try {
            out.push_back(co_await t);
        } catch (...) {
            if (!first) first = std::current_exception();
            out.emplace_back();
        }
    }
    if (first) std::rethrow_exception(first);
    co_return out;
}
namespace detail {
template <class T>
Task<> AsVoid(Task<T> t) {
    co_await t;
}
}  // namespace detail
template <class... Ts>
Task<> WhenAll(Task<Ts>... tasks) requires(sizeof...(Ts) > 1) {
    return WhenAll(std::vector<Task<>>{detail::AsVoid(std::move(tasks))...});
}

// ---------------------------------------------------------------- driver
class TaskScheduler {
public:
    // Resume what waits for `stage` (the frame driver calls this).
    static void RunStage(Stage stage);
    // Cancel every wait (each resumes with TaskCanceled), for tests and shutdown.
    static void CancelAll();
    // Waits parked now, over all stages.
    static int pendingCount();
};

}  // namespace engine
