/*
 * Turns scene directions back into J2000 right ascension and declination; the altitude/azimuth and
 * ray entry points build a vector and hand it to DirectionToRaDec.
 */
#include "astro/ScreenToSky.h"

#include <cmath>
#include <glm/geometric.hpp>

#include "astro/SkyFrame.h"

namespace {
constexpr double kDeg = 3.14159265358979323846 / 180.0;
}

glm::dvec2 ScreenToSky::DirectionToRaDec(glm::dvec3 d, double latitude, double longitude, DateTime utc) {
    const double len = glm::length(d);
    // The negated test catches NaN as well as zero length; such input gives (0, 0).
    if (!(len > 0) || !std::isfinite(len)) return {0, 0};
    d /= len;
    double m[3][3];
    skyframe::J2000ToSceneMatrix(skyframe::MomentAt(utc), {latitude, longitude}, m);
    // The matrix is orthogonal: its transpose takes the scene back to J2000.
    const double s[3] = {d.x, d.y, d.z};
    double u[3];
    for (int i = 0; i < 3; ++i) u[i] = m[0][i] * s[0] + m[1][i] * s[1] + m[2][i] * s[2];
    double ra = std::atan2(u[1], u[0]) / kDeg / 15.0;
    if (ra < 0) ra += 24.0;
    // A tiny negative ra plus 24 can round to exactly 24, which must become 0.
    if (ra >= 24.0) ra -= 24.0;
    const double dec = std::asin(std::fmax(-1.0, std::fmin(1.0, u[2]))) / kDeg;
    return {ra, dec};
}

void ScreenToSky::CalculateEquatorialCoordinates(double altitude, double azimuth, double latitude,
                                                 double longitude, DateTime time, double& ra, double& dec) {
    const double h = altitude * kDeg, a = azimuth * kDeg;
    // Altitude 0, azimuth 90° gives (1, 0, 0), the scene's east.
    const glm::dvec2 r = DirectionToRaDec({std::cos(h) * std::sin(a), std::sin(h), std::cos(h) * std::cos(a)},
                                          latitude, longitude, time);
    ra = r.x;
    dec = r.y;
}

glm::dvec2 ScreenToSky::RayToRaDec(glm::dvec3 origin, glm::dvec3 direction, double distance, double latitude,
                                   double longitude, DateTime utc) {
    const double len = glm::length(direction);
    if (!(len > 0)) return {0, 0};
    // The point is seen from the scene's origin, not the ray's: origin (0, 0, −10), direction +y
    // and distance 10 give (0, 10, −10), altitude 45° due south.
    return DirectionToRaDec(origin + direction / len * distance, latitude, longitude, utc);
}
