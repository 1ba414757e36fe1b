/*
 * On a secondary click in developer mode, sends a camera ray out to the star sphere's radius,
 * turns the point's direction into altitude and azimuth, then into equatorial coordinates for the
 * observer's place and sky time.
 */
#include "sky/ScreenToRADecConverter.h"

#include <cmath>

#include <SDL.h>
#include <fmt/format.h>

#include "app/base/Global.h"
#include "astro/ScreenToSky.h"
#include "astro/UtilsAstro.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"

void ScreenToRADecConverter::Update() {
    if (!engine::Input::GetMouseButtonDown(1)) return;
    if (developerMode) ConvertScreenToRADec(glm::vec2(engine::Input::mousePosition()));
}

bool ScreenToRADecConverter::ScreenToRaDec(glm::vec2 screenPos, double& raHours, double& decDeg) {
    // Looked up again while the reference is empty, so a call can succeed once a camera exists.
    if (!_mainCamera) _mainCamera = Global::GetCamera();
    if (!_mainCamera) return false;
    const engine::Ray ray = _mainCamera->ScreenPointToRay(screenPos);
    const glm::vec3 p = ray.GetPoint(Global::SphereRadius);
    const float len = glm::length(p);
    // Too short to give a direction; raHours and decDeg are left untouched.
    if (len < 1e-5f) return false;
    const glm::vec3 u = p / len;
    const double alt = std::asin(double(u.y)) * 57.29577951308232;
    // Measured from +z towards +x: u = (-1, 0, 0) gives -90, which becomes 270.
    double az = std::atan2(double(u.x), double(u.z)) * 57.29577951308232;
    if (az < 0) az += 360.0;
    ScreenToSky::CalculateEquatorialCoordinates(alt, az, UtilsAstro::m_Latitude, UtilsAstro::m_Longitude,
                                                UtilsAstro::SkyTime(), raHours, decDeg);
    return true;
}

void ScreenToRADecConverter::ConvertScreenToRADec(glm::vec2 screenPos) {
    if (!developerMode) return;
    double ra = 0, dec = 0;
    if (!ScreenToRaDec(screenPos, ra, dec)) return;
    SDL_SetClipboardText(fmt::format("{:.5f};{:.5f}", ra, dec).c_str());
    engine::Log::Debug("ScreenPos: ({}, {}) -> RA: {}, Dec: {}", screenPos.x, screenPos.y, ra, dec);
}
