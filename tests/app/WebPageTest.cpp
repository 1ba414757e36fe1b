// The web-page dialog on the engine's web view (its headless back-end, pages from the loopback
// server): the title bar's title and colours, back through the page history and closing, the
// delivery page's closing of the pages below, one load per open; without a web view, the page
// offered in the desktop's browser, and the customer-service row opened there.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "ApiServer.h"
#include "TestSupport.h"
#include "engine/core/Log.h"
#include "engine/host/SystemBrowser.h"
#include "engine/ui/Graphic.h"
#include "engine/web/HeadlessWebView.h"
#include "engine/web/WebView.h"
#include "net/DlgSetting.h"
#include "net/DlgVIP.h"
#include "net/DlgWeb.h"

namespace {

TEST(WebPage, TitlesAndColours) {
    struct {
        const char* title;
        const char* shown;
    } titles[] = {
        {"八个字的页面标题", "八个字的页面标题"},
        {"十三个字的标题也完整显示出", "十三个字的标题也完整显示出"},
        {"一二三四五六七八九十一二三四", "一二三四五六七八九十一二三四..."},
        {"一二三四五六七八九十一二三四五六七八九十", "一二三四五六七八九十一二三四..."},
        {"A short one", "A short one"},
        {"", ""},
    };
    for (const auto& t : titles) EXPECT_EQ(DlgWeb::ShownTitle(t.title), t.shown) << t.title;
    EXPECT_EQ(DlgWeb::ParseColor(R"({"r":1,"g":1,"b":1})"), glm::vec3(1));
    EXPECT_EQ(DlgWeb::ParseColor(R"("{\"r\":0,\"g\":0.5,\"b\":0}")"), glm::vec3(0, 0.5f, 0));
    for (const char* bad : {R"({"r":1,"g":1})", "rgb(1, 2)", "", "null", R"({"r":"a","g":1,"b":1})"})
        EXPECT_FALSE(DlgWeb::ParseColor(bad)) << bad;
}

std::string Html(const std::string& title, const std::string& body = "") {
    return "<html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
}

struct WebRun {
    apptest::ApiServer server;
    engine::web::HeadlessWebOptions options;
    std::unique_ptr<apptest::AppRun> run;
    DlgWeb& web = DlgWeb::Instance();
    explicit WebRun(bool withWebView = true) {
        server.SetReply("/p/first.html", {200, Html("八个字的页面标题", "<a href=\"second.html\">next</a>")});
        server.SetReply("/p/second.html", {200, Html("一二三四五六七八九十一二三四五六七八九十")});
        server.SetReply("/static/orvanta/orderadress/add.html", {200, Html("收货地址")});
        options.scriptAnswers[DlgWeb::kColorScript] = R"({"r":1,"g":1,"b":1})";
        if (withWebView)
            engine::web::WebView::SetBackendFactory(
                [this] { return std::make_unique<engine::web::HeadlessWebBackend>(options); });
        engine::SystemBrowserLauncher() = [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
        engine::testing::AppOptions o;
        o.server = server.Base();
        run = std::make_unique<apptest::AppRun>(o);
    }
    ~WebRun() {
        run.reset();
        engine::web::WebView::SetBackendFactory(nullptr);
        engine::SystemBrowserLauncher() = nullptr;
    }
    std::vector<std::string> opened;
    engine::testing::App& app() { return *run->app; }
    engine::web::HeadlessWebBackend* Page() const {
        auto* v = web.webView();
        return v ? dynamic_cast<engine::web::HeadlessWebBackend*>(v->backend()) : nullptr;
    }
    template <class F>
    bool Until(F done) {
        for (int i = 0; i < 3000; ++i) {
            if (done()) return true;
            app().Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    bool Loaded() {
        return Until([&] { return web.webView() && web.webView()->visible() && Page() && Page()->shown(); });
    }
    std::string Title() const { return web.m_Title_Text_Text ? web.m_Title_Text_Text->text : "<none>"; }
    glm::vec4 Bar() const { return web.m_Title_Image ? web.m_Title_Image->color : glm::vec4(-1); }
    glm::vec4 Ink() const { return web.m_Title_Text_Text ? web.m_Title_Text_Text->color : glm::vec4(-1); }
    bool Back() {
        return web.UIAsset && apptest::ClickOn(app(), web.UIAsset->transform()->Find("Title/Icon"));
    }
};

TEST(WebPage, TitleBarBackAndHistory) {
    WebRun s;
    ASSERT_TRUE(apptest::StartUp(s.app()));
    const std::string first = s.server.Base() + "/p/first.html";
    s.web.LoadUrl(first);
    ASSERT_TRUE(s.Loaded());
    ASSERT_TRUE(s.Until([&] { return s.Title() == "八个字的页面标题"; }));
    // A white page: a white bar, black text and icon.
    ASSERT_TRUE(s.Until([&] { return s.Bar() == glm::vec4(1, 1, 1, 1); }));
    EXPECT_EQ(s.Ink(), glm::vec4(0, 0, 0, 1));
    EXPECT_EQ(s.web.m_Title_Icon_Image->color, glm::vec4(0, 0, 0, 1));
    EXPECT_EQ(s.web.loadsStarted, 1);
    EXPECT_EQ(s.server.CountOf("/p/first.html"), 1u);

    // A link: the long title cut; back returns to the first page and the dialog stays.
    s.options.scriptAnswers[DlgWeb::kColorScript] = R"({"r":0,"g":0,"b":0})";  // a transparent body
    ASSERT_TRUE(s.Page()->FollowLink(0));
    ASSERT_TRUE(s.Until([&] { return s.Title() == "一二三四五六七八九十一二三四..."; }));
    ASSERT_TRUE(s.Back());
    ASSERT_TRUE(s.Until([&] { return s.Page() && s.Page()->Url() == first; }));
    s.app().Step(5);
    EXPECT_TRUE(s.web.IsVisible());
    // Back on the first page closes the dialog, and a new open starts with an empty history.
    ASSERT_TRUE(s.Back());
    ASSERT_TRUE(s.Until([&] { return !s.web.IsVisible(); }));
    EXPECT_EQ(s.web.webView(), nullptr);
    EXPECT_EQ(s.web.currentUrl, "");
    s.web.LoadUrl(first);
    ASSERT_TRUE(s.Loaded());
    EXPECT_EQ(s.Page()->history().size(), 1u);
    // The colour script that finds no three numbers leaves the bar's own colours.
    s.options.scriptAnswers.erase(DlgWeb::kColorScript);
    s.web.LoadUrl(s.server.Base() + "/p/second.html");
    ASSERT_TRUE(s.Loaded());
    s.app().Step(10);
    EXPECT_EQ(s.Bar(), glm::vec4(1, 1, 1, 1));
    EXPECT_EQ(s.Ink(), glm::vec4(0, 0, 0, 1));
    EXPECT_EQ(s.web.loadsStarted, 3) << "one load per open";
}

TEST(WebPage, APageThatDoesNotLoadStaysHiddenSaysSoAndBackCloses) {
    WebRun s;
    ASSERT_TRUE(apptest::StartUp(s.app()));
    s.options.failLoads = true;
    s.web.LoadUrl(s.server.Base() + "/p/first.html");
    ASSERT_TRUE(s.Until([&] { return s.Title() == DlgWeb::kLoadFailed; }));
    ASSERT_TRUE(s.web.webView());
    EXPECT_FALSE(s.web.webView()->visible());
    ASSERT_TRUE(s.Back());
    ASSERT_TRUE(s.Until([&] { return !s.web.IsVisible(); }));
    // The next page loads as usual.
    s.options.failLoads = false;
    s.web.LoadUrl(s.server.Base() + "/p/first.html");
    ASSERT_TRUE(s.Loaded());
    ASSERT_TRUE(s.Until([&] { return s.Title() == "八个字的页面标题"; }));
}

TEST(WebPage, TheDeliveryPageClosesThePagesBelowItOthersOnlyThemselves) {
    WebRun s;
    ASSERT_TRUE(apptest::StartUp(s.app()));
    auto& vip = DlgVIP::Instance();
    auto& settings = DlgSetting::Instance();
    ASSERT_EQ(vip.shippAddUrl, s.server.Base() + "/static/orvanta/orderadress/add.html");
    settings.SetVisible(true);
    vip.SetVisible(true);
    s.web.LoadUrl(s.server.Base() + "/p/first.html");
    ASSERT_TRUE(s.Loaded());
    // The delivery page replaces the other one: the other's closing hides nothing.
    s.web.LoadUrl(vip.shippAddUrl + "?uid=1&deviceCode=x");
    EXPECT_TRUE(vip.IsVisible());
    EXPECT_TRUE(settings.IsVisible());
    ASSERT_TRUE(s.Loaded());
    ASSERT_TRUE(s.Until([&] { return s.Title() == "收货地址"; }));
    ASSERT_TRUE(s.Back());
    ASSERT_TRUE(s.Until([&] { return !s.web.IsVisible(); }));
    EXPECT_FALSE(vip.IsVisible());
    EXPECT_FALSE(settings.IsVisible());
    // Another page closes alone.
    settings.SetVisible(true);
    vip.SetVisible(true);
    s.web.LoadUrl(s.server.Base() + "/p/first.html");
    ASSERT_TRUE(s.Loaded());
    s.app().PressKey(engine::KeyCode::Escape);
    ASSERT_TRUE(s.Until([&] { return !s.web.IsVisible(); }));
    EXPECT_TRUE(vip.IsVisible());
    EXPECT_TRUE(settings.IsVisible());
}

TEST(WebPage, WithoutAWebViewThePageAndTheServiceRowOpenInTheBrowser) {
    WebRun s(false);
    ASSERT_TRUE(apptest::StartUp(s.app()));
    ASSERT_FALSE(engine::web::WebView::Available());
    const std::string page = s.server.Base() + "/p/first.html?uid=777&deviceCode=dc-4b1e9";
    engine::LogCapture log;
    ClientMain::Instance().OpenURL(page);
    EXPECT_EQ(log.Count("dc-4b1e9"), 0) << "the device code stays out of the log";
    EXPECT_EQ(log.Count("777"), 0);
    s.app().Step(2);
    ASSERT_TRUE(s.web.IsVisible());
    ASSERT_TRUE(s.web.m_Fallback && s.web.m_Fallback->activeInHierarchy());
    // The address on the screen without its query (the user id); the whole one to the browser.
    EXPECT_EQ(s.web.m_Fallback_Text_Text->text.find("777"), std::string::npos);
    ASSERT_TRUE(apptest::ClickOn(s.app(), s.web.m_Fallback->transform()));
    EXPECT_EQ(s.opened, std::vector<std::string>{page});
    ASSERT_TRUE(s.Back());
    EXPECT_FALSE(s.web.IsVisible());

    // The customer-service row, through the settings page.
    auto& settings = DlgSetting::Instance();
    settings.SetVisible(true);
    s.app().Step(2);
    ASSERT_TRUE(apptest::ClickOn(s.app(), settings.UIAsset->transform()->Find("Root/List/Service")));
    EXPECT_EQ(s.opened.back(), DlgSetting::serviceUrl);
    // Only web addresses reach the browser.
    for (const char* bad : {"javascript:alert(1)", "file:///etc/passwd", "http://", "HTTPS:x"})
        EXPECT_FALSE(engine::OpenInSystemBrowser(bad)) << bad;
    EXPECT_TRUE(engine::OpenInSystemBrowser("HTTPS://example.org/"));
    EXPECT_EQ(s.opened.size(), 3u);
}

}  // namespace
