#pragma once
#include <cstdint>
#include <memory>
#include <random>
#include <span>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/Renderer.h"

namespace engine {

// One particle, in the system's simulation space.
struct Particle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};  // units per second
    float startSize = 1.0f;    // across, world units
    glm::vec4 startColor{1.0f};
    float startLifetime = 1.0f;  // seconds
    float remainingLifetime = 1.0f;
    float age() const { return startLifetime - remainingLifetime; }
};

// A value picked evenly between two (the same value when both are equal).
template <class T>
struct RandomBetween {
    T min;
    T max;
    RandomBetween(T v) : min(v), max(v) {}
    RandomBetween(T a, T b) : min(a), max(b) {}
    T At(float t) const { return min + (max - min) * t; }
};

enum class ParticleSystemSimulationSpace { Local, World };

// Emits particles at a rate, moves each at its start velocity until its lifetime ends, and
// draws them as camera-facing quads (uv 0..1, vertex colour = start colour) in one draw with
// the renderer's material ("engine/UnlitTransparent" when none is set). Time comes from the
// engine's clock: Update advances by Time::deltaTime while playing, so a fixed clock gives the
// same particles every run once the seed is fixed (useAutoRandomSeed = false). The k-th
// particle of a step is emitted at its own moment within the step and moved for the rest of it.
class ParticleSystem : public Behaviour<ParticleSystem, Renderer> {
public:
    ParticleSystem() = default;
    ParticleSystem(const ParticleSystem& other);

    // --- emitter ---
    float rateOverTime = 10.0f;  // particles per second
    RandomBetween<float> startLifetime{5.0f};
    RandomBetween<float> startSize{1.0f};
    RandomBetween<glm::vec4> startColor{glm::vec4(1.0f)};
    RandomBetween<glm::vec3> startVelocity{glm::vec3(0.0f, 0.0f, 5.0f)};  // each axis picked alone
    glm::vec3 shapeExtents{0.0f};  // half-size of the box particles start in, local; 0: one point
    int maxParticles = 1000;       // emission beyond it is dropped
    bool playOnAwake = true;
    // Local: particles move with the object (positions and velocities are local to it);
    // World: they stay where they were emitted.
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    std::uint32_t randomSeed = 0;
    bool useAutoRandomSeed = true;  // a new seed at every Play from the start

    void Play();
    // Stops emitting; the particles live on unless `clear`.
    void Stop(bool clear = false);
    void Clear();
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && emitting_; }
    // Emits `count` particles now (playing or not).
    void Emit(int count);
    // Advances by `seconds`; `restart` first clears and reseeds (the same particles as a run from
    // the start).
    void Simulate(float seconds, bool restart = false);
    float time() const { return static_cast<float>(time_); }

    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Copies up to out.size() particles; returns how many.
    int GetParticles(std::span<Particle> out) const;
    // Replaces the particles with these (at most maxParticles).
    void SetParticles(std::span<const Particle> in);

    void Awake() override;
    void Update() override;

    Bounds worldBounds(bool& hasBounds) const override;
    glm::mat4 localToWorld() const override { return glm::mat4(1.0f); }  // quads are built in world space
    bool PrepareForCamera(const DrawContext& ctx) override;
    void DrawGeometry(const DrawContext& ctx) override;

private:
    float Random01();
    void EmitOne(float age);
    void Step(double dt);
    glm::vec3 WorldPosition(const Particle& p) const;

    std::vector<Particle> particles_;
    std::mt19937 rng_;
    double time_ = 0.0;
    double emitDebt_ = 0.0;  // particles due but not yet emitted (fraction)
    bool playing_ = false;
    bool emitting_ = false;
    bool seeded_ = false;
    std::unique_ptr<Mesh> quads_;
};

}  // namespace engine
