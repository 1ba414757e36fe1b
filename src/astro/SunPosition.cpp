/*
 * Computes the Sun's azimuth and zenith angle from a calendar date, UTC hour and place, and
 * converts such angles to vectors and look rotations. GetSunCoordinates goes from day number to
 * ecliptic longitude, to right ascension and declination, to the local hour angle and last to the
 * horizon. Nothing is kept between calls.
 */
#include "astro/SunPosition.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace USunPosition {

namespace {
constexpr double kPi = 3.14159265358979323846;

glm::quat Look(glm::vec3 dir) {
    const float len = glm::length(dir);
    // A vector too short to have a direction gives the identity instead of a division by almost
    // zero.
    if (len < 1e-5f) return glm::quat(1, 0, 0, 0);
    dir /= len;
    glm::vec3 up(0, 1, 0);
    // Near the vertical, dir and up are parallel and fix no sideways axis, so a z axis stands in
    // for up.
    if (std::fabs(glm::dot(dir, up)) > 0.99999f) up = glm::vec3(0, 0, dir.y > 0 ? -1.0f : 1.0f);
    return glm::quatLookAtLH(dir, up);
}
}  // namespace

glm::vec3 SphericalCoordinates::ToCartesianCoordinates() const {
    return {radius * std::sin(zenith) * std::sin(azimuth), radius * std::sin(zenith) * std::cos(azimuth),
            radius * std::cos(zenith)};
}

glm::quat SphericalCoordinates::GetRotation() const {
    return Look(ToCartesianCoordinates());
}
glm::quat SphericalCoordinates::GetFlippedRotation() const {
    return Look(-ToCartesianCoordinates());
}

// Relies on division truncating toward zero: a1 is −1 for January and February and 0 otherwise,
// which counts those months with the previous year. 2000-01-01 gives 2483334 + 336 − 51 + 1 −
// 32075 = 2451545, the day number at noon.
int SunPosition::GetJulianDate(int year, int month, int day) {
    const long a1 = (month - 14) / 12;
    return int((1461 * (year + 4800 + a1)) / 4 + (367 * (month - 2 - 12 * a1)) / 12 -
               (3 * ((year + 4900 + a1) / 100)) / 4 + day - 32075);
}

SphericalCoordinates SunPosition::GetSunCoordinates(int year, int month, int day, float hour, float longitude,
                                                    float latitude) {
    // The PSA algorithm (Blanco-Muriel et al., 2001), single precision as published for this use.
    const float jd = float(GetJulianDate(year, month, day)) - 0.5f + hour / 24.0f;
    const float n = jd - 2451545.0f;
    const float omega = 2.1429f - 0.0010394594f * n;
    const float meanLon = 4.8950630f + 0.017202791698f * n;
    const float meanAnom = 6.2400600f + 0.0172019699f * n;
    const float eclLon = meanLon + 0.03341607f * std::sin(meanAnom) + 0.00034894f * std::sin(2 * meanAnom) -
                         0.0001134f - 0.0000203f * std::sin(omega);
    const float obliq = 0.4090928f - 6.2140e-9f * n + 0.0000396f * std::cos(omega);
    const float sinLon = std::sin(eclLon);
    float ra = std::atan2(std::cos(obliq) * sinLon, std::cos(eclLon));
    if (ra < 0) ra += float(2 * kPi);
    const float dec = std::asin(std::sin(obliq) * sinLon);
    const float gmst = 6.6974243242f + 0.0657098283f * n + hour;
    const float lmst = (gmst * 15 + longitude) * float(kPi / 180);
    const float ha = lmst - ra;
    const float lat = latitude * float(kPi / 180);
    SphericalCoordinates c;
    // Rounding can push the cosine just past ±1, where acos would return NaN.
    c.zenith = std::acos(std::fmax(-1.0f, std::fmin(1.0f, std::cos(lat) * std::cos(ha) * std::cos(dec) +
                                                              std::sin(dec) * std::sin(lat))));
    // With declination 0 and hour angle 90° this is atan2(−1, 0) = −90°, wrapped to 270°: due
    // west.
    float az = std::atan2(-std::sin(ha), std::tan(dec) * std::cos(lat) - std::sin(lat) * std::cos(ha));
    if (az < 0) az += float(2 * kPi);
    c.azimuth = az;
    // Parallax lowers the Sun within its vertical circle, so the azimuth is unaffected; the shift
    // is zero at the zenith and largest at the horizon.
    c.zenith += PARALLAX_FACTOR * std::sin(c.zenith);
    c.radius = 1;
    return c;
}

}  // namespace USunPosition
