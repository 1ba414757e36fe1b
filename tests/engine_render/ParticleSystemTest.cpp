// Particle systems: emission and motion stepped exactly, seeded randomness, and the one-draw
// billboards read back from the screen.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "RenderTestScene.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderPipeline.h"

namespace {

using engine::Particle;
using engine::ParticleSystem;
using rt::Px;
using rt::RenderTest;

// The seed is fixed at 7, so random values repeat from run to run. Time reaches the particles
// through the test's own Simulate calls, or through app->Step after Play.
ParticleSystem* MakeSystem(glm::vec3 at, const char* name = "particles") {
    auto* go = engine::GameObject::Create(name);
    go->transform()->SetPosition(at);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->useAutoRandomSeed = false;
    ps->randomSeed = 7;
    ps->playOnAwake = false;
    return ps;
}

// Compares floats with != and no tolerance, in list order, so two systems match when they did the
// same arithmetic in the same sequence. Checking the sizes first keeps b[i] in range.
bool SameParticles(const std::vector<Particle>& a, const std::vector<Particle>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].position != b[i].position || a[i].velocity != b[i].velocity ||
            a[i].startSize != b[i].startSize || a[i].startColor != b[i].startColor ||
            a[i].startLifetime != b[i].startLifetime)
            return false;
    return true;
}

TEST_F(RenderTest, ParticlesAreEmittedAtTheRateAndMoveForTheirOwnAge) {
    ParticleSystem* ps = MakeSystem({1, 2, 3});
    ps->rateOverTime = 10;
    ps->startLifetime = 10.0f;
    ps->startVelocity = glm::vec3(0, 0, 2);
    // 65 steps of 1/60 s: 1.083 s, so ten particles, the i-th due at (i + 1) / 10 s.
    for (int i = 0; i < 65; ++i) ps->Simulate(1.0f / 60.0f);
    // 1.083 s at 10 a second makes 10.83 due, so ten; the 10 s lifetime keeps the first from dying
    // meanwhile.
    ASSERT_EQ(ps->particleCount(), 10);
    const double elapsed = 65.0 / 60.0;
    for (int i = 0; i < 10; ++i) {
        const Particle& p = ps->particles()[static_cast<size_t>(i)];
        // Particle 0 was due at 0.1 s, so its age is 0.983 s and its z 1.967; particle 9 has age
        // 0.083 s and z 0.167. The tolerance is far below a step of 0.0167 s, so an age one step
        // off fails.
        const double age = elapsed - (i + 1) / 10.0;
        EXPECT_NEAR(p.age(), age, 1e-4) << i;
        EXPECT_NEAR(p.position.z, 2.0 * age, 1e-4) << i;  // local to the emitter
        EXPECT_EQ(p.position.x, 0.0f);
    }
    bool has = false;
    const engine::Bounds b = ps->worldBounds(has);
    ASSERT_TRUE(has);
    EXPECT_NEAR(b.center.x, 1.0f, 1e-5);  // the emitter's place
    // The lowest z belongs to the youngest particle, due at 1.0 s: 3 + 2 * 0.083 - 0.5 = 2.667,
    // where 0.5 is the margin the bounds keep round its centre.
    EXPECT_NEAR(b.min().z, 3.0f + 2.0f * (elapsed - 1.0) - 0.5f, 1e-4);

    // Lifetimes end: the steady count is rate × lifetime.
    ps->startLifetime = 0.5f;
    ps->Simulate(0.0f, true);
    for (int i = 0; i < 600; ++i) ps->Simulate(1.0f / 60.0f);
    // 10 a second times 0.5 s is 5, but the birth due at 10 s sits on the edge of the last step,
    // and rounding in the summed float steps may leave it out.
    EXPECT_GE(ps->particleCount(), 4);
    EXPECT_LE(ps->particleCount(), 5);
    for (const Particle& p : ps->particles()) EXPECT_GT(p.remainingLifetime, 0.0f);

    // The cap drops emission beyond it; Stop lets the living ones die, then the system ends.
    ps->maxParticles = 3;
    ps->Simulate(0.0f, true);
    // Four are due by now, at 0.1, 0.2, 0.3 and 0.4 s; the cap of 3 drops the last.
    ps->Simulate(0.4f);
    EXPECT_EQ(ps->particleCount(), 3);
    ps->Play();
    ps->Stop();
    // A stopped system counts as playing for as long as particles live, though it emits no more.
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_FALSE(ps->isEmitting());
    ps->Simulate(0.35f);  // lifetimes left were 0.2, 0.3 and 0.4 s
    EXPECT_EQ(ps->particleCount(), 1);
    ps->Simulate(0.1f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(RenderTest, ParticlesOfOneSeedAreTheSameEveryRun) {
    auto configure = [](ParticleSystem* ps, std::uint32_t seed) {
        ps->randomSeed = seed;
        ps->rateOverTime = 50;
        ps->startLifetime = {3.0f, 4.0f};  // none ends within the run
        ps->startSize = {0.1f, 0.4f};
        ps->startColor = {glm::vec4(1, 0, 0, 1), glm::vec4(0, 0, 1, 1)};
        ps->startVelocity = {glm::vec3(-1, -1, 1), glm::vec3(1, 1, 3)};
        ps->shapeExtents = {2, 0, 0};
        for (int i = 0; i < 125; ++i) ps->Simulate(1.0f / 60.0f);
    };
    ParticleSystem* a = MakeSystem({0, 0, 10}, "a");
    ParticleSystem* b = MakeSystem({0, 0, 10}, "b");
    ParticleSystem* c = MakeSystem({0, 0, 10}, "c");
    configure(a, 7);
    configure(b, 7);
    configure(c, 8);
    ASSERT_EQ(a->particleCount(), 104);  // 50 a second for 2.083 s
    EXPECT_TRUE(SameParticles(a->particles(), b->particles()));
    EXPECT_FALSE(SameParticles(a->particles(), c->particles()));
    for (const Particle& p : a->particles()) {
        EXPECT_GE(p.startSize, 0.1f);
        EXPECT_LE(p.startSize, 0.4f);
        EXPECT_GE(p.velocity.z, 1.0f);
        EXPECT_LE(p.velocity.z, 3.0f);
        // One random factor serves the whole colour: at 0.25 it is (0.75, 0, 0.25), so red and
        // blue add up to 1. Separate draws per channel would break this.
        EXPECT_NEAR(p.startColor.r + p.startColor.b, 1.0f, 1e-5);
        // Taking off the way travelled since birth gives back the spawn point, which lies within 2
        // on either side of the emitter; 1e-4 allows for summed float steps.
        EXPECT_LE(std::abs(p.position.x - p.velocity.x * p.age()), 2.0f + 1e-4);
    }
    // A restart gives the sequence again.
    const std::vector<Particle> first = a->particles();
    // The list was copied into first, so the comparison below still has the old run once the
    // restart has replaced the live particles.
    a->Simulate(0.0f, true);
    for (int i = 0; i < 125; ++i) a->Simulate(1.0f / 60.0f);
    EXPECT_TRUE(SameParticles(first, a->particles()));
}

TEST_F(RenderTest, LocalParticlesMoveWithTheEmitterWorldOnesStay) {
    ParticleSystem* local = MakeSystem({0, 0, 10}, "local");
    ParticleSystem* world = MakeSystem({0, 0, 10}, "world");
    world->simulationSpace = engine::ParticleSystemSimulationSpace::World;
    // Emitted at x = 0 with no velocity, then the emitter moves to x = 5: a shift in the bounds
    // can come from the simulation space alone.
    for (ParticleSystem* ps : {local, world}) {
        ps->startVelocity = glm::vec3(0);
        ps->Emit(1);
        ps->transform()->SetPosition({5, 0, 10});
    }
    bool has = false;
    EXPECT_NEAR(local->worldBounds(has).center.x, 5.0f, 1e-5);
    EXPECT_NEAR(world->worldBounds(has).center.x, 0.0f, 1e-5);
    // A turned emitter sends world particles along its own forward.
    world->transform()->SetRotation(engine::Quat::Euler(0, 90, 0));
    // The velocity is given in the emitter's frame; the 90 degree yaw carries +z onto +x, hence x
    // = 1 below. Clear makes the new particle the one at index 0.
    world->startVelocity = glm::vec3(0, 0, 1);
    world->Clear();
    world->Emit(1);
    EXPECT_NEAR(world->particles()[0].velocity.x, 1.0f, 1e-5);
}

TEST_F(RenderTest, PlayingParticlesFollowTheFixedClock) {
    ParticleSystem* ps = MakeSystem({0, 0, 10});
    ps->rateOverTime = 30;
    ps->startVelocity = glm::vec3(0, 1, 0);
    ps->Play();
    app->Step(21);  // 0.35 s at 60 frames a second
    ASSERT_EQ(ps->particleCount(), 10);
    // The first was due at 1/30 s, so after 21 frames it is 0.317 s old and, at 1 unit a second,
    // 0.317 up.
    EXPECT_NEAR(ps->particles()[0].position.y, 21.0 / 60.0 - 1.0 / 30.0, 1e-4);
    // The same as simulating the same steps by hand.
    ParticleSystem* twin = MakeSystem({0, 0, 10}, "twin");
    twin->rateOverTime = 30;
    twin->startVelocity = glm::vec3(0, 1, 0);
    for (int i = 0; i < 21; ++i) twin->Simulate(1.0f / 60.0f);
    EXPECT_TRUE(SameParticles(ps->particles(), twin->particles()));
    // A particle read, changed and written back (how a size controller works).
    Particle one[1];
    // The array's length bounds the read: ten live, one is copied out. Writing that one back
    // replaces the whole list, so the count drops to 1.
    ASSERT_EQ(ps->GetParticles(one), 1);
    one[0].startSize = 3.0f;
    ps->SetParticles(one);
    ASSERT_EQ(ps->particleCount(), 1);
    EXPECT_EQ(ps->particles()[0].startSize, 3.0f);
}

TEST_F(RenderTest, ParticlesAreCameraFacingQuadsDrawnInOneDraw) {
    camera->transform()->SetRotation(engine::Quat::Euler(0, 30, 0));  // billboards turn with it
    ParticleSystem* ps = MakeSystem({0, 0, 0});
    std::vector<Particle> ring;
    const glm::vec3 forward = camera->transform()->forward(), right = camera->transform()->right();
    for (int i = 0; i < 20; ++i) {
        Particle p;
        // Centres run from -4 to 3.6 along the camera's right, 0.4 apart, so quads of 0.3 leave
        // gaps between them.
        p.position = forward * 10.0f + right * (-4.0f + 0.4f * i);
        p.startSize = 0.3f;
        p.startLifetime = p.remainingLifetime = 10.0f;
        ring.push_back(p);
    }
    Particle big;
    big.position = forward * 10.0f + camera->transform()->up() * 3.0f;
    big.startSize = 2.0f;
    big.startColor = {0, 1, 0, 1};
    ring.push_back(big);
    ps->SetParticles(ring);
    app->Step();
    EXPECT_EQ(engine::RenderPipeline::lastStats().drawCalls, 1);
    EXPECT_EQ(engine::RenderPipeline::lastStats().renderersDrawn, 1);
    // The big one is a square of its size seen face on: its edges where its corners project.
    const glm::vec3 c = camera->WorldToScreenPoint(big.position);
    // A size of 2 reaches 1.0 from the centre, so 0.9 is inside and 1.2 outside. A quad left
    // facing along world z would end at about 0.82 on this side and miss the 0.9 point.
    const glm::vec3 edge = camera->WorldToScreenPoint(big.position + right * 0.9f);
    const glm::vec3 outside = camera->WorldToScreenPoint(big.position + right * 1.2f);
    const glm::vec3 top = camera->WorldToScreenPoint(big.position + camera->transform()->up() * 0.9f);
    EXPECT_EQ(app->ReadPixel(static_cast<int>(c.x), static_cast<int>(c.y)), Px(0, 255, 0));
    EXPECT_EQ(app->ReadPixel(static_cast<int>(edge.x), static_cast<int>(edge.y)), Px(0, 255, 0));
    EXPECT_EQ(app->ReadPixel(static_cast<int>(top.x), static_cast<int>(top.y)), Px(0, 255, 0));
    EXPECT_EQ(app->ReadPixel(static_cast<int>(outside.x), static_cast<int>(outside.y)), Px(0, 0, 0));
    // The small white ones, each where it projects.
    int lit = 0;
    for (size_t i = 0; i < 20; ++i) {
        const glm::vec3 s = camera->WorldToScreenPoint(ring[i].position);
        if (app->ReadPixel(static_cast<int>(s.x), static_cast<int>(s.y)).r > 128) ++lit;
    }
    EXPECT_EQ(lit, 20);
}

TEST_F(RenderTest, ATemplateSetsUpAParticleSystem) {
    auto* go = engine::GameObject::Create("from a template");
    go->SetActive(false);  // as template trees are built: fields first, Awake when placed
    engine::TemplateContext ctx;
    const auto fields = nlohmann::json::parse(R"({
        "rateOverTime": 4, "startLifetime": [2, 3], "startSize": 0.5,
        "startColor": [[1, 0, 0, 1], [0, 0, 1, 1]], "startVelocity": [0, 1, 0],
        "shapeExtents": [1, 2, 3], "maxParticles": 9, "playOnAwake": false,
        "simulationSpace": "World", "randomSeed": 11, "useAutoRandomSeed": false })");
    // A pair in an array gives min and max, as in [2, 3]. A lone value serves as a range too: 0.5
    // is read back as the size's max and [0, 1, 0] as the velocity's min.
    auto* ps =
        static_cast<ParticleSystem*>(engine::ComponentRegistry::AddTo(*go, "ParticleSystem", fields, ctx));
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->rateOverTime, 4.0f);
    EXPECT_EQ(ps->startLifetime.min, 2.0f);
    EXPECT_EQ(ps->startLifetime.max, 3.0f);
    EXPECT_EQ(ps->startSize.max, 0.5f);
    EXPECT_EQ(ps->startColor.max, glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(ps->startVelocity.min, glm::vec3(0, 1, 0));
    EXPECT_EQ(ps->shapeExtents, glm::vec3(1, 2, 3));
    EXPECT_EQ(ps->maxParticles, 9);
    EXPECT_EQ(ps->simulationSpace, engine::ParticleSystemSimulationSpace::World);
    EXPECT_EQ(ps->randomSeed, 11u);
    // Activation comes after playOnAwake was read as false, so the system must stay idle.
    go->SetActive(true);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_NE(ps->sharedMaterial(), nullptr);  // the default one
}

}  // namespace
