#pragma once
// The Sun's direction for a place and a UTC time, as azimuth and zenith angle.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace USunPosition {

struct SphericalCoordinates {
    float azimuth = 0;  // radians, from north through east
    float zenith = 0;   // radians, from the zenith
    float radius = 1;
    // (r·sin z·sin a, r·sin z·cos a, r·cos z): z toward the zenith, y north, x east.
    glm::vec3 ToCartesianCoordinates() const;
    // Look rotation toward the point (up made perpendicular from the world's up), and toward its opposite.
    glm::quat GetRotation() const;
    glm::quat GetFlippedRotation() const;
};

class SunPosition {
public:
    static constexpr float PARALLAX_FACTOR = 4.258756e-5f;
    // hour: UTC hours of the day; degrees east/north.
    static SphericalCoordinates GetSunCoordinates(int year, int month, int day, float hour, float longitude,
                                                  float latitude);
    static int GetJulianDate(int year, int month, int day);
};

}  // namespace USunPosition
