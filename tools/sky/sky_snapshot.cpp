// orvanta_sky_snapshot --clock 2025-01-01T14:00:00Z --lat 39.9 --lon 116.38 --alt 45 --az 180
//                      --fov 50 --lines --grid equatorial --out sky.png
// Starts the star field, HD stars, constellations, nebulae and grids headless and writes one
// frame as PNG.
#include <CLI/CLI.hpp>

#include "sky/SkyMath.h"
#include "sky/SkyScene.h"
#include "support/SkyHarness.h"

// Every option has a default, so it also runs without arguments. The order matters: start the
// scene, change its settings, step it, then save the picture.
int main(int argc, char** argv) {
    CLI::App cli{"Headless picture of the sky layers"};
    std::string clock = "2025-01-01T14:00:00Z", out = "sky.png", grid = "hide";
    float lat = 39.9f, lon = 116.38f, alt = 45, az = 180, fov = 50;
    // A negative ra means not given, which leaves 0 h usable as a real target. A dec without --ra
    // has no effect.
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

    skyharness::Options o;
    o.width = width;
    o.height = height;
    o.clock = clock;
    o.lat = lat;
    o.lon = lon;
    o.assetsDir = ORVANTA_ASSETS_DIR;
    o.resourcesDir = ORVANTA_RESOURCES_DIR;
    auto app = skyharness::Start(o, [] {});
    // Returns before the scene singletons below are used if start-up failed.
    if (!app->ok() || !o.ok) return 1;
    if (lines)
        for (auto* co : ConstellationLine::Instance().Stars) co->ShowFigure(true);
    // Any other text, "hide" included, matches neither line and leaves the grid in the state it
    // started with.
    if (grid == "horizon") MeshGrid::Instance().SetStatus(MeshGrid::GridStatus::HorizonCoordinate);
    if (grid == "equatorial") MeshGrid::Instance().SetStatus(MeshGrid::GridStatus::EquatorialCoordinate);
    // With --ra the direction is worked out for the scene's current moment, and --alt and --az are
    // ignored.
    InputManager::Instance().SetLookAt(
        ra >= 0 ? skyscene::ScenePositionNow(ra, dec) : skymath::AltAzToScene(alt, az, 500), true);
    InputManager::Instance().SetView(fov);
    // The nebula fade is set from the same field of view as the camera, so both must change
    // together.
    NebulaManager::Instance().SetNebulaAlphaByView(fov);
    // Stepping comes after all the settings, so that the saved picture is taken with them in
    // place.
    app->Step(4);
    return app->SaveScreenshot(out) ? 0 : 1;
}
