#pragma once
// The frame driver: the one place that fixes the order of a frame.
//
//   step  call                       what runs
//   ----  -------------------------  ------------------------------------------------------
//    1    Frame::BeginFrame()        Time advances (frameCount + 1, deltaTime)
//    2    (player)                   input: SDL events, pointer and keys
//    3    Frame::RunUpdate()         a. tasks waiting for Stage::BeforeUpdate
//                                    b. scene: pending Start calls, then Update of components
//                                    c. tasks waiting for Stage::Update (WaitUntil, Delay,
//                                       NextFrame() and Frames(n) by default)
//                                    d. tasks waiting for Stage::EndOfUpdate
//    4    Frame::RunLateUpdate()     a. scene: LateUpdate of components
//                                    b. tasks waiting for Stage::AfterLateUpdate
//    5    (player)                   render
//    6    Frame::EndFrame()          objects queued by Destroy are destroyed
//
// The player calls these in that order each frame, or Frame::Step(input, render).
// Tests step the logic without input or render: `engine::Frame::Step();`
// and start clean with `engine::Frame::ResetEngine();` (see Time.h for the injected clock).

#include <functional>

namespace engine {

class Frame {
public:
    static void BeginFrame();
    static void RunUpdate();
    static void RunLateUpdate();
    static void EndFrame();

    // One whole frame; input and render are the player's (either may be empty).
    static void Step(const std::function<void()>& input = {}, const std::function<void()>& render = {});
    // n whole frames without input or render (time moves only as the clock says).
    static void Steps(int n) {
        for (int i = 0; i < n; ++i) Step();
    }

    // Everything back to the start: pending tasks cancelled, scene and assets destroyed
    // (objects made with NewObject too: keep them as Ref<T> and make them again when absent),
    // Time counters reset (the injected clock stays). Registered component types and resource
    // loaders stay. For tests and shutdown.
    static void ResetEngine();
};

}  // namespace engine
