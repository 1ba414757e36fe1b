#pragma once
// MINIMAL placeholder for the star field's calls; the solar-system helper owns and completes
// this file (bodies, textures, time step). Records are nested here by alias.

#include <vector>

#include "app/Singleton.h"
#include "sky/SceneRecords.h"

class SunSystemManager : public Singleton<SunSystemManager> {
public:
    using StarObject = ::StarObject;
    using ConstellationObject = ::ConstellationObject;
    using ConstellationLineCell = ::ConstellationLineCell;
    using NebulaObject = ::NebulaObject;
    using PlanetObject = ::PlanetObject;

    void Start() {}
    void Update() {}

    std::vector<PlanetObject*> planets;  // Sun, planets, Pluto; the Moon last
    float sunLerpMin = 0;
    void UpdatePlanetTexture() {}
    // Switches every picture to its small version; sets StarManager::ChangeLDFinish.
    void ChangeLD();
    void ChangeHD() {}
    void HideAll() {}
    void ShowOnlySunMoon() {}
    void ShowAll() {}

private:
    friend class Singleton<SunSystemManager>;
    SunSystemManager() = default;
};

#include "sky/StarManager.h"
inline void SunSystemManager::ChangeLD() { StarManager::ChangeLDFinish = true; }
