// Input injected through the harness, seen by components frame by frame.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/player/DeviceClock.h"
#include "engine/task/Task.h"
#include "engine/testing/App.h"
#include "engine/ui/Tween.h"
#include "engine/ui/UISystem.h"

namespace {

using engine::Input;
using engine::KeyCode;
using engine::TouchPhase;

// What one component saw in each Update.
struct Seen {
    std::vector<engine::Touch> touches;
    // `held` is a state that lasts as long as the button; `down` and `up` are edges, true only in
    // the frame of the change.
    bool held = false, down = false, up = false;
    glm::vec2 scroll{0.0f};
    float wheelAxis = 0.0f;
    bool escapeDown = false, escapeHeld = false;
    std::string text;
    glm::vec3 mouse{0.0f};
};

// Adds one Seen per Update, so frames[i] is the i-th frame since the object was created or the
// vector last cleared. Values are copied out of Input, which lets a test look back at earlier
// frames after stepping on.
class Recorder : public engine::Behaviour<Recorder> {
public:
    std::vector<Seen> frames;
    void Update() override {
        Seen s;
        s.touches = Input::touches();
        s.held = Input::GetMouseButton(0);
        s.down = Input::GetMouseButtonDown(0);
        s.up = Input::GetMouseButtonUp(0);
        s.scroll = Input::mouseScrollDelta();
        s.wheelAxis = Input::GetAxis("Mouse ScrollWheel");
        s.escapeDown = Input::GetKeyDown(KeyCode::Escape);
        s.escapeHeld = Input::GetKey(KeyCode::Escape);
        s.text = Input::inputString();
        s.mouse = Input::mousePosition();
        frames.push_back(s);
    }
};

// Starts an app with a Recorder in its scene for each test. SetUp does not step, so the first Step
// of a test gives frames[0].
class HarnessTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::testing::AppOptions o;
        o.resourcesDir = ORVANTA_RESOURCES_DIR;
        app = std::make_unique<engine::testing::App>(o);
        // A fatal failure in SetUp makes gtest skip the test body, so tests need not check `app`
        // or `rec` themselves.
        ASSERT_TRUE(app->ok());
        rec = engine::GameObject::Create("recorder")->AddComponent<Recorder>();
    }
    void TearDown() override { app.reset(); }
    // Needs at least one recorded frame, since back() on an empty vector is undefined.
    const Seen& Last() { return rec->frames.back(); }
    std::unique_ptr<engine::testing::App> app;
    // Not owned: the component belongs to the app's scene and must not be used after TearDown has
    // reset `app`.
    Recorder* rec = nullptr;
};

TEST_F(HarnessTest, DragIsTheFirstTouchThroughItsPhases) {
    app->Step();
    // Drops the frame just run, so that index 0 below is the frame of the press.
    rec->frames.clear();
    app->Drag({100, 200}, {300, 600}, 4);
    ASSERT_EQ(rec->frames.size(), 6u);  // down, 4 moves, up
    const TouchPhase phases[] = {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Moved,
                                 TouchPhase::Moved, TouchPhase::Moved, TouchPhase::Ended};
    for (size_t i = 0; i < 6; ++i) {
        ASSERT_EQ(rec->frames[i].touches.size(), 1u) << i;
        EXPECT_EQ(rec->frames[i].touches[0].phase, phases[i]) << i;
        EXPECT_EQ(rec->frames[i].touches[0].fingerId, 0);
    }
    // Positions in pixels from the bottom-left, y up, as injected.
    EXPECT_NEAR(rec->frames[0].touches[0].position.x, 100, 0.5);
    EXPECT_NEAR(rec->frames[0].touches[0].position.y, 200, 0.5);
    // The way is split evenly over the 4 moves: (300 - 100) / 4 = 50 across and (600 - 200) / 4 =
    // 100 up per frame.
    EXPECT_NEAR(rec->frames[1].touches[0].deltaPosition.x, 50, 0.5);
    EXPECT_NEAR(rec->frames[1].touches[0].deltaPosition.y, 100, 0.5);
    EXPECT_NEAR(rec->frames[5].touches[0].position.y, 600, 0.5);
    // The mouse position follows the first touch.
    EXPECT_NEAR(rec->frames[5].mouse.y, 600, 0.5);
    EXPECT_TRUE(rec->frames[0].down);
    EXPECT_TRUE(rec->frames[2].held);
    EXPECT_FALSE(rec->frames[2].down);
    EXPECT_TRUE(rec->frames[5].up);
    // In the release frame `up` is already set and `held` already cleared; the two never overlap
    // here.
    EXPECT_FALSE(rec->frames[5].held);
    app->Step();
    // An ended touch stays in the list for its Ended frame and is gone in the next.
    EXPECT_TRUE(Last().touches.empty());
    EXPECT_FALSE(Last().up);
}

TEST_F(HarnessTest, StillFingerIsStationary) {
    app->MouseDown({50, 50});
    app->Step(3);
    ASSERT_EQ(rec->frames.size(), 3u);
    EXPECT_EQ(rec->frames[1].touches[0].phase, TouchPhase::Stationary);
    EXPECT_EQ(rec->frames[2].touches[0].phase, TouchPhase::Stationary);
    // Compared exactly, not with a tolerance: a finger that got no event must have no delta at
    // all.
    EXPECT_EQ(rec->frames[2].touches[0].deltaPosition, glm::vec2(0.0f));
}

// Both events are queued before the same frame, but the release is held over to the next one.
// Frame 0 therefore shows the press, frame 1 the release and frame 2 nothing, so code that looks
// once per frame sees both edges.
TEST_F(HarnessTest, PressAndReleaseBetweenTwoFramesIsNotLost) {
    app->MouseDown({10, 10});
    app->MouseUp({10, 10});
    app->Step(3);
    ASSERT_EQ(rec->frames.size(), 3u);
    ASSERT_EQ(rec->frames[0].touches.size(), 1u);
    EXPECT_EQ(rec->frames[0].touches[0].phase, TouchPhase::Began);
    EXPECT_TRUE(rec->frames[0].down);
    ASSERT_EQ(rec->frames[1].touches.size(), 1u);
    EXPECT_EQ(rec->frames[1].touches[0].phase, TouchPhase::Ended);
    EXPECT_TRUE(rec->frames[1].up);
    EXPECT_TRUE(rec->frames[2].touches.empty());
}

TEST_F(HarnessTest, WheelCountsForOneFrame) {
    app->Wheel(1.0f);
    app->Step();
    EXPECT_FLOAT_EQ(Last().scroll.y, 1.0f);
    // The axis is a tenth of the scroll delta: 1.0 gives 0.1.
    EXPECT_FLOAT_EQ(Last().wheelAxis, 0.1f);
    // Two events before one frame are added up, -0.5 - 0.5 = -1.0, instead of the later replacing
    // the earlier.
    app->Wheel(-0.5f);
    app->Wheel(-0.5f);
    app->Step();
    EXPECT_FLOAT_EQ(Last().scroll.y, -1.0f);
    app->Step();
    EXPECT_FLOAT_EQ(Last().scroll.y, 0.0f);
    EXPECT_FLOAT_EQ(Last().wheelAxis, 0.0f);
}

TEST_F(HarnessTest, BackKeyAndTypedText) {
    app->KeyDown(KeyCode::Escape);
    // The text is too long for one input event, so the pieces must be joined in order within the
    // same frame, without breaking the multi-byte characters.
    app->TypeText("北极星 Polaris, a long text that needs two events");
    app->Step();
    EXPECT_TRUE(Last().escapeDown);
    EXPECT_TRUE(Last().escapeHeld);
    EXPECT_EQ(Last().text, "北极星 Polaris, a long text that needs two events");
    app->Step();
    EXPECT_FALSE(Last().escapeDown);
    // No key-up has been sent, so the key stays held while its edge and the typed text are cleared
    // after one frame.
    EXPECT_TRUE(Last().escapeHeld);
    EXPECT_TRUE(Last().text.empty());
    app->KeyUp(KeyCode::Escape);
    app->Step();
    EXPECT_FALSE(Last().escapeHeld);
    // Read straight from Input because Recorder does not keep key releases; the edge remains
    // readable after Step until the next frame.
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
}

TEST_F(HarnessTest, FingersTakeTheNextFreeIds) {
    // The mouse press counts as a finger and takes id 0. The harness ids 7 and 9 only tell the
    // injected fingers apart; components see 1 and 2.
    app->MouseDown({100, 100});
    app->FingerDown(7, {200, 300});
    app->FingerDown(9, {400, 500});
    app->Step();
    ASSERT_EQ(Last().touches.size(), 3u);
    EXPECT_EQ(Last().touches[1].fingerId, 1);
    EXPECT_NEAR(Last().touches[1].position.x, 200, 0.5);
    EXPECT_NEAR(Last().touches[1].position.y, 300, 0.5);
    EXPECT_EQ(Last().touches[2].fingerId, 2);
    app->FingerMove(7, {210, 320});
    app->FingerUp(9, {400, 500});
    app->Step();
    // The lifted finger is still listed in this frame, with phase Ended, and drops out in the
    // next.
    ASSERT_EQ(Last().touches.size(), 3u);
    EXPECT_EQ(Last().touches[0].phase, TouchPhase::Stationary);
    EXPECT_EQ(Last().touches[1].phase, TouchPhase::Moved);
    // From y 300 to 320. The mouse finger got no event in this frame and is therefore Stationary.
    EXPECT_NEAR(Last().touches[1].deltaPosition.y, 20, 0.5);
    EXPECT_EQ(Last().touches[2].phase, TouchPhase::Ended);
    app->Step();
    EXPECT_EQ(Last().touches.size(), 2u);
    // A new finger reuses the freed id.
    app->FingerDown(11, {1, 1});
    app->Step();
    ASSERT_EQ(Last().touches.size(), 3u);
    // Ids 0 and 1 are still down, so 2 is the lowest free one; counting on would have given 3.
    EXPECT_EQ(Last().touches[2].fingerId, 2);
}

TEST_F(HarnessTest, ClockStepsExactlyPerFrame) {
    const double start = engine::DeviceClock::UnixSecondsUtc();
    EXPECT_NEAR(start, 1735732800.0, 1e-6);  // the default test clock, 2025-01-01T12:00:00Z
    app->Step(30);
    // 30 frames of 1/60 s are 0.5 s. The clock advances by frames and not by real time, so the
    // tolerance can be tiny.
    EXPECT_NEAR(engine::DeviceClock::UnixSecondsUtc() - start, 0.5, 1e-9);
    EXPECT_FLOAT_EQ(engine::Time::deltaTime(), 1.0f / 60);
    EXPECT_EQ(app->Find("recorder"), rec->gameObject());
    EXPECT_TRUE(app->StepUntil([&] { return rec->frames.size() >= 40; }));
    // 30 frames have run already, so StepUntil adds 10 and must stop as soon as the condition
    // holds, without an extra frame.
    EXPECT_EQ(rec->frames.size(), 40u);
    // Gives up after 3 frames and reports it by returning false.
    EXPECT_FALSE(app->StepUntil([] { return false; }, 3));
}

TEST(HarnessHooks, FocusAndPauseReachTheApp) {
    std::vector<std::string> calls;
    engine::AppHooks hooks;
    hooks.onFocus = [&](engine::Player&, bool f) { calls.push_back(f ? "focus" : "blur"); };
    hooks.onPause = [&](engine::Player&, bool p) { calls.push_back(p ? "pause" : "resume"); };
    engine::testing::AppOptions o;
    o.width = 32;
    o.height = 32;
    o.resourcesDir = ORVANTA_RESOURCES_DIR;
    engine::testing::App app(o, hooks);
    app.Step();
    // Forgets whatever was reported while the app started, so that only the changes below are
    // compared.
    calls.clear();
    app.SetFocus(false);
    app.SetPaused(true);
    // Steps between the two pairs of changes, so the app runs through a frame while blurred and
    // paused.
    app.Step();
    app.SetPaused(false);
    app.SetFocus(true);
    app.Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));
}

TEST_F(HarnessTest, ScreenshotOfTheEmptySceneIsBlack) {
    app->Step();
    // The middle of the default 540 by 960 picture. Black here is opaque, with alpha 255.
    const auto px = app->ReadPixel(270, 480);
    EXPECT_EQ(px, (engine::testing::Pixel{0, 0, 0, 255}));
    const auto img = app->ReadPixels();
    EXPECT_EQ(img.width, 540);
    EXPECT_EQ(img.height, 960);
}

// Writes through pointers, so both targets must outlive the task, which may finish only when the
// app is torn down.
engine::Task<> Animate(int* steps, bool* ended) {
    // Cancellation is caught here so that `ended` is set either way. It stays false only if the
    // coroutine is never resumed.
    try {
        co_await engine::ui::AsTask(
            engine::ui::TweenRunner::Default().To(0, 1, 60, [steps](float) { ++*steps; }));
    } catch (const engine::TaskCanceled&) {
    }
    *ended = true;
}

// A run that ends while a tween is running ends the tween too: the task awaiting it runs to its
// end (cancelled) instead of staying suspended, and no setter of the old scene is stepped later.
TEST(HarnessShutdown, EndsRunningTweensAndTheTasksAwaitingThem) {
    // Declared outside the block because the tween and the task still use them while `app` is
    // being destroyed at its end.
    bool ended = false;
    int steps = 0;
    {
        engine::testing::AppOptions o;
        o.width = 32;
        o.height = 32;
        o.resourcesDir = ORVANTA_RESOURCES_DIR;
        engine::AppHooks hooks;
        hooks.registerTypes = [](engine::Player& p) { engine::ui::UISystem::Install(p); };
        engine::testing::App app(o, hooks);
        ASSERT_TRUE(app.ok());
        // Nothing awaits the task, so `ended` is the only sign that it reached its end.
        Animate(&steps, &ended).Forget();
        app.Step(3);
        // Shows that the tween was really running; otherwise the checks after the block would
        // prove nothing.
        ASSERT_GT(steps, 0);
        EXPECT_FALSE(ended);
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(engine::ui::TweenRunner::Default().ActiveCount(), 0u);
    const int before = steps;
    // The default runner outlives the app, so it can be advanced by hand here; a tween left in it
    // would call its setter and raise `steps`.
    engine::ui::TweenRunner::Default().Update(1.0f);
    EXPECT_EQ(steps, before);
}

}  // namespace
