// The whole app headless at a fixed device clock: the time to the first sky frame in-process,
// and the frame once start-up is done with every sky layer shown and the high-definition stars
// loaded. Each window size is its own app; the sky managers are single instances, so run one
// benchmark per process (--benchmark_filter) for clean figures.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/AppScene.h"
#include "app/ClientMain.h"
#include "engine/core/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/TextureStreamer.h"
#include "engine/testing/App.h"
#include "sky/HdStarManager.h"
#include "sky/MeshGrid.h"
#include "sky/SkyMath.h"
#include "sky/StarManager.h"
#include "ui/home/DlgLoading.h"
#include "view/InputManager.h"

namespace {

constexpr const char* kClock = "2026-12-30T14:00:00Z";

std::unique_ptr<engine::testing::App> MakeApp(int width, int height) {
    engine::testing::AppOptions o;
    o.width = width;
    o.height = height;
    o.clock = kClock;
    o.assetsDir = ORVANTA_ASSETS_DIR;
    o.resourcesDir = ORVANTA_RESOURCES_DIR;
    engine::Prefs::Close();
    return std::make_unique<engine::testing::App>(o, AppScene::Hooks());
}

bool StartedUp() {
    return ClientMain::Instance().initSucceed && !DlgLoading::Instance().IsVisible();
}

// Steps until the loading screen is gone; frames stepped, or -1.
int StepToSky(engine::testing::App& app, int limit = 600) {
    for (int i = 0; i < limit; ++i) {
        if (StartedUp()) return i;
        app.Step();
    }
    return -1;
}

// One app for the frame benchmarks, remade when another size is asked for.
struct Running {
    std::unique_ptr<engine::testing::App> app;
    int width = 0, height = 0;
    int hdStars = 0;
    double hdReadySeconds = -1;  // from making the app to the first frame with the HD stars
    bool ok = false;
};

Running& AppAt(int width, int height) {
    static Running r;
    if (r.app && r.width == width && r.height == height) return r;
    r.app.reset();
    engine::Prefs::Close();
    StarManager::stepLimitSeconds = 0.5;  // no server: the user-named stars never come
    const auto made = std::chrono::steady_clock::now();
    r.app = MakeApp(width, height);
    r.width = width;
    r.height = height;
    r.ok = r.app->ok() && StepToSky(*r.app) >= 0;
    if (!r.ok) return r;
    // The late layers' chain (HD stars among them) runs on after the loading screen is gone.
    for (int i = 0; i < 2000 && !StarManager::Instance().chainFinished; ++i) {
        r.app->Step();
        if (r.hdReadySeconds < 0 && C_StarPositionCalculator::Instance().StarCount() > 0)
            r.hdReadySeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - made).count();
    }
    MeshGrid::Instance().SetStatus(MeshGrid::GridStatus::EquatorialCoordinate);
    r.app->Step(30);
    r.hdStars = C_StarPositionCalculator::Instance().StarCount();
    return r;
}

// In-process start: App made (window, GL context, scene), start-up stepped until the loading
// screen is hidden, then the first frame of the sky alone. Process launch is not included (see
// startup.sh for that).
void BM_StartToFirstSkyFrame(benchmark::State& state) {
    int frames = 0;
    for (auto _ : state) {
        auto app = MakeApp(1080, 1920);
        if (!app->ok()) {
            state.SkipWithError("no GL context");
            return;
        }
        frames = StepToSky(*app);
        app->Step();
        state.PauseTiming();
        app.reset();
        engine::Prefs::Close();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames + 1;
}
BENCHMARK(BM_StartToFirstSkyFrame)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// What a frame draws: everything; all but the HD stars' draw; nothing from the cameras (their
// culling masks are 0 and the HD stars' draw is off; the screen overlays still draw).
enum Drawn { kAll = 0, kNoHdStars = 1, kNothing = 2 };

// One whole frame after start-up: CPU time is the main thread's (app, engine and the GL
// driver's work on that thread, where llvmpipe shades vertices); wall time adds what the
// driver's raster threads keep it waiting for.
void BM_Frame(benchmark::State& state) {
    Running& r = AppAt(int(state.range(0)), int(state.range(1)));
    if (!r.ok) {
        state.SkipWithError("no GL context or start-up did not finish");
        return;
    }
    const auto drawn = Drawn(state.range(2));
    std::vector<std::pair<engine::Camera*, std::uint32_t>> masks;
    if (drawn != kAll) C_StarPositionCalculator::Instance().SetDrawn(false);
    if (drawn == kNothing)
        for (engine::Camera* c : engine::Camera::allCameras()) {
            masks.emplace_back(c, c->cullingMask);
            c->cullingMask = 0;
        }
    r.app->Step(2);
    for (auto _ : state) r.app->Step();
    const auto& stats = engine::RenderPipeline::lastStats();
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["drawn"] = stats.renderersDrawn;
    state.counters["culled"] = stats.renderersCulled;
    for (auto& [c, m] : masks) c->cullingMask = m;
    C_StarPositionCalculator::Instance().SetDrawn(true);
    state.counters["hd_stars"] = r.hdStars;
    state.counters["hd_ready_s"] = r.hdReadySeconds;
    state.counters["stars"] = double(StarManager::Instance().Stars.size());
}
BENCHMARK(BM_Frame)
    ->ArgNames({"w", "h", "drawn"})
    ->Args({16, 16, kAll})
    ->Args({16, 16, kNoHdStars})
    ->Args({16, 16, kNothing})
    ->Args({540, 960, kAll})
    ->Args({1080, 1920, kAll})
    ->Args({1080, 1920, kNoHdStars})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

// Resident memory of this process (VmRSS), MiB; -1 when /proc cannot tell.
double ResidentMiB() {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            in >> kb;
            return kb / 1024.0;
        }
        in.ignore(1 << 12, '\n');
    }
    return -1;
}

// Resident memory of the whole app at 1080×1920 with every picture present: 20 s of real time
// after the app is made (frames stepped all along), then after a pan over the whole sky at a
// 5° field of view (rows 5° apart in altitude, steps of 5° of sky along each row, one frame a
// step, then the pictures asked for loaded). One iteration; the counters are the figures.
void BM_ResidentMemory(benchmark::State& state) {
    for (auto _ : state) {
        const auto made = std::chrono::steady_clock::now();
        StarManager::stepLimitSeconds = 0.5;
        auto app = MakeApp(1080, 1920);
        if (!app->ok() || StepToSky(*app) < 0) {
            state.SkipWithError("no GL context or start-up did not finish");
            return;
        }
        const auto since = [&] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - made).count();
        };
        while (since() < 20.0) app->Step();
        state.counters["rss_20s_mib"] = ResidentMiB();
        auto& input = InputManager::Instance();
        input.SetView(5.0f);
        int steps = 0;
        for (int alt = -85; alt <= 85; alt += 5) {
            const double perStep = 5.0 / std::max(std::cos(alt * 3.14159265358979 / 180.0), 0.05);
            for (double az = 0; az < 360.0; az += perStep) {
                input.SetLookAt(skymath::AltAzToScene(alt, az, 100.0), true);
                input.SetView(5.0f);
                app->Step();
                ++steps;
            }
        }
        app->Step();
        app->WaitForPictures();
        state.counters["rss_pan_mib"] = ResidentMiB();
        const auto pictures = engine::TextureStreamer::stats();
        state.counters["pan_steps"] = steps;
        state.counters["pictures_uploaded"] = double(pictures.uploaded);
        state.counters["pictures_released"] = double(pictures.released);
        state.counters["pictures_dropped"] = double(pictures.dropped);
        state.counters["pictures_resident_mib"] = double(pictures.residentBytes) / (1 << 20);
        state.counters["pan_s"] = since();
        app.reset();
        engine::Prefs::Close();
    }
}
BENCHMARK(BM_ResidentMemory)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
