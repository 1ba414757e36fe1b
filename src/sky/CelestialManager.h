#pragma once
// MINIMAL placeholder for the star field's calls; the minor-body helper owns and completes it.

#include "app/Singleton.h"

class CelestialManager : public Singleton<CelestialManager> {
public:
    void Init() {}  // appends the minor bodies to StarManager::Stars
    void SetBlackBGAlpha(float) {}
    void SetStarYCheck(bool) {}
    void SetBlueMask(float) {}

private:
    friend class Singleton<CelestialManager>;
    CelestialManager() = default;
};
