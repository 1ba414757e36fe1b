#pragma once

// The own-star and service page, and the holder of the server's system settings and of the
// account record of the last login.
//
// As a page: a scrolling column with the header, the get-star and delivery-address buttons, the
// own-star section, the delivery section and the feature tiles; laid out anew at every show and
// hide. As a holder: the addresses of the service pages (construction defaults until the one
// answer of the start-up request arrives; a field the answer lacks keeps its default), the login
// row's switch, the graphics block list, the special-star data version, the tag detail page.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/base/LoginURL.h"
#include "engine/core/GameObject.h"
#include "engine/task/Task.h"
#include "ui/frame/DlgBase.h"

namespace engine {
class Transform;
}
namespace engine::ui {
class Button;
class Image;
class Text;
class Canvas;
}  // namespace engine::ui

class DlgVIP : public DlgBase<DlgVIP> {
public:
    static constexpr const char* kClassName = "DlgVIP";
    Anchor anchor() const override { return Anchor::Full(); }
    void OnShow() override {}
    void SetVisible(bool bIsVisible) override;
    void Init() override;
    void Init2() override;

    // Hosts of the static page server and of the API server: settings of the app; empty, the API
    // server's address (LoginURL::ServerBase).
    static inline std::string staticPageServer;
    static inline std::string apiServer;
    // The outside feedback service's page.
    static inline std::string feedbackPage = "https://support.feedback.example/products/orvanta";

    // Page addresses; ResetAddresses gives them their construction defaults.
    std::string getStarURL, contactUrl, aboutUsUrl, userAgreementUrl, privateAgreementUrl, shippAddUrl,
        baiKeUrl;
    void ResetAddresses();

    // Class-wide settings: construction values until the settings arrive.
    static inline int32_t tempOpenLogin = 1;  // 1 hides the settings page's login row
    static inline std::vector<std::string> shieldGpu;
    static inline int32_t gpuState = 0;  // 0 not yet known, 1 allowed, 2 on the block list
    static inline int32_t weather = -1;  // -1 until the settings are applied, then 1
    static inline std::string tagDetailUrl;
    static inline int32_t starUpdateVersion = 0;  // the special-star data version
    // The server's settings have been applied in this run.
    static inline bool settingsApplied = false;
    // Back to the construction values (a new run of the app).
    static void ResetSettings();

    // The account record of the last login, in memory only.
    static inline std::optional<LoginURL::StarInfo> starInfo;
    std::optional<LoginURL::ShippingInfo> shippingInfo;
    int shippingStatus = 0;
    bool needShowGetStar = false;
    bool needExpressAddress = false;
    float bottomOffset = 0;
    // Log-out: forgets the own star and the delivery record, from memory and from the page.
    void ClearAccount();

    // What the page reaches above it; wired by the app, unset: skipped.
    struct Hooks {
        std::function<void(std::optional<std::string>)> openUrl;  // ClientMain::OpenURL
        std::function<std::string()> uid;                         // ClientMain::GetUID
        std::function<bool()> clientReady;                        // ClientMain::initSucceed
        std::function<void()> closeSearchPanel;
    };
    static inline Hooks hooks;

    // Takes the settings over later frames; nothing is checked of `code`.
    void SetData(const LoginURL::StarSystem& ss);
    void SetGPUState();
    // Whether `gpuName` is one of the blocked names (exactly, case and every character).
    static bool IsGpuBlocked(const std::string& gpuName, const std::vector<std::string>& shieldGpu);

    void InitVIP();
    void OnGetStarClick();
    void OnGetAdressClick();
    void OnClickPrivateUrl();
    void OnClickBaiKe();
    void OnClickReturn() { SetVisible(false); }
    void SetBottomPointAgain();
    // Makes `target`'s lower edge meet `point` (both below the page's canvas).
    static void SetBottomBasedOnPoint(engine::Transform* point, engine::Transform* target);

    // The texts of the two sections, as laid out last.
    std::string StarInfoText() const;
    std::string AddressInfoText() const;

    // Controls, looked up by path once the template is loaded.
    engine::Ref<engine::Transform> m_Return, m_ScrollRoot_Viewport_Content, m_Title2, m_GetStar, m_GetAdress,
        m_StarInfo, m_AddressInfo, m_Bottom, m_Bottom_point;
    engine::Ref<engine::ui::Text> m_StarInfo_Tips3_Text, m_AddressInfo_Tips3_Text, m_Tips_Text;

private:
    engine::Task<> SetDataAsync(LoginURL::StarSystem ss);
    engine::Task<> SetBottomPointAgainAsync();
    void SetupVIPState();
    void SetupAddressState();
    float PlaceSection(engine::Transform* section, engine::ui::Text* text, const std::string& lines);
};
