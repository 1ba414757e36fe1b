#pragma once

// The app's one entry component, placed in the only scene. Its creation step starts the
// asynchronous set-up (loading screen, table load); its first-frame step waits for the tables
// and starts the client; every frame it drives ClientMain once start-up has succeeded. It is
// also the object the native host calls by method name (RegisterBridge).

#include <functional>
#include <optional>
#include <string>

#include "app/base/AppEntry.h"
#include "app/base/LaunchParams.h"
#include "engine/core/GameObject.h"
#include "engine/task/Task.h"

namespace engine {
class Camera;
class Material;
class MeshRenderer;
class HostBridge;
namespace ui {
class CanvasScaler;
}
}  // namespace engine

class VorelEntry : public engine::Behaviour<VorelEntry, AppEntry>, public LaunchParams {
public:
    // The one instance; tests absent once the entry object is destroyed.
    static inline engine::Ref<VorelEntry> Instance;

    // Completed by the table load, failed or not (start-up never waits for ever).
    engine::CompletionSource<> loadCsvSources;
    // Why the table load failed, once it has; shown to the user when the screens exist.
    std::optional<std::string> tableLoadError;

    bool ReadyUpdate = false;
    bool IsApplicationFocus() const { return isApplicationFocus_; }
    std::string appKey, channelId;

    // Platform services the player provides (frame pacing, the back key, the screen).
    struct Platform {
        std::function<void(int targetFps, int vSyncCount)> setFrameRate;
        std::function<bool()> backKeyDown;  // Escape went down this frame
        std::function<glm::ivec2()> screenSize;
        std::function<float()> safeAreaMinY;  // lower edge of the safe area, pixels
    };
    static inline Platform platform;

    // Lifecycle.
    void Awake() override;  // creation step
    void Start() override;  // first-frame step
    void Update() override;
    void LateUpdate() override;
    void OnApplicationFocus(bool focus) { isApplicationFocus_ = focus; }
    void OnApplicationPause(bool pause);

    // Calls in from the host (also reachable by name, see RegisterBridge).
    void NotchScreenSize(const std::string& msg);
    void showTip(const std::string& msg);
    void settingTips(const std::string& msg);
    void getFocus(const std::string& msg);
    void showLocationPermissionTip(const std::string& msg);
    void hideLocationPermissionTip(const std::string& msg);
    void getLocationPermissionSuccess(const std::string& msg);
    void OnEdgeSwipeDetected();
    void WaitSetHD();  // after start-up: high-definition textures of planets and HD stars

    // Registers the calls in above, and setParams, with the host bridge by method name.
    void RegisterBridge(engine::HostBridge& bridge);

    // The set-up and first-frame routines as they run.
    engine::Task<> setUpTask, firstFrameTask;

private:
    engine::Task<> SetUp();
    engine::Task<> FirstFrame();
    engine::Task<> LoadTables();
    engine::Task<> WaitSetHDAsync();
    bool isApplicationFocus_ = true;
    glm::ivec2 matchedSize_{0, 0};
    glm::ivec2 CurrentScreenSize() const;
    // The canvas scaler's width-or-height match for a screen of this size.
    void MatchScreen(glm::ivec2 size, bool log);
};
