#pragma once
// From a direction in the sky scene (observer at the origin, scene frame of UtilsAstro: +y zenith,
// +z north, +x east) back to J2000 right ascension and declination. The camera's part (the ray
// through a screen point) stays with the caller; these take the world direction or the ray.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "astro/DateTime.h"

class ScreenToSky {
public:
    // altitude/azimuth/latitude/longitude degrees, time UTC -> ra hours [0, 24), dec degrees (J2000).
    static void CalculateEquatorialCoordinates(double altitude, double azimuth, double latitude,
                                               double longitude, DateTime time, double& ra, double& dec);
    // A scene direction (any length > 0) -> (RA hours, Dec degrees), J2000.
    static glm::dvec2 DirectionToRaDec(glm::dvec3 worldDirection, double latitude, double longitude,
                                       DateTime utc);
    // The point at `distance` along the ray from `origin` (e.g. the camera) -> (RA hours, Dec degrees).
    static glm::dvec2 RayToRaDec(glm::dvec3 origin, glm::dvec3 direction, double distance, double latitude,
                                 double longitude, DateTime utc);
};
