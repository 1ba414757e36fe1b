#include "sky/LookAtManager.h"

#include <cmath>

#include "app/Global.h"
#include "app/VorelEntry.h"
#include "engine/core/Transform.h"
#include "view/InputManager.h"

int LookAtManager::GetStarCountBasedOnFov(float fov) {
    constexpr int kMin = 10, kMax = 100;
    if (fov < 10) return kMax;
    if (fov > 50) return kMin;
    return int(std::nearbyint((fov - 10) * (kMin - kMax) / (50 - 10) + kMax));
}

void LookAtManager::Start() {
    if (engine::Transform* root = Global::GetCameraRoot()) CameraForward = root->forward();
    if (!running_) Loop().Forget();
}

engine::Task<> LookAtManager::Loop() {
    running_ = true;
    while (VorelEntry::Instance) {
        co_await engine::NextFrame(engine::Stage::BeforeUpdate);
        engine::Transform* root = Global::GetCameraRoot();
        const glm::vec3 forward = root ? root->forward() : CameraForward;
        const float fov = InputManager::Instance().GetView();
        const glm::vec3 d = CameraForward - forward;
        const bool unchanged = glm::dot(d, d) < 9.9999994e-11f && fieldOfView == fov;
        if (unchanged && !_forceUpdateOnce) continue;
        _forceUpdateOnce = false;
        CameraForward = forward;
        fieldOfView = fov;
        ++refreshCount;
    }
    running_ = false;
}
