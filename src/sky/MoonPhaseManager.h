#pragma once
// The Moon's phase on its disc: the phase of the Moon's illumination (the Moon library of the
// observer frame) for the sky time, and the angle that turns the lit side towards the Sun as
// seen from the camera. Writes the Moon material's "_MoonPhase", "_AngleOffset", "_ShadowAlpha"
// and "_MoonNorth" (the map's north turned to the sky's pole on the screen).

#include <glm/glm.hpp>

#include "app/base/Singleton.h"
#include "astro/DateTime.h"

class MoonPhaseManager : public Singleton<MoonPhaseManager> {
public:
    void Start() {}
    void Update() {}

    float _moonPhase = 0;  // fraction of the synodic cycle, clamped to [0.03, 0.97]

    // Takes the phase for the sky time (the moment every layer follows; `dateTime`, the time
    // panel's local time, is the same moment) and turns the lit side. Nothing before the
    // solar system's first time step.
    void UpdateMoonPhase(DateTime dateTime);
    // Writes the Moon material from the Sun's and the Moon's positions and the main camera.
    void UpdateMoonAngle();
    // The angle from v1 to v2 (degrees, [0, 360)) about `axis`: the unsigned angle, replaced by
    // 360 minus it when v1 x v2 points along the axis; 0 for (near) zero vectors.
    static float AngleInPlane(glm::vec3 v1, glm::vec3 v2, glm::vec3 axis);
    // "_AngleOffset" for a camera (position, up) and the Moon's and the Sun's scene positions.
    static float AngleOffset(glm::vec3 moonPos, glm::vec3 sunPos, glm::vec3 cameraPos, glm::vec3 cameraUp,
                             float phase);
    static float ClampPhase(double phase);

private:
    friend class Singleton<MoonPhaseManager>;
    MoonPhaseManager() = default;
};
