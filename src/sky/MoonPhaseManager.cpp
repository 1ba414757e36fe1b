/*
 * Turns the phase and the scene places of Moon, Sun and camera into numbers on the Moon's
 * material. UpdateMoonPhase stores the clamped phase and then runs UpdateMoonAngle, which can also
 * run alone and then reuses the stored phase. Places and renderer come from SunSystemManager, so
 * both do nothing until the Moon's renderer exists.
 */
#include "sky/MoonPhaseManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/base/Global.h"
#include "astro/UtilsAstro.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "sky/SunSystemManager.h"

float MoonPhaseManager::ClampPhase(double phase) {
    return std::clamp(static_cast<float>(phase), 0.03f, 0.97f);
}

void MoonPhaseManager::UpdateMoonPhase(DateTime) {
    if (!SunSystemManager::Instance().moonMR) return;
    _moonPhase = ClampPhase(UtilsAstro::GetMoonIllum(UtilsAstro::SkyTime()).phase);
    UpdateMoonAngle();
}

float MoonPhaseManager::AngleInPlane(glm::vec3 v1, glm::vec3 v2, glm::vec3 axis) {
    const float lengths = glm::length(v1) * glm::length(v2);
    if (lengths < 1e-15f) return 0;
    // Rounding can push the quotient just past 1 or -1, where acos would give NaN.
    const float c = std::clamp(glm::dot(v1, v2) / lengths, -1.0f, 1.0f);
    float angle = std::acos(c) * engine::Mathf::Rad2Deg;
    // acos yields only 0 to 180, so the cross product tells the side: 90 becomes 270 when it
    // points along the axis.
    if (glm::dot(engine::Vec3::Cross(v1, v2), engine::Vec3::Normalize(axis)) > 0) angle = 360.0f - angle;
    return angle;
}

float MoonPhaseManager::AngleOffset(glm::vec3 moonPos, glm::vec3 sunPos, glm::vec3 cameraPos,
                                    glm::vec3 cameraUp, float phase) {
    const glm::vec3 s = engine::Vec3::Normalize(sunPos - moonPos);
    const glm::vec3 v = engine::Vec3::Normalize(cameraPos - moonPos);
    const glm::vec3 r = engine::Vec3::Normalize(engine::Vec3::Cross(cameraUp, v));
    // Takes the part along the line of sight out of the Sun's direction, leaving the direction as
    // it lies across the disc.
    const glm::vec3 p = engine::Vec3::SqrMagnitude(v) < std::numeric_limits<float>::epsilon()
                            ? s
                            : s - v * engine::Vec3::Dot(s, v);
    const float m = AngleInPlane(p, r, v);
    // The half turn is not wrapped: 270 in the first half of the cycle gives 450.
    return phase < 0.5f ? m + 180.0f : m;
}

void MoonPhaseManager::UpdateMoonAngle() {
    auto& sun = SunSystemManager::Instance();
    engine::MeshRenderer* mr = sun.moonMR.get();
    if (!mr || !mr->sharedMaterial()) return;
    engine::Material* m = mr->sharedMaterial();
    m->SetFloat("_MoonPhase", _moonPhase);
    glm::vec3 camPos(0), camUp(0, 1, 0);
    if (engine::Camera* cam = Global::GetCamera()) {
        camPos = cam->transform()->position();
        camUp = cam->transform()->up();
    }
    m->SetFloat("_AngleOffset", AngleOffset(sun.moonPosition, sun.sunPosition, camPos, camUp, _moonPhase));
    m->SetFloat("_ShadowAlpha", 0.0f);
    // The map's north towards the sky's pole as seen on the screen (radians from the screen's right).
    const glm::vec3 v = engine::Vec3::Normalize(camPos - sun.moonPosition);
    const glm::vec3 right = engine::Vec3::Normalize(engine::Vec3::Cross(v, camUp));
    // camUp need not be square to the line of sight, so the screen's up is rebuilt from right and
    // v. The length of pole cancels in atan2.
    const glm::vec3 up = engine::Vec3::Cross(right, v);
    const glm::vec3 pole = UtilsAstro::EarthAxis - v * engine::Vec3::Dot(UtilsAstro::EarthAxis, v);
    m->SetFloat("_MoonNorth", std::atan2(engine::Vec3::Dot(pole, up), engine::Vec3::Dot(pole, right)));
}
