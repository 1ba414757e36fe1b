/*
 * Answers the calls an app makes to its host and posts replies through the bridge. OnCall sorts
 * them by method name: location requests go to AskLocation, voice calls to the speech reader, and
 * two others run callbacks when these are set. With a location probe the answer comes later, from
 * Update, which also drives the speech reader and so must run regularly.
 */
#include "engine/host/DesktopHost.h"

#include "engine/core/Log.h"

namespace engine {

const char* const DesktopHost::kNoLocationMessage =
    "本机的定位服务没有给出位置。可用 --lat 和 --lon 启动程序来设定观测地点。";

DesktopHost::DesktopHost(HostBridge& bridge, DesktopHostOptions options)
    : bridge_(bridge), options_(std::move(options)) {
    // The callback captures this object, which must therefore stay at the same address while the
    // reader can call it.
    if (options_.speech)
        speech_ = std::make_unique<SpeechReader>(options_.speechProgram, [this](std::string sentence) {
            bridge_.Post("settingTips", std::move(sentence));
        });
}

void DesktopHost::Update() {
    if (speech_) speech_->Update();
    if (!locationAsked_ || !options_.locationProbe) return;
    const PermissionAnswer answer = options_.locationProbe();
    if (answer.state == PermissionAnswer::State::Pending) return;
    // Closes the request, so later updates do not probe or answer again until the next
    // AskLocation.
    locationAsked_ = false;
    AnswerLocation(answer.state == PermissionAnswer::State::Granted, answer.why);
}

void DesktopHost::AskLocation(bool byUser) {
    // Requests do not queue: a second one before the answer still gets one answer, worded for the
    // latest asker.
    locationByUser_ = byUser;
    if (options_.locationProbe)
        locationAsked_ = true;  // answered from Update, once the service has
    else
        AnswerLocation(options_.grantLocationPermission, "refused by the host's settings");
}

void DesktopHost::AnswerLocation(bool granted, const std::string& why) {
    if (granted) {
        bridge_.Post("getLocationPermissionSuccess", "");
        bridge_.Post("hideLocationPermissionTip", "");
        return;
    }
    Log::Warning("Location permission refused: {}", why);
    // A desktop cannot grant it from a dialog: asked again by the user, say what can be done
    // instead of raising the tip for ever.
    if (locationByUser_)
        bridge_.Post("showTip", kNoLocationMessage);
    else
        bridge_.Post("showLocationPermissionTip", "");
}

void DesktopHost::OnCall(std::string_view method, std::optional<std::string_view> arg) {
    const bool secret = method == "onLogin" || method == "sendUid";
    if (!arg)
        Log::Debug("Host call: {}", method);
    else
        Log::Debug("Host call: {}(\"{}\")", method, secret ? std::string_view("<hidden>") : *arg);

    if (method == "clickGetLocationPermissionButton") {
        AskLocation(true);
    } else if (method == "initCompleted") {
        // Without a probe, the answer is already posted when the callback below runs.
        AskLocation(false);
        if (initCompleted_) initCompleted_();
    } else if (method == "goHome") {
        if (quit_) quit_();
    } else if (method == "playVoice") {
        // A missing argument counts as an empty text.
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
