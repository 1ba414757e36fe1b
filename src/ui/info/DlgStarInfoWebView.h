#pragma once

// The encyclopedia page on the information page's info tab: a web-view component created inside
// the info area for a load and removed whenever the page leaves the info tab or closes.
// Each load has its own cancellation; the page is revealed and the loading indicator "Circle"
// hidden when its load finishes, and the indicator hidden when it fails. Where this run has no
// web view (engine::web::WebView::Available), the area offers the address to the system browser.

#include <memory>
#include <string>
#include <string_view>

#include "app/base/Singleton.h"
#include "engine/core/Object.h"
#include "engine/task/Task.h"

namespace engine {
class GameObject;
class Transform;
namespace web {
class WebView;
}
}  // namespace engine

class DlgStarInfoWebView : public Singleton<DlgStarInfoWebView> {
public:
    void Initialize(engine::Transform* root);
    void SetVisible(bool visible, bool tempHide);
    bool IsVisible() const;
    engine::Task<> LoadUrl(std::string url);
    void CancelLoading();
    void Update() {}

    // Only http and https addresses are loaded.
    static bool IsWebAddress(std::string_view url);

    engine::Ref<engine::GameObject> webViewTemplate;
    engine::Ref<engine::Transform> root;
    engine::Ref<engine::GameObject> webViewObject;  // the component's scene object while it exists
    engine::Ref<engine::web::WebView> webView;      // null in the system browser's stead
    engine::Ref<engine::Transform> circleTransform;
    bool isVisible = false;
    std::shared_ptr<engine::CancellationTokenSource> LoadCancellationTokenSource;
    int loadsStarted = 0;
    int loadsFinished = 0;

private:
    friend class Singleton<DlgStarInfoWebView>;
    DlgStarInfoWebView() = default;
    void InitWebView();
    void DestroyView();
    void ShowComponent(bool on);
    void OfferSystemBrowser(const std::string& url);
};
