// The encyclopedia page through the real desktop web view: the whole app in a window on a
// private X server (Xvfb), WebKitGTK laid over the info area, a page of the loopback server
// loaded, its title read by a page script, its link followed and back again.
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/AppScene.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/host/RecordingHost.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/testing/App.h"
#include "engine/ui/RectTransform.h"
#include "engine/web/WebView.h"
#include "sky/SunSystemManager.h"
#include "support/LoopbackServer.h"
#include "support/XvfbDisplay.h"
#include "ui/info/DlgStarInfo.h"
#include "ui/info/DlgStarInfoWebView.h"
#include "ui/info/InfoLinks.h"

#include "../app/TestSupport.h"

#ifdef ORVANTA_TEST_X11
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace {

#ifdef ORVANTA_TEST_X11
struct Child {
    int x = 0, y = 0, width = 0, height = 0;
    bool found = false;
    unsigned long pixel = 0;  // the colour at its centre, 0xRRGGBB
};

// The mapped child window laid over the app's window, and what the screen shows at its centre.
Child PageWindow() {
    Child c;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(engine::GraphicsDevice::Current()->window(), &info)) return c;
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return c;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (XQueryTree(dpy, info.info.x11.window, &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(dpy, children[i], &a) || a.map_state != IsViewable) continue;
            c = {a.x, a.y, a.width, a.height, true, 0};
            if (XImage* im =
                    XGetImage(dpy, children[i], a.width / 2, a.height / 2, 1, 1, AllPlanes, ZPixmap)) {
                c.pixel = XGetPixel(im, 0, 0) & 0xffffff;
                XDestroyImage(im);
            }
        }
        if (children) XFree(children);
    }
    XCloseDisplay(dpy);
    return c;
}
#endif

TEST(InfoDesktopWebView, TheEncyclopediaPageLoadsInWebKitFollowsALinkAndGoesBack) {
    if (!engine::web::WebKitInBuild()) GTEST_SKIP() << "this build has no WebKitGTK";
    XvfbDisplay x("800x1100x24");
    if (!x.ok()) GTEST_SKIP() << x.why();
    ::setenv("SDL_VIDEODRIVER", "x11", 1);

    LoopbackServer server;
    server.server.Get("/tag/42", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(
            "<html><head><meta charset='utf-8'><title>木星百科</title></head>"
            "<body style='margin:0;background:rgb(20,200,40)'>"
            "<a id='next' href='/tag/43'>下一页</a></body></html>",
            "text/html; charset=utf-8");
    });
    server.server.Get("/tag/43", [](const httplib::Request&, httplib::Response& r) {
        r.set_content("<html><head><title>Second page</title></head><body>two</body></html>", "text/html");
    });
    server.Start();

    engine::Prefs::Close();
    engine::testing::AppOptions o;
    o.clock = "2026-12-30T14:00:00Z";
    o.window = true;
    auto app =
        std::make_unique<engine::testing::App>(o, AppScene::Hooks(std::make_shared<engine::RecordingHost>()));
    ASSERT_TRUE(app->ok());
    ASSERT_TRUE(engine::web::WebView::Available());
    ASSERT_TRUE(apptest::StartUp(*app, 600));
    // Frames with the real time WebKit's own process needs, at most `seconds`.
    auto runUntil = [&](auto done, double seconds = 30) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < end) {
            app->Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    };

    InfoLinks::tagDetailUrl = [&] { return server.Url("/tag/"); };
    PlanetObject* jupiter = SunSystemManager::Instance().Find(PlanetName::JUPITER);
    ASSERT_NE(jupiter, nullptr);
    jupiter->dataId = 42;
    auto& web = DlgStarInfoWebView::Instance();
    DlgStarInfo::OpenPlanet(jupiter);
    ASSERT_TRUE(web.webView) << "the desktop web view was not made";
    ASSERT_TRUE(runUntil([&] { return web.IsVisible(); })) << "the page did not load";
    engine::web::WebView* view = web.webView.get();
    EXPECT_EQ(view->Url(), server.Url("/tag/42"));

    auto title = view->EvaluateJavaScript("document.title");
    ASSERT_TRUE(runUntil([&] { return title.IsCompleted(); }));
    EXPECT_TRUE(title.GetResult().ok) << title.GetResult().error;
    EXPECT_EQ(title.GetResult().text, "木星百科");

#ifdef ORVANTA_TEST_X11
    // The page lies on the info area's rectangle and is what the screen shows there.
    runUntil([] { return false; }, 0.5);
    const Child page = PageWindow();
    ASSERT_TRUE(page.found);
    const engine::ui::Rect area = engine::ui::RectOf(web.webViewObject->transform())->WorldRect();
    EXPECT_NEAR(page.x, area.xMin(), 1.5);
    EXPECT_NEAR(page.y, engine::GraphicsDevice::Current()->drawableHeight() - area.yMax(), 1.5);
    EXPECT_NEAR(page.width, area.width, 1.5);
    EXPECT_NEAR(page.height, area.height, 1.5);
    EXPECT_EQ(page.pixel, 0x14c828u) << std::hex << page.pixel;
#endif

    // The link, clicked in the page: a load the page begins itself.
    auto next = view->WaitForLoadFinish();
    auto click = view->EvaluateJavaScript("document.getElementById('next').click()");
    ASSERT_TRUE(runUntil([&] { return next.IsCompleted(); }));
    EXPECT_TRUE(next.GetResult().ok);
    EXPECT_EQ(view->Url(), server.Url("/tag/43"));
    title = view->EvaluateJavaScript("document.title");
    ASSERT_TRUE(runUntil([&] { return title.IsCompleted(); }));
    EXPECT_EQ(title.GetResult().text, "Second page");

    auto canBack = view->CanGoBack();
    ASSERT_TRUE(runUntil([&] { return canBack.IsCompleted(); }));
    ASSERT_TRUE(canBack.GetResult());
    auto returned = view->WaitForLoadFinish();
    view->GoBack();
    ASSERT_TRUE(runUntil([&] { return returned.IsCompleted(); }));
    EXPECT_TRUE(returned.GetResult().ok);
    EXPECT_EQ(view->Url(), server.Url("/tag/42"));
    title = view->EvaluateJavaScript("document.title");
    ASSERT_TRUE(runUntil([&] { return title.IsCompleted(); }));
    EXPECT_EQ(title.GetResult().text, "木星百科");

    // Closing the page takes the desktop view away with it.
    DlgStarInfo::Instance().OnClickExit();
    EXPECT_FALSE(web.webViewObject);
#ifdef ORVANTA_TEST_X11
    runUntil([] { return false; }, 0.5);
    EXPECT_FALSE(PageWindow().found);
#endif
    InfoLinks::tagDetailUrl = nullptr;
    app.reset();
    engine::Prefs::Close();
}

}  // namespace
