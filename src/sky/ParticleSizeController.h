#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"

// Keeps a one-particle star the same size on screen whatever the field of view: every frame its
// particle's start size becomes baseStarSize × (the view's height at the system's distance).
class ParticleSizeController : public engine::Behaviour<ParticleSizeController> {
public:
    engine::Ref<engine::ParticleSystem> particleSystem;  // its own object's when none is set
    float baseStarSize = 5.0f;
    engine::Ref<engine::Camera> cam;
    std::vector<engine::Particle> particles;  // one element

    void Start() override;
    void Update() override;
};
