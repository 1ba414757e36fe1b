/*
 * Keeps track of the stars and the constellation in front of the camera and tells them when they
 * enter or leave. Start resets the state and launches one loop, which wakes before each frame's
 * update and calls Refresh only when the view has changed or a refresh was asked for. Refresh
 * stores the new view first, since the selections and the calls after them read it. Each selection
 * is compared with the previous one before replacing it.
 */
#include "sky/LookAtManager.h"

#include <algorithm>
#include <cmath>

#include "app/base/AppEntry.h"
#include "app/base/Global.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "sky/ConstellationLine.h"
#include "sky/MoonPhaseManager.h"
#include "sky/NebulaManager.h"
#include "sky/SceneRecords.h"
#include "sky/SkyLinks.h"
#include "sky/StarManager.h"

namespace {
glm::vec3 Unit(glm::vec3 v) {
    return engine::Vec3::Normalize(v);
}
}  // namespace

// Falls in a straight line between the two limits, rounded to a whole number: 30 degrees gives 20
// * -90 / 40 + 100 = 55.
int LookAtManager::GetStarCountBasedOnFov(float fov) {
    constexpr int kMin = 10, kMax = 100;
    if (fov < 10) return kMax;
    if (fov > 50) return kMin;
    return int(std::nearbyint((fov - 10) * (kMin - kMax) / (50 - 10) + kMax));
}

std::vector<StarObject*> LookAtManager::FindFrontStars(float angle, const std::vector<StarObject*>& stars,
                                                       int count, glm::quat rootRotation,
                                                       glm::vec3 cameraForward) {
    std::vector<StarObject*> result;
    const glm::vec3 f = Unit(cameraForward);
    for (StarObject* s : stars) {
        if (!s || s->isAddStar) continue;
        // The first stars are taken without any angle test, so the order of the list decides which
        // they are. The result holds at most count + 1 stars.
        if (int(result.size()) < count) {
            result.push_back(s);
            continue;
        }
        // Star positions are in the root's frame and must be rotated before they are compared with
        // the view direction. A larger cosine means nearer to the view's centre.
        if (glm::dot(Unit(rootRotation * s->pos), f) > angle) {
            result.push_back(s);
            break;
        }
    }
    return result;
}

void LookAtManager::Start() {
    // A new run: nothing is in front yet (records of an earlier run are gone).
    CurStars.clear();
    CurConstellations.clear();
    fieldOfView = 60;
    CameraForward = {0, 0, 1};
    if (engine::Transform* root = Global::GetCameraRoot()) CameraForward = root->forward();
    if (engine::GameObject* stars = engine::GameObject::Find("Stars")) RootTrans = stars->transform();
    // A loop from an earlier call may still be running; a second one would refresh twice per
    // frame.
    if (!running_) Loop().Forget();
}

engine::Task<> LookAtManager::Loop() {
    running_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{running_};  // also when the wait is cancelled at the end of a run
    while (AppEntry::Alive()) {
        co_await engine::NextFrame(engine::Stage::BeforeUpdate);
        engine::Transform* root = Global::GetCameraRoot();
        const glm::vec3 forward = root ? root->forward() : CameraForward;
        const float fov = SkyLinks::FieldOfView();
        // Measured against the direction of the last refresh, not of the last frame, so a slow
        // drift adds up until it counts. The limit on the squared length is a turn of about
        // 0.00001 radians, some 2 arcseconds.
        const glm::vec3 d = CameraForward - forward;
        const bool unchanged = glm::dot(d, d) < 9.9999994e-11f && fieldOfView == fov;
        if (unchanged && !_forceUpdateOnce) continue;
        Refresh(forward, fov);
    }
}

void LookAtManager::Refresh(glm::vec3 forward, float fov) {
    // Cleared before the work, so that a request made by anything called below still holds for the
    // next step.
    _forceUpdateOnce = false;
    CameraForward = forward;
    fieldOfView = fov;
    if (RootTrans) RootRotation = RootTrans->rotation();
    ++refreshCount;

    // Threshold: the cosine from the screen centre to a point a sixth of the width from the left.
    float angle = 0.9f;
    // Both points are used as directions from the world origin, like the rotated star positions.
    // Without a camera the threshold stays 0.9, about 26 degrees.
    if (engine::Camera* cam = Global::GetCamera()) {
        const int w = engine::Screen::width(), h = engine::Screen::height();
        const float depth = Global::SphereRadius + Global::CameraDistance;
        const glm::vec3 c = cam->ScreenToWorldPoint({float(w / 2), float(h / 2), depth});
        const glm::vec3 e = cam->ScreenToWorldPoint({float(w / 6), float(h / 2), depth});
        angle = glm::dot(Unit(c), Unit(e));
    }

    if (Global::LoadReady) {
        auto next = FindFrontStars(angle, StarManager::Instance().Stars, GetStarCountBasedOnFov(fov),
                                   RootRotation, CameraForward);
        // Needs both lists, so it must run before CurStars is overwritten. Stars present in both
        // get no call.
        ListCompare(CurStars, next);
        CurStars = std::move(next);
    }

    // At most one constellation: the nearest to the view direction within the threshold.
    ConstellationObject* nearest = nullptr;
    float best = 0;
    const glm::vec3 f = Unit(CameraForward);
    for (ConstellationObject* co : ConstellationLine::Instance().Stars) {
        const glm::vec3 p = RootRotation * co->pos;
        if (glm::dot(Unit(p), f) <= angle) continue;
        const float lengths = glm::length(p) * glm::length(CameraForward);
        // In degrees. The clamp matters because rounding can push the quotient just past 1, where
        // acos gives NaN.
        co->tempAngle =
            lengths < 1e-15f
                ? 0.0f
                : std::acos(std::clamp(glm::dot(p, CameraForward) / lengths, -1.0f, 1.0f)) * 57.29578f;
        // The strict comparison keeps the earlier constellation on a tie.
        if (!nearest || co->tempAngle < best) {
            nearest = co;
            best = co->tempAngle;
        }
    }
    // A list of none or one, so that ListCompare can serve here too; an empty one makes the
    // previous constellation leave.
    std::vector<ConstellationObject*> next;
    if (nearest) next.push_back(nearest);
    ListCompare(CurConstellations, next);
    CurConstellations = std::move(next);

    // These run last, when the stored view and both current lists are up to date. The hooks are
    // optional and skipped when unset.
    if (SkyLinks::setRuleData) SkyLinks::setRuleData();
    NebulaManager::Instance().SetNebulaAlphaByView(fieldOfView);
    if (SkyLinks::landscapeAlphaByView) SkyLinks::landscapeAlphaByView(fieldOfView);
    MoonPhaseManager::Instance().UpdateMoonAngle();
}
