#pragma once

// The compass: started after the look-at loop, stepped after it every frame. A desktop has no
// magnetometer, so there is nothing to follow; the attitude mode stays off.

#include "app/base/Singleton.h"

class CompassManager : public Singleton<CompassManager> {
public:
    static constexpr float kSlideThresholdPx = 5.0f;

    void Start() {}
    void Update() {}
    // A drag over the sky that moved more than the threshold in this frame: one finger (the
    // mouse's first button is the first touch), or on the desktop the secondary button that
    // turns the view. It ends an object's tracking.
    bool IsValidTouchSlide() const;

    bool CompassState = false;  // the device-attitude mode drives the view

private:
    friend class Singleton<CompassManager>;
    CompassManager() = default;
};
