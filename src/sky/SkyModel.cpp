/*
 * Coefficients does the work that depends only on the Sun and the weather profile, and Evaluate
 * applies its result to one direction at a time, so one set serves a whole sky. Evaluate scales
 * the zenith values by the Perez ratio and converts to linear RGB. It then applies the twilight
 * tint, cloud veil, haze and glow in that order, ahead of the tone curve. No state is kept between
 * calls.
 */
#include "sky/SkyModel.h"

#include <algorithm>
#include <cmath>

namespace skymodel {
namespace {
constexpr float kPi = 3.14159265f;

float Perez(float cosTheta, float gamma, float cosGamma, float A, float B, float C, float D, float E) {
    // B / cosTheta would grow without bound at the horizon, so the cosine stops at 0.01.
    cosTheta = std::max(cosTheta, 0.01f);
    return (1.0f + A * std::exp(B / cosTheta)) * (1.0f + C * std::exp(D * gamma) + E * cosGamma * cosGamma);
}

glm::vec3 XyYToRgb(float x, float y, float Y) {
    // y is a divisor in both X and Z, so it is kept above zero.
    y = std::max(y, 1e-4f);
    const float X = x / y * Y, Z = (1.0f - x - y) / y * Y;
    return {3.2406f * X - 1.5372f * Y - 0.4986f * Z, -0.9689f * X + 1.8758f * Y + 0.0415f * Z,
            0.0557f * X - 0.2040f * Y + 1.0570f * Z};
}

glm::vec3 Tone(glm::vec3 rgb) {
    // The conversion can give negative channels, which are cut first. The curve then maps 0 to 0
    // and 1 to about 0.63, and approaches 1 for bright input.
    rgb = glm::max(rgb, glm::vec3(0));
    return glm::vec3(1) - glm::exp(-rgb);
}
}  // namespace

WeatherProfile Profile(int index) {
    switch (index) {
        case 0:
            return {5.0f, 0.25f};
        case 2:
            return {8.0f, 0.85f};
        default:
            return {2.5f, 0.0f};
    }
}

SkyCoefficients Coefficients(glm::vec3 sunDir, const WeatherProfile& profile) {
    SkyCoefficients c;
    const float T = profile.turbidity;
    sunDir = glm::normalize(sunDir);
    const float altDeg = std::asin(std::clamp(sunDir.y, -1.0f, 1.0f)) * 180.0f / kPi;
    c.sunAltitudeDeg = altDeg;
    // Below the horizon the daylight part is that of a Sun just above it, dimmed by depression.
    glm::vec3 lifted = sunDir;
    const float minSin = std::sin(1.0f * kPi / 180.0f);
    if (lifted.y < minSin) {
        glm::vec2 h(lifted.x, lifted.z);
        const float len = glm::length(h);
        // A Sun straight below has no azimuth, so +z stands in. Otherwise the azimuth is kept and
        // cosMin below restores unit length at the new height.
        h = len > 1e-6f ? h / len : glm::vec2(0, 1);
        const float cosMin = std::sqrt(1 - minSin * minSin);
        lifted = glm::vec3(h.x * cosMin, minSin, h.y * cosMin);
    }
    c.sunDir = lifted;
    const float thetaS = std::acos(std::clamp(lifted.y, -1.0f, 1.0f));

    c.perez[0] = {0.1787f * T - 1.4630f, -0.0193f * T - 0.2592f, -0.0167f * T - 0.2608f};
    c.perez[1] = {-0.3554f * T + 0.4275f, -0.0665f * T + 0.0008f, -0.0950f * T + 0.0092f};
    c.perez[2] = {-0.0227f * T + 5.3251f, -0.0004f * T + 0.2125f, -0.0079f * T + 0.2102f};
    c.perez[3] = {0.1206f * T - 2.5771f, -0.0641f * T - 0.8989f, -0.0441f * T - 1.6537f};
    c.perez[4] = {-0.0670f * T + 0.3703f, -0.0033f * T + 0.0452f, -0.0109f * T + 0.0529f};

    const float chi = (4.0f / 9.0f - T / 120.0f) * (kPi - 2.0f * thetaS);
    // With turbidity 2.5 and the Sun lifted to one degree, chi is about 0.015 and Yz about 1.96.
    const float Yz = std::max(0.05f, (4.0453f * T - 4.9710f) * std::tan(chi) - 0.2155f * T + 2.4192f);
    const float t1 = thetaS, t2 = t1 * t1, t3 = t2 * t1;
    const float xz = T * T * (0.00166f * t3 - 0.00375f * t2 + 0.00209f * t1) +
                     T * (-0.02903f * t3 + 0.06377f * t2 - 0.03202f * t1 + 0.00394f) +
                     (0.11693f * t3 - 0.21196f * t2 + 0.06052f * t1 + 0.25886f);
    const float yz = T * T * (0.00275f * t3 - 0.00610f * t2 + 0.00317f * t1) +
                     T * (-0.04214f * t3 + 0.08970f * t2 - 0.04153f * t1 + 0.00516f) +
                     (0.15346f * t3 - 0.26756f * t2 + 0.06670f * t1 + 0.26688f);
    c.zenith = {Yz, xz, yz};
    const float cosS = std::cos(thetaS);
    // Looking straight up, the angle to the Sun equals the Sun's zenith angle. Evaluate divides by
    // this value, so its Perez ratio is 1 at the zenith.
    for (int k = 0; k < 3; ++k)
        c.norm[k] = Perez(1.0f, thetaS, cosS, c.perez[0][k], c.perez[1][k], c.perez[2][k], c.perez[3][k],
                          c.perez[4][k]);

    // Twilight: civil twilight keeps some light, nautical fades it, astronomical ends it.
    c.darkening = altDeg >= 0 ? 1.0f : std::exp(altDeg / 2.2f);
    // The exponential is about 0.065 at -6 degrees and still 0.0003 at -18, so full night is set
    // to zero outright.
    if (altDeg < -18.0f) c.darkening = 0;
    // The coloured glow of the Sun's side peaks with the Sun at the horizon.
    c.twilight = std::clamp(1.0f - std::abs(altDeg + 2.0f) / 9.0f, 0.0f, 1.0f);
    // The twilight strength above is 1 at -2 degrees and reaches 0 at 7 and at -11.
    c.overcast = profile.overcast;
    return c;
}

glm::vec3 Evaluate(const SkyCoefficients& c, glm::vec3 dir) {
    dir = glm::normalize(dir);
    const float up = std::max(dir.y, 0.0f);
    // A direction below the horizon is lifted to just above it at the same azimuth, which gives it
    // the horizon's colour.
    const glm::vec3 d = glm::normalize(glm::vec3(dir.x, std::max(dir.y, 0.001f), dir.z));
    const float cosGamma = std::clamp(glm::dot(d, c.sunDir), -1.0f, 1.0f);
    const float gamma = std::acos(cosGamma);
    glm::vec3 v;
    for (int k = 0; k < 3; ++k)
        v[k] = c.zenith[k] *
               Perez(d.y, gamma, cosGamma, c.perez[0][k], c.perez[1][k], c.perez[2][k], c.perez[3][k],
                     c.perez[4][k]) /
               c.norm[k];
    const glm::vec2 hs(c.sunDir.x, c.sunDir.z), hd(d.x, d.z);
    // Compares azimuths: 1 on the Sun's side, -1 opposite, and 0 for a view straight up, which has
    // no azimuth.
    const float towardSun = glm::length(hd) > 1e-5f ? glm::dot(glm::normalize(hd), glm::normalize(hs)) : 0.0f;
    // Weight of the horizon effects: 1 at the horizon, about 0.05 at 30 degrees up.
    const float low = std::exp(-up * 6.0f);
    // v is ordered (Y, x, y), so the luminance in v.x goes last.
    glm::vec3 rgb = XyYToRgb(v.y, v.z, v.x) * kExposure * c.darkening;
    // With the Sun down the sky's light comes through ozone: blue overhead, red low on the
    // Sun's side.
    const float sunSide = low * std::pow(std::max(towardSun, 0.0f), 2.0f);
    // The tint's weight follows the darkness: none while darkening is 1, 0.9 once it is 0.
    rgb *=
        glm::mix(glm::vec3(1), glm::mix(glm::vec3(0.35f, 0.6f, 1.5f), glm::vec3(1.1f, 0.5f, 0.25f), sunSide),
                 (1.0f - c.darkening) * 0.9f);
    // Clouds: a grey veil of the sky's mean brightness.
    const float grey = c.zenith.x * kExposure * 1.3f * c.darkening;
    // An overcast of 0.85 leaves 15 percent of the clear sky's colour.
    rgb = glm::mix(rgb, glm::vec3(grey * 0.92f, grey * 0.95f, grey), c.overcast);
    // By day the horizon's haze is a pale blue-white (the model alone greys it toward purple).
    const float haze = low * 0.5f * (1.0f - c.twilight);
    const float hazeLum = glm::dot(rgb, glm::vec3(0.3f, 0.5f, 0.2f));
    rgb = glm::mix(rgb, hazeLum * glm::vec3(0.85f, 0.93f, 1.08f), haze);
    // Twilight glow: orange low on the Sun's side, a purple band opposite.
    const glm::vec3 glow = glm::vec3(1.0f, 0.32f, 0.08f) * std::pow(std::max(towardSun, 0.0f), 3.0f) * low +
                           glm::vec3(0.35f, 0.22f, 0.4f) * std::max(-towardSun, 0.0f) * low * 0.35f;
    // The glow is added after the veil, so clouds must weaken it here: an overcast of 0.85 leaves
    // about 40 percent of it.
    rgb += glow * c.twilight * 0.2f * (1.0f - c.overcast * 0.7f);
    rgb = glm::pow(Tone(rgb), glm::vec3(kGamma));
    // Taken per channel, so a sky darkened to black still shows the night colour.
    return glm::max(rgb, kNightColor);
}

}  // namespace skymodel
