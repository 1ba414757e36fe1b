/*
 * Converts right ascension and declination in degrees to a unit vector, without changing the
 * reference frame.
 */
#include "astro/CelestialObservation.h"

#include <cmath>

glm::dvec3 CelestialObservation::RaDec2EquatorialCoords(double raDeg, double decDeg) {
    constexpr double k = 3.14159265358979323846 / 180.0;
    const double a = raDeg * k, d = decDeg * k;
    return {std::cos(d) * std::cos(a), std::cos(d) * std::sin(a), std::sin(d)};
}
