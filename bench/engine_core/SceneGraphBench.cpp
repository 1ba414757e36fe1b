// Per-frame cost of the scene graph: 10,000 objects under a turning parent, as the star sphere.
#include "engine/core/Frame.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {
int64_t g_updates = 0;

class Counter : public Behaviour<Counter> {
public:
    void Update() override { ++g_updates; }
};
class Inert : public Behaviour<Inert> {};

struct Sphere {
    ManualClock clock;
    Transform* parent = nullptr;
    std::vector<Transform*> stars;

    Sphere(int n, bool withUpdate) {
        Log::SetConsole(Log::Console::None);
        Time::SetClock(&clock);
        Frame::ResetEngine();
        parent = GameObject::Create("Stars")->transform();
        stars.reserve(n);
        for (int i = 0; i < n; ++i) {
            GameObject* go = GameObject::Create("Star", parent);
            go->transform()->SetLocalPosition(Quat::Euler(-(i % 90) * 1.f, i * 0.036f, 0) *
                                              glm::vec3(0, 0, 777));
            if (withUpdate)
                go->AddComponent<Counter>();
            else
                go->AddComponent<Inert>();
            stars.push_back(go->transform());
        }
        Frame::Step();  // Start calls out of the way
    }
    ~Sphere() {
        Frame::ResetEngine();
        Time::SetClock(nullptr);
    }
    // What a renderer does each frame: every star's world matrix.
    float ReadMatrices() const {
        float sum = 0;
        for (Transform* t : stars) sum += t->localToWorldMatrix()[3][0];
        return sum;
    }
};

// Turn the parent, then read all world matrices (every one recomputed).
void BM_TurningParent_WorldMatrices(benchmark::State& state) {
    Sphere s(static_cast<int>(state.range(0)), false);
    for (auto _ : state) {
        s.parent->Rotate({0, 0.1f, 0});
        benchmark::DoNotOptimize(s.ReadMatrices());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TurningParent_WorldMatrices)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Nothing moves: reading the cached matrices.
void BM_StillParent_WorldMatrices(benchmark::State& state) {
    Sphere s(static_cast<int>(state.range(0)), false);
    s.ReadMatrices();
    for (auto _ : state) benchmark::DoNotOptimize(s.ReadMatrices());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StillParent_WorldMatrices)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A whole frame (Update of 10,000 components, task stages, late update, end of frame) plus
// the turn and the matrix reads.
void BM_Frame_TurningParent_10kUpdates(benchmark::State& state) {
    Sphere s(static_cast<int>(state.range(0)), true);
    g_updates = 0;
    for (auto _ : state) {
        s.clock.Advance(1.0 / 60);
        Frame::Step({}, [&] {
            s.parent->Rotate({0, 0.1f, 0});
            benchmark::DoNotOptimize(s.ReadMatrices());
        });
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["updates/frame"] =
        benchmark::Counter(static_cast<double>(g_updates) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_Frame_TurningParent_10kUpdates)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A whole frame when the 10,000 components have no per-frame calls at all.
void BM_Frame_10kComponentsWithoutUpdate(benchmark::State& state) {
    Sphere s(static_cast<int>(state.range(0)), false);
    for (auto _ : state) {
        s.clock.Advance(1.0 / 60);
        Frame::Step();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Frame_10kComponentsWithoutUpdate)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Building the sphere: create, parent and give a component to 10,000 objects.
void BM_Create10kUnderParent(benchmark::State& state) {
    for (auto _ : state) {
        Sphere s(static_cast<int>(state.range(0)), true);
        benchmark::DoNotOptimize(s.stars.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Create10kUnderParent)->Arg(10000)->Unit(benchmark::kMillisecond);
}  // namespace
