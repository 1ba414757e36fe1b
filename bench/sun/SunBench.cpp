// Per-frame cost of the solar system, the Moon's phase, the minor bodies and the atmosphere
// (the app's own work, not rasterising), and a headless frame of the sky background.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/base/Global.h"
#include "astro/UtilsAstro.h"
#include "data/DataAssets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/testing/App.h"
#include "sky/CelestialManager.h"
#include "sky/MoonPhaseManager.h"
#include "sky/SkyAtmosphereManager.h"
#include "sky/SkyClock.h"
#include "sky/SkyScene.h"
#include "sky/StarManager.h"
#include "sky/SunSystemManager.h"

namespace {
const DateTime kStart = *DateTime::Parse("2025-03-01T12:00:00Z");

struct Scene {
    std::unique_ptr<engine::testing::App> app;
    engine::Camera* camera = nullptr;
    explicit Scene(int w = 540, int h = 960) {
        engine::testing::AppOptions o;
        o.width = w;
        o.height = h;
        o.resourcesDir = ORVANTA_RESOURCES_DIR;
        app = std::make_unique<engine::testing::App>(o);
        DataAssets::SetFolder(ORVANTA_ASSETS_DIR);
        auto* go = engine::GameObject::Create("Main Camera");
        go->tag = "MainCamera";
        camera = go->AddComponent<engine::Camera>();
        camera->farClipPlane = 3000;
        camera->nearClipPlane = 1;
        camera->fieldOfView = 50;
        go->transform()->SetRotation(engine::Quat::Euler(-30, 180, 0));
        Global::SetClock([] { return kStart; });
        UtilsAstro::SetHooks({});
        UtilsAstro::Init(Global::SphereRadius, kStart);
        auto& sun = SunSystemManager::Instance();
        sun.showLabelDialog = [] {};
        sun.addLabel = [](PlanetObject*) {};
        SkyAtmosphereManager::Instance().hooks.setSkyState = [](SkyState, bool) {};
        sun.Start();
    }
    ~Scene() {
        SkyClock::MainUpdate.Clear();
        Global::SetClock({});
    }
};

// What the time panel's and the star field's per-frame calls cost: ten bodies from their
// orbits, the light, the Moon's phase angle, the zoom blends and the sky's coefficients.
void BM_SolarSystemFrame(benchmark::State& state) {
    Scene scene;
    auto& sun = SunSystemManager::Instance();
    DateTime t = kStart;
    for (auto _ : state) {
        t = t + TimeSpan::FromSeconds(1.0 / 60);
        UtilsAstro::_Time = t;
        sun.TimeUpdate(Global::GetNow());
        sun.UpdatePlanetTexture();
    }
}
BENCHMARK(BM_SolarSystemFrame)->Unit(benchmark::kMicrosecond);

// The minor bodies' share of a frame while a re-placement round runs (48 bodies), and a whole
// round after a jump of the sky time (all of them).
void BM_MinorBodies(benchmark::State& state) {
    Scene scene;
    auto& stars = StarManager::Instance();
    stars.starPrefab = skyscene::LoadTemplate("Models/Star4")->GetComponent<engine::MeshRenderer>();
    stars.cometPrefab = skyscene::LoadTemplate("Models/Comet")->GetComponent<engine::MeshRenderer>();
    stars.StarsParentsTrans2 = skyscene::FindOrCreate("Stars/StarsRoot")->transform();
    stars.Stars.clear();
    auto& minor = CelestialManager::Instance();
    minor.Init();
    const bool jump = state.range(0) != 0;
    DateTime t = kStart;
    for (auto _ : state) {
        t = t + (jump ? TimeSpan::FromDays(2) : TimeSpan::FromMinutes(11));
        UtilsAstro::_Time = t;
        minor.placedAt = t - TimeSpan::FromMinutes(jump ? 3000 : 11);
        minor.FollowSkyTime();
    }
    state.counters["bodies"] = static_cast<double>(minor.bodies().size());
}
BENCHMARK(BM_MinorBodies)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A whole headless frame with only these layers (sky dome, ground, bodies): mostly the
// software rasteriser's time, at the argument's width (height twice it).
void BM_HeadlessFrameSkyOnly(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(0)) * 16 / 9);
    for (auto _ : state) scene.app->Step();
}
BENCHMARK(BM_HeadlessFrameSkyOnly)->Arg(540)->Arg(1080)->Unit(benchmark::kMillisecond)->Iterations(30);
}  // namespace
