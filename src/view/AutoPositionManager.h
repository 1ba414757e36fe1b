#pragma once

// The observer's place from the location service, once the host has granted the permission.

#include <functional>
#include <optional>

#include <glm/glm.hpp>

#include "app/base/Singleton.h"
#include "engine/task/Task.h"

class AutoPositionManager : public Singleton<AutoPositionManager> {
public:
    // Starts the location set-up without waiting for it.
    void Start();
    // The location service's fix (latitude, longitude in degrees); none on a desktop without one.
    std::function<std::optional<glm::vec2>()> locationFix;

private:
    engine::Task<> SetData();
};
