#pragma once

// The one client of the app's server: account (SMS code, login, log out), favourites,
// satellite element sets and system settings. Every request is a form POST to
// ServerBase + "/celvane/<name>", advanced by the engine's web client on the main thread.
// A failed request (no server set, transport error, HTTP error, malformed answer) is logged
// and its callback is not called; callbacks run at most once.
//
// Secrets (mobile, captcha, the user id, the device code, the SMS and login answers) never reach the log:
// GetFullUrl writes them as "***" and the account answers are logged as code and message.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/base/Singleton.h"
#include "engine/net/FormEncoding.h"

class LoginURL : public Singleton<LoginURL> {
public:
    // Answer records: absent keys keep the defaults; unknown keys are ignored.
    struct CaptchaData {
        int captcha = 0;
    };
    struct Sendsms {
        int code = 0;
        std::string msg;
        CaptchaData data;
    };
    struct StarInfo {
        std::string mag, constellation, starName, starDesc;
        double ra = 0, dec = 0;
    };
    struct ShippingInfo {
        std::string goodsName, name, mobile, address, expressSn, expressName, status;
    };
    struct LoginData {
        int uid = 0;
        int starId = 0;
        int shippingStatus = 0;
        std::optional<StarInfo> starInfo;  // absent when the account has no star
        int isBingMobile = 0;
        std::vector<int> collect;
        std::optional<ShippingInfo> shippingInfo;
    };
    struct Login {
        int code = 0;
        std::string msg;
        LoginData data;
        bool hasData = false;  // the answer carried a `data` object
    };
    struct SystemData {
        std::string privateAgreementUrl, userAgreementUrl, aboutUsUrl, contactUrl, nameStarUrl, shippAddUrl,
            baiKeUrl;
        int openLogin = 0;
        int weather = 0;
        std::string tagDetailUrl;
        int starUpdateVersion = 0;
        std::vector<std::string> shieldGpu;
        // The fields the answer carried (by name), so that one it lacks keeps its default.
        std::set<std::string, std::less<>> present;
        bool Has(std::string_view field) const { return present.find(field) != present.end(); }
    };
    struct StarSystem {
        int code = 0;
        std::string msg;
        SystemData data;
        bool hasData = false;  // the answer carried a `data` object
    };
    struct CollectList {
        int code = 0;
        std::string msg;
        std::vector<int32_t> data;
    };
    struct UserData {
        int uid = 0;
        int starId = 0;
        std::optional<StarInfo> starInfo;
    };
    struct UserInfo {
        int code = 0;
        std::string msg;
        UserData data;
    };

    // Base address of the server, e.g. "https://api.example.org"; empty: every request fails at once.
    static inline std::string ServerBase;

    // Favourite object ids; replaced, never edited in place, by the requests below.
    std::vector<int32_t> collectList;

    // Hand-over of the system settings to the account page (DlgVIP::SetData by default).
    std::function<void(const StarSystem&)> onStarSystem;

    void PostStarSystemAsync();
    // Why the last system-settings request failed (no server, transport or HTTP error, an
    // answer of the wrong form); empty while it is pending or after it succeeded.
    static inline std::string starSystemFailure;
    // `onFail` (optional) hears a request that got no answer (no server, transport or HTTP error).
    void PostSatelliteAsync(std::function<void(const std::string&)> callBack,
                            std::function<void(const std::string&)> onFail = {});
    // `onFail` (optional) hears a request that got no answer (no server, transport or HTTP error).
    void PostSendCollectAsync(int32_t starId, const std::string& type, std::function<void(bool)> callBack,
                              std::function<void(const std::string& why)> onFail = {});
    void PostSendCollectListAsync();
    // `onFail` (optional) hears of a request that brought no usable answer.
    void PostSendsmsAsync(const std::string& mobile, std::function<void(const Sendsms&)> callBack,
                          std::function<void(const std::string&)> onFail = {});
    void PostCaptchaAsync(const std::string& mobile, const std::string& captcha,
                          std::function<void(const Login&)> callBack,
                          std::function<void(const std::string&)> onFail = {});
    void PostLoginOutAsync(const std::string& uid);

    // --- pure pieces, also used by tests ---
    struct Common {
        std::string uid, deviceCode, app_channel, versioncode, app_version;
    };
    static Common CurrentCommon();  // Global::GetUID, Global::GetDeviceCode, the launch parameters
    // The form of one request: `head` fields, uid and deviceCode, `mid` fields, the launch
    // parameters that are not empty, then `tail` fields.
    static engine::WebForm BuildForm(const Common& c, const engine::WebForm& head, const engine::WebForm& mid,
                                     const engine::WebForm& tail);
    // "collect" succeeded: the answer is a JSON object whose "code" is the number 0.
    static bool CollectSucceeded(std::string_view answer);
    // Distinct ids in first-seen order.
    static std::vector<int32_t> DistinctIds(const std::vector<int32_t>& ids);
    // Answer parsing; nullopt when the text is not JSON of the expected form.
    static std::optional<Sendsms> ParseSendsms(std::string_view text);
    static std::optional<Login> ParseLogin(std::string_view text);
    static std::optional<StarSystem> ParseStarSystem(std::string_view text);
    static std::optional<CollectList> ParseCollectList(std::string_view text);

    // Fields never written to the log in the clear.
    static bool IsSecretField(std::string_view name);

private:
    friend class Singleton<LoginURL>;
    LoginURL() = default;
    using TextHandler = std::function<void(const std::string& body)>;
    using FailHandler = std::function<void(const std::string& why)>;
    void Post(const char* name, const engine::WebForm& form, TextHandler onAnswer, FailHandler onFail = {});
};

// The request written as one address for the log: for a POST with a body, its fields appended
// as a query, secret fields written as "***".
namespace VorelWebRequestExtensions {
std::string GetFullUrl(std::string_view method, std::string_view url, std::string_view body);
}
