#pragma once
// The daylight sky as an analytic model: Preetham, Shirley and Smits' clear-sky luminance and
// chromaticity (the Perez distribution scaled to the zenith values), carried below the horizon
// into twilight and night by the Sun's depression, and a few weather profiles.
//
// Directions are unit vectors of the scene frame (y zenith); the Sun's direction points from
// the observer to the Sun. Colours are linear RGB after exposure, 0..1 per channel.
//
// The sky shader ("sun/Sky") evaluates the same formulas per pixel from the coefficients that
// Coefficients() packs; Evaluate() is the CPU twin used by tests and for the horizon colour.

#include <array>

#include <glm/glm.hpp>

namespace skymodel {

// A weather profile of the sky component: haze (turbidity) and cloud cover (0 clear .. 1 overcast).
struct WeatherProfile {
    float turbidity = 2.5f;
    float overcast = 0.0f;
};
// Profile 1 is the clear sky; 0 hazy, 2 overcast; any other index gives the clear sky.
WeatherProfile Profile(int index);

// Everything the sky needs for one Sun position and profile.
struct SkyCoefficients {
    std::array<glm::vec3, 5> perez;  // A..E, each (Y, x, y)
    glm::vec3 zenith{0};             // (Y in kcd/m², x, y) at the zenith
    glm::vec3 norm{1};               // Perez value at the zenith for (Y, x, y), the divisor
    glm::vec3 sunDir{0, 1, 0};       // the Sun's direction lifted to the horizon when it is below
    float darkening = 1;             // 1 by day, falling through twilight to 0 at night
    float twilight = 0;              // strength of the twilight glow (0 by day and at night)
    float overcast = 0;
    float sunAltitudeDeg = 90;
};

SkyCoefficients Coefficients(glm::vec3 sunDir, const WeatherProfile& profile);

// Colour of the sky in direction `dir` (above the horizon; below it the horizon's colour).
glm::vec3 Evaluate(const SkyCoefficients& c, glm::vec3 dir);

// Linear colour of the night sky without the Moon and stars.
inline constexpr glm::vec3 kNightColor{0.02f, 0.028f, 0.05f};
// Exposure applied to the model's luminance (kcd/m²) before the tone curve.
inline constexpr float kExposure = 0.07f;
// Display curve after the tone curve (brightens the mid-tones as a camera's picture does).
inline constexpr float kGamma = 0.72f;

}  // namespace skymodel
