#pragma once

// A body of the 3D view, as its template "3DView/Prefab/<PlanetName>" names it: a sphere with the
// body's map ("map", a texture resource), lit from the Sun's direction, and for Saturn a ring of
// the radial profile "rings" between "ringInner" and "ringOuter" body radii. It builds its meshes
// and materials when it wakes and frees them when it goes.

#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine {
class Material;
class Mesh;
}  // namespace engine

class Body3D : public engine::Behaviour<Body3D> {
public:
    std::string map, rings;
    float radius = 2.0f;  // scene units of the 3D view
    float ringInner = 1.24f, ringOuter = 2.27f;
    bool emissive = false;  // the Sun: its map unlit
    // The body's north pole, J2000 right ascension and declination in degrees (IAU WGCCRE 2015);
    // the sphere's pole is its y axis, the map's centre meridian its -z direction, east to its +x.
    glm::vec2 pole{0, 90};

    // Registers the component for templates (once at start-up).
    static void Register();

    void Awake() override;
    void OnDestroy() override;
    // World direction towards the Sun, for the body and its rings.
    void SetLightDirection(glm::vec3 towardsSun);

    engine::Ref<engine::Material> bodyMaterial, ringMaterial;

private:
    engine::Ref<engine::Mesh> sphere_, ring_;
};
