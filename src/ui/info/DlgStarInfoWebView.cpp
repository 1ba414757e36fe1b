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
#include "ui/info/DlgStarInfo.h"

extern char** environ;

namespace {

// Opens an http(s) address in the desktop's browser: xdg-open with the address as its one
// argument (no shell), started through `setsid -f`, which returns at once, so nothing is left
// to reap and the frame does not wait for the browser.
void OpenInSystemBrowser(const std::string& url) {
    if (!DlgStarInfoWebView::IsWebAddress(url)) return;
    std::string setsid = "setsid", fork = "-f", open = "xdg-open", address = url;
    char* argv[] = {setsid.data(), fork.data(), open.data(), address.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "setsid", nullptr, nullptr, argv, environ) != 0) {
        engine::Log::Warning("xdg-open is not available: the encyclopedia page cannot be opened");
        return;
    }
    int status = 0;
    (void)::waitpid(pid, &status, 0);
}

// Without a web view of its own the page says where the entry is and opens it in the system
// browser when tapped.
class SystemBrowserView : public IInfoWebView {
public:
    explicit SystemBrowserView(engine::Transform* area) : area_(area) {}
    bool Initialized() const override { return true; }
    void LoadUrl(const std::string& url) override {
        url_ = url;
        if (!area_) return;
        if (auto* t = area_->Find("Page/Text"))
            if (auto* text = t->gameObject()->GetComponent<engine::ui::Text>())
                text->text = "本机没有内置网页视图，点此在浏览器中打开百科页面：\n" + url;
        if (auto* t = area_->Find("Page"))
            if (auto* b = t->gameObject()->GetComponent<engine::ui::Button>()) {
                b->onClick.Clear();
                b->onClick.Add([url] { OpenInSystemBrowser(url); });
            }
    }
    std::optional<bool> LoadFinished() const override { return true; }
    void SetVisible(bool on) override {
        if (!area_) return;
        if (auto* t = area_->Find("Page")) t->gameObject()->SetActive(on);
    }
    std::string CurrentUrl() const override { return url_; }

private:
    engine::Ref<engine::Transform> area_;
    std::string url_;
};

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
    root = engine::Ref<engine::Transform>(r);
}

void DlgStarInfoWebView::InitWebView() {
    if (!root) return;
    engine::GameObject* go = nullptr;
    if (auto* tmpl = engine::Resources::Load<engine::GameObject>("UI/DlgStarInfo/WebView"))
        go = engine::Instantiate(tmpl, root.get(), false);
    if (!go) {
        go = engine::GameObject::Create("WebView", root.get());
        go->AddComponent<engine::ui::RectTransform>();
    }
    if (auto* rt = engine::ui::RectOf(go->transform()))
        rt->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    go->transform()->SetLocalScale({1, 1, 1});
    go->SetActive(true);
    webViewObject = engine::Ref<engine::GameObject>(go);
    webView = makeView ? makeView(go->transform()) : std::make_unique<SystemBrowserView>(go->transform());
    if (webView) webView->SetVisible(false);
    auto* circle = go->transform()->Find("Circle");
    circleTransform = engine::Ref<engine::Transform>(circle);
}

void DlgStarInfoWebView::DestroyView() {
    if (webView) webView->SetVisible(false);
    webView.reset();
    if (webViewObject) engine::DestroyImmediate(webViewObject.get());
    webViewObject = {};
    circleTransform = {};
    isVisible = false;
}

bool DlgStarInfoWebView::IsVisible() const {
    return webViewObject && webView && isVisible;
}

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
    if (!webView) return;
    webView->SetVisible(true);
    isVisible = true;
    if (tempHide) {
        webView->SetVisible(false);
        isVisible = false;
    }
}

void DlgStarInfoWebView::CancelLoading() {
    if (LoadCancellationTokenSource) LoadCancellationTokenSource->Cancel();
}

engine::Task<> DlgStarInfoWebView::LoadUrl(std::string url) {
    if (!IsWebAddress(url)) {
        engine::Log::Warning("<color=red>WebView: not an http(s) address, not loaded</color>");
        co_return;
    }
    if (LoadCancellationTokenSource) LoadCancellationTokenSource->Cancel();
    auto source = std::make_shared<engine::CancellationTokenSource>();
    LoadCancellationTokenSource = source;
    const engine::CancellationToken token = source->Token();
    ++loadsStarted;
    SetVisible(true, true);
    if (circleTransform) circleTransform->gameObject()->SetActive(true);
    co_await engine::NextFrame(engine::Stage::Update, token);
    co_await engine::WaitUntil([this] { return !webView || webView->Initialized(); }, engine::Stage::Update,
                               token);
    if (!webView) co_return;
    webView->LoadUrl(url);
    co_await engine::WaitUntil([this] { return !webView || webView->LoadFinished().has_value(); },
                               engine::Stage::Update, token);
    if (!webView || token.IsCancellationRequested()) co_return;
    if (circleTransform) circleTransform->gameObject()->SetActive(false);
    if (*webView->LoadFinished()) {
        webView->SetVisible(true);
        isVisible = true;
        ++loadsFinished;
    } else {
        engine::Log::Warning("<color=red>WebView loading error: " + url + "</color>");
    }
}
