#pragma once
// MINIMAL placeholder for the star field's calls; the atmosphere helper owns and completes it.

#include "app/Singleton.h"

class SkyAtmosphereManager : public Singleton<SkyAtmosphereManager> {
public:
    static inline bool isMilkyWay = false;  // stars-only look: star alpha stays 1
    void Start() {}

private:
    friend class Singleton<SkyAtmosphereManager>;
    SkyAtmosphereManager() = default;
};
