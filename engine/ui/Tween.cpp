/*
 * Animates a float over time by calling a setter with eased values. TweenRunner::To creates a
 * State shared by the runner and the Tween handles, and the runner's Update advances it until the
 * setter has received the end value. Completion, Kill, KillAll and a throwing setter all end in
 * State::Finish, which leaves Running once and then fires the callbacks. AsTask builds on that
 * same path to make a tween awaitable. Nothing moves unless Update is called.
 */
#include "engine/ui/Tween.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::ui {

float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    constexpr float pi = std::numbers::pi_v<float>;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            float u = 1 - t;
            return 1 - u * u * u;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4 * t * t * t;
            float u = 1 - t;
            return 1 - 4 * u * u * u;
        }
        case Ease::InSine:
            return 1 - std::cos(t * pi * 0.5f);
        case Ease::OutSine:
            return std::sin(t * pi * 0.5f);
        case Ease::InOutSine:
            return 0.5f * (1 - std::cos(t * pi));
        case Ease::InExpo:
            // The ends are fixed by hand because the curve only comes near them: at t = 0 the
            // formula gives 2^-10, about 0.001.
            return t <= 0 ? 0.0f : (t >= 1 ? 1.0f : std::exp2(10 * t - 10));
        case Ease::OutExpo:
            return t >= 1 ? 1.0f : 1 - std::exp2(-10 * t);
        case Ease::OutBack: {
            constexpr float c1 = 1.70158f, c3 = c1 + 1;
            float u = t - 1;
            // Goes past the target before settling: at t = 0.6 the result is about 1.1, so setters
            // must cope with values beyond `to`.
            return 1 + c3 * u * u * u + c1 * u * u;
        }
    }
    return t;
}

struct Tween::State {
    float from = 0, to = 0, duration = 0, delay = 0, elapsed = 0;
    Ease ease = kDefaultEase;
    bool unscaled = false;
    TweenStatus status = TweenStatus::Running;
    std::function<void(float)> setter;
    std::function<void()> onComplete, onKill;
    std::vector<std::function<void(TweenStatus)>> finished;

    void Apply(float fraction) {
        if (setter) setter(from + (to - from) * Evaluate(ease, fraction));
    }
    // The first call decides the outcome and later ones return at once. Status changes before the
    // callbacks run, so a Kill from inside one does nothing. onComplete needs Completed, while
    // onKill and the hooks follow either outcome.
    void Finish(TweenStatus how) {
        if (status != TweenStatus::Running) return;
        status = how;
        // Release the callbacks before calling them, so a callback that drops the last handle is safe.
        auto complete = std::move(onComplete);
        auto kill = std::move(onKill);
        auto hooks = std::move(finished);
        setter = nullptr;
        try {
            if (how == TweenStatus::Completed && complete) complete();
            if (kill) kill();
            for (auto& h : hooks) h(how);
        } catch (const std::exception& e) {
            Log::Error("tween callback failed: {}", e.what());
        } catch (...) {
            Log::Error("tween callback failed");
        }
    }
};

bool Tween::IsActive() const {
    return s_ && s_->status == TweenStatus::Running;
}
TweenStatus Tween::Status() const {
    return s_ ? s_->status : TweenStatus::Cancelled;
}
float Tween::Elapsed() const {
    return s_ ? s_->elapsed : 0.0f;
}

void Tween::Kill(bool complete) {
    if (!IsActive()) return;
    if (complete) {
        try {
            // Applied before Finish, which clears the setter, so that the target receives its end
            // value.
            s_->Apply(1.0f);
        } catch (const std::exception& e) {
            Log::Error("tween setter failed: {}", e.what());
        }
        s_->Finish(TweenStatus::Completed);
    } else {
        s_->Finish(TweenStatus::Cancelled);
    }
}

Tween& Tween::SetEase(Ease ease) {
    if (s_) s_->ease = ease;
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    if (s_) s_->delay = std::max(0.0f, seconds);
    return *this;
}
Tween& Tween::SetUnscaledTime(bool unscaled) {
    if (s_) s_->unscaled = unscaled;
    return *this;
}
// Holds one callback, and a second call replaces the first. Set after the tween has ended it will
// not run, because Finish acts once; WhenFinished covers that case by calling at once.
Tween& Tween::OnComplete(std::function<void()> cb) {
    if (s_) s_->onComplete = std::move(cb);
    return *this;
}
Tween& Tween::OnKill(std::function<void()> cb) {
    if (s_) s_->onKill = std::move(cb);
    return *this;
}

// Hooks add up instead of replacing each other. An empty handle counts as cancelled.
void Tween::WhenFinished(std::function<void(TweenStatus)> fn) const {
    if (!fn) return;
    if (!s_) {
        fn(TweenStatus::Cancelled);
        return;
    }
    if (s_->status != TweenStatus::Running) {
        fn(s_->status);
        return;
    }
    s_->finished.push_back(std::move(fn));
}

Task<> AsTask(Tween tween, CancellationToken token) {
    CompletionSource<void> done;
    tween.WhenFinished([done](TweenStatus how) mutable {
        if (how == TweenStatus::Completed)
            done.TrySetResult();
        else
            done.TrySetCanceled();
    });
    // Registered after the hook above, so a kill coming from the token also settles the task.
    if (token.CanBeCanceled()) token.Register([tween]() mutable { tween.Kill(); });
    co_await done.task();
}

TweenRunner& TweenRunner::Default() {
    static TweenRunner runner;
    return runner;
}

Tween TweenRunner::To(float from, float to, float duration, std::function<void(float)> setter, Ease ease) {
    auto s = std::make_shared<Tween::State>();
    s->from = from;
    s->to = to;
    s->duration = std::max(0.0f, duration);
    s->setter = std::move(setter);
    s->ease = ease;
    // Queued until the next Update, which leaves time to chain SetDelay or SetEase on the handle
    // and keeps running_ unchanged when a callback creates a tween.
    added_.push_back(s);
    return Tween(s);
}

void TweenRunner::Update(float deltaTime, float unscaledDeltaTime) {
    running_.insert(running_.end(), added_.begin(), added_.end());
    added_.clear();
    // Index loop: callbacks may add tweens (they go to added_) or kill others (status checked per step).
    const size_t n = running_.size();
    for (size_t i = 0; i < n; ++i) {
        // A copy of the pointer, which keeps the state alive while its callbacks run.
        auto s = running_[i];
        if (s->status != TweenStatus::Running) continue;
        float dt = std::max(0.0f, s->unscaled ? unscaledDeltaTime : deltaTime);
        if (s->delay > 0) {
            // Time left over after the delay counts towards the animation: delay 0.1 with dt 0.25
            // starts it at elapsed 0.15. While delay remains, the setter is not called.
            float used = std::min(s->delay, dt);
            s->delay -= used;
            dt -= used;
            if (s->delay > 0) continue;
        }
        s->elapsed += dt;
        const float fraction = s->duration <= 0 ? 1.0f : std::min(1.0f, s->elapsed / s->duration);
        try {
            s->Apply(fraction);
        } catch (const std::exception& e) {
            Log::Error("tween setter failed: {}", e.what());
            s->Finish(TweenStatus::Cancelled);
            continue;
        } catch (...) {
            Log::Error("tween setter failed");
            s->Finish(TweenStatus::Cancelled);
            continue;
        }
        // If the setter killed its own tween, Finish returns early and the status stays as it was.
        if (fraction >= 1.0f) s->Finish(TweenStatus::Completed);
    }
    std::erase_if(running_, [](const auto& s) { return s->status != TweenStatus::Running; });
}

void TweenRunner::KillAll() {
    // Both lists are emptied before any callback runs, so tweens created by those callbacks are
    // kept and not cancelled.
    auto all = std::move(running_);
    all.insert(all.end(), added_.begin(), added_.end());
    running_.clear();
    added_.clear();
    for (auto& s : all) s->Finish(TweenStatus::Cancelled);
}

size_t TweenRunner::ActiveCount() const {
    size_t n = 0;
    // Killed tweens stay listed until the next Update removes them, so the status has to be
    // checked.
    for (auto& s : running_) n += s->status == TweenStatus::Running;
    for (auto& s : added_) n += s->status == TweenStatus::Running;
    return n;
}

}  // namespace engine::ui
