#pragma once

// The client: its start routine starts every manager and opens the start-up dialogs in a fixed
// order; its per-frame routine steps the managers and the dialog manager. It also holds the calls
// out to the native host, the back-key chain, the user id, web pages and the sky state.

#include <optional>
#include <string>
#include <string_view>

#include "app/base/Global.h"
#include "app/base/Singleton.h"
#include "engine/task/Task.h"

class ClientMain : public Singleton<ClientMain> {
public:
    // True once the start routine has run to its last stage; gates the frame loop.
    bool initSucceed = false;
    SkyState skyState = SkyState::AllShow;
    // The account's phone-binding state (1 bound, -1 after log-out).
    static inline int bindState = 0;

    // Returns at its first wait; goes on over the next frames.
    void Start();
    void Update();
    int updateCount = 0;  // per-frame routine runs (the frame loop's gating is observable)
    // Back to the state before start-up (the end of a run).
    void Reset();
    // Clears the special stars and fetches them again (start-up, log-in, log-out).
    void ReloadSpecialStars();

    // Calls out to the host (never fail for the caller).
    void openVorelApp() { CallHost("openVorelApp"); }
    void initCompleted() { CallHost("initCompleted"); }
    void initCompass() { CallHost("initCompass"); }
    void clickCompass() { CallHost("clickCompass"); }
    void clickGetLocationPermissionButton() { CallHost("clickGetLocationPermissionButton"); }
    void onLogin(const std::string& uid) { CallHost("onLogin", uid); }
    void onLogout() { CallHost("onLogout"); }
    void onSetting() {}
    void goHome() { CallHost("goHome"); }
    void setPush(const std::string& value) { CallHost("setPush", value); }
    void sendUid(const std::string& uid) { CallHost("sendUid", uid); }
    void sendDeviceCode(const std::string& code) { CallHost("sendDeviceCode", code); }
    void playVoice(const std::string& text) { CallHost("playVoice", text); }
    void pauseVoice() { CallHost("pauseVoice"); }
    void continueVoice() { CallHost("continueVoice"); }
    void stopVoice() { CallHost("stopVoice"); }
    void searchCount() { CallHost("searchCount"); }
    void viewStarCount() { CallHost("viewStarCount"); }
    void viewStarPeople() { CallHost("viewStarPeople"); }

    // The back key (and the host's edge swipe): closes the topmost thing, else "goHome".
    void Escape();

    // Stored integer "uid", else "tempUid", else "0".
    static std::string GetUID();
    // Bound by phone, or holding a user id.
    static bool isLogin();
    // Opens a page in the web-page dialog; without a url, the account page's about address with
    // the user's query.
    void OpenURL(std::optional<std::string> url = std::nullopt);
    // The about-page address OpenURL builds without a url.
    static std::string AboutUrlWithQuery(const std::string& aboutUsUrl);

    // Applied once start-up has succeeded; each call waits on its own, in call order.
    void SetSkyState(SkyState state, bool force);

    engine::Task<> startTask;

private:
    friend class Singleton<ClientMain>;
    ClientMain() = default;
    static void CallHost(std::string_view method, std::optional<std::string_view> arg = std::nullopt);
    engine::Task<> StartAsync();
    engine::Task<> ApplySkyState(SkyState state, float halfView);
    void WireNeighbours();
};
