#pragma once
// Moons of the planets from "ssystem_major.ini": their places from mean orbital elements about
// the parent planet, as star-like objects made through the minor-body layer. Nothing in the
// app starts them, so no planet's moon is shown; the computation stays available.
//
// Units: semi-major axes in kilometres (moons) or astronomical units (planets), periods in
// days (negative: retrograde), angles in degrees, epochs as Julian dates; times UTC.

#include <map>
#include <string>
#include <vector>

#include "app/base/Singleton.h"
#include "astro/AstroTypes.h"
#include "astro/DateTime.h"
#include "sky/SceneRecords.h"

class NaturalSatelliteManager : public Singleton<NaturalSatelliteManager> {
public:
    struct NewPlanetData {
        std::string name;
        double semiMajorAxis = 0, eccentricity = 0, inclination = 0, ascendingNode = 0, longOfPericenter = 0,
               meanLongitude = 0, period = 0, epoch = 0, obliquity = 0, radiusKm = 0;
    };
    struct SatelliteData {
        PlanetName parentPlanetName = PlanetName::SUN;
        double semiMajorAxis = 0, eccentricity = 0, inclination = 0, ascendingNode = 0, longOfPericenter = 0,
               meanLongitude = 0, period = 0, epoch = 0;
    };
    static constexpr double kDefaultEpoch = 2454619.5;

    void Start() {}
    void Update() {}

    std::vector<StarObject*> moonObjects;
    std::map<StarObject*, SatelliteData> moonDataDict;
    std::map<PlanetName, NewPlanetData> planetDataDict;
    std::map<PlanetName, PlanetPosData> planetPosCache;
    DateTime lastCacheTime{};

    void GetPlanetData();
    void UpdatePlanetPositionCache(DateTime currentTime);
    void InitSatellites();
    // (altitude, azimuth, distance) of a moon; see the header comment for units.
    glm::vec3 CalculateSatellitePosition(double _longitude, double _latitude, PlanetName parentPlanet,
                                         double orbitSemiMajorAxis, double orbitEccentricity,
                                         double orbitInclination, double orbitAscendingNode,
                                         double orbitLongOfPericenter, double orbitMeanLongitude,
                                         double orbitPeriod, double orbitEpoch, DateTime _time,
                                         PlanetPosData& posData, double distanceScale);
    void UpdateMoonObjects();

private:
    friend class Singleton<NaturalSatelliteManager>;
    NaturalSatelliteManager() = default;
    PlanetPosData ParentPosition(PlanetName parent, DateTime time);
};
