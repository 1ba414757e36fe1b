// The encyclopedia page of the information page, on a scripted web view: one load per open,
// each load's waits under its own cancellation, the indicator hidden when it finishes or fails,
// only http(s) addresses loaded.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/AppScene.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/host/RecordingHost.h"
#include "engine/testing/App.h"
#include "sky/SunSystemManager.h"
#include "ui/info/DlgStarInfo.h"
#include "ui/info/DlgStarInfoWebView.h"
#include "ui/info/InfoLinks.h"

#include "../app/TestSupport.h"

namespace {

// Pages answer after `delay` frames of polling; `fail` makes the load fail.
struct ScriptedView : IInfoWebView {
    static inline std::vector<std::string> loads;
    static inline int delay = 3;
    static inline bool fail = false;
    int polls = 0;
    bool visible = false;
    std::string url;
    bool Initialized() const override { return true; }
    void LoadUrl(const std::string& u) override {
        url = u;
        polls = 0;
        loads.push_back(u);
    }
    std::optional<bool> LoadFinished() const override {
        if (url.empty() || const_cast<ScriptedView*>(this)->polls++ < delay) return std::nullopt;
        return !fail;
    }
    void SetVisible(bool on) override { visible = on; }
    std::string CurrentUrl() const override { return url; }
};

struct WebRun {
    WebRun() {
        engine::Prefs::Close();
        engine::testing::AppOptions o;
        o.clock = "2026-12-30T14:00:00Z";
        app = std::make_unique<engine::testing::App>(
            o, AppScene::Hooks(std::make_shared<engine::RecordingHost>()));
        DlgStarInfoWebView::makeView = [](engine::Transform*) { return std::make_unique<ScriptedView>(); };
        ScriptedView::loads.clear();
        ScriptedView::delay = 3;
        ScriptedView::fail = false;
    }
    ~WebRun() {
        DlgStarInfoWebView::makeView = nullptr;
        InfoLinks::tagDetailUrl = nullptr;
        app.reset();
        engine::Prefs::Close();
    }
    engine::LogCapture log;
    std::unique_ptr<engine::testing::App> app;
};

TEST(InfoWebView, LoadsOncePerOpenRevealsThePageAndHidesTheIndicator) {
    WebRun run;
    ASSERT_TRUE(apptest::StartUp(*run.app, 300));
    InfoLinks::tagDetailUrl = [] { return std::string("https://baike.example/tag/"); };
    PlanetObject* jupiter = SunSystemManager::Instance().Find(PlanetName::JUPITER);
    ASSERT_NE(jupiter, nullptr);
    jupiter->dataId = 42;
    auto& web = DlgStarInfoWebView::Instance();
    DlgStarInfo::OpenPlanet(jupiter);
    ASSERT_EQ(web.loadsStarted, 1);
    ASSERT_TRUE(web.circleTransform);
    EXPECT_TRUE(web.circleTransform->gameObject()->activeSelf());
    EXPECT_FALSE(web.IsVisible());
    ASSERT_TRUE(run.app->StepUntil([&] { return web.IsVisible(); }, 30));
    EXPECT_EQ(ScriptedView::loads, std::vector<std::string>{"https://baike.example/tag/42"});
    EXPECT_FALSE(web.circleTransform->gameObject()->activeSelf());
    EXPECT_FALSE(DlgStarInfo::Instance().Find("ScrollView")->gameObject()->activeSelf());

    // The data tab removes it; the info tab loads it again in a new one.
    DlgStarInfo::Instance().OnClickDataButton();
    EXPECT_FALSE(web.IsVisible());
    EXPECT_FALSE(web.webViewObject);
    DlgStarInfo::Instance().OnClickInfoButton2();
    ASSERT_TRUE(run.app->StepUntil([&] { return web.IsVisible(); }, 30));
    EXPECT_EQ(ScriptedView::loads.size(), 2u);

    // Closing during a load cancels its waits; the late answer brings nothing back.
    ScriptedView::delay = 10;
    DlgStarInfo::Instance().OnClickExit();
    DlgStarInfo::OpenPlanet(jupiter);
    run.app->Step(2);
    DlgStarInfo::Instance().OnClickExit();
    EXPECT_FALSE(web.webViewObject);
    run.app->Step(20);
    EXPECT_FALSE(web.IsVisible());
    EXPECT_FALSE(web.webViewObject);

    // Two loads in quick succession: one component, the last address, each under its own token.
    DlgStarInfo::OpenPlanet(jupiter);
    auto first = web.LoadCancellationTokenSource;
    web.LoadUrl("https://baike.example/tag/7").Forget();
    EXPECT_TRUE(first->IsCancellationRequested());
    EXPECT_FALSE(web.LoadCancellationTokenSource->IsCancellationRequested());
    ASSERT_TRUE(run.app->StepUntil([&] { return web.IsVisible(); }, 40));
    EXPECT_EQ(ScriptedView::loads.back(), "https://baike.example/tag/7");

    // A failed load hides the indicator and leaves the page hidden.
    ScriptedView::fail = true;
    ScriptedView::delay = 1;
    DlgStarInfo::Instance().OnClickExit();
    DlgStarInfo::OpenPlanet(jupiter);
    run.app->Step(10);
    EXPECT_FALSE(web.IsVisible());
    ASSERT_TRUE(web.circleTransform);
    EXPECT_FALSE(web.circleTransform->gameObject()->activeSelf());
    EXPECT_TRUE(run.log.Contains("WebView loading error"));
}

TEST(InfoWebView, OnlyWebAddressesAreLoaded) {
    EXPECT_TRUE(DlgStarInfoWebView::IsWebAddress("https://a/b"));
    EXPECT_TRUE(DlgStarInfoWebView::IsWebAddress("HTTP://a"));
    for (const char* bad :
         {"file:///etc/passwd", "javascript:alert(1)", "https://", "", "ftp://a", "-x https://a"})
        EXPECT_FALSE(DlgStarInfoWebView::IsWebAddress(bad)) << bad;
    WebRun run;
    ASSERT_TRUE(apptest::StartUp(*run.app, 300));
    InfoLinks::tagDetailUrl = [] { return std::string("file:///etc/"); };
    PlanetObject* jupiter = SunSystemManager::Instance().Find(PlanetName::JUPITER);
    jupiter->dataId = 42;
    DlgStarInfo::OpenPlanet(jupiter);
    run.app->Step(5);
    EXPECT_TRUE(ScriptedView::loads.empty());
}

}  // namespace
