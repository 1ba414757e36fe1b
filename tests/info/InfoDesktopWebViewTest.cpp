// The encyclopedia page through the real desktop web view: the whole app in a window on a
// private X server (Xvfb), WebKitGTK laid over the info area, a page of the loopback server
// loaded, its title read by a page script, its link tapped and back again, a tap on the app
// right after one on the page, and a pop-up message over the page seen.
#include <algorithm>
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
#include "engine/ui/Selectable.h"
#include "engine/web/WebView.h"
#include "sky/SunSystemManager.h"
#include "support/LoopbackServer.h"
#include "support/XvfbDisplay.h"
#include "ui/home/DlgPopWindow.h"
#include "ui/info/DlgStarInfo.h"
#include "ui/info/DlgStarInfoWebView.h"
#include "ui/info/InfoLinks.h"

#include "../app/TestSupport.h"

#ifdef ORVANTA_TEST_X11
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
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

// A press and release at a point of the app's window (its own coordinates), through the X
// server as a touch or a quick tap gives it: the pointer lands there and presses at once.
void TapAt(int x, int y) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(engine::GraphicsDevice::Current()->window(), &info)) return;
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return;
    int rx = 0, ry = 0;
    Window child = 0;
    XTranslateCoordinates(dpy, info.info.x11.window, DefaultRootWindow(dpy), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(dpy, -1, rx, ry, CurrentTime);
    XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
    XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
    XCloseDisplay(dpy);
}

// What the screen shows at a point of the app's window (its own coordinates), 0xRRGGBB.
unsigned long ScreenPixel(int x, int y) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(engine::GraphicsDevice::Current()->window(), &info)) return 0;
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return 0;
    int rx = 0, ry = 0;
    Window child = 0;
    XTranslateCoordinates(dpy, info.info.x11.window, DefaultRootWindow(dpy), x, y, &rx, &ry, &child);
    unsigned long pixel = 0;
    if (XImage* im = XGetImage(dpy, DefaultRootWindow(dpy), rx, ry, 1, 1, AllPlanes, ZPixmap)) {
        pixel = XGetPixel(im, 0, 0) & 0xffffff;
        XDestroyImage(im);
    }
    XCloseDisplay(dpy);
    return pixel;
}

// An element's rectangle in the window's coordinates (top-left origin).
struct WinRect {
    int x0, y0, x1, y1;
};
WinRect WindowRectOf(engine::Transform* t) {
    const engine::ui::Rect r = engine::ui::RectOf(t)->WorldRect();
    const int h = engine::GraphicsDevice::Current()->drawableHeight();
    return {int(r.xMin()), int(h - r.yMax()), int(r.xMax()), int(h - r.yMin())};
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

    // The link, tapped in the page: a load the page begins itself.
    auto next = view->WaitForLoadFinish();
#ifdef ORVANTA_TEST_X11
    TapAt(page.x + 12, page.y + 8);
#else
    auto click = view->EvaluateJavaScript("document.getElementById('next').click()");
#endif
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

#ifdef ORVANTA_TEST_X11
    // A tap on the page's data tab right after one in the web page lands on the tab, not where
    // the pointer last moved over the app: the tab switches and the web view goes.
    TapAt(page.x + 12, page.y + 8);
    runUntil([] { return false; }, 0.5);
    const engine::ui::Rect tab = engine::ui::RectOf(DlgStarInfo::Instance().Find("Button2"))->WorldRect();
    TapAt(int(tab.center().x), int(engine::GraphicsDevice::Current()->drawableHeight() - tab.center().y));
    ASSERT_TRUE(runUntil([&] { return !web.webViewObject; }, 5));
    DlgStarInfo::Instance().OnClickInfoButton2();
    ASSERT_TRUE(runUntil([&] { return web.IsVisible(); }));

    // A pop-up message over the page is seen: the page's window gives way while the message is up
    // (the screen shows the message where both lie) and comes back once it is confirmed.
    engine::Prefs::DeleteKey("uid");
    const WinRect star = WindowRectOf(DlgStarInfo::Instance().Find("Collection"));
    TapAt((star.x0 + star.x1) / 2, (star.y0 + star.y1) / 2);
    auto& pop = DlgPopWindow::Instance();
    ASSERT_TRUE(runUntil([&] { return pop.IsVisible(); }, 5)) << "no pop-up";
    runUntil([] { return false; }, 0.5);
    EXPECT_FALSE(PageWindow().found);
    const WinRect area2 = WindowRectOf(web.webViewObject->transform());
    const WinRect message = WindowRectOf(pop.m_BG->transform());
    // Inside both, just within the message's left edge (clear of its rounded corners and text).
    const int px = std::max(area2.x0, message.x0) + 12;
    const int py = (std::max(area2.y0, message.y0) + std::min(area2.y1, message.y1)) / 2;
    ASSERT_LT(px, std::min(area2.x1, message.x1));
    ASSERT_LT(std::max(area2.y0, message.y0), std::min(area2.y1, message.y1))
        << "the message lies beside the page";
    const unsigned long shown = ScreenPixel(px, py);
    EXPECT_NE(shown, 0x14c828u);
    EXPECT_NEAR(double(shown >> 16), 0x14, 12) << std::hex << shown;
    EXPECT_NEAR(double(shown >> 8 & 0xff), 0x1b, 12) << std::hex << shown;
    EXPECT_NEAR(double(shown & 0xff), 0x2b, 12) << std::hex << shown;
    const WinRect ok = WindowRectOf(pop.m_BG_OK_Button->transform());
    TapAt((ok.x0 + ok.x1) / 2, (ok.y0 + ok.y1) / 2);
    ASSERT_TRUE(runUntil([&] { return !pop.IsVisible(); }, 5));
    runUntil([] { return false; }, 0.5);
    const Child again = PageWindow();
    EXPECT_TRUE(again.found);
    EXPECT_EQ(again.pixel, 0x14c828u) << std::hex << again.pixel;
    EXPECT_EQ(ScreenPixel(px, py), 0x14c828u);
#endif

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
