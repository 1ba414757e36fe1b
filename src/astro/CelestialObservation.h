#pragma once
#include <glm/vec3.hpp>

class CelestialObservation {
public:
    // Unit vector (cos δ·cos α, cos δ·sin α, sin δ) of right ascension α and declination δ, degrees.
    static glm::dvec3 RaDec2EquatorialCoords(double raDeg, double decDeg);
};
