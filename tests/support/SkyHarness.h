#pragma once
// The sky layers started headless at a fixed clock and place, as the client starts them
// (for the snapshot tool, the sky tests and the sky benchmarks).
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/base/Global.h"
#include "astro/UtilsAstro.h"
#include "data/DataAssets.h"
#include "data/DataManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/player/DeviceClock.h"
#include "engine/render/Camera.h"
#include "engine/testing/App.h"
#include "sky/ConstellationLine.h"
#include "sky/MeshGrid.h"
#include "sky/NebulaManager.h"
#include "sky/SkyClock.h"
#include "sky/StarManager.h"
#include "view/InputManager.h"
#include "view/MainCameraManager.h"

namespace skyharness {

// The device clock as a UTC date-time.
inline DateTime DeviceNow() {
    return DateTime::Make(1970, 1, 1) + TimeSpan::FromSeconds(engine::DeviceClock::UnixSecondsUtc());
}

// When set, every frame's sky time is this moment instead of the device clock (so a check
// against a reference moment does not drift as frames pass).
inline std::optional<DateTime> pinnedSkyTime;

struct Options {
    int width = 540, height = 960;
    std::string clock = "2025-01-01T00:00:00Z";  // UTC
    float lat = 39.9f, lon = 116.38f;
    std::string assetsDir, resourcesDir;
    bool ok = false;  // out: GL context and tables
};

// Makes the app with the client's per-frame order for these layers (sky time, input, grids),
// the camera root and main camera, loads the tables and starts the layers; `configure` runs
// just before the layers start (hooks).
template <class Configure>
std::unique_ptr<engine::testing::App> Start(Options& o, Configure configure) {
    engine::testing::AppOptions ao;
    ao.width = o.width;
    ao.height = o.height;
    ao.clock = o.clock;
    ao.resourcesDir = o.resourcesDir;
    ao.assetsDir = o.assetsDir;
    engine::AppHooks hooks;
    hooks.afterInput = [](engine::Player&) {
        SkyClock::Step(pinnedSkyTime ? *pinnedSkyTime : DeviceNow(), std::nullopt);
        InputManager::Instance().Update();
        MeshGrid::Instance().Update();
    };
    auto app = std::make_unique<engine::testing::App>(ao, hooks);
    if (!app->ok()) return app;
    // Pictures made by tools/art/fetch_art.sh, when installed.
    engine::Resources::AddFolder(std::filesystem::path(o.assetsDir) / "art");
    Global::SetClock([] { return DeviceNow(); });
    UtilsAstro::SetHooks({});
    UtilsAstro::Init(Global::SphereRadius, DeviceNow());
    UtilsAstro::SetLatLon(o.lat, o.lon);
    DataAssets::SetFolder(o.assetsDir);
    o.ok = DataManager::Instance().Init(DataAssets::PathOf("csv.byte")).ok;

    auto* root = engine::GameObject::Create("CameraRoot");
    auto* camGo = engine::GameObject::Create("Main Camera", root->transform());
    camGo->tag = "MainCamera";
    auto* camera = camGo->AddComponent<engine::Camera>();
    camera->nearClipPlane = 1.0f;
    camera->farClipPlane = 3000.0f;
    camera->backgroundColor = {0, 0, 0, 1};

    StarManager::Instance().hooks.gpuState = [] { return 1; };
    configure();
    InputManager::Instance().Start();
    MainCameraManager::Instance().Start();
    StarManager::Instance().Start();
    NebulaManager::Instance().Start();
    ConstellationLine::Instance().Start();
    MeshGrid::Instance().Start();
    InputManager::Instance().SetView(50);
    app->Step(3);
    return app;
}

}  // namespace skyharness
