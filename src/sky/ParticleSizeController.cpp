/*
 * Scales the star's particle to the view each frame: Start finds the camera and sizes the
 * one-element buffer, and Update reads the particle into it, changes its size and writes it back.
 */
#include "sky/ParticleSizeController.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

void ParticleSizeController::Start() {
    cam = engine::Camera::main();
    if (!particleSystem) particleSystem = GetComponent<engine::ParticleSystem>();
    particles.assign(1, engine::Particle{});
}

void ParticleSizeController::Update() {
    engine::ParticleSystem* ps = particleSystem.get();
    engine::Camera* c = cam.get();
    if (!ps || !c) return;
    const float pixelHeight = static_cast<float>(c->pixelHeight());
    const float distance = glm::distance(c->transform()->position(), ps->transform()->position());
    const float viewHeight = distance * 2.0f * std::tan(glm::radians(c->fieldOfView) * 0.5f);
    // pixelHeight cancels out. At distance 10 with a 90 degree field of view, viewHeight is 20, so
    // a base of 5 gives 100.
    const float size = baseStarSize / pixelHeight * viewHeight * pixelHeight;
    const int n = ps->GetParticles(particles);
    if (n > 0) particles[0].startSize = size;
    engine::Log::Debug("{}", size);
    ps->SetParticles(std::span<const engine::Particle>(particles.data(), static_cast<size_t>(n)));
}
