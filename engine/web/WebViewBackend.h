#pragma once
// What draws and runs a page for the WebView component (WebView.h): one page view with its
// history. The component calls it on the main thread and polls it once per frame; a back-end
// reports through `events` only from inside Poll().

#include <functional>
#include <memory>
#include <string>

namespace engine::web {

// A rectangle in the window's own coordinates (screen coordinates of the window, as SDL's
// mouse events use them), origin at the top-left, y down.
struct WindowRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const WindowRect&) const = default;
};

class IWebViewBackend {
public:
    struct Events {
        // A load began: one asked for, or the page's own navigation (a link, a redirect by script).
        std::function<void(const std::string& url)> loadStarted;
        // The latest load ended; a load replaced by a newer one reports nothing.
        std::function<void(bool ok, const std::string& url, const std::string& error)> loadFinished;
        std::function<void(const std::string& url)> urlChanged;
    };
    using ScriptDone = std::function<void(bool ok, const std::string& text, const std::string& error)>;

    virtual ~IWebViewBackend() = default;

    virtual bool Initialized() const = 0;
    virtual void Load(const std::string& url) = 0;
    // `done` is called from a later Poll (or never, when the back-end is destroyed first).
    virtual void RunScript(const std::string& script, ScriptDone done) = 0;
    virtual bool CanGoBack() const = 0;
    virtual void GoBack() = 0;
    virtual std::string Url() const = 0;
    // Where the page is drawn, and whether it is; called each frame.
    virtual void Place(const WindowRect& rect, bool visible) = 0;
    virtual void Poll() = 0;

    Events events;
};

using WebViewBackendFactory = std::function<std::unique_ptr<IWebViewBackend>()>;

// The desktop back-end: a WebKitGTK view over the app's X11 window. Null when the build has no
// WebKitGTK, there is no window (headless), the window is not X11 or GTK cannot open the display
// (logged once).
std::unique_ptr<IWebViewBackend> MakeWebKitBackend();
// Whether MakeWebKitBackend can succeed in this run (checks once, without making a view).
bool WebKitBackendUsable();
// Whether this build has the WebKitGTK back-end at all.
bool WebKitInBuild();

}  // namespace engine::web
