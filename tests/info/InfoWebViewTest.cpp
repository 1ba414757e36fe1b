// The encyclopedia page of the information page on the engine's web view (its headless back-end
// and the loopback server): one load per open, each load's waits under its own cancellation, the
// indicator hidden when it finishes or fails, a pop-up over it seen, only http(s) addresses
// loaded, and the system browser offered where the run has no web view.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/AppScene.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/host/RecordingHost.h"
#include "engine/testing/App.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/web/HeadlessWebView.h"
#include "engine/web/WebView.h"
#include "sky/SunSystemManager.h"
#include "support/LoopbackServer.h"
#include "ui/home/DlgPopWindow.h"
#include "ui/info/DlgStarInfo.h"
#include "ui/info/DlgStarInfoWebView.h"
#include "ui/info/InfoLinks.h"

#include "../app/TestSupport.h"

namespace {

using engine::web::HeadlessWebBackend;
using engine::web::HeadlessWebOptions;
using engine::web::WebView;

struct WebRun {
    WebRun() {
        for (const char* id : {"42", "7"})
            server.server.Get(std::string("/tag/") + id, [id](const httplib::Request&, httplib::Response& r) {
                r.set_content(std::string("<title>entry ") + id + "</title>", "text/html");
            });
        server.Start();
        engine::Prefs::Close();
        engine::testing::AppOptions o;
        o.clock = "2026-12-30T14:00:00Z";
        app = std::make_unique<engine::testing::App>(
            o, AppScene::Hooks(std::make_shared<engine::RecordingHost>()));
        Use({});
    }
    ~WebRun() {
        WebView::SetBackendFactory({});
        InfoLinks::tagDetailUrl = nullptr;
        app.reset();
        engine::Prefs::Close();
    }
    // The back-end of the components made from now on.
    static void Use(HeadlessWebOptions o) { WebView::SetBackendFactory(HeadlessWebBackend::Factory(o)); }
    // The page of the component there is now.
    static HeadlessWebBackend* Page() {
        auto& web = DlgStarInfoWebView::Instance();
        return web.webView ? dynamic_cast<HeadlessWebBackend*>(web.webView->backend()) : nullptr;
    }
    PlanetObject* Jupiter() {
        InfoLinks::tagDetailUrl = [this] { return server.Url("/tag/"); };
        PlanetObject* jupiter = SunSystemManager::Instance().Find(PlanetName::JUPITER);
        if (jupiter) jupiter->dataId = 42;
        return jupiter;
    }
    bool StepUntilShown(int frames = 300) {
        return app->StepUntil([] { return DlgStarInfoWebView::Instance().IsVisible(); }, frames);
    }
    LoopbackServer server;
    engine::LogCapture log;
    std::unique_ptr<engine::testing::App> app;
};

TEST(InfoWebView, LoadsOncePerOpenRevealsThePageAndHidesTheIndicator) {
    WebRun run;
    ASSERT_TRUE(apptest::StartUp(*run.app, 300));
    PlanetObject* jupiter = run.Jupiter();
    ASSERT_NE(jupiter, nullptr);
    auto& web = DlgStarInfoWebView::Instance();
    EXPECT_FALSE(web.IsVisible());
    const int before = web.loadsStarted;
    DlgStarInfo::OpenPlanet(jupiter);
    ASSERT_EQ(web.loadsStarted, before + 1);
    ASSERT_TRUE(web.circleTransform);
    EXPECT_TRUE(web.circleTransform->gameObject()->activeSelf());
    EXPECT_FALSE(web.IsVisible());
    ASSERT_TRUE(run.StepUntilShown());
    ASSERT_NE(WebRun::Page(), nullptr);
    EXPECT_EQ(WebRun::Page()->history(), std::vector<std::string>{run.server.Url("/tag/42")});
    EXPECT_EQ(WebRun::Page()->Title(), "entry 42");
    EXPECT_TRUE(WebRun::Page()->shown());
    EXPECT_FALSE(web.circleTransform->gameObject()->activeSelf());
    EXPECT_FALSE(DlgStarInfo::Instance().Find("ScrollView")->gameObject()->activeSelf());

    // The data tab removes it; the info tab loads it again in a new one.
    DlgStarInfo::Instance().OnClickDataButton();
    EXPECT_FALSE(web.IsVisible());
    EXPECT_FALSE(web.webViewObject);
    DlgStarInfo::Instance().OnClickInfoButton2();
    ASSERT_TRUE(run.StepUntilShown());
    EXPECT_EQ(web.loadsStarted, before + 2);

    // Closing during a load cancels its waits; the late answer brings nothing back.
    HeadlessWebOptions slow;
    slow.delayFrames = 30;
    WebRun::Use(slow);
    DlgStarInfo::Instance().OnClickExit();
    DlgStarInfo::OpenPlanet(jupiter);
    run.app->Step(2);
    DlgStarInfo::Instance().OnClickExit();
    EXPECT_FALSE(web.webViewObject);
    run.app->Step(60);
    EXPECT_FALSE(web.IsVisible());
    EXPECT_FALSE(web.webViewObject);

    // Two loads in quick succession: one component, the last address, each under its own token.
    WebRun::Use({});
    DlgStarInfo::OpenPlanet(jupiter);
    auto first = web.LoadCancellationTokenSource;
    web.LoadUrl(run.server.Url("/tag/7")).Forget();
    EXPECT_TRUE(first->IsCancellationRequested());
    EXPECT_FALSE(web.LoadCancellationTokenSource->IsCancellationRequested());
    ASSERT_TRUE(run.StepUntilShown());
    EXPECT_EQ(WebRun::Page()->Url(), run.server.Url("/tag/7"));
    int views = 0;
    for (int i = 0; i < web.root->childCount(); ++i)
        views += web.root->GetChild(i)->gameObject()->GetComponent<WebView>() != nullptr;
    EXPECT_EQ(views, 1);

    // A failed load hides the indicator and leaves the page hidden.
    HeadlessWebOptions failing;
    failing.failLoads = true;
    WebRun::Use(failing);
    DlgStarInfo::Instance().OnClickExit();
    DlgStarInfo::OpenPlanet(jupiter);
    ASSERT_TRUE(run.app->StepUntil(
        [&] { return web.circleTransform && !web.circleTransform->gameObject()->activeSelf(); }));
    EXPECT_FALSE(web.IsVisible());
    EXPECT_TRUE(run.log.Contains("WebView loading error"));
}

// A pop-up message over the page is seen: the page's desktop window gives way while the message
// is up and comes back when it is confirmed.
TEST(InfoWebView, APopUpOverThePageHidesItUntilConfirmed) {
    WebRun run;
    ASSERT_TRUE(apptest::StartUp(*run.app, 300));
    engine::Prefs::DeleteKey("uid");
    DlgStarInfo::OpenPlanet(run.Jupiter());
    ASSERT_TRUE(run.StepUntilShown());
    ASSERT_TRUE(WebRun::Page()->shown());
    // The favourite star, tapped by nobody logged in, asks to log in first.
    auto& page = DlgStarInfo::Instance();
    auto clickAt = [&](engine::Transform* t) {
        ASSERT_NE(t, nullptr);
        const engine::ui::Rect r = engine::ui::RectOf(t)->WorldRect();
        run.app->Click({r.x + r.width / 2, r.y + r.height / 2});
        run.app->Step();
    };
    clickAt(page.Find("Collection"));
    auto& pop = DlgPopWindow::Instance();
    ASSERT_TRUE(run.app->StepUntil([&] { return pop.IsVisible(); }, 120));
    ASSERT_TRUE(pop.Current());
    EXPECT_EQ(pop.Current()->Tips, "请登录后收藏");
    run.app->Step();
    EXPECT_FALSE(WebRun::Page()->shown());
    EXPECT_TRUE(DlgStarInfoWebView::Instance().IsVisible());
    clickAt(pop.m_BG_OK_Button->transform());
    EXPECT_FALSE(pop.IsVisible());
    run.app->Step();
    EXPECT_TRUE(WebRun::Page()->shown());
}

TEST(InfoWebView, OnlyWebAddressesAreLoaded) {
    EXPECT_TRUE(DlgStarInfoWebView::IsWebAddress("https://a/b"));
    EXPECT_TRUE(DlgStarInfoWebView::IsWebAddress("HTTP://a"));
    for (const char* bad :
         {"file:///etc/passwd", "javascript:alert(1)", "https://", "", "ftp://a", "-x https://a"})
        EXPECT_FALSE(DlgStarInfoWebView::IsWebAddress(bad)) << bad;
    WebRun run;
    ASSERT_TRUE(apptest::StartUp(*run.app, 300));
    PlanetObject* jupiter = run.Jupiter();
    InfoLinks::tagDetailUrl = [] { return std::string("file:///etc/"); };
    const int before = DlgStarInfoWebView::Instance().loadsStarted;
    DlgStarInfo::OpenPlanet(jupiter);
    run.app->Step(5);
    EXPECT_EQ(DlgStarInfoWebView::Instance().loadsStarted, before);
    EXPECT_FALSE(DlgStarInfoWebView::Instance().webViewObject);
}

TEST(InfoWebView, WithoutAWebViewTheAreaOffersTheSystemBrowser) {
    WebRun run;
    WebView::SetBackendFactory({});  // a headless run has no desktop web view
    ASSERT_FALSE(WebView::Available());
    ASSERT_TRUE(apptest::StartUp(*run.app, 300));
    DlgStarInfo::OpenPlanet(run.Jupiter());
    ASSERT_TRUE(run.StepUntilShown(30));
    auto& web = DlgStarInfoWebView::Instance();
    EXPECT_FALSE(web.webView);
    engine::Transform* text = web.webViewObject->transform()->Find("Page/Text");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->gameObject()->activeInHierarchy());
    EXPECT_NE(text->gameObject()->GetComponent<engine::ui::Text>()->text.find(run.server.Url("/tag/42")),
              std::string::npos);
    EXPECT_FALSE(web.circleTransform->gameObject()->activeSelf());
}

}  // namespace
