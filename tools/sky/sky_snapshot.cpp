// orvanta_sky_snapshot --clock 2025-01-01T14:00:00Z --lat 39.9 --lon 116.38 --alt 45 --az 180
//                      --fov 50 --lines --grid equatorial --out sky.png
// Starts the star field, HD stars, constellations, nebulae and grids headless and writes one
// frame as PNG.
#include <filesystem>

#include <CLI/CLI.hpp>

#include "app/Global.h"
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
#include "sky/SkyMath.h"
#include "sky/SkyScene.h"
#include "sky/StarManager.h"
#include "view/InputManager.h"
#include "view/MainCameraManager.h"

namespace {
DateTime DeviceNow() { return DateTime::Make(1970, 1, 1) + TimeSpan::FromSeconds(engine::DeviceClock::UnixSecondsUtc()); }
}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Headless picture of the sky layers"};
    std::string clock = "2025-01-01T14:00:00Z", out = "sky.png", grid = "hide";
    float lat = 39.9f, lon = 116.38f, alt = 45, az = 180, fov = 50;
    double ra = -1, dec = 0;
    int width = 1080, height = 1920;
    bool lines = false;
    cli.add_option("--clock", clock);
    cli.add_option("--lat", lat);
    cli.add_option("--lon", lon);
    cli.add_option("--alt", alt);
    cli.add_option("--az", az);
    cli.add_option("--fov", fov);
    cli.add_option("--ra", ra, "aim at this right ascension (hours) instead of alt/az");
    cli.add_option("--dec", dec, "with --ra: declination (degrees)");
    cli.add_option("--width", width);
    cli.add_option("--height", height);
    cli.add_option("--grid", grid, "hide | horizon | equatorial");
    cli.add_flag("--lines", lines, "show every constellation figure");
    cli.add_option("--out", out);
    CLI11_PARSE(cli, argc, argv);

    engine::testing::AppOptions o;
    o.width = width;
    o.height = height;
    o.clock = clock;
    o.resourcesDir = ORVANTA_RESOURCES_DIR;
    o.assetsDir = ORVANTA_ASSETS_DIR;
    engine::AppHooks hooks;
    hooks.afterInput = [](engine::Player&) {
        UtilsAstro::Step(DeviceNow(), std::nullopt);
        InputManager::Instance().Update();
        MeshGrid::Instance().Update();
    };
    engine::testing::App app(o, hooks);
    if (!app.ok()) return 1;
    // Pictures made by tools/art/fetch_art.sh, when installed.
    engine::Resources::AddFolder(std::filesystem::path(ORVANTA_ASSETS_DIR) / "art");
    Global::SetClock([] { return DeviceNow(); });
    UtilsAstro::Init(Global::SphereRadius, DeviceNow());
    UtilsAstro::SetLatLon(lat, lon);
    DataAssets::SetFolder(ORVANTA_ASSETS_DIR);
    DataManager::Instance().Init(DataAssets::PathOf("csv.byte"));
    auto* root = engine::GameObject::Create("CameraRoot");
    auto* camGo = engine::GameObject::Create("Main Camera", root->transform());
    camGo->tag = "MainCamera";
    auto* cam = camGo->AddComponent<engine::Camera>();
    cam->nearClipPlane = 1.0f;
    cam->farClipPlane = 3000.0f;
    StarManager::Instance().hooks.gpuState = [] { return 1; };
    InputManager::Instance().Start();
    MainCameraManager::Instance().Start();
    StarManager::Instance().Start();
    NebulaManager::Instance().Start();
    ConstellationLine::Instance().Start();
    MeshGrid::Instance().Start();
    if (lines)
        for (auto* co : ConstellationLine::Instance().Stars) co->ShowFigure(true);
    if (grid == "horizon") MeshGrid::Instance().SetStatus(MeshGrid::GridStatus::HorizonCoordinate);
    if (grid == "equatorial") MeshGrid::Instance().SetStatus(MeshGrid::GridStatus::EquatorialCoordinate);
    InputManager::Instance().SetLookAt(ra >= 0 ? skyscene::ScenePositionNow(ra, dec) : skymath::AltAzToScene(alt, az, 500), true);
    InputManager::Instance().SetView(fov);
    NebulaManager::Instance().SetNebulaAlphaByView(fov);
    app.Step(4);
    return app.SaveScreenshot(out) ? 0 : 1;
}
