#include "engine/host/DesktopHost.h"

#include "engine/core/Log.h"

namespace engine {

DesktopHost::DesktopHost(HostBridge& bridge, DesktopHostOptions options)
    : bridge_(bridge), options_(std::move(options)) {
    if (options_.speech)
        speech_ = std::make_unique<SpeechReader>(options_.speechProgram, [this](std::string sentence) {
            bridge_.Post("settingTips", std::move(sentence));
        });
}

void DesktopHost::Update() {
    if (speech_) speech_->Update();
}

void DesktopHost::GrantLocation() {
    if (options_.grantLocationPermission) bridge_.Post("getLocationPermissionSuccess", "");
}

void DesktopHost::OnCall(std::string_view method, std::optional<std::string_view> arg) {
    const bool secret = method == "onLogin" || method == "sendUid";
    if (!arg)
        Log::Debug("Host call: {}", method);
    else
        Log::Debug("Host call: {}(\"{}\")", method, secret ? std::string_view("<hidden>") : *arg);

    if (method == "clickGetLocationPermissionButton") {
        GrantLocation();
    } else if (method == "initCompleted") {
        GrantLocation();
        if (initCompleted_) initCompleted_();
    } else if (method == "goHome") {
        if (quit_) quit_();
    } else if (method == "playVoice") {
        const std::string_view text = arg.value_or(std::string_view{});
        // The phone may be handed the address of a recording; a desktop only reads texts.
        if (text.starts_with("http://") || text.starts_with("https://"))
            Log::Debug("The introduction is a recording's address; not played on the desktop");
        else if (speech_)
            speech_->Play(text);
    } else if (method == "pauseVoice") {
        if (speech_) speech_->Pause();
    } else if (method == "continueVoice") {
        if (speech_) speech_->Continue();
    } else if (method == "stopVoice") {
        if (speech_) speech_->Stop();
    }
}

}  // namespace engine
