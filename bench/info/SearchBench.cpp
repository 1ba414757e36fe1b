// One keystroke of the search dialog over the whole app's sky: the rebuild of the result rows
// from every searchable object (catalogue stars, minor bodies, moons, nebulae, constellations,
// bodies) and the refill of the pooled list, as the text-changed event runs it.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/AppScene.h"
#include "app/ClientMain.h"
#include "engine/core/Prefs.h"
#include "engine/host/RecordingHost.h"
#include "engine/testing/App.h"
#include "sky/StarManager.h"
#include "ui/home/DlgLoading.h"
#include "ui/info/DlgSerch.h"
#include "ui/info/SerchMatcher.h"

namespace {

engine::testing::App& StartedApp() {
    static std::unique_ptr<engine::testing::App> app = [] {
        engine::Prefs::Close();
        engine::testing::AppOptions o;
        o.clock = "2026-12-30T14:00:00Z";
        auto a = std::make_unique<engine::testing::App>(
            o, AppScene::Hooks(std::make_shared<engine::RecordingHost>()));
        for (int i = 0;
             i < 400 && !(ClientMain::Instance().initSucceed && !DlgLoading::Instance().IsVisible()); ++i)
            a->Step();
        DlgSerch::Instance().OnClickSerch();
        a->Step(2);
        return a;
    }();
    return *app;
}

// Texts that walk the whole star list (few or no matches) and ones that stop early.
const char* kTexts[] = {"天狼", "Sirius", "木星", "M42", "猎户", "zzz", "星"};

void BM_KeystrokeRebuild(benchmark::State& state) {
    StartedApp();
    auto& s = DlgSerch::Instance();
    const std::string text = kTexts[state.range(0)];
    for (auto _ : state) {
        s.OnValueChanged(text);
        benchmark::DoNotOptimize(s.curSerchData.size());
    }
    state.SetLabel(text + ": " + std::to_string(s.curSerchData.size()) + " rows of " +
                   std::to_string(StarManager::Instance().Stars.size()) + " star-list objects");
}
BENCHMARK(BM_KeystrokeRebuild)->DenseRange(0, 6)->MinTime(0.3)->Unit(benchmark::kMillisecond);

void BM_MatcherOnly(benchmark::State& state) {
    StartedApp();
    const SerchSources src = DlgSerch::Instance().Sources();
    const std::string text = kTexts[state.range(0)];
    for (auto _ : state) benchmark::DoNotOptimize(SerchMatcher::TextSearch(src, text));
    state.SetLabel(text);
}
BENCHMARK(BM_MatcherOnly)->DenseRange(0, 6)->MinTime(0.3)->Unit(benchmark::kMillisecond);

}  // namespace
