#pragma once

// The compass: started after the look-at loop, stepped after it every frame. A desktop has no
// magnetometer, so there is nothing to follow.

#include "app/base/Singleton.h"

class CompassManager : public Singleton<CompassManager> {
public:
    void Start() {}
    void Update() {}
};
