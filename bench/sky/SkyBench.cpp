// The sky layers' cost: the per-frame work of the star field, HD stars, constellations,
// nebulae, grids and camera control (everything but rasterising), the HD star placement on
// the CPU and the GPU, and whole headless frames at the phone's 1080x1920.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "data/HdStarDataReader.h"
#include "engine/core/Frame.h"
#include "sky/ClickStar.h"
#include "sky/HdStarManager.h"
#include "sky/SatelliteManager.h"
#include "sky/SkyClock.h"
#include "sky/SkyMath.h"
#include "support/SkyHarness.h"

namespace {
using skyharness::DeviceNow;

// One app for the whole run (the managers are single instances).
engine::testing::App* SkyApp() {
    static engine::testing::App* app = [] {
        skyharness::Options o;
        o.width = 1080;
        o.height = 1920;
        o.clock = "2025-01-01T14:00:00Z";  // Beijing 22:00, a dark sky
        o.assetsDir = ORVANTA_ASSETS_DIR;
        o.resourcesDir = ORVANTA_RESOURCES_DIR;
        auto* a = skyharness::Start(o, [] {}).release();
        for (auto* co : ConstellationLine::Instance().Stars) co->ShowFigure(true);
        MeshGrid::Instance().SetStatus(MeshGrid::GridStatus::EquatorialCoordinate);
        InputManager::Instance().SetLookAt(skymath::AltAzToScene(45, 180, 500), true);
        InputManager::Instance().SetView(50);
        a->Step(5);
        return a;
    }();
    // Torn down before the managers' statics go, as a run of the app ends.
    static const bool registered = [] { return std::atexit([] { delete app; }) == 0; }();
    (void)registered;
    return app;
}

// The sky layers' per-frame work: sky time and the star sphere's turn with every fade
// (star field), camera control, grid levels and the nebula fade, then the scene's update
// and late-update stages over every sky object (9k catalogue stars, 743 lines, grids).
void BM_SkyLayersPerFrame(benchmark::State& state) {
    SkyApp();
    float view = 50;
    for (auto _ : state) {
        SkyClock::Step(DeviceNow(), std::nullopt);
        InputManager::Instance().Update();
        MeshGrid::Instance().Update();
        NebulaManager::Instance().SetNebulaAlphaByView(view);
        engine::Frame::RunUpdate();
        engine::Frame::RunLateUpdate();
    }
    state.counters["HD stars"] = C_StarPositionCalculator::Instance().StarCount();
    state.counters["stars"] = double(StarManager::Instance().Stars.size());
}
BENCHMARK(BM_SkyLayersPerFrame)->Unit(benchmark::kMicrosecond);

// The sky-time update alone (the star field's MainUpdate subscriber).
void BM_StarFieldTimeUpdate(benchmark::State& state) {
    SkyApp();
    for (auto _ : state) StarManager::Instance().SetTimeUpdate();
}
BENCHMARK(BM_StarFieldTimeUpdate)->Unit(benchmark::kMicrosecond);

// Placing all 118k HD stars once (start-up): GPU compute pass and the CPU twin.
void BM_HdStarPlacement(benchmark::State& state) {
    SkyApp();
    auto& hd = HdStarManager::Instance();
    hd.forceCpu = state.range(0) == 0;
    // The catalogue's records (the start-up's lists are freed once the stars are placed).
    std::vector<glm::vec2> raDec;
    std::vector<float> mag, bv;
    for (const auto& s : HdStarDataReader::starData) {
        raDec.emplace_back(s.ra, s.dec);
        mag.push_back(s.apparentMagnitude);
        bv.push_back(s.bv);
    }
    for (auto _ : state) {
        auto t = hd.CalculateStarPositions(raDec, mag, bv);
        benchmark::DoNotOptimize(t.positions.data());
    }
    state.SetLabel(hd.lastRunOnGpu ? "GPU" : "CPU");
    hd.forceCpu = false;
}
BENCHMARK(BM_HdStarPlacement)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A whole headless frame at 1080x1920 with every layer on (night sky, lines, grid, HD stars),
// rasterised by llvmpipe.
void BM_HeadlessFrame1080x1920(benchmark::State& state) {
    auto* app = SkyApp();
    for (auto _ : state) {
        app->Step(1);
        benchmark::DoNotOptimize(app->ReadPixel(540, 960));
    }
    const auto& hd = C_StarPositionCalculator::Instance();
    state.counters["HD drawn"] = hd.DrawnCount();
    state.counters["HD quads"] = hd.QuadCount();
}
BENCHMARK(BM_HeadlessFrame1080x1920)->Unit(benchmark::kMillisecond)->Iterations(20);
// One tap's pick: every planet, every star-like record, the HD star index and the nebulae
// (a tap on empty sky at 5 degrees walks every kind; at 50 degrees the HD step is skipped).
void BM_TapPick(benchmark::State& state) {
    auto* app = SkyApp();
    const float view = float(state.range(0));
    InputManager::Instance().SetView(view);
    app->Step(2);
    NebulaManager::Instance().SetNebulaAlphaByView(view);
    auto& click = ClickStar::Instance();
    click.Start();
    const glm::vec2 at(1080 * 0.37f, 1920 * 0.61f);
    for (auto _ : state) click.PickAt(at);
    click.ResetStateAll();
    InputManager::Instance().SetView(50);
    app->Step(2);
}
BENCHMARK(BM_TapPick)->Arg(50)->Arg(5)->Unit(benchmark::kMicrosecond);

// The app's own per-frame work with 500 satellites moving (a 5-degree view, where they are
// re-placed every frame): the sky layers' frame as above plus the satellites' SGP4 update.
// The sets are the test fixture's thirteen, repeated along their orbits.
void BM_SatellitesPerFrame(benchmark::State& state) {
    SkyApp();
    auto& sm = SatelliteManager::Instance();
    const DateTime t0 = DateTime::Make(2018, 1, 21, 14, 0, 0);
    Global::SetClock([t0] { return t0; });
    if (sm.starObjects.empty()) {
        std::ifstream f(std::string(ORVANTA_SOURCE_DIR) + "/tests/sky/fixtures/satellite_answer.json");
        std::stringstream text;
        text << f.rdbuf();
        auto answer = nlohmann::json::parse(text.str());
        auto& jd = answer["data"]["jd"];
        std::vector<nlohmann::json> sets;
        for (auto& [key, list] : answer["data"].items())
            for (auto& s : list) sets.push_back(s);
        for (int i = 0; int(sets.size()) + int(jd.size()) - 5 < 500; ++i) {
            auto s = sets[std::size_t(i) % sets.size()];
            s["MEAN_ANOMALY"] = std::fmod(s["MEAN_ANOMALY"].get<double>() + 7.0 * (i + 1), 360.0);
            s["UUID"] = 200000 + i;
            jd.push_back(s);
        }
        sm.InitializeSatelliteData(answer.dump());
        sm.CreateSatelliteObjects();
        sm.InitSatelliteHDState();
    }
    InputManager::Instance().SetView(5);
    for (auto _ : state) {
        SkyClock::Step(DeviceNow(), std::nullopt);
        InputManager::Instance().Update();
        MeshGrid::Instance().Update();
        NebulaManager::Instance().SetNebulaAlphaByView(5);
        sm.UpdateSatellitePositions();
        engine::Frame::RunUpdate();
        engine::Frame::RunLateUpdate();
    }
    state.counters["satellites"] = double(sm.starObjects.size());
    InputManager::Instance().SetView(50);
    Global::SetClock([] { return DeviceNow(); });
}
BENCHMARK(BM_SatellitesPerFrame)->Unit(benchmark::kMicrosecond);
}  // namespace
