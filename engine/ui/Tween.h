#pragma once
// Tweening: a number animated from one value to another over time, with easing and cancellation.
// Tweens are stepped once per frame by TweenRunner::Update (the frame loop calls the default runner);
// nothing runs on its own thread.

#include "engine/task/Task.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine::ui {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    OutBack,
};

// The eased fraction for t in [0, 1] (t is clamped); every curve maps 0 to 0 and 1 to 1.
float Evaluate(Ease ease, float t);

// The easing a tween gets when none is asked for.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

enum class TweenStatus { Running, Completed, Cancelled };

// A handle to one tween; copies share the tween. A default handle refers to nothing and is inactive.
class Tween {
public:
    Tween() = default;

    bool IsActive() const;       // still running
    TweenStatus Status() const;  // Cancelled for a default handle
    float Elapsed() const;       // seconds stepped so far

    // Stops the tween where it stands: no further value, no completion callback; the kill callback runs.
    // With complete = true the end value is applied first and it counts as completed (the completion callback
    // runs).
    void Kill(bool complete = false);

    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    Tween& SetUnscaledTime(bool unscaled = true);  // step with the unscaled frame delta
    Tween& OnComplete(std::function<void()> cb);   // once, after the end value was applied
    Tween& OnKill(std::function<void()> cb);       // once, when the tween ends for any reason

    // Runs once when the tween ends, with how it ended (at once when it already has). For awaiting.
    void WhenFinished(std::function<void(TweenStatus)> fn) const;

    struct State;
    explicit Tween(std::shared_ptr<State> s) : s_(std::move(s)) {}

private:
    std::shared_ptr<State> s_;
};

class TweenRunner {
public:
    // The runner the frame loop steps.
    static TweenRunner& Default();

    // Animates from `from` to `to` over `duration` seconds, calling `setter` with the value at every step.
    // The first value is set by the first Update after this call; the last step sets exactly `to`.
    // A setter that throws ends its tween (logged as an error), never the runner.
    Tween To(float from, float to, float duration, std::function<void(float)> setter,
             Ease ease = kDefaultEase);

    // Steps every running tween; tweens made during this call first step in the next one.
    void Update(float deltaTime, float unscaledDeltaTime);
    void Update(float deltaTime) { Update(deltaTime, deltaTime); }

    // Cancels every tween (as Kill()).
    void KillAll();
    size_t ActiveCount() const;

private:
    std::vector<std::shared_ptr<Tween::State>> running_;
    std::vector<std::shared_ptr<Tween::State>> added_;
};

// A task that completes when the tween reaches its end and is cancelled (throws TaskCanceled in its
// awaiter) when the tween is killed or `token` is cancelled; cancelling the token kills the tween.
//     co_await AsTask(TweenRunner::Default().To(0, 1, 0.5f, setter), cts.Token());
Task<> AsTask(Tween tween, CancellationToken token = {});

}  // namespace engine::ui
