// Layout and drawing of 500 text labels per frame, the load of the sky's name labels at their busiest.
#include <benchmark/benchmark.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/render/Gl.h"
#include "engine/testing/App.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UITemplates.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

using namespace engine;
using namespace engine::ui;

namespace {

constexpr int kLabels = 500;
const char* kNames[] = {"天狼星", "老人星",   "Arcturus", "织女一",  "Capella", "参宿七",
                        "南河三", "Achernar", "参宿四",   "马腹一",  "Altair",  "十字架二",
                        "毕宿五", "心宿二",   "Spica",    "北落师门"};

struct Scene {
    std::unique_ptr<testing::App> app;
    std::vector<RectTransform*> labels;
    std::vector<Text*> texts;
};

Scene& Setup() {
    // Never destroyed: the engine's own statics may be gone at exit.
    static Scene& s = *new Scene;
    if (s.app) return s;
    testing::AppOptions o;
    o.width = 1080;
    o.height = 1920;
    o.resourcesDir = ORVANTA_RESOURCES_DIR;
    AppHooks hooks;
    hooks.registerTypes = [](Player& p) { UISystem::Install(p); };
    s.app = std::make_unique<testing::App>(o, hooks);
    const auto canvasJson =
        nlohmann::json::parse(R"({"name": "UIRoot", "transform": {"type": "RectTransform"},
        "components": [{"type": "Canvas"}, {"type": "CanvasScaler"}],
        "children": [{"name": "Label", "active": false,
                      "transform": {"type": "RectTransform", "sizeDelta": [300, 50]},
                      "children": [{"name": "Tips", "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                                    "components": [{"type": "Text", "fontSize": 30, "alignment": "MiddleCenter", "color": "#DDDDDDB0"}]}]}]})");
    GameObject* tmpl = TemplateBuilder::Build(canvasJson, "bench/UIRoot");
    GameObject* canvas = Instantiate(tmpl);
    GameObject* labelTmpl = canvas->transform()->Find("Label")->gameObject();
    for (int i = 0; i < kLabels; ++i) {
        GameObject* l = Instantiate(labelTmpl, canvas->transform(), false);
        l->SetActive(true);
        s.labels.push_back(RectOf(l));
        Text* t = l->transform()->Find("Tips")->gameObject()->GetComponent<Text>();
        t->text = kNames[i % 16];
        s.texts.push_back(t);
    }
    s.app->Step(2);
    return s;
}

void MoveLabels(Scene& s, int frame) {
    for (int i = 0; i < kLabels; ++i) {
        const float x = 60.0f + static_cast<float>((i * 37 + frame * 3) % 960);
        const float y = 60.0f + static_cast<float>((i * 53 + frame * 2) % 1800);
        s.labels[i]->SetLocalPosition({x - 540, y - 960, 0});
    }
}

void DrawFrame() {
    UISystem::Render(1080, 1920);  // lays out, then draws
    glFinish();
}

// Labels follow their objects every frame; their texts stay.
void BM_UiLabelsMoved(benchmark::State& state) {
    Scene& s = Setup();
    int frame = 0;
    for (auto _ : state) {
        MoveLabels(s, ++frame);
        DrawFrame();
    }
    state.counters["quads"] = UISystem::LastQuads();
    state.counters["drawCalls"] = UISystem::LastDrawCalls();
}
BENCHMARK(BM_UiLabelsMoved)->Unit(benchmark::kMillisecond);

// Every label gets a new text every frame (each one laid out again; shaping is cached per string).
void BM_UiLabelsRetexted(benchmark::State& state) {
    Scene& s = Setup();
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < kLabels; ++i) s.texts[i]->text = kNames[(i + frame) % 16];
        MoveLabels(s, frame);
        DrawFrame();
    }
}
BENCHMARK(BM_UiLabelsRetexted)->Unit(benchmark::kMillisecond);

// The CPU half alone: 500 labels laid out from new strings (shaping not cached: each text is new).
void BM_TextLayout500New(benchmark::State& state) {
    Scene& s = Setup();
    (void)s;
    Font* font = Font::Default().get();
    TextSettings ts;
    ts.fontSize = 30;
    ts.alignment = TextAnchor::MiddleCenter;
    int n = 0;
    for (auto _ : state) {
        for (int i = 0; i < kLabels; ++i) {
            const std::string text = std::string(kNames[i % 16]) + std::to_string(n++);
            benchmark::DoNotOptimize(LayoutText(*font, text, Rect{-150, -25, 300, 50}, ts));
        }
    }
}
BENCHMARK(BM_TextLayout500New)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {
// Baseline: the same frame with the labels hidden (what the GPU wait costs without UI quads).
void BM_UiLabelsHidden(benchmark::State& state) {
    Scene& s = Setup();
    for (auto* l : s.labels) l->gameObject()->SetActive(false);
    for (auto _ : state) DrawFrame();
    for (auto* l : s.labels) l->gameObject()->SetActive(true);
}
BENCHMARK(BM_UiLabelsHidden)->Unit(benchmark::kMillisecond);
}  // namespace

namespace {
// A list of 100 text rows under a vertical layout group that fits its content (an info page's
// shape): the layout pass the frame runs, with nothing changed between frames.
void BM_UiLayoutOfTextRows(benchmark::State& state) {
    Setup();
    const auto json = nlohmann::json::parse(R"({"name": "ListRoot", "transform": {"type": "RectTransform"},
        "components": [{"type": "Canvas"}, {"type": "CanvasScaler"}],
        "children": [{"name": "Content", "transform": {"type": "RectTransform", "sizeDelta": [900, 0]},
                      "components": [{"type": "VerticalLayoutGroup", "childControlHeight": true, "childForceExpandHeight": false},
                                     {"type": "ContentSizeFitter", "verticalFit": "PreferredSize"}]}]})");
    GameObject* root = Instantiate(TemplateBuilder::Build(json, "bench/ListRoot"));
    Transform* content = root->transform()->Find("Content");
    for (int i = 0; i < 100; ++i) {
        GameObject* row = GameObject::Create("Row");
        row->AddComponent<RectTransform>();
        row->transform()->SetParent(content, false);
        Text* t = row->AddComponent<Text>();
        t->text = std::string(kNames[i % 16]) + "，位于天球的" + std::to_string(i) + "号区域，今晚可见。";
    }
    UISystem::UpdateLayout();
    for (auto _ : state) UISystem::UpdateLayout();
    root->SetActive(false);
}
BENCHMARK(BM_UiLayoutOfTextRows)->Unit(benchmark::kMicrosecond);
}  // namespace
