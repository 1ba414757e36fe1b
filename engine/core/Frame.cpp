#include "engine/core/Frame.h"

#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/task/Task.h"

namespace engine {

void Frame::BeginFrame() {
    Time::BeginFrame();
}

void Frame::RunUpdate() {
    TaskScheduler::RunStage(Stage::BeforeUpdate);
    Scene::RunUpdate();
    TaskScheduler::RunStage(Stage::Update);
    TaskScheduler::RunStage(Stage::EndOfUpdate);
}

void Frame::RunLateUpdate() {
    Scene::RunLateUpdate();
    TaskScheduler::RunStage(Stage::AfterLateUpdate);
}

void Frame::EndFrame() {
    Scene::RunEndOfFrame();
}

void Frame::Step(const std::function<void()>& input, const std::function<void()>& render) {
    BeginFrame();
    if (input) input();
    RunUpdate();
    RunLateUpdate();
    if (render) render();
    EndFrame();
}

void Frame::ResetEngine() {
    TaskScheduler::CancelAll();
    Resources::UnloadAll();
    Scene::Clear();
    TaskScheduler::CancelAll();  // what OnDestroy handlers started
    Time::Reset();
}

}  // namespace engine
