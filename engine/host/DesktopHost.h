#pragma once
// The native host on a desktop. Every call out is logged. What a desktop can do, it does:
//   "clickGetLocationPermissionButton", "initCompleted"  answer the location permission as the
//                                    location service does: "getLocationPermissionSuccess" and
//                                    "hideLocationPermissionTip" when it answers with a place,
//                                    "showLocationPermissionTip" (and a log line why) when it fails;
//                                    refused again on the user's request, "showTip" saying what
//                                    a desktop can do instead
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

// The location permission's answer, asked once a frame after a request until it is not Pending.
struct PermissionAnswer {
    enum class State { Pending, Granted, Denied } state = State::Pending;
    std::string why;  // a denial's reason
};

struct DesktopHostOptions {
    // Without a probe the permission is this flag's answer, at once.
    bool grantLocationPermission = true;
    std::function<PermissionAnswer()> locationProbe;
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

    // The message of a refusal the user asked about.
    static const char* const kNoLocationMessage;

protected:
    void OnCall(std::string_view method, std::optional<std::string_view> arg) override;

private:
    void AskLocation(bool byUser);
    void AnswerLocation(bool granted, const std::string& why);

    HostBridge& bridge_;
    DesktopHostOptions options_;
    std::function<void()> quit_;
    std::function<void()> initCompleted_;
    std::unique_ptr<SpeechReader> speech_;
    bool locationAsked_ = false;
    bool locationByUser_ = false;
};

}  // namespace engine
