// The web-view component on the headless back-end: pages from the loopback server, their
// history, titles, links and scripted answers, delayed and failed loads, and where the page is
// placed on the window.
#include <dlfcn.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Frame.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UITemplates.h"
#include "engine/web/HeadlessWebView.h"
#include "engine/web/WebView.h"
#include "engine/web/WebViewBackend.h"
#include "support/LoopbackServer.h"

namespace {

using namespace engine;
using namespace engine::web;

class WebViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(Log::Console::None);
        Time::SetClock(&clock);
        Frame::ResetEngine();
        ui::RegisterUIComponents();
        RegisterWebComponents();
        server.server.Get("/a.html", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(
                "<html><head><title> First &amp; page </title></head>"
                "<body><a href=\"sub/b.html?x=1\">next</a></body></html>",
                "text/html");
        });
        server.server.Get("/sub/b.html", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("<html><title>Second</title><a href='../a.html'>back</a></html>", "text/html");
        });
        server.Start();
        Screen::SetSize(1080, 1920);
        canvas = GameObject::Create("Canvas");
        auto* crt = canvas->AddComponent<ui::RectTransform>();
        crt->SetLayout({0, 0}, {0, 0}, {0, 0}, {0, 0}, {1080, 1920});
        canvas->AddComponent<ui::Canvas>();
        ui::Canvas::SetScreenSize({1080, 1920});
    }
    void TearDown() override {
        WebView::SetBackendFactory({});
        Frame::ResetEngine();
        Time::SetClock(nullptr);
        Log::SetConsole(Log::Console::Auto);
    }

    WebView* MakeView(HeadlessWebOptions o = {}) {
        WebView::SetBackendFactory(HeadlessWebBackend::Factory(std::move(o)));
        GameObject* go = GameObject::Create("Web", canvas->transform());
        // Lower-left quarter... a 400 x 300 rectangle with its lower-left corner at (100, 200).
        go->AddComponent<ui::RectTransform>()->SetLayout({0, 0}, {0, 0}, {0, 0}, {100, 200}, {400, 300});
        return go->AddComponent<WebView>();
    }
    HeadlessWebBackend* Page(WebView* v) { return dynamic_cast<HeadlessWebBackend*>(v->backend()); }

    void Step() {
        clock.Advance(1.0 / 60);
        ui::UISystem::UpdateLayout();
        Frame::Step();
    }
    // Frames until `done` (the server answers on its own thread), at most ~5 s.
    template <class F>
    bool StepUntil(F done) {
        for (int i = 0; i < 500; ++i) {
            if (done()) return true;
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }
    template <class T>
    bool Finish(Task<T>& t) {
        return StepUntil([&] { return t.IsCompleted(); });
    }

    ManualClock clock;
    LogCapture log;
    LoopbackServer server;
    GameObject* canvas = nullptr;
};

TEST_F(WebViewTest, LoadsTitlesFollowsALinkAndGoesBack) {
    HeadlessWebOptions o;
    o.initFrames = 3;
    o.scriptAnswers["document.body.style.color"] = "red";
    WebView* view = MakeView(o);
    std::vector<std::string> changes;
    view->onUrlChanged.Add([&](const std::string& u) { changes.push_back(u); });

    auto init = view->WaitUntilInitialized();
    EXPECT_FALSE(init.IsCompleted());
    ASSERT_TRUE(Finish(init));
    EXPECT_TRUE(view->IsInitialized());

    view->LoadUrl(server.Url("/a.html"));
    auto loaded = view->WaitForLoadFinish();
    ASSERT_TRUE(Finish(loaded));
    EXPECT_TRUE(loaded.GetResult().ok);
    EXPECT_EQ(loaded.GetResult().url, server.Url("/a.html"));
    EXPECT_EQ(view->Url(), server.Url("/a.html"));

    auto title = view->EvaluateJavaScript("document.title");
    ASSERT_TRUE(Finish(title));
    EXPECT_TRUE(title.GetResult().ok);
    EXPECT_EQ(title.GetResult().text, "First & page");
    auto scripted = view->EvaluateJavaScript("document.body.style.color");
    auto unknown = view->EvaluateJavaScript("document.cookie");
    ASSERT_TRUE(Finish(unknown));
    EXPECT_EQ(scripted.GetResult().text, "red");
    EXPECT_FALSE(unknown.GetResult().ok);

    auto back = view->CanGoBack();
    ASSERT_TRUE(Finish(back));
    EXPECT_FALSE(back.GetResult());

    // The user follows the page's link: a load the page began, which a wait still sees.
    auto next = view->WaitForLoadFinish();
    ASSERT_TRUE(Page(view)->FollowLink(0));
    ASSERT_TRUE(Finish(next)) << view->loadsStarted() << " " << view->loadsFinished();
    EXPECT_EQ(next.GetResult().url, server.Url("/sub/b.html?x=1"));
    title = view->EvaluateJavaScript("document.title");
    ASSERT_TRUE(Finish(title));
    EXPECT_EQ(title.GetResult().text, "Second");
    EXPECT_EQ(Page(view)->Links(), std::vector<std::string>{server.Url("/a.html")});

    back = view->CanGoBack();
    ASSERT_TRUE(Finish(back));
    ASSERT_TRUE(back.GetResult());
    view->GoBack();
    auto returned = view->WaitForLoadFinish();
    ASSERT_TRUE(Finish(returned));
    EXPECT_EQ(view->Url(), server.Url("/a.html"));
    back = view->CanGoBack();
    ASSERT_TRUE(Finish(back));
    EXPECT_FALSE(back.GetResult());
    EXPECT_EQ(changes, (std::vector<std::string>{server.Url("/a.html"), server.Url("/sub/b.html?x=1"),
                                                 server.Url("/a.html")}));
    EXPECT_EQ(view->loadsStarted(), 3);
    EXPECT_EQ(view->loadsFinished(), 3);
}

TEST_F(WebViewTest, DelayedFailedAndEarlyLoads) {
    HeadlessWebOptions o;
    o.delayFrames = 20;
    WebView* view = MakeView(o);
    // Asked before the view is initialised: kept and loaded once it is; a wait begun after the
    // load ended still gets its result.
    view->LoadUrl(server.Url("/a.html"));
    ASSERT_TRUE(StepUntil([&] { return view->loadsFinished() == 1; }));
    auto late = view->WaitForLoadFinish();
    ASSERT_TRUE(late.IsCompleted());
    EXPECT_TRUE(late.GetResult().ok);

    // The delay holds the end of the load back by its frames once the page is there.
    view->LoadUrl(server.Url("/sub/b.html"));
    auto delayed = view->WaitForLoadFinish();
    ASSERT_TRUE(StepUntil([&] { return !Page(view)->html().empty(); }));
    for (int i = 0; i < 15; ++i) Step();
    EXPECT_FALSE(delayed.IsCompleted());
    ASSERT_TRUE(Finish(delayed));
    EXPECT_TRUE(delayed.GetResult().ok);

    // A load made to fail, and one nobody answers.
    Page(view)->options().delayFrames = 0;
    Page(view)->options().failLoads = true;
    view->LoadUrl(server.Url("/a.html"));
    auto failed = view->WaitForLoadFinish();
    ASSERT_TRUE(Finish(failed));
    EXPECT_FALSE(failed.GetResult().ok);
    EXPECT_FALSE(failed.GetResult().error.empty());
    Page(view)->options().failLoads = false;
    SilentSocket refusing(false);
    view->LoadUrl(refusing.Url("/x"));
    auto refused = view->WaitForLoadFinish();
    ASSERT_TRUE(Finish(refused));
    EXPECT_FALSE(refused.GetResult().ok);
    EXPECT_TRUE(log.Contains("did not load"));

    // A cancelled wait, and a view destroyed under a wait, end as cancelled.
    CancellationTokenSource cts;
    auto cancelled = view->WaitForLoadFinish(cts.Token());
    cts.Cancel();
    ASSERT_TRUE(Finish(cancelled));
    EXPECT_TRUE(cancelled.IsCanceled());
    auto orphan = view->WaitForLoadFinish();
    DestroyImmediate(view->gameObject());
    ASSERT_TRUE(Finish(orphan));
    EXPECT_TRUE(orphan.IsCanceled());
}

TEST_F(WebViewTest, ThePageIsPlacedOnTheElementWhileShown) {
    WebView* view = MakeView();
    Step();
    HeadlessWebBackend* page = Page(view);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->shown());
    view->Show();
    Step();
    EXPECT_TRUE(page->shown());
    // Window coordinates from the top-left: the element's top edge is 1920 - 500 from the top.
    EXPECT_EQ(page->rect(), (WindowRect{100, 1420, 400, 300}));
    view->gameObject()->SetActive(false);
    EXPECT_FALSE(page->shown());
    view->gameObject()->SetActive(true);
    Step();
    EXPECT_TRUE(page->shown());
    view->Hide();
    EXPECT_FALSE(page->shown());
    EXPECT_FALSE(view->visible());

    // From a template; with the platform view off the page is never drawn.
    auto j = nlohmann::json::parse(R"({"name": "W", "transform": {"type": "RectTransform"},
                                       "components": [{"type": "WebView", "platformView": false}]})");
    GameObject* tmpl = TemplateBuilder::Build(j, "test/W");
    ASSERT_NE(tmpl, nullptr);
    GameObject* go = Instantiate(tmpl, canvas->transform(), false);
    auto* off = go->GetComponent<WebView>();
    ASSERT_NE(off, nullptr);
    EXPECT_FALSE(off->platformView);
    off->Show();
    Step();
    ASSERT_NE(Page(off), nullptr);
    EXPECT_FALSE(Page(off)->shown());
}

// An element drawn over the pages hides each page it overlaps while it is active, from a
// template too; the page's own visibility flag stays and the page comes back after.
TEST_F(WebViewTest, ACoverOverThePageHidesItUntilItGoes) {
    WebView* view = MakeView();
    view->Show();
    Step();
    HeadlessWebBackend* page = Page(view);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->shown());

    auto j = nlohmann::json::parse(R"({"name": "Pop", "active": false, "transform": {"type": "RectTransform"},
                                       "components": [{"type": "WebViewCover"}]})");
    GameObject* tmpl = TemplateBuilder::Build(j, "test/Pop");
    ASSERT_NE(tmpl, nullptr);
    GameObject* pop = Instantiate(tmpl, canvas->transform(), false);
    ASSERT_NE(pop->GetComponent<WebViewCover>(), nullptr);
    auto* rt = pop->GetComponent<ui::RectTransform>();
    // The page spans x 100..500, y 200..500 (from the bottom); edges that only touch do not cover.
    const struct {
        glm::vec2 position, size;
        bool covers;
    } cases[] = {
        {{300, 350}, {100, 100}, true},    // inside
        {{0, 0}, {1080, 1920}, true},      // over all of it
        {{490, 490}, {200, 200}, true},    // one corner
        {{500, 200}, {200, 300}, false},   // beside it, touching
        {{100, 500}, {400, 100}, false},   // above it, touching
        {{700, 1000}, {100, 100}, false},  // far away
        {{300, 350}, {0, 0}, false},       // an empty element
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position.x << "," << c.position.y);
        rt->SetLayout({0, 0}, {0, 0}, {0, 0}, c.position, c.size);
        pop->SetActive(true);
        Step();
        EXPECT_EQ(page->shown(), !c.covers);
        EXPECT_TRUE(view->visible());
        pop->SetActive(false);
        Step();
        EXPECT_TRUE(page->shown());
    }
    // A cover destroyed while active lets the page back.
    rt->SetLayout({0, 0}, {0, 0}, {0, 0}, {0, 0}, {1080, 1920});
    pop->SetActive(true);
    Step();
    EXPECT_FALSE(page->shown());
    DestroyImmediate(pop);
    Step();
    EXPECT_TRUE(page->shown());
}

TEST(HeadlessWebBackend, ResolvesLinksAgainstThePage) {
    struct Case {
        const char *base, *href, *want;
    } cases[] = {
        {"http://h:1/a/b.html", "c.html", "http://h:1/a/c.html"},
        {"http://h:1/a/b.html", "../c.html", "http://h:1/c.html"},
        {"http://h:1/a/b.html", "/x/./y?q=1#f", "http://h:1/x/y?q=1#f"},
        {"http://h:1", "x", "http://h:1/x"},
        {"https://h/a/", "..", "https://h/"},
        {"https://h/a/b", "//other/p", "https://other/p"},
        {"https://h/a/b", "HTTP://other/p", "HTTP://other/p"},
    };
    for (const Case& c : cases) EXPECT_EQ(HeadlessWebBackend::Resolve(c.base, c.href), c.want) << c.href;
}

// A run without a window never maps the WebKitGTK module (nor WebKitGTK and GTK); the module
// itself loads on its own, its two entry points resolved without anything from the program.
TEST(WebKitModule, LoadsOnlyWhenAWindowCanShowAPage) {
    const auto mapped = [](const char* name) {
        std::ifstream maps("/proc/self/maps");
        std::string line;
        while (std::getline(maps, line))
            if (line.find(name) != std::string::npos) return true;
        return false;
    };
    WebView::SetBackendFactory({});
    EXPECT_FALSE(WebView::Available());
    EXPECT_EQ(MakeWebKitBackend(), nullptr);
    EXPECT_FALSE(mapped("liborvanta_webkit"));
    EXPECT_FALSE(mapped("libwebkit2gtk"));
#ifdef ORVANTA_WEBKIT_MODULE
    void* module = dlopen(ORVANTA_WEBKIT_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    EXPECT_NE(dlsym(module, "orvanta_webkit_usable"), nullptr);
    EXPECT_NE(dlsym(module, "orvanta_webkit_make"), nullptr);
#endif
}

}  // namespace
