/*
 * Drives one frame by handing each step to Time, Scene and the FrameStages hooks.
 */
#include "engine/core/Frame.h"

#include "engine/core/FrameStages.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {

void Frame::BeginFrame() {
    Time::BeginFrame();
}

void Frame::RunUpdate() {
    FrameStages::Run(Stage::BeforeUpdate);
    Scene::RunUpdate();
    FrameStages::Run(Stage::Update);
    FrameStages::Run(Stage::EndOfUpdate);
}

void Frame::RunLateUpdate() {
    Scene::RunLateUpdate();
    FrameStages::Run(Stage::AfterLateUpdate);
}

void Frame::EndFrame() {
    Scene::RunEndOfFrame();
}

void Frame::Step(const std::function<void()>& input, const std::function<void()>& render) {
    BeginFrame();
    // Calling an empty std::function throws, so Steps, which passes neither input nor render,
    // relies on these tests.
    if (input) input();
    RunUpdate();
    RunLateUpdate();
    if (render) render();
    EndFrame();
}

void Frame::ResetEngine() {
    // Waiting tasks go first, before the assets and scene objects they may refer to.
    FrameStages::CancelAll();
    Resources::UnloadAll();
    Scene::Clear();
    FrameStages::CancelAll();  // what OnDestroy handlers started
    Time::Reset();
}

}  // namespace engine
