#pragma once

// The loop that follows what lies in front of the camera. This build notices view changes
// (direction or field of view) and forced refreshes; the sky's own issue adds the star and
// constellation hand-over.

#include <glm/glm.hpp>

#include "app/Singleton.h"
#include "engine/task/Task.h"

class LookAtManager : public Singleton<LookAtManager> {
public:
    void Start();
    void Update() {}
    // The next loop step refreshes even when the view did not change.
    void ForceUpdateOnce() { _forceUpdateOnce = true; }

    glm::vec3 CameraForward{0, 0, 1};
    float fieldOfView = 60;
    int refreshCount = 0;  // loop steps that refreshed

    // Stars to keep in front for a field of view (degrees): 100 below 10, 10 above 50.
    static int GetStarCountBasedOnFov(float fov);

private:
    engine::Task<> Loop();
    bool _forceUpdateOnce = false;
    bool running_ = false;
};
