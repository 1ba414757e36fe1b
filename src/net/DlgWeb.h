#pragma once

// The web-page dialog: one page inside the app under a title bar (the page's title, a back icon,
// a line), on the engine's web view. A new web view is made for every show and destroyed at every
// hide, so a page opened anew starts with an empty history. The title bar takes the page's
// background colour, its text and icon the opposite. Without a web view in this run (no WebKit,
// no window) the dialog offers the page in the desktop's browser instead.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/core/GameObject.h"
#include "engine/task/Task.h"
#include "ui/frame/DlgBase.h"

namespace engine::web {
class WebView;
}
namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

class DlgWeb : public DlgBase<DlgWeb> {
public:
    static constexpr const char* kClassName = "DlgWeb";
    Anchor anchor() const override { return Anchor::Full(); }
    void SetVisible(bool bIsVisible) override;
    void Init() override;
    void Init2() override;

    // Opens the dialog on `url`; the page loads once its web view is ready.
    void LoadUrl(const std::string& url);
    // One step back in the page history; on the first page, the dialog closes.
    void HandleBackNavigation();
    void Hide() { SetVisible(false); }
    void DestroyWebView();
    void SetTitle();
    void SetColor();
    void InitSize();

    // The page script that reads the body's computed background colour as {"r","g","b"} in 0..1;
    // it fails when the colour text holds fewer than three numbers.
    static const char* const kColorScript;
    static constexpr const char* kLoadFailed = "页面加载失败";  // the title of a page that did not load
    // The title as the bar shows it: whole up to 13 characters, else its first 14 and "...".
    static std::string ShownTitle(std::string_view title);
    // The colour of a script answer; nullopt when it is not three numbers r, g, b.
    static std::optional<glm::vec3> ParseColor(std::string_view json);

    engine::web::WebView* webView() const;
    std::string currentUrl;
    std::function<void()> onWebViewDestroyedCallback;
    int loadsStarted = 0;  // pages asked of web views (each LoadUrl loads once)

    engine::Ref<engine::GameObject> m_Title, m_Fallback;
    engine::Ref<engine::ui::Image> m_Title_Image, m_Title_Line_Image, m_Title_Icon_Image;
    engine::Ref<engine::ui::Text> m_Title_Text_Text, m_Fallback_Text_Text;

private:
    engine::Task<> CreateWebView(engine::CancellationToken ct);
    engine::Task<> LoadUrlInternal(std::string url, engine::CancellationToken ct);
    engine::Task<> SetTitleAsync(engine::CancellationToken ct);
    engine::Task<> SetColorAsync(engine::CancellationToken ct);
    void ApplyColor(glm::vec3 background);
    void OnClickBack() { HandleBackNavigation(); }
    engine::Task<> HandleBackNavigationAsync(engine::CancellationToken ct);

    engine::Ref<engine::GameObject> webViewObject_;
    bool hasPage_ = false;  // a web view, or the browser offer, stands for the current page
    engine::Ref<engine::GameObject> template_;
    // Cancels the steps of the current web view when it goes.
    std::shared_ptr<engine::CancellationTokenSource> view_;
    glm::vec3 defaultBar_{1, 1, 1}, defaultText_{0, 0, 0};
};
