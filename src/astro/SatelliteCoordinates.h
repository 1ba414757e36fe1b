#pragma once
// Man-made satellites seen from the observer's place: SGP4/SDP4 propagation of the element set
// (the model such element sets are fitted for), TEME -> Earth-fixed through Greenwich mean
// sidereal time, then topocentric altitude and azimuth from the observer on the WGS-84 ellipsoid.
#include <glm/vec3.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "astro/AstroTypes.h"
#include "astro/DateTime.h"
#include "astro/Sgp4.h"

class SatelliteCoordinates {
public:
    // Degrees (east-positive longitude, north-positive latitude), _time UTC.
    // Result: (altitude, azimuth, distance from the observer in AU), and posData filled
    // (ra/dec topocentric, equator of date). Nothing when the EPOCH text does not parse or the
    // propagation fails (decayed orbit, eccentricity out of range): that satellite only is skipped;
    // *error (when given) then says why.
    static std::optional<glm::vec3> CalculateSatellitePositionFromTLE(double _longitude, double _latitude,
                                                                      const SatelliteData& satellite,
                                                                      DateTime _time, PlanetPosData& posData,
                                                                      std::string* error = nullptr);

    // The same from the elements alone (degrees, revolutions per day), without drag (BSTAR 0).
    static std::optional<glm::vec3> CalculateSatellitePosition(double _longitude, double _latitude,
                                                               DateTime epochTime, double meanMotion,
                                                               double eccentricity, double inclination,
                                                               double raOfAscNode, double argOfPericenter,
                                                               double meanAnomaly, DateTime _time,
                                                               PlanetPosData& posData);

    // The propagator's elements of an element set; nothing when its EPOCH does not parse.
    static std::optional<Sgp4Elements> Elements(const SatelliteData& satellite);

    // EPOCH as UTC.
    static std::optional<DateTime> ParseEpochTime(std::string_view epochStr);

    // Angle reduced to [0, 2π) in double precision.
    static double Mod2Pi(double _angle);
};
