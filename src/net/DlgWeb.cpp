/*
 * Shows one web page under a title bar and ties each piece of waiting work to the life of its web
 * view. LoadUrl sets the address and shows the dialog; SetVisible drops the old view, makes a new
 * cancellation source and starts CreateWebView, which loads the page and then follows later loads.
 * Title and colour are read by scripts run in the page. The coroutines remember their view and
 * compare it with webView() after most waits, because the dialog can be closed or opened anew
 * meanwhile. DestroyWebView ends it all: it cancels the waits, runs the page's closing action and
 * removes the view.
 */
#include "net/DlgWeb.h"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/base/AppEntry.h"
#include "data/Utf8.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/host/SystemBrowser.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/web/WebView.h"
#include "net/DlgSetting.h"
#include "net/DlgVIP.h"
#include "ui/frame/UIEventListener.h"
#include "ui/frame/UIFind.h"

using UIFind::AtPath;
using UIFind::NodeAtPath;

// The pattern collects runs of digits and uses the first three: "rgb(255, 51, 0)" becomes r 1, g
// 0.2, b 0. Further numbers, such as an alpha value, are ignored.
const char* const DlgWeb::kColorScript =
    "(function(){var c=window.getComputedStyle(document.body).backgroundColor;"
    "var m=c.match(/\\d+/g);if(!m||m.length<3)throw new Error('no colour: '+c);"
    "return JSON.stringify({r:m[0]/255,g:m[1]/255,b:m[2]/255});})()";

namespace {

float ReservedSpace() {
    return AppEntry::Current ? AppEntry::Current->reservedSpace : 0.0f;
}

// The address as shown on the screen: without its query, which may carry the user id.
std::string Shown(const std::string& url) {
    return url.substr(0, url.find('?'));
}

}  // namespace

std::string DlgWeb::ShownTitle(std::string_view title) {
    // Characters are code points; a broken byte counts as one.
    std::vector<size_t> starts;
    for (size_t i = 0; i < title.size();) {
        starts.push_back(i);
        // A step of at least one byte keeps the loop moving when no valid sequence starts here.
        i += std::max<size_t>(1, Utf8::SequenceLength(title.substr(i)));
    }
    if (starts.size() < 14) return std::string(title);
    // starts[14] is the byte where the 15th character begins, so the cut never splits a character.
    // With exactly 14 characters there is no such entry; the whole title is kept and still gets
    // the dots.
    const size_t end = starts.size() > 14 ? starts[14] : title.size();
    return std::string(title.substr(0, end)) + "...";
}

std::optional<glm::vec3> DlgWeb::ParseColor(std::string_view text) {
    // Parsing without exceptions: broken text gives a discarded value, which is neither a string
    // nor an object and so ends in nullopt below.
    auto j = nlohmann::json::parse(text, nullptr, false);
    // A script's string result may come quoted once more.
    if (j.is_string()) j = nlohmann::json::parse(j.get<std::string>(), nullptr, false);
    if (!j.is_object()) return std::nullopt;
    glm::vec3 c;
    const char* keys[] = {"r", "g", "b"};
    for (int i = 0; i < 3; ++i) {
        auto it = j.find(keys[i]);
        if (it == j.end() || !it->is_number()) return std::nullopt;
        c[i] = std::clamp(it->get<float>(), 0.0f, 1.0f);
    }
    return c;
}

void DlgWeb::Init() {
    engine::GameObject* root = UIAsset.get();
    m_Title = NodeAtPath(root, "Title");
    m_Fallback = NodeAtPath(root, "Fallback");
    m_Title_Image = AtPath<engine::ui::Image>(root, "Title");
    m_Title_Line_Image = AtPath<engine::ui::Image>(root, "Title/Line");
    m_Title_Icon_Image = AtPath<engine::ui::Image>(root, "Title/Icon");
    m_Title_Text_Text = AtPath<engine::ui::Text>(root, "Title/Text");
    m_Fallback_Text_Text = AtPath<engine::ui::Text>(root, "Fallback/Text");
    // The template's colours are kept before a page recolours the bar; SetColorAsync goes back to
    // them when a page's colour cannot be read.
    if (m_Title_Image) defaultBar_ = glm::vec3(m_Title_Image->color);
    if (m_Title_Text_Text) defaultText_ = glm::vec3(m_Title_Text_Text->color);
}

void DlgWeb::Init2() {
    template_ =
        engine::Ref<engine::GameObject>(engine::Resources::Load<engine::GameObject>("UI/DlgWeb/WebView"));
    if (!template_) engine::Log::Error("DlgWeb: the web-view template UI/DlgWeb/WebView is missing");
    InitSize();
    if (auto* icon = NodeAtPath(UIAsset.get(), "Title/Icon"))
        UIEventListener::Get(icon)->_OnPointerClick = [this](engine::ui::PointerEventData&) {
            OnClickBack();
        };
    // The address is read at the time of the click, so one handler serves whichever page is
    // current.
    if (auto* b = AtPath<engine::ui::Button>(UIAsset.get(), "Fallback"))
        b->onClick.Add([this] { engine::OpenInSystemBrowser(currentUrl); });
}

void DlgWeb::InitSize() {
    // CreateWebView insets the web view by the same sum, so the two must change together. With a
    // reserved space of 80 the bar is 200 high, centred 100 below the top edge, and the browser
    // offer starts 200 down.
    const float bar = ReservedSpace() + 120;
    if (auto* r = m_Title ? engine::ui::RectOf(m_Title->transform()) : nullptr)
        r->SetLayout({0, 1}, {1, 1}, {0.5f, 0.5f}, {0, -bar * 0.5f}, {0, bar});
    if (auto* r = m_Fallback ? engine::ui::RectOf(m_Fallback->transform()) : nullptr) {
        r->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        r->SetOffsetMax({0, -bar});
    }
}

// Null before a view is made, after it is destroyed, in a run with only the browser offer, and
// when the template lacks the component.
engine::web::WebView* DlgWeb::webView() const {
    return webViewObject_ ? webViewObject_->GetComponent<engine::web::WebView>() : nullptr;
}

void DlgWeb::LoadUrl(const std::string& url) {
    // The old page goes first, with its own destroy action; only then is the new one's set.
    DestroyWebView();
    currentUrl = url;
    const std::string& delivery = DlgVIP::Instance().shippAddUrl;
    // Searches for the address inside the URL instead of comparing the two, because the delivery
    // button appends a query with the user id and device code. When such a page closes, the
    // service and settings dialogs close with it.
    if (!delivery.empty() && url.find(delivery) != std::string::npos)
        onWebViewDestroyedCallback = [] {
            DlgVIP::Instance().SetVisible(false);
            DlgSetting::Instance().SetVisible(false);
        };
    // Showing makes the web view, which loads currentUrl once it is ready: one load per call.
    SetVisible(true);
    if (UIAsset) UIAsset->transform()->SetAsLastSibling();
}

void DlgWeb::SetVisible(bool bIsVisible) {
    DlgBaseCore::SetVisible(bIsVisible);
    if (bIsVisible) {
        // Showing an already visible dialog replaces its view. After LoadUrl this call finds
        // hasPage_ false and returns early, which leaves the new page's closing action in place.
        DestroyWebView();
        view_ = std::make_shared<engine::CancellationTokenSource>();
        CreateWebView(view_->Token()).Forget();
    } else {
        // The address is cleared after the page is gone, so a closing action can still read it.
        DestroyWebView();
        currentUrl.clear();
    }
}

void DlgWeb::DestroyWebView() {
    // Cancelled before the hasPage_ test, so waiting steps are stopped even when no page was
    // recorded.
    if (view_) view_->Cancel();
    view_.reset();
    if (m_Fallback) m_Fallback->SetActive(false);
    if (!hasPage_) return;
    // Cleared before the closing action runs: if that action leads back here, the second call
    // stops at the test above and nothing is destroyed twice.
    hasPage_ = false;
    // The page's own action, once; a page opened after this sets its own.
    if (auto done = std::move(onWebViewDestroyedCallback)) {
        // A moved-from std::function has no defined content, so it is emptied by hand; doing so
        // before the call keeps an action that done() itself may set.
        onWebViewDestroyedCallback = nullptr;
        done();
    }
    if (webViewObject_) engine::DestroyImmediate(webViewObject_.get());
    webViewObject_ = {};
}

engine::Task<> DlgWeb::CreateWebView(engine::CancellationToken ct) {
    if (!UIAsset) co_return;
    if (!engine::web::WebView::Available()) {
        // No web view in this run: the page is offered in the desktop's browser.
        engine::Log::Warning("DlgWeb: no web view in this run; the page is offered in the browser");
        if (m_Fallback) m_Fallback->SetActive(true);
        if (m_Fallback_Text_Text)
            m_Fallback_Text_Text->text = "点此在浏览器中打开网页：\n" + Shown(currentUrl);
        if (m_Title_Text_Text) m_Title_Text_Text->text = "网页";
        // The browser offer counts as a page too, so closing it still runs the closing action.
        hasPage_ = true;
        co_return;
    }
    if (!template_) co_return;
    engine::GameObject* go = engine::Instantiate(template_.get(), UIAsset->transform(), false);
    webViewObject_ = engine::Ref<engine::GameObject>(go);
    // Set before the component is checked, so an instance without a WebView is still removed by
    // DestroyWebView.
    hasPage_ = true;
    auto* view = go->GetComponent<engine::web::WebView>();
    if (!view) {
        engine::Log::Error("DlgWeb: the web-view template has no WebView");
        co_return;
    }
    // Stays hidden until a load has succeeded; a failed first load leaves just the bar with its
    // message.
    view->Hide();
    go->SetActive(true);
    // The new view was added as the last child and would lie over the bar, so the bar is moved
    // behind it in the order and drawn on top.
    if (m_Title) m_Title->transform()->SetAsLastSibling();
    if (auto* r = engine::ui::RectOf(go->transform())) {
        r->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        r->SetOffsetMin({0, 0});
        r->SetOffsetMax({0, -(ReservedSpace() + 120)});
    }
    auto ready = view->WaitUntilInitialized(ct);
    co_await ready;
    // The title is also asked for at address changes, not just when a load finishes.
    view->onUrlChanged.Add([this](const std::string&) { SetTitle(); });
    if (!currentUrl.empty()) {
        auto load = LoadUrlInternal(currentUrl, ct);
        co_await load;
    }
    // Pages the user reaches by links: title and colour read anew as each one finishes. The
    // loop ends when this web view goes (its token is cancelled).
    while (webView() == view) {
        auto next = view->WaitForLoadFinish(ct);
        const engine::web::WebLoadResult r = co_await next;
        // A failed later load leaves the page, title and colours as they are. If the view was
        // replaced during the wait, `continue` goes to the loop test, which ends the loop; the old
        // pointer is only compared, not used.
        if (!r.ok || webView() != view) continue;
        view->Show();
        SetTitle();
        SetColor();
    }
}

// Holds its own copy of the address, since hiding the dialog clears currentUrl while this is
// waiting.
engine::Task<> DlgWeb::LoadUrlInternal(std::string url, engine::CancellationToken ct) {
    engine::web::WebView* view = webView();
    if (!view) co_return;
    view->Hide();
    auto ready = view->WaitUntilInitialized(ct);
    co_await ready;
    view->LoadUrl(url);
    ++loadsStarted;
    auto finish = view->WaitForLoadFinish(ct);
    const engine::web::WebLoadResult r = co_await finish;
    if (!r.ok) {
        // The page stays hidden, the title bar says why; back still closes the dialog.
        engine::Log::Warning("DlgWeb: the page did not load: " + Shown(url) + " (" + r.error + ")");
        if (webView() == view && m_Title_Text_Text) m_Title_Text_Text->text = kLoadFailed;
        co_return;
    }
    // The view may have been destroyed or replaced during the load; using the old pointer after
    // this point would touch a dead object.
    if (webView() != view) co_return;
    view->Show();
    SetTitle();
    SetColor();
}

void DlgWeb::SetTitle() {
    if (view_ && webView()) SetTitleAsync(view_->Token()).Forget();
}

void DlgWeb::SetColor() {
    if (view_ && webView()) SetColorAsync(view_->Token()).Forget();
}

engine::Task<> DlgWeb::SetTitleAsync(engine::CancellationToken ct) {
    engine::web::WebView* view = webView();
    if (!view) co_return;
    auto run = view->EvaluateJavaScript("document.title", ct);
    const engine::web::WebScriptResult r = co_await run;
    // When the script fails, the bar keeps the title it had.
    if (r.ok && m_Title_Text_Text) m_Title_Text_Text->text = ShownTitle(r.text);
}

engine::Task<> DlgWeb::SetColorAsync(engine::CancellationToken ct) {
    engine::web::WebView* view = webView();
    if (!view) co_return;
    auto run = view->EvaluateJavaScript(kColorScript, ct);
    const engine::web::WebScriptResult r = co_await run;
    std::optional<glm::vec3> c = r.ok ? ParseColor(r.text) : std::nullopt;
    // A page whose colour cannot be read keeps the bar's own colours.
    if (!c)
        engine::Log::Debug("DlgWeb: the page's background colour was not read; the bar keeps its colours");
    // With no colour read this sets the bar's default but gives text and icon its opposite, which
    // need not be the template's text colour. For a default bar of 0.2 grey that would be 0.8, so
    // the lines below put the text colour back and give it to the icon as well.
    ApplyColor(c.value_or(defaultBar_));
    if (!c && m_Title_Text_Text) {
        m_Title_Text_Text->color = glm::vec4(defaultText_, 1);
        if (m_Title_Icon_Image) m_Title_Icon_Image->color = glm::vec4(defaultText_, 1);
    }
}

void DlgWeb::ApplyColor(glm::vec3 bg) {
    // Each channel is mirrored in 0..1: a background of (1, 0.2, 0) gives text and icon (0, 0.8,
    // 1).
    const glm::vec4 opposite(1 - bg.r, 1 - bg.g, 1 - bg.b, 1);
    if (m_Title_Image) m_Title_Image->color = glm::vec4(bg, 1);
    if (m_Title_Text_Text) m_Title_Text_Text->color = opposite;
    if (m_Title_Icon_Image) m_Title_Icon_Image->color = opposite;
}

void DlgWeb::HandleBackNavigation() {
    if (!IsVisible()) return;
    if (!webView()) {
        // No page of its own (the browser offer, or not made yet): back closes.
        SetVisible(false);
        return;
    }
    if (view_) HandleBackNavigationAsync(view_->Token()).Forget();
}

engine::Task<> DlgWeb::HandleBackNavigationAsync(engine::CancellationToken ct) {
    engine::web::WebView* view = webView();
    // While the view is still initializing, a back press is ignored and the dialog stays open.
    if (!view || !view->IsInitialized()) co_return;
    // On the first page back closes the dialog, whatever history lies behind it.
    if (view->Url() == currentUrl) {
        SetVisible(false);
        co_return;
    }
    auto ask = view->CanGoBack(ct);
    const bool can = co_await ask;
    // The answer comes later; if the dialog was closed or shows another page by then, this back
    // step no longer applies to it.
    if (webView() != view) co_return;
    if (can)
        view->GoBack();
    else
        SetVisible(false);
}
