#pragma once
// A headless scene with the solar system and the atmosphere at a fixed moment and place, and
// helpers to aim the camera and measure what was drawn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "app/base/Global.h"
#include "astro/DateTime.h"
#include "astro/UtilsAstro.h"
#include "data/DataAssets.h"
#include "data/DataManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/testing/App.h"
#include "sky/MoonPhaseManager.h"
#include "sky/SkyAtmosphereManager.h"
#include "sky/SkyClock.h"
#include "sky/SkyDome.h"
#include "sky/SkyMath.h"
#include "sky/SkyScene.h"
#include "sky/StarManager.h"
#include "sky/SunSystemManager.h"

namespace suntest {

inline DateTime Utc(const std::string& iso) {
    return *DateTime::Parse(iso);
}

// The star field's templates and parent, for the layers that place their bodies as stars.
inline void UseStarTemplates() {
    auto& stars = StarManager::Instance();
    stars.starPrefab = skyscene::LoadTemplate("Models/Star4")->GetComponent<engine::MeshRenderer>();
    stars.cometPrefab = skyscene::LoadTemplate("Models/Comet")->GetComponent<engine::MeshRenderer>();
    stars.StarsParentsTrans2 = skyscene::FindOrCreate("Stars/StarsRoot")->transform();
    stars.Stars.clear();
}

class SunScene : public ::testing::Test {
protected:
    static constexpr int kW = 540, kH = 960;

    void SetUp() override {
        engine::testing::AppOptions o;
        o.width = kW;
        o.height = kH;
        o.resourcesDir = ORVANTA_RESOURCES_DIR;
        app = std::make_unique<engine::testing::App>(o);
        ASSERT_TRUE(app->ok());
        DataAssets::SetFolder(ORVANTA_ASSETS_DIR);
        // Pictures from the set-up step, when a run points at them (the tests pass without).
        if (const char* art = std::getenv("ORVANTA_ART_DIR")) engine::Resources::AddFolder(art);
        static const bool tablesLoaded = DataManager::Instance().Init(DataAssets::PathOf("csv.byte")).ok;
        (void)tablesLoaded;
        auto* go = engine::GameObject::Create("Main Camera");
        go->tag = "MainCamera";
        camera = go->AddComponent<engine::Camera>();
        camera->backgroundColor = {0, 0, 0, 1};
        camera->farClipPlane = 3000;
        camera->nearClipPlane = 1;
        auto& sun = SunSystemManager::Instance();
        sun.showLabelDialog = [] {};
        sun.addLabel = [](PlanetObject*) {};
        sun.fieldOfView = [this] { return camera->fieldOfView; };
        SkyAtmosphereManager::Instance().hooks.setSkyState = [](SkyState, bool) {};
    }
    void TearDown() override {
        SunSystemManager::Instance().fieldOfView = nullptr;  // it points into this fixture
        Global::SetClock({});
        app.reset();
    }

    // Observer frame and bodies for a moment and place.
    void At(DateTime utc, float lat, float lon) {
        Global::SetClock([utc] { return utc; });
        UtilsAstro::SetHooks({});
        UtilsAstro::Init(Global::SphereRadius, utc);
        UtilsAstro::SetLatLon(lat, lon);
        SkyClock::Step(utc, std::nullopt);
        SunSystemManager::Instance().Start();
        Refresh();
    }
    // The per-frame work of the layers (what the time panel and the star field do).
    void Refresh() {
        auto& sun = SunSystemManager::Instance();
        sun.TimeUpdate(Global::GetNow());
        MoonPhaseManager::Instance().UpdateMoonPhase(Global::GetNow());
        sun.UpdatePlanetTexture();
    }
    void Aim(double altDeg, double azDeg, float fov) {
        const glm::vec3 dir = glm::normalize(skymath::AltAzToScene(altDeg, azDeg, 1.0));
        camera->transform()->SetPositionAndRotation(glm::vec3(0), engine::Quat::LookRotation(dir));
        camera->fieldOfView = fov;
        Refresh();
        MoonPhaseManager::Instance().UpdateMoonAngle();
    }
    void SetAtmosphere(bool on) {
        if (auto* t = SkyAtmosphereManager::Instance().Atmosphere.get()) t->gameObject()->SetActive(on);
        if (auto* g = SkyAtmosphereManager::Instance().Ground.get()) g->gameObject()->SetActive(on);
    }
    // Saves the frame as <name>.png into $ORVANTA_SUN_SHOTS when set (for looking at it).
    void Snapshot(const std::string& name) const {
        if (const char* dir = std::getenv("ORVANTA_SUN_SHOTS"))
            app->SaveScreenshot(std::string(dir) + "/" + name + ".png");
    }
    glm::vec3 Color(int x, int y) const { return glm::vec3(app->ReadPixel(x, y).ToColor()); }

    std::unique_ptr<engine::testing::App> app;
    engine::Camera* camera = nullptr;
};

}  // namespace suntest
