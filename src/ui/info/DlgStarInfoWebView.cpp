/*
 * Shows an encyclopedia address inside the information page's area or, where no web view component
 * is available, offers it on a button that starts the system browser. LoadUrl drives the sequence:
 * it cancels the previous load, has SetVisible create the scene object hidden, turns on the
 * loading circle, and reveals the page once the load succeeds. Hiding destroys the scene object,
 * so LoadUrl rechecks its references after each wait. Initialize must supply the root first,
 * because InitWebView creates nothing without one.
 */
#include "ui/info/DlgStarInfoWebView.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/web/WebView.h"
#include "ui/info/DlgStarInfo.h"

extern char** environ;

namespace {

constexpr const char* kTemplate = "UI/DlgStarInfo/WebView";

// Opens an http(s) address in the desktop's browser: xdg-open with the address as its one
// argument (no shell), started through `setsid -f`, which returns at once, so nothing is left
// to reap and the frame does not wait for the browser.
void OpenInSystemBrowser(const std::string& url) {
    if (!DlgStarInfoWebView::IsWebAddress(url)) return;
    std::string setsid = "setsid", fork = "-f", open = "xdg-open", address = url;
    char* argv[] = {setsid.data(), fork.data(), open.data(), address.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns an error number instead of setting errno; nonzero means no child was
    // started, so there is nothing to wait for.
    if (posix_spawnp(&pid, "setsid", nullptr, nullptr, argv, environ) != 0) {
        engine::Log::Warning("xdg-open is not available: the encyclopedia page cannot be opened");
        return;
    }
    int status = 0;
    (void)::waitpid(pid, &status, 0);
}

}  // namespace

bool DlgStarInfoWebView::IsWebAddress(std::string_view url) {
    auto starts = [&](std::string_view p) {
        if (url.size() <= p.size()) return false;
        for (size_t i = 0; i < p.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}

void DlgStarInfoWebView::Initialize(engine::Transform* r) {
    webViewTemplate = engine::Resources::Load<engine::GameObject>(kTemplate);
    root = engine::Ref<engine::Transform>(r);
}

void DlgStarInfoWebView::InitWebView() {
    if (!root) return;
    webViewTemplate = engine::Resources::Load<engine::GameObject>(kTemplate);
    engine::GameObject* go =
        webViewTemplate ? engine::Instantiate(webViewTemplate.get(), root.get(), false) : nullptr;
    if (!go) {
        engine::Log::Warning("<color=red>WebView: the template " + std::string(kTemplate) +
                             " is missing</color>");
        go = engine::GameObject::Create("WebView", root.get());
        go->AddComponent<engine::ui::RectTransform>();
    }
    if (auto* rt = engine::ui::RectOf(go->transform()))
        rt->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    go->transform()->SetLocalScale({1, 1, 1});
    go->SetActive(true);
    webViewObject = engine::Ref<engine::GameObject>(go);
    // Without a web view in this run the component stays out, and the area's "Page" offers the
    // address to the system browser instead.
    auto* view = go->GetComponent<engine::web::WebView>();
    if (view && !engine::web::WebView::Available()) {
        engine::DestroyImmediate(view);
        // Leaves webView empty below, which is what the other methods test to choose the system
        // browser's path.
        view = nullptr;
    }
    if (view) view->platformView = true;
    webView = engine::Ref<engine::web::WebView>(view);
    ShowComponent(false);
    circleTransform = engine::Ref<engine::Transform>(go->transform()->Find("Circle"));
}

void DlgStarInfoWebView::ShowComponent(bool on) {
    if (webView) {
        webView->SetVisible(on);
    } else if (webViewObject) {
        if (auto* page = webViewObject->transform()->Find("Page")) page->gameObject()->SetActive(on);
    }
}

void DlgStarInfoWebView::OfferSystemBrowser(const std::string& url) {
    if (!webViewObject) return;
    engine::Transform* area = webViewObject->transform();
    if (auto* t = area->Find("Page/Text"))
        if (auto* text = t->gameObject()->GetComponent<engine::ui::Text>())
            text->text = "本机没有内置网页视图，点此在浏览器中打开百科页面：\n" + url;
    if (auto* t = area->Find("Page"))
        if (auto* b = t->gameObject()->GetComponent<engine::ui::Button>()) {
            // The scene object can serve several loads; without clearing, one tap would also open
            // the earlier addresses. The handler copies url because the tap may come after LoadUrl
            // has ended.
            b->onClick.Clear();
            b->onClick.Add([url] { OpenInSystemBrowser(url); });
        }
}

void DlgStarInfoWebView::DestroyView() {
    ShowComponent(false);
    if (webViewObject) engine::DestroyImmediate(webViewObject.get());
    // Emptying the references is what tells a suspended LoadUrl that its view is gone.
    webViewObject = {};
    webView = {};
    circleTransform = {};
    isVisible = false;
}

bool DlgStarInfoWebView::IsVisible() const {
    if (!webViewObject) return false;
    return webView ? webView->visible() : isVisible;
}

// Hiding always means destroying, whatever tempHide says. With visible true, tempHide creates the
// object but keeps it hidden, as LoadUrl needs while the page loads. A show request that finds the
// information page closed removes an existing object instead.
void DlgStarInfoWebView::SetVisible(bool visible, bool tempHide) {
    if (webViewObject && !DlgStarInfo::Instance().GetVisible() && visible) {
        DestroyView();
        return;
    }
    if (!visible) {
        DestroyView();
        return;
    }
    if (!webViewObject) InitWebView();
    if (!webViewObject) return;
    ShowComponent(true);
    isVisible = true;
    if (tempHide) {
        ShowComponent(false);
        isVisible = false;
    }
}

void DlgStarInfoWebView::CancelLoading() {
    if (LoadCancellationTokenSource) LoadCancellationTokenSource->Cancel();
}

// The address is taken by value because the coroutine outlives the caller's expression.
engine::Task<> DlgStarInfoWebView::LoadUrl(std::string url) {
    if (!IsWebAddress(url)) {
        engine::Log::Warning("<color=red>WebView: not an http(s) address, not loaded</color>");
        co_return;
    }
    if (LoadCancellationTokenSource) LoadCancellationTokenSource->Cancel();
    // The local pointer keeps this load's source alive after a newer load replaces the member.
    auto source = std::make_shared<engine::CancellationTokenSource>();
    LoadCancellationTokenSource = source;
    const engine::CancellationToken token = source->Token();
    ++loadsStarted;
    SetVisible(true, true);
    if (circleTransform) circleTransform->gameObject()->SetActive(true);
    co_await engine::NextFrame(engine::Stage::Update, token);
    // The information page may have closed during the awaited frame, and DestroyView then emptied
    // this reference.
    if (!webViewObject) co_return;
    if (!webView) {
        // The system browser's stead: the address offered at once.
        OfferSystemBrowser(url);
        if (circleTransform) circleTransform->gameObject()->SetActive(false);
        ShowComponent(true);
        isVisible = true;
        ++loadsFinished;
        co_return;
    }
    engine::Ref<engine::web::WebView> view = webView;
    // Named tasks: GCC 12 can destroy a co_await expression's temporaries twice.
    auto ready = view->WaitUntilInitialized(token);
    co_await ready;
    // The first test catches a destroyed view, the second one that was replaced by a later
    // InitWebView.
    if (!view || view != webView) co_return;
    view->LoadUrl(url);
    auto loaded = view->WaitForLoadFinish(token);
    const engine::web::WebLoadResult result = co_await loaded;
    // A newer load can reuse the same view, so comparing views is not enough: the token check
    // keeps this older load from hiding the circle the newer one is using.
    if (!view || view != webView || token.IsCancellationRequested()) co_return;
    if (circleTransform) circleTransform->gameObject()->SetActive(false);
    if (result.ok) {
        view->SetVisible(true);
        isVisible = true;
        ++loadsFinished;
    } else {
        // A failed load leaves the page hidden and is not counted: three loads started with one
        // failure give loadsFinished 2.
        engine::Log::Warning("<color=red>WebView loading error: " + result.error + "</color>");
    }
}
