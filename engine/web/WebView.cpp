/*
 * Keeps a page view for each WebView component aligned with the component's UI rectangle. Start
 * makes the back-end; LateUpdate then polls it, sends an address held back until initialisation,
 * and places the page, in that order. Back-end events come in through callbacks, and a load's
 * result goes to the waiting coroutines or is kept for the next one that asks. The event callbacks
 * and some of the waits check a weak reference to `alive_`, which OnDestroy resets, to notice that
 * the component is gone. Active covers stand in one shared list that is consulted when a page is
 * to be shown.
 */
#include "engine/web/WebView.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine::web {
namespace {

// A local static is built on first use, so callers do not depend on the initialisation order of
// globals.
WebViewBackendFactory& Factory() {
    static WebViewBackendFactory f;
    return f;
}

// The element's rectangle in window coordinates (top-left origin). Overlay canvases have their
// world units in drawable pixels with y up; the window may be smaller on a HiDPI screen.
std::vector<const WebViewCover*>& ActiveCovers() {
    // The list holds plain pointers and owns nothing; a cover must take itself out before it dies.
    static std::vector<const WebViewCover*> covers;
    return covers;
}

WindowRect WindowRectOf(const Transform* t) {
    const auto* rt = ui::RectOf(t);
    if (!rt) return {};
    const ui::Rect r = rt->WorldRect();
    double sx = 1, sy = 1;
    const int drawW = Screen::width(), drawH = Screen::height();
    // Without a device, or with a drawable size of zero, the scale stays 1 and nothing is divided
    // by zero.
    if (auto* gd = GraphicsDevice::Current(); gd && gd->drawableWidth() > 0 && gd->drawableHeight() > 0) {
        sx = static_cast<double>(gd->windowWidth()) / gd->drawableWidth();
        sy = static_cast<double>(gd->windowHeight()) / gd->drawableHeight();
    }
    // The y axis is flipped and both axes are scaled. With a 1600x1200 drawable in an 800x600
    // window the scale is 0.5, so an element from y 900 to 1100 gets top (1200 - 1100) * 0.5 = 50
    // and bottom 150.
    const double left = r.xMin() * sx, right = r.xMax() * sx;
    const double top = (drawH - r.yMax()) * sy, bottom = (drawH - r.yMin()) * sy;
    (void)drawW;
    WindowRect w;
    w.x = static_cast<int>(std::lround(left));
    w.y = static_cast<int>(std::lround(top));
    // The size is rounded from the span, not from the rounded edges: left 10.4 and right 20.6 give
    // x 10 and width 10, where rounded edges would give 11. A reversed span becomes 0.
    w.width = std::max(0, static_cast<int>(std::lround(right - left)));
    w.height = std::max(0, static_cast<int>(std::lround(bottom - top)));
    return w;
}

}  // namespace

// Members not named here take their initialisers, so the copy starts hidden, without listeners or
// waits, and with an `alive_` flag of its own.
WebView::WebView(const WebView& other) : Behaviour<WebView>(other), platformView(other.platformView) {}

WebView::~WebView() = default;

bool WebView::Available() {
    if (Factory()) return true;
    return WebKitBackendUsable();
}

void WebView::SetBackendFactory(WebViewBackendFactory factory) {
    Factory() = std::move(factory);
}

bool WebView::IsInitialized() const {
    return backend_ && backend_->Initialized();
}

Task<> WebView::WaitUntilInitialized(CancellationToken ct) {
    // The wait is a named local: GCC 12 destroys a co_await expression's temporaries with
    // non-trivial captures twice.
    std::weak_ptr<bool> alive = alive_;
    // `alive` is tested first because IsInitialized reads the component, which may be gone by
    // then.
    auto ready = WaitUntil([this, alive] { return alive.expired() || IsInitialized(); }, Stage::Update, ct);
    co_await ready;
    if (alive.expired()) throw TaskCanceled();
}

void WebView::MakeBackend() {
    if (backend_) return;
    if (Factory())
        backend_ = Factory()();
    else
        backend_ = MakeWebKitBackend();
    if (!backend_) {
        Log::Warning("WebView: no web view in this run; pages cannot be shown here");
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    backend_->events.loadStarted = [this, alive](const std::string&) {
        if (alive.expired()) return;
        ++loadsStarted_;
    };
    backend_->events.loadFinished = [this, alive](bool ok, const std::string& url, const std::string& error) {
        if (!alive.expired()) OnLoadFinished(ok, url, error);
    };
    backend_->events.urlChanged = [this, alive](const std::string& url) {
        if (!alive.expired()) onUrlChanged.Invoke(url);
    };
}

void WebView::Start() {
    started_ = true;
    MakeBackend();
    Place();
}

void WebView::LoadUrl(const std::string& url) {
    // A result kept from an earlier load would otherwise answer the next WaitForLoadFinish for
    // this address.
    unclaimed_.reset();
    if (!backend_ || !backend_->Initialized()) {
        // Just one address is held; a second call before initialisation replaces the first.
        pendingUrl_ = url;
        return;
    }
    pendingUrl_.clear();
    backend_->Load(url);
}

Task<WebLoadResult> WebView::WaitForLoadFinish(CancellationToken ct) {
    if (unclaimed_) {
        // The load asked for last has already ended and nobody has waited for it yet.
        WebLoadResult r = std::move(*unclaimed_);
        // Moving the value out leaves the optional engaged, so it is reset to mark the result as
        // taken.
        unclaimed_.reset();
        co_return r;
    }
    auto source = std::make_shared<CompletionSource<WebLoadResult>>();
    loadWaits_.push_back(source);
    if (ct.CanBeCanceled()) {
        // The token's callback holds a weak reference, so a long-lived token does not keep a
        // finished wait in memory.
        std::weak_ptr<CompletionSource<WebLoadResult>> weak = source;
        ct.Register([weak] {
            if (auto s = weak.lock()) s->TrySetCanceled();
        });
    }
    co_return co_await source->task();
}

void WebView::OnLoadFinished(bool ok, const std::string& url, const std::string& error) {
    ++loadsFinished_;
    WebLoadResult r{ok, url, error};
    if (!ok) Log::Warning("WebView: {} did not load: {}", url, error);
    // The list is emptied before any wait is resolved, so a waiter that asks again at once joins a
    // new list and not the one being walked.
    auto waits = std::move(loadWaits_);
    loadWaits_.clear();
    bool claimed = false;
    // Each wait is offered the result. One already cancelled does not take it, so if all were
    // cancelled the result stays for a later caller.
    for (auto& w : waits) claimed |= w->TrySetResult(r);
    if (!claimed) unclaimed_ = std::move(r);
}

Task<WebScriptResult> WebView::EvaluateJavaScript(const std::string& script, CancellationToken ct) {
    if (!IsInitialized()) co_return WebScriptResult{false, {}, "the web view is not initialised"};
    auto source = std::make_shared<CompletionSource<WebScriptResult>>();
    std::weak_ptr<CompletionSource<WebScriptResult>> weak = source;
    backend_->RunScript(script, [weak](bool ok, const std::string& text, const std::string& error) {
        if (auto s = weak.lock()) s->TrySetResult(WebScriptResult{ok, text, error});
    });
    if (ct.CanBeCanceled())
        ct.Register([weak] {
            if (auto s = weak.lock()) s->TrySetCanceled();
        });
    // A view destroyed before it answers ends the wait as cancelled.
    std::weak_ptr<bool> alive = alive_;
    // Ends on the answer, on destruction of the view or on cancellation. Completion is checked
    // first below, so an answer that came before the destruction still counts.
    auto answered =
        WaitUntil([source, alive] { return source->IsCompleted() || alive.expired(); }, Stage::Update, ct);
    co_await answered;
    if (!source->IsCompleted()) throw TaskCanceled();
    co_return co_await source->task();
}

Task<bool> WebView::CanGoBack(CancellationToken ct) {
    co_await NextFrame(Stage::Update, ct);
    co_return backend_ && backend_->Initialized() && backend_->CanGoBack();
}

void WebView::GoBack() {
    if (backend_ && backend_->Initialized() && backend_->CanGoBack()) {
        // Going back starts another load, so an older result must not be handed out for it.
        unclaimed_.reset();
        backend_->GoBack();
    }
}

std::string WebView::Url() const {
    return backend_ ? backend_->Url() : std::string();
}

void WebView::SetVisible(bool on) {
    visible_ = on;
    // Before Start the flag is just recorded; Start places the page with it.
    if (started_) Place();
}

void WebView::Place() {
    if (!backend_) return;
    bool shown =
        visible_ && platformView && gameObject() && gameObject()->activeInHierarchy() && isActiveAndEnabled();
    const WindowRect rect = shown ? WindowRectOf(transform()) : WindowRect{};
    // `visible_` is left alone here, so a covered page returns at the next placement after the
    // cover has gone.
    shown = shown && !WebViewCover::Covers(rect);
    backend_->Place(rect, shown);
}

WebViewCover::~WebViewCover() {
    // Takes the pointer off the list even if the cover was never disabled; a second removal does
    // nothing.
    OnDisable();
}

void WebViewCover::OnEnable() {
    if (std::find(ActiveCovers().begin(), ActiveCovers().end(), this) == ActiveCovers().end())
        ActiveCovers().push_back(this);
}

void WebViewCover::OnDisable() {
    std::erase(ActiveCovers(), this);
}

bool WebViewCover::Covers(const WindowRect& rect) {
    for (const WebViewCover* c : ActiveCovers()) {
        const WindowRect r = WindowRectOf(c->transform());
        // The comparisons are strict, so touching edges do not count: a cover from x 0 to 100
        // leaves a page starting at 100 shown. Empty covers are skipped, as one lying inside the
        // page would pass the other tests.
        if (r.width > 0 && r.height > 0 && r.x < rect.x + rect.width && rect.x < r.x + r.width &&
            r.y < rect.y + rect.height && rect.y < r.y + r.height)
            return true;
    }
    return false;
}

void WebView::LateUpdate() {
    if (!backend_) return;
    // Polled first, so a back-end that becomes ready in this call gets its held address in the
    // same frame.
    backend_->Poll();
    if (!pendingUrl_.empty() && backend_ && backend_->Initialized()) {
        std::string url = std::move(pendingUrl_);
        pendingUrl_.clear();
        backend_->Load(url);
    }
    Place();
}

void WebView::OnDisable() {
    if (backend_) backend_->Place({}, false);
}

void WebView::OnDestroy() {
    // Reset before the waits are cancelled and the back-end is dropped, so callbacks run by either
    // step find the flag expired.
    alive_.reset();
    auto waits = std::move(loadWaits_);
    for (auto& w : waits) w->TrySetCanceled();
    backend_.reset();
}

void RegisterWebComponents() {
    ComponentRegistry::Register<WebView>("WebView",
                                         [](WebView& v, const nlohmann::json& j, TemplateContext&) {
                                             // A missing field means true; a value that is not a
                                             // boolean makes `value` throw.
                                             v.platformView = j.value("platformView", true);
                                         });
    ComponentRegistry::Register<WebViewCover>("WebViewCover",
                                              [](WebViewCover&, const nlohmann::json&, TemplateContext&) {});
}

}  // namespace engine::web
