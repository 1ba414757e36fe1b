// Speed of the astronomy routines. The SGP4 sweep runs on gpredict's element sets converted to
// OMM JSON (bench/astro/run_sgp4_compare.sh makes them; ORVANTA_GPREDICT_OMM names the file).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "astro/CelestialCoordinates.h"
#include "astro/SatelliteCoordinates.h"
#include "astro/Sgp4.h"
#include "astro/UtilsAstro.h"
#include "tools/fixtures/OmmJson.h"

namespace {

// Times planet, moon and star positions, a rise and set search, SGP4 and the observer frame's
// step. kT0 is the moment the non-satellite benchmarks start from; the loops that need a moving
// time add ticks to it. The satellite benchmarks share one list of records and models, which
// GpredictSets loads on first use, and skip with an error when that list is empty.
const DateTime kT0 = DateTime::Make(2025, 1, 1, 0, 0, 0);

void BM_PlanetPositions(benchmark::State& state) {
    PlanetPosData pd;
    int64_t i = 0;
    for (auto _ : state) {
        const DateTime t{kT0.Ticks + i * TimeSpan::TicksPerSecond};  // a new moment every call
        // The planet value cycles through 0 to 8, so the reported rate is an average over nine
        // bodies. At i = 9 it is back at 0, nine seconds later than the first call.
        benchmark::DoNotOptimize(CelestialCoordinates::CalculateHorizontalCoordinatesPlanets(
            116.38, 39.9, static_cast<PlanetName>(i % 9), t, pd));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlanetPositions);

void BM_MoonPosition(benchmark::State& state) {
    PlanetPosData pd;
    int64_t i = 0;
    for (auto _ : state) {
        const DateTime t{kT0.Ticks + i++ * TimeSpan::TicksPerSecond};
        benchmark::DoNotOptimize(
            CelestialCoordinates::CalculateHorizontalCoordinatesMoon(116.38, 39.9, t, pd));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MoonPosition);

void BM_StarConversion(benchmark::State& state) {
    int64_t i = 0;
    for (auto _ : state) {
        // Right ascension walks the whole circle in steps of 0.1 hour: i = 239 gives 23.9 and i =
        // 240 starts again at 0. The time stays at kT0, so only the star changes.
        benchmark::DoNotOptimize(CelestialCoordinates::CalculateHorizontalCoordinatesStar(
            116.38, 39.9, (i % 240) * 0.1, -16.7, kT0));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StarConversion);

void BM_PlanetRiseSetSearch(benchmark::State& state) {
    // The search takes just a moment and a planet, so the observer's place goes in through these
    // statics before the loop. They keep these values after the benchmark ends.
    UtilsAstro::m_Latitude = 39.9f;
    UtilsAstro::m_Longitude = 116.38f;
    for (auto _ : state) benchmark::DoNotOptimize(UtilsAstro::CheckVisibilityChanges(kT0, PlanetName::MARS));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlanetRiseSetSearch)->Unit(benchmark::kMillisecond);

// The two lists run in parallel: records[i] is the source of models[i].
struct Sets {
    std::vector<SatelliteData> records;
    std::vector<Sgp4> models;
};

// The static is filled by the first caller and reused by the later ones, so file reading happens
// once per run and outside the timed loops. A file that is absent, broken or not a JSON array
// gives empty lists, which callers must test before taking an index modulo the size.
const Sets& GpredictSets() {
    static Sets sets = [] {
        Sets s;
        const char* env = std::getenv("ORVANTA_GPREDICT_OMM");
        // The environment variable wins; otherwise the path lies under HOME. With HOME unset the
        // prefix is empty and the path starts at the root directory.
        std::string path = env ? env
                               : std::string(std::getenv("HOME") ? std::getenv("HOME") : "") +
                                     "/.cache/orvanta/gpredict_omm.json";
        std::ifstream in(path);
        if (!in) return s;
        // With exceptions turned off, bad JSON comes back as a discarded value. That is not an
        // array either, so the next check covers both cases.
        const auto j = nlohmann::json::parse(in, nullptr, false);
        if (!j.is_array()) return s;
        for (const auto& o : j) {
            const SatelliteData d = SatelliteFromOmm(o);
            const auto el = SatelliteCoordinates::Elements(d);
            if (!el) continue;
            // Both lists grow only once a model exists. Adding the record earlier would shift the
            // indexes after the first set that Create turns down.
            if (auto m = Sgp4::Create(*el)) {
                s.models.push_back(*m);
                s.records.push_back(d);
            }
        }
        return s;
    }();
    return sets;
}

// The same sweep as the satellite.js script: every set at 0, 10, ..., 1440 minutes from its epoch.
void BM_Sgp4GpredictSweep(benchmark::State& state) {
    const Sets& s = GpredictSets();
    if (s.models.empty()) {
        state.SkipWithError("no gpredict OMM file (run bench/astro/run_sgp4_compare.sh)");
        return;
    }
    double r[3], v[3], sum = 0;
    for (auto _ : state) {
        for (const auto& m : s.models)
            for (int k = 0; k <= 144; ++k) {
                // k is a step of ten minutes, so k = 144 is 1440 minutes, a full day after the
                // epoch.
                m.Propagate(k * 10.0, r, v);
                // Summing one coordinate ties every propagation to a value used after the loop, so
                // none can be optimised away.
                sum += r[0];
            }
    }
    benchmark::DoNotOptimize(sum);
    // Steps 0 to 144 inclusive make 145 propagations per set; ten sets would count 1450 items per
    // iteration.
    state.SetItemsProcessed(state.iterations() * int64_t(s.models.size()) * 145);
    state.counters["sets"] = double(s.models.size());
}
BENCHMARK(BM_Sgp4GpredictSweep)->Unit(benchmark::kMillisecond);

void BM_Sgp4Init(benchmark::State& state) {
    const Sets& s = GpredictSets();
    if (s.models.empty()) {
        state.SkipWithError("no gpredict OMM file");
        return;
    }
    size_t i = 0;
    // The elements come from models that are already built, so no JSON handling enters this time.
    // The modulo walks the sets in order and wraps around.
    for (auto _ : state) benchmark::DoNotOptimize(Sgp4::Create(s.models[i++ % s.models.size()].Elements()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Sgp4Init);

// What the satellite layer calls per satellite: parse, initialise, propagate, look from the place.
void BM_SatellitePositionFromRecord(benchmark::State& state) {
    const Sets& s = GpredictSets();
    if (s.records.empty()) {
        state.SkipWithError("no gpredict OMM file");
        return;
    }
    PlanetPosData pd;
    const DateTime t = *DateTime::Parse("2018-01-21T00:00:00");
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(SatelliteCoordinates::CalculateSatellitePositionFromTLE(
            116.38, 39.9, s.records[i++ % s.records.size()], t, pd));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SatellitePositionFromRecord);

}  // namespace

namespace {
// The observer frame's per-frame work: the sky time and the star sphere's rotation.
void BM_ObserverFrameStep(benchmark::State& state) {
    // Hooks are emptied and the frame initialised at kT0 before the loop, so the steps start from
    // a known state whatever ran earlier.
    UtilsAstro::SetHooks({});
    UtilsAstro::Init(777, kT0);
    int64_t i = 0;
    // Each step is 166667 ticks later than the last, a sixtieth of a second at ten million ticks
    // per second. The first lies two hours after the Init moment.
    for (auto _ : state)
        UtilsAstro::Step(DateTime{kT0.Ticks + (i++) * 166667 + 2 * TimeSpan::TicksPerHour}, std::nullopt);
    benchmark::DoNotOptimize(UtilsAstro::EarchQuaternion);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ObserverFrameStep);
}  // namespace
