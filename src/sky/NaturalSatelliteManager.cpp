/*
 * Computes where planets' moons stand in the observer's sky and moves their star-like objects
 * there. InitSatellites reads the planets, fills the cache of planet positions for one moment,
 * then makes an object for each usable moon and keeps its orbit under the object's pointer.
 * UpdateMoonObjects refreshes that cache for the current time and places the same objects again.
 * Both go through CalculateSatellitePosition, which solves the orbit, adds the parent's position
 * and converts the sum to altitude and azimuth.
 */
#include "sky/NaturalSatelliteManager.h"

#include <algorithm>
#include <cmath>

#include "app/base/Global.h"
#include "astro/CelestialCoordinates.h"
#include "astro/HourAngleCalculator.h"
#include "astro/UtilsAstro.h"
#include "data/CelestialIniParser.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "sky/CelestialManager.h"
#include "sky/SunSystemManager.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr double kKmPerAu = 149597870.7;

// Changes ASCII letters only, whatever the locale; other bytes pass through. PlanetNameFromString
// is given names in this form.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

double Mod360(double x) {
    // fmod keeps the sign of its input, so -30 stays -30 here and becomes 330 below.
    x = std::fmod(x, 360.0);
    return x < 0 ? x + 360.0 : x;
}

// The orbit keys planets and moons share (epoch defaulted as the file's convention has it).
template <class T>
void ReadOrbit(const CelestialObject& co, T& d) {
    // A missing key reads as 0. For the period that is a usable value: the moon then stays at its
    // epoch place on the orbit.
    d.semiMajorAxis = co.GetDouble("orbit_SemiMajorAxis", 0);
    d.eccentricity = co.GetDouble("orbit_Eccentricity", 0);
    d.inclination = co.GetDouble("orbit_Inclination", 0);
    d.ascendingNode = co.GetDouble("orbit_AscendingNode", 0);
    d.longOfPericenter = co.GetDouble("orbit_LongOfPericenter", 0);
    d.meanLongitude = co.GetDouble("orbit_MeanLongitude", 0);
    d.period = co.GetDouble("orbit_Period", 0);
    d.epoch = co.GetDouble("orbit_Epoch", NaturalSatelliteManager::kDefaultEpoch);
}
}  // namespace

void NaturalSatelliteManager::GetPlanetData() {
    for (const CelestialObject& co : CelestialIniParser::Parse("ssystem_major.ini")) {
        const std::string name = co.GetString("name", "");
        if (co.GetString("type", "") != "planet" || name.empty()) continue;
        const auto pn = PlanetNameFromString(Upper(name));
        if (!pn) {
            engine::Log::Warning("无法解析行星名称: " + name);
            continue;
        }
        NewPlanetData d;
        d.name = name;
        ReadOrbit(co, d);
        d.obliquity = co.GetDouble("rot_obliquity", 0);
        d.radiusKm = co.GetDouble("radius", 0);
        // A later section for the same planet replaces the earlier one.
        planetDataDict[*pn] = d;
    }
}

void NaturalSatelliteManager::UpdatePlanetPositionCache(DateTime currentTime) {
    // The check for an empty cache lets the first call fill it even if currentTime equals the
    // initial lastCacheTime.
    if (lastCacheTime == currentTime && !planetPosCache.empty()) return;
    planetPosCache.clear();
    // Only the keys matter here: each position is worked out from the planet's name, not from the
    // elements in planetDataDict.
    for (const auto& [name, data] : planetDataDict) {
        PlanetPosData p;
        CelestialCoordinates::CalculateHorizontalCoordinatesPlanets(
            UtilsAstro::m_Longitude, UtilsAstro::m_Latitude, name, currentTime, p);
        planetPosCache[name] = p;
    }
    lastCacheTime = currentTime;
}

PlanetPosData NaturalSatelliteManager::ParentPosition(PlanetName parent, DateTime time) {
    auto it = planetPosCache.find(parent);
    // Being in the cache is not enough, since the entry may belong to another moment. A parent
    // absent from planetDataDict misses once per moment and is then stored below.
    if (it != planetPosCache.end() && lastCacheTime == time) return it->second;
    PlanetPosData p;
    CelestialCoordinates::CalculateHorizontalCoordinatesPlanets(UtilsAstro::m_Longitude,
                                                                UtilsAstro::m_Latitude, parent, time, p);
    // The cache holds one moment: a position for another would later be served as lastCacheTime's.
    if (time == lastCacheTime) planetPosCache[parent] = p;
    return p;
}

void NaturalSatelliteManager::InitSatellites() {
    // One sky time, as every other layer.
    const DateTime utc = UtilsAstro::SkyTime();
    if (planetDataDict.empty()) GetPlanetData();
    UpdatePlanetPositionCache(utc);
    auto& minor = CelestialManager::Instance();
    for (const CelestialObject& co : CelestialIniParser::Parse("ssystem_major.ini")) {
        const std::string name = co.GetString("name", "");
        const std::string parent = co.GetString("parent", "");
        if (name.empty() || co.GetString("type", "") != "moon") continue;
        // Moons marked "special" are left out, as are those without a parent; the elements alone
        // are not used to place them.
        if (co.GetString("coord_func", "").find("special") != std::string::npos || parent.empty()) continue;
        const auto pn = PlanetNameFromString(Upper(parent));
        if (!pn) continue;
        SatelliteData d;
        d.parentPlanetName = *pn;
        ReadOrbit(co, d);
        const float magnitude = co.GetFloat("absolute_magnitude", 10);
        auto [obj, picture] = minor.GetStarPrefab(co);
        PlanetPosData pos;
        const glm::vec3 h =
            CalculateSatellitePosition(UtilsAstro::m_Longitude, UtilsAstro::m_Latitude, *pn, d.semiMajorAxis,
                                       d.eccentricity, d.inclination, d.ascendingNode, d.longOfPericenter,
                                       d.meanLongitude, d.period, d.epoch, utc, pos, 1.0);
        const glm::vec3 scene = SunSystemManager::GetPlanetsGamePositionFromAltAz(h.x, h.y);
        StarObject* so =
            minor.InstantiateStar(picture, scene, magnitude, "moon", name, co.GetString("desc_test", ""),
                                  co.GetInt("desc_id", 0), obj, co.GetInt("id", 0), nullptr);
        // Without an object nothing is recorded, so each entry of moonObjects gets its orbit in
        // moonDataDict.
        if (!so) continue;
        moonObjects.push_back(so);
        moonDataDict[so] = d;
    }
}

glm::vec3 NaturalSatelliteManager::CalculateSatellitePosition(double _longitude, double _latitude,
                                                              PlanetName parentPlanet, double a, double e,
                                                              double i, double node, double peri, double L,
                                                              double period, double epoch, DateTime _time,
                                                              PlanetPosData& posData, double distanceScale) {
    const double jd = _time.JulianDate();
    // The scale widens the orbit but not the parent's distance: 1495978.707 km is 0.01 AU, and 0.1
    // AU at a scale of 10.
    const double aAu = a * distanceScale / kKmPerAu;
    // Mean anomaly: with L 100, peri 30 and a period of 4 days, one day after the epoch gives 70 +
    // 90 = 160 degrees. A period of -4 gives 70 - 90 = -20, wrapped to 340.
    const double M = Mod360(L - peri + (period != 0 ? (jd - epoch) / period * 360.0 : 0.0)) * kDeg;
    double E = M;
    // Newton's method on Kepler's equation E - e sin E = M, in radians. A circular orbit ends
    // after the first pass, as its step is 0. The eccentricity must be below 1, or the divisor can
    // reach 0 and the square root below fails.
    for (int k = 0; k < 10; ++k) {
        const double step = (E - e * std::sin(E) - M) / (1 - e * std::cos(E));
        E -= step;
        if (std::abs(step) < 1e-6) break;
    }
    // atan2 keeps the true anomaly in the right half of the orbit, which a plain arctangent would
    // lose.
    const double nu = std::atan2(std::sqrt(1 - e * e) * std::sin(E), std::cos(E) - e);
    const double rho = aAu * (1 - e * std::cos(E));
    // peri is a longitude that already includes the node, so the node comes off before the orbit
    // is tilted and turned by it.
    const double w = (peri - node) * kDeg + nu;
    const double O = node * kDeg, inc = i * kDeg;
    double x = rho * (std::cos(O) * std::cos(w) - std::sin(O) * std::sin(w) * std::cos(inc));
    double y = rho * (std::sin(O) * std::cos(w) + std::cos(O) * std::sin(w) * std::cos(inc));
    double z = rho * std::sin(w) * std::sin(inc);

    const PlanetPosData parent = ParentPosition(parentPlanet, _time);
    const double pra = parent.ra * kDeg, pdec = parent.dec * kDeg;
    // The offset is added to the parent's equatorial vector without another rotation, so the
    // elements count as referred to the same axes as right ascension and declination. The parent's
    // distance must be in AU, like rho.
    x += parent.distance * std::cos(pdec) * std::cos(pra);
    y += parent.distance * std::cos(pdec) * std::sin(pra);
    z += parent.distance * std::sin(pdec);

    const double ra = Mod360(std::atan2(y, x) / kDeg);
    const double dec = std::atan(z / std::sqrt(x * x + y * y)) / kDeg;
    const double dist = std::sqrt(x * x + y * y + z * z);
    const double lst =
        HourAngleCalculator::LocalSiderealTime(HourAngleCalculator::GreenwichSiderealTime(jd), _longitude) *
        15.0;
    double ha = lst - ra;
    // A sidereal time of 30 and a right ascension of 350 give -320, which becomes 40.
    if (ha < 0) ha += 360;
    const double lat = _latitude * kDeg, decR = dec * kDeg, haR = ha * kDeg;
    const double alt =
        std::asin(std::sin(lat) * std::sin(decR) + std::cos(lat) * std::cos(decR) * std::cos(haR));
    double az =
        std::acos(std::clamp(
            (std::sin(decR) - std::sin(lat) * std::sin(alt)) / (std::cos(lat) * std::cos(alt)), -1.0, 1.0)) /
        kDeg;
    // acos covers only the eastern half, 0 to 180 from north. A positive sine of the hour angle
    // means the moon is west of the meridian, so 120 becomes 240.
    if (std::sin(haR) > 0) az = 360 - az;
    posData.ra = ra;
    posData.dec = dec;
    posData.distance = dist;
    posData.az = az;
    posData.alt = alt / kDeg;
    posData.ha = ha;
    // Altitude comes first, then azimuth; callers pass x and y on in that order.
    return {static_cast<float>(alt / kDeg), static_cast<float>(az), static_cast<float>(dist)};
}

void NaturalSatelliteManager::UpdateMoonObjects() {
    const DateTime time = Global::GetDateTime();
    // Must precede the loop: with the cache at this time, moons of one planet share a single
    // position calculation.
    UpdatePlanetPositionCache(time);
    for (StarObject* so : moonObjects) {
        auto it = moonDataDict.find(so);
        if (it == moonDataDict.end()) {
            engine::Log::Warning("找不到卫星数据: " + so->name);
            continue;
        }
        const SatelliteData& d = it->second;
        PlanetPosData pos;
        const glm::vec3 h = CalculateSatellitePosition(UtilsAstro::m_Longitude, UtilsAstro::m_Latitude,
                                                       d.parentPlanetName, d.semiMajorAxis, d.eccentricity,
                                                       d.inclination, d.ascendingNode, d.longOfPericenter,
                                                       d.meanLongitude, d.period, d.epoch, time, pos, 10.0);
        if (!so->trans) continue;
        const glm::vec3 scene = SunSystemManager::GetPlanetsGamePositionFromAltAz(h.x, h.y);
        so->trans->SetPosition(scene);
        // The target lies on the same ray from the origin, twice as far out, so the object faces
        // away from the origin. The position has to be set first.
        so->trans->LookAt(scene * 2.0f);
    }
}
