#pragma once
// A web page as a UI element: the `WebView` component on a RectTransform node draws a page
// over the element's screen rectangle through a back-end (engine/web/WebViewBackend.h): the
// desktop's WebKitGTK view laid over the app's window where the build has it and the app runs
// in a window, a headless one for tests (HeadlessWebView.h).
//
//   auto* go = engine::Instantiate(templ, parent, false);  // a node with a "WebView" component
//   auto* view = go->GetComponent<engine::web::WebView>();
//   co_await view->WaitUntilInitialized(token);
//   view->LoadUrl("https://example.org/");
//   engine::web::WebLoadResult r = co_await view->WaitForLoadFinish(token);
//   if (r.ok) view->Show();
//   engine::web::WebScriptResult title = co_await view->EvaluateJavaScript("document.title");
//   if (co_await view->CanGoBack()) view->GoBack();
//   engine::Destroy(go);                                   // the page goes with its object
//
// The back-end is made at the component's Start (so fields set after instantiating, such as
// `platformView`, count) and initialises over the following frames. Everything it reports
// (load finished, address changed, script results) arrives during a later frame's late update,
// never inside the call that asked for it. Without a back-end (`Available()` false: no WebKit
// in the build, a headless run without a test back-end) the component never initialises and its
// loads fail; callers offer another way to the page (the system browser).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/task/Task.h"
#include "engine/web/WebViewBackend.h"

namespace engine::web {

// How a page load ended.
struct WebLoadResult {
    bool ok = false;
    std::string url;    // the address that was loaded (after redirects)
    std::string error;  // why it failed, for the log; empty when ok
};

// A page script's result, as text (a string as it is, other values as JSON).
struct WebScriptResult {
    bool ok = false;
    std::string text;
    std::string error;  // the script's exception or why it could not run
};

class WebView : public Behaviour<WebView> {
public:
    // Draw the page with the platform's own view over the element's screen rectangle. Off,
    // the page still loads and runs scripts but is never drawn. Set before the component starts.
    bool platformView = true;

    WebView() = default;
    WebView(const WebView& other);  // a copy has no back-end of its own
    ~WebView() override;

    // Whether this run can show pages: a back-end factory is set, or the build has WebKitGTK and
    // the app runs in an X11 window where GTK can open the display.
    static bool Available();
    // The back-ends of components started from now on (tests install the headless one); an empty
    // factory returns to the default choice.
    static void SetBackendFactory(WebViewBackendFactory factory);

    bool IsInitialized() const;
    // Until the back-end is ready to load (at once when it is); TaskCanceled on cancellation.
    Task<> WaitUntilInitialized(CancellationToken ct = {});

    // Starts loading `url` (the previous load, if any, is abandoned). Before initialisation the
    // address is kept and loaded once the back-end is ready.
    void LoadUrl(const std::string& url);
    // Until the page load under way finishes, or, when none is, the next one that starts (a
    // navigation by the page itself); TaskCanceled on cancellation.
    Task<WebLoadResult> WaitForLoadFinish(CancellationToken ct = {});
    // Raised with the new address whenever the page's address changes (loads, links, back).
    Event<const std::string&> onUrlChanged;

    // Runs `script` in the page and hands back its result.
    Task<WebScriptResult> EvaluateJavaScript(const std::string& script, CancellationToken ct = {});
    // Whether the page history has a page to go back to (answered at a later frame).
    Task<bool> CanGoBack(CancellationToken ct = {});
    void GoBack();
    // The current page's address; empty before the first load.
    std::string Url() const;

    // The visibility flag: the page is drawn while it is set, the object is active and
    // `platformView` is on.
    bool visible() const { return visible_; }
    void SetVisible(bool on);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }

    // The back-end, for tests (null before Start or without one).
    IWebViewBackend* backend() const { return backend_.get(); }
    // Loads started and finished (either way), for tests and the log.
    int loadsStarted() const { return loadsStarted_; }
    int loadsFinished() const { return loadsFinished_; }

    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void MakeBackend();
    void Place();
    void OnLoadFinished(bool ok, const std::string& url, const std::string& error);

    std::unique_ptr<IWebViewBackend> backend_;
    bool visible_ = false;
    bool started_ = false;
    std::string pendingUrl_;  // asked for before initialisation
    int loadsStarted_ = 0;
    int loadsFinished_ = 0;
    // The end of the load asked for last, while no wait has taken it.
    std::optional<WebLoadResult> unclaimed_;
    // Waits for a load finish, resolved in order by OnLoadFinished.
    std::vector<std::shared_ptr<CompletionSource<WebLoadResult>>> loadWaits_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A UI element drawn over the pages, such as a pop-up message. The desktop page is a window of
// its own above everything the app draws, so while this element is active every page whose
// rectangle it overlaps is hidden (its visibility flag kept) and comes back once it is gone.
class WebViewCover : public Behaviour<WebViewCover> {
public:
    WebViewCover() = default;
    WebViewCover(const WebViewCover& other) : Behaviour<WebViewCover>(other) {}
    ~WebViewCover() override;
    void OnEnable() override;
    void OnDisable() override;

    // Whether an active cover overlaps `rect` (window coordinates).
    static bool Covers(const WindowRect& rect);
};

// Registers "WebView" and "WebViewCover" for templates: { "type": "WebView", "platformView": true },
// { "type": "WebViewCover" }.
void RegisterWebComponents();

}  // namespace engine::web
