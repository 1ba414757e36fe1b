#pragma once
// The native host on a desktop. Every call out is logged. What a desktop can do, it does:
//   "clickGetLocationPermissionButton", "initCompleted"  grant the location permission
//                                    (the app's "getLocationPermissionSuccess" next frame)
//   "initCompleted"                  also runs the start-up hook
//   "goHome"                         runs the quit callback
//   "playVoice" text, "pauseVoice", "continueVoice", "stopVoice"
//                                    read the text aloud through espeak-ng, reporting each
//                                    sentence through the app's "settingTips" ("" at the end)
// Everything else is only logged. The arguments of "onLogin" and "sendUid" are user ids and
// are not written to the log.
#include <functional>
#include <memory>
#include <string>

#include "engine/host/HostBridge.h"
#include "engine/host/IHost.h"
#include "engine/host/SpeechReader.h"

namespace engine {

struct DesktopHostOptions {
    bool grantLocationPermission = true;
    bool speech = true;
    std::string speechProgram = "espeak-ng";
};

class DesktopHost : public IHost {
public:
    // `bridge` receives the host's calls in; it must outlive the host.
    explicit DesktopHost(HostBridge& bridge, DesktopHostOptions options = {});

    void SetQuitCallback(std::function<void()> quit) { quit_ = std::move(quit); }
    void SetInitCompletedHook(std::function<void()> hook) { initCompleted_ = std::move(hook); }

    void Update() override;

protected:
    void OnCall(std::string_view method, std::optional<std::string_view> arg) override;

private:
    void GrantLocation();

    HostBridge& bridge_;
    DesktopHostOptions options_;
    std::function<void()> quit_;
    std::function<void()> initCompleted_;
    std::unique_ptr<SpeechReader> speech_;
};

}  // namespace engine
