/*
 * Simulates particles on the CPU and rebuilds them as one mesh of quads for the camera being
 * drawn. Update and Simulate both advance through Step, which ages and moves the living, drops the
 * dead and then emits through EmitOne; Emit calls EmitOne directly. Random numbers come from
 * Random01, which seeds the generator on its first draw. PrepareForCamera fills the mesh that
 * DrawGeometry draws, so it has to run first for each camera.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/mat3x3.hpp>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Shader.h"

namespace engine {
namespace {

Material* DefaultParticleMaterial() {
    static Ref<Material> material;
    if (!material) {
        Shader* s = Shader::Find("engine/UnlitTransparent");
        // Nothing is cached on this path, so a later call looks for the shader again.
        if (!s) return nullptr;
        material = Ref<Material>(NewObject<Material>(s));
        material->name = "Default-Particle";
    }
    return material.get();
}

}  // namespace

// Copies the settings but no running state: the copy starts with no particles, a zero clock and an
// unseeded generator. A new setting has to be added to this list, or copies fall back to its
// default.
ParticleSystem::ParticleSystem(const ParticleSystem& o)
    : Behaviour<ParticleSystem, Renderer>(o),
      rateOverTime(o.rateOverTime),
      startLifetime(o.startLifetime),
      startSize(o.startSize),
      startColor(o.startColor),
      startVelocity(o.startVelocity),
      shapeExtents(o.shapeExtents),
      maxParticles(o.maxParticles),
      playOnAwake(o.playOnAwake),
      simulationSpace(o.simulationSpace),
      randomSeed(o.randomSeed),
      useAutoRandomSeed(o.useAutoRandomSeed) {}

void ParticleSystem::Awake() {
    if (!sharedMaterial()) SetSharedMaterial(DefaultParticleMaterial());
    if (playOnAwake) Play();
}

void ParticleSystem::Update() {
    if (playing_) Step(Time::deltaTime());
}

void ParticleSystem::Play() {
    // From the start, the seed is taken at the first step, so settings made after Play count.
    if (!playing_ && particles_.empty() && time_ == 0.0) seeded_ = false;
    playing_ = true;
    emitting_ = true;
}

// Without `clear`, playing_ stays true while particles live, so Update keeps moving them; Step
// resets it once the last one has died.
void ParticleSystem::Stop(bool clear) {
    emitting_ = false;
    if (clear || particles_.empty()) {
        Clear();
        playing_ = false;
    }
}

void ParticleSystem::Clear() {
    particles_.clear();
}

// Runs the whole span as one Step whether or not the system is playing, and leaves playing_ unset,
// so a system that was not playing does not carry on by itself afterwards.
void ParticleSystem::Simulate(float seconds, bool restart) {
    if (restart) {
        particles_.clear();
        time_ = 0.0;
        emitDebt_ = 0.0;
        emitting_ = true;
        seeded_ = false;
    }
    Step(seconds);
}

float ParticleSystem::Random01() {
    if (!seeded_) {
        // The drawn seed is written back to randomSeed, so the run can be repeated by turning
        // useAutoRandomSeed off.
        if (useAutoRandomSeed) randomSeed = std::random_device{}();
        rng_.seed(randomSeed);
        seeded_ = true;
    }
    // 24 bits: every value exact in a float, the same on every platform.
    return static_cast<float>(rng_() >> 8) * (1.0f / 16777216.0f);
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne(0.0f);
}

void ParticleSystem::EmitOne(float age) {
    // Tested before the draws, so a particle dropped by the cap uses up no random numbers.
    if (particleCount() >= maxParticles) return;
    Particle p;
    // Always the same draws in the same order, so one seed gives one sequence.
    p.startLifetime = startLifetime.At(Random01());
    p.startSize = startSize.At(Random01());
    p.startColor = startColor.At(Random01());
    glm::vec3 v, start;
    for (int axis = 0; axis < 3; ++axis)
        v[axis] = startVelocity.min[axis] + (startVelocity.max[axis] - startVelocity.min[axis]) * Random01();
    // Maps a draw from 0..1 to -1..1: with an extent of 2, a draw of 0.75 gives 1.
    for (int axis = 0; axis < 3; ++axis) start[axis] = shapeExtents[axis] * (2.0f * Random01() - 1.0f);
    p.remainingLifetime = p.startLifetime - age;
    // A particle that would already have died within the step is dropped, but after its nine
    // draws, so the sequence for later ones is unchanged.
    if (p.remainingLifetime <= 0.0f) return;
    if (simulationSpace == ParticleSystemSimulationSpace::World && transform()) {
        const glm::mat4 m = transform()->localToWorldMatrix();
        start = glm::vec3(m * glm::vec4(start, 1.0f));
        // The 3x3 part turns and scales the velocity but leaves out the translation, which must
        // not affect a direction.
        v = glm::mat3(m) * v;
    }
    p.velocity = v;
    p.position = start + v * age;
    particles_.push_back(p);
}

void ParticleSystem::Step(double dt) {
    // Written as a negation so that NaN is turned away along with zero and negative steps.
    if (!(dt > 0.0)) return;
    const float fdt = static_cast<float>(dt);
    for (Particle& p : particles_) {
        p.remainingLifetime -= fdt;
        p.position += p.velocity * fdt;
    }
    // Runs before emission, so dead particles free their places under maxParticles, and new ones,
    // already moved by their age, are not moved twice.
    std::erase_if(particles_, [](const Particle& p) { return p.remainingLifetime <= 0.0f; });
    if (emitting_ && rateOverTime > 0.0f) {
        // With rate 10, dt 0.25 and no debt, due is 2.5: two particles fall due at 0.1 and 0.2,
        // with ages 0.15 and 0.05, and 0.5 is carried over. The next step's first one is then due
        // at 0.05.
        const double due = emitDebt_ + static_cast<double>(rateOverTime) * dt;
        const double whole = std::floor(due);
        // The k-th particle falls due when the debt reaches k + 1, part way through the step.
        for (double k = 0; k < whole; ++k) {
            const double dueAt = (k + 1.0 - emitDebt_) / rateOverTime;
            EmitOne(static_cast<float>(dt - dueAt));
        }
        emitDebt_ = due - whole;
    }
    time_ += dt;
    if (!emitting_ && particles_.empty()) playing_ = false;
}

int ParticleSystem::GetParticles(std::span<Particle> out) const {
    const size_t n = std::min(out.size(), particles_.size());
    std::copy_n(particles_.begin(), n, out.begin());
    return static_cast<int>(n);
}

void ParticleSystem::SetParticles(std::span<const Particle> in) {
    // A negative maxParticles counts as zero; cast directly to size_t it would become a huge
    // limit.
    const size_t n = std::min(in.size(), static_cast<size_t>(std::max(maxParticles, 0)));
    particles_.assign(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(n));
}

glm::vec3 ParticleSystem::WorldPosition(const Particle& p) const {
    if (simulationSpace == ParticleSystemSimulationSpace::World || !transform()) return p.position;
    return glm::vec3(transform()->localToWorldMatrix() * glm::vec4(p.position, 1.0f));
}

Bounds ParticleSystem::worldBounds(bool& hasBounds) const {
    hasBounds = !particles_.empty();
    if (!hasBounds) return {};
    // Starts at the first particle, since a box started at the origin would stretch to include it.
    Bounds b{WorldPosition(particles_[0]), glm::vec3(0.0f)};
    float largest = 0.0f;
    for (const Particle& p : particles_) {
        b.Encapsulate(WorldPosition(p));
        largest = std::max(largest, std::abs(p.startSize));
    }
    b.extents += glm::vec3(largest * 0.5f);
    return b;
}

bool ParticleSystem::PrepareForCamera(const DrawContext& ctx) {
    if (particles_.empty()) return false;
    // The camera's right and up in the world: the first two rows of its view rotation.
    const glm::vec3 right(ctx.view[0][0], ctx.view[1][0], ctx.view[2][0]);
    const glm::vec3 up(ctx.view[0][1], ctx.view[1][1], ctx.view[2][1]);
    std::vector<glm::vec3> verts;
    std::vector<glm::vec2> uvs;
    std::vector<glm::vec4> colors;
    std::vector<std::uint32_t> idx;
    verts.reserve(particles_.size() * 4);
    uvs.reserve(particles_.size() * 4);
    colors.reserve(particles_.size() * 4);
    idx.reserve(particles_.size() * 6);
    const glm::mat4 m = transform()->localToWorldMatrix();
    const bool local = simulationSpace == ParticleSystemSimulationSpace::Local;
    for (const Particle& p : particles_) {
        const glm::vec3 c = local ? glm::vec3(m * glm::vec4(p.position, 1.0f)) : p.position;
        // The size is applied along the camera's axes in world space, so the object's scale
        // spreads local particles apart without enlarging their quads.
        const glm::vec3 r = right * (p.startSize * 0.5f), u = up * (p.startSize * 0.5f);
        // Index of this quad's first corner: the third particle has k = 8 and gives the triangles
        // 8, 10, 9 and 8, 11, 10.
        const auto k = static_cast<std::uint32_t>(verts.size());
        verts.insert(verts.end(), {c - r - u, c + r - u, c + r + u, c - r + u});
        uvs.insert(uvs.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        colors.insert(colors.end(), 4, p.startColor);
        // Clockwise seen from the camera, like the engine's quad.
        idx.insert(idx.end(), {k, k + 2, k + 1, k, k + 3, k + 2});
    }
    if (!quads_) {
        quads_ = std::make_unique<Mesh>();
        quads_->name = "ParticleQuads";
    }
    quads_->SetVertices(std::move(verts));
    quads_->SetUVs(std::move(uvs));
    quads_->SetColors(std::move(colors));
    quads_->SetTriangles(std::move(idx));
    return true;
}

void ParticleSystem::DrawGeometry(const DrawContext&) {
    if (quads_) quads_->Draw();
}

}  // namespace engine
