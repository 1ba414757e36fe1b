#include "engine/core/Frame.h"

#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/task/Task.h"

namespace engine {

namespace {
FramePhase g_phase = FramePhase::Idle;
}

FramePhase Frame::phase() { return g_phase; }
void Frame::SetPhase(FramePhase p) { g_phase = p; }

void Frame::BeginFrame() {
    Time::BeginFrame();
    g_phase = FramePhase::Input;
}

void Frame::RunUpdate() {
    g_phase = FramePhase::BeforeUpdate;
    TaskScheduler::RunStage(Stage::BeforeUpdate);
    g_phase = FramePhase::Update;
    Scene::RunUpdate();
    g_phase = FramePhase::TaskUpdate;
    TaskScheduler::RunStage(Stage::Update);
    g_phase = FramePhase::EndOfUpdate;
    TaskScheduler::RunStage(Stage::EndOfUpdate);
}

void Frame::RunLateUpdate() {
    g_phase = FramePhase::LateUpdate;
    Scene::RunLateUpdate();
    g_phase = FramePhase::AfterLateUpdate;
    TaskScheduler::RunStage(Stage::AfterLateUpdate);
}

void Frame::EndFrame() {
    g_phase = FramePhase::EndOfFrame;
    Scene::RunEndOfFrame();
    g_phase = FramePhase::Idle;
}

void Frame::Step(const std::function<void()>& input, const std::function<void()>& render) {
    BeginFrame();
    if (input) input();
    RunUpdate();
    RunLateUpdate();
    g_phase = FramePhase::Render;
    if (render) render();
    EndFrame();
}

void Frame::ResetEngine() {
    TaskScheduler::CancelAll();
    Resources::UnloadAll();
    Scene::Clear();
    TaskScheduler::CancelAll();  // what OnDestroy handlers started
    Time::Reset();
    g_phase = FramePhase::Idle;
}

}  // namespace engine
