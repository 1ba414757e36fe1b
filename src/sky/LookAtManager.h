#pragma once

// The loop that follows what lies in front of the camera: when the view changes (direction or
// field of view) it recomputes the stars and the one constellation in front, calls Exit on what
// left and Entry on what came in (their name labels), and refreshes the view-dependent parts.

#include <algorithm>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "app/base/Singleton.h"
#include "engine/core/Object.h"
#include "engine/task/Task.h"
#include "sky/SceneRecords.h"

namespace engine {
class Transform;
}

class LookAtManager : public Singleton<LookAtManager> {
public:
    void Start();
    void Update() {}
    // The next loop step refreshes even when the view did not change.
    void ForceUpdateOnce() { _forceUpdateOnce = true; }

    glm::vec3 CameraForward{0, 0, 1};
    float fieldOfView = 60;
    glm::quat RootRotation{1, 0, 0, 0};
    std::vector<StarObject*> CurStars;
    std::vector<ConstellationObject*> CurConstellations;
    int refreshCount = 0;  // loop steps that refreshed

    // Stars to keep in front for a field of view (degrees): 100 below 10, 10 above 50.
    static int GetStarCountBasedOnFov(float fov);
    // The first `count` stars of the list (added stars skipped), then the first further one
    // within the threshold `angle` (a cosine) of the view.
    static std::vector<StarObject*> FindFrontStars(float angle, const std::vector<StarObject*>& stars,
                                                   int count, glm::quat rootRotation,
                                                   glm::vec3 cameraForward);
    // Exit on what left (in pre order), then Entry on what came in (in cur order).
    template <class T>
    static void ListCompare(const std::vector<T*>& pre, const std::vector<T*>& cur);

private:
    friend class Singleton<LookAtManager>;
    LookAtManager() = default;
    engine::Task<> Loop();
    void Refresh(glm::vec3 forward, float fov);
    bool _forceUpdateOnce = false;
    bool running_ = false;
    engine::Ref<engine::Transform> RootTrans;
};

template <class T>
void LookAtManager::ListCompare(const std::vector<T*>& pre, const std::vector<T*>& cur) {
    auto has = [](const std::vector<T*>& v, T* x) { return std::find(v.begin(), v.end(), x) != v.end(); };
    std::vector<T*> out, in;
    for (T* p : pre)
        if (!has(cur, p) && !has(out, p)) out.push_back(p);
    for (T* c : cur)
        if (!has(pre, c) && !has(in, c)) in.push_back(c);
    for (T* p : out) static_cast<IStarName*>(p)->Exit();
    for (T* c : in) static_cast<IStarName*>(c)->Entry();
}
