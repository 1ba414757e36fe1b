#pragma once

// The encyclopedia page on the information page's info tab: a web-view object created inside
// the info area for a load and removed whenever the page leaves the info tab or closes.
// Each load has its own cancellation; the page is revealed and the loading indicator "Circle"
// hidden when its load finishes, and the indicator hidden when it fails.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/base/Singleton.h"
#include "engine/core/Object.h"
#include "engine/task/Task.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// What the page needs of a web view: an address loaded, and whether that has finished. The
// app chooses the kind (a real one where the desktop has it, the system browser otherwise;
// tests use a scripted one).
class IInfoWebView {
public:
    virtual ~IInfoWebView() = default;
    virtual bool Initialized() const = 0;
    virtual void LoadUrl(const std::string& url) = 0;
    // The last load finished (true) or failed (false); empty while loading.
    virtual std::optional<bool> LoadFinished() const = 0;
    virtual void SetVisible(bool on) = 0;
    virtual std::string CurrentUrl() const = 0;
};

class DlgStarInfoWebView : public Singleton<DlgStarInfoWebView> {
public:
    // Makes the web view of one component; unset, a view that opens the address in the system
    // browser stands in.
    static inline std::function<std::unique_ptr<IInfoWebView>(engine::Transform* area)> makeView;

    void Initialize(engine::Transform* root);
    void SetVisible(bool visible, bool tempHide);
    bool IsVisible() const;
    engine::Task<> LoadUrl(std::string url);
    void CancelLoading();
    void Update() {}

    // Only http and https addresses are loaded.
    static bool IsWebAddress(std::string_view url);

    engine::Ref<engine::Transform> root;
    engine::Ref<engine::GameObject> webViewObject;  // the component's scene object while it exists
    engine::Ref<engine::Transform> circleTransform;
    std::unique_ptr<IInfoWebView> webView;
    bool isVisible = false;
    std::shared_ptr<engine::CancellationTokenSource> LoadCancellationTokenSource;
    int loadsStarted = 0;
    int loadsFinished = 0;

private:
    friend class Singleton<DlgStarInfoWebView>;
    DlgStarInfoWebView() = default;
    void InitWebView();
    void DestroyView();
};
