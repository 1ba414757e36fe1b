// The search dialog, the information page and the favourites list in the whole app, headless:
// driven by pointer and key events as a user drives them.
#include <cmath>
#include <memory>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/AppScene.h"
#include "app/ClientMain.h"
#include "app/base/Global.h"
#include "astro/UtilsAstro.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/host/RecordingHost.h"
#include "engine/testing/App.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LoopScrollRect.h"
#include "engine/ui/RectTransform.h"
#include "sky/StarManager.h"
#include "ui/info/DlgSerch.h"
#include "ui/info/DlgStarInfo.h"
#include "view/InputManager.h"

#include "../app/TestSupport.h"

namespace {

struct InfoRun {
    explicit InfoRun(const std::string& clock = "2026-12-30T14:00:00Z") {
        engine::Prefs::Close();
        engine::testing::AppOptions options;
        options.clock = clock;
        app = std::make_unique<engine::testing::App>(options, AppScene::Hooks(host));
    }
    ~InfoRun() {
        app.reset();
        engine::Prefs::Close();
    }
    bool StartUp() { return apptest::StartUp(*app, 300); }
    // Screen point (pixels, y up) of a node's centre.
    glm::vec2 Centre(const DlgBaseCore& dlg, std::string_view name) {
        engine::Transform* t = dlg.Find(name);
        if (!t) return {-1, -1};
        auto r = engine::ui::RectOf(t)->WorldRect();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    engine::LogCapture log;
    std::shared_ptr<engine::RecordingHost> host = std::make_shared<engine::RecordingHost>();
    std::unique_ptr<engine::testing::App> app;
};

TEST(InfoApp, DumpRects) {
    InfoRun run;
    ASSERT_TRUE(run.StartUp());
    auto& s = DlgSerch::Instance();
    s.OnClickSerch();
    run.app->Step(2);
    for (const char* n :
         {"SerchButton", "SerchPanel", "Root", "InputFieldBG", "SelectType", "Planet", "VerticalScroll"}) {
        auto r = engine::ui::RectOf(s.Find(n))->WorldRect();
        fmt::print("{}: {} {} {} {}\n", n, r.x, r.y, r.width, r.height);
    }
    fmt::print("rows {} visible {} first {}\n", s.curSerchData.size(), s.loop->visibleCount(),
               s.loop->firstVisibleIndex());
    for (int i = 0; i < 6; ++i)
        if (auto* c = s.loop->CellAt(i)) {
            auto rr = engine::ui::RectOf(c)->WorldRect();
            fmt::print("cell {} {}: {} {} {} {} active {}\n", i, c->gameObject()->name, rr.x, rr.y, rr.width,
                       rr.height, c->gameObject()->activeInHierarchy());
            auto* bg = c->Find("BG");
            rr = engine::ui::RectOf(bg)->WorldRect();
            fmt::print("   bg {} {} {} {} active {}\n", rr.x, rr.y, rr.width, rr.height,
                       bg->gameObject()->activeInHierarchy());
        }
    auto r = engine::ui::RectOf(s.UIAsset->transform())->WorldRect();
    fmt::print("root: {} {} {} {}\n", r.x, r.y, r.width, r.height);
    auto* p = s.UIAsset->transform()->parent();
    r = engine::ui::RectOf(p)->WorldRect();
    fmt::print("parent {}: {} {} {} {}\n", p->gameObject()->name, r.x, r.y, r.width, r.height);
}

}  // namespace
