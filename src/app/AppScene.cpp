#include "app/AppScene.h"

#include <nlohmann/json.hpp>

#include "app/ClientMain.h"
#include "app/VorelEntry.h"
#include "app/base/Global.h"
#include "app/base/LoginURL.h"
#include "data/DataAssets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Paths.h"
#include "engine/core/Prefs.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/device/Location.h"
#include "engine/host/DesktopHost.h"
#include "engine/host/HostBridge.h"
#include "engine/input/Input.h"
#include "engine/net/WebClient.h"
#include "engine/player/Application.h"
#include "engine/player/DeviceClock.h"
#include "engine/render/Camera.h"
#include "engine/render/ComputeShader.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UITemplates.h"
#include "engine/web/WebView.h"
#include "log/LogSink.h"
#include "sky/HdStarManager.h"
#include "sky/HighLoadGenerator.h"
#include "sky/SkyAtmosphereManager.h"
#include "sky/SkyScene.h"
#include "sky/StarEffects.h"
#include "ui/frame/DlgBase.h"
#include "ui/frame/UIEventListener.h"
#include "ui/home/Body3D.h"
#include "ui/home/Dlg3DView.h"
#include "ui/home/UIEx_ScrollView.h"
#include "ui/info/InitScrollRect.h"

namespace AppScene {

namespace {

engine::GameObject* Root(const char* name, bool active = true) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->SetActive(active);
    return go;
}

// The materials, renderer and kernel the sky's layers draw with, one of each: the templates'
// shared materials (every star, comet and line instance shares its template's), the HD stars'
// material and kernel, the ground's renderer. The AR and test screens change them here.
void FillSkyReferences(AppEntry& entry) {
    auto templateMaterial = [](const char* path) -> engine::Material* {
        engine::GameObject* t = skyscene::LoadTemplate(path);
        auto* r = t ? t->GetComponentInChildren<engine::Renderer>(true) : nullptr;
        return r ? r->sharedMaterial() : nullptr;
    };
    entry.starMaterial = templateMaterial("Models/Star4");
    entry.comet_material = templateMaterial("Models/Comet");
    entry.constellationLineMaterial = templateMaterial("Models/Line");
    auto& hd = HdStarManager::Instance();
    entry.hd_material = hd.Material();
    entry.computeShader = hd.PositionKernel();
    auto& atmosphere = SkyAtmosphereManager::Instance();
    atmosphere.Start();
    entry.m_360GroundMR = atmosphere.Ground.get();
}

}  // namespace

void RegisterTypes(engine::Player& player, std::shared_ptr<engine::IHost> host) {
    engine::ui::RegisterUIComponents();
    engine::web::RegisterWebComponents();
    engine::ComponentRegistry::Register<UIEventListener>("UIEventListener");
    engine::ComponentRegistry::Register<UGUIHover>("UGUIHover");
    Body3D::Register();
    // Development components, for scenes set up by hand.
    engine::ComponentRegistry::Register<HighLoadGenerator>(
        "HighLoadGenerator", [](HighLoadGenerator& g, const nlohmann::json& j, engine::TemplateContext&) {
            g.gpuObjectCount = j.value("gpuObjectCount", g.gpuObjectCount);
            g.memoryAllocationSize = j.value("memoryAllocationSize", g.memoryAllocationSize);
            g.memoryAllocationInterval = j.value("memoryAllocationInterval", g.memoryAllocationInterval);
            g.maxMemoryBlocks = j.value("maxMemoryBlocks", g.maxMemoryBlocks);
        });
    engine::ComponentRegistry::Register<Test_LookAtZero>("Test_LookAtZero");
    RegisterStarEffects();
    RegisterInfoComponents();
    ScrollView::UIEx_ScrollView::RegisterComponents();

    auto& bridge = engine::HostBridge::Default();
    if (!host) {
        // The permission is the location service's answer: granted when it gives a place.
        engine::DesktopHostOptions options;
        options.locationProbe = [check = std::make_shared<engine::device::LocationCheck>()] {
            using R = engine::device::LocationCheck::Result;
            const R r = check->Poll(engine::Time::unscaledTime());
            engine::PermissionAnswer a;
            a.state = r == R::Pending     ? engine::PermissionAnswer::State::Pending
                      : r == R::Available ? engine::PermissionAnswer::State::Granted
                                          : engine::PermissionAnswer::State::Denied;
            a.why = check->Why();
            return a;
        };
        auto desktop = std::make_shared<engine::DesktopHost>(bridge, std::move(options));
        desktop->SetQuitCallback([] { engine::Application::Quit(); });
        host = desktop;
    }
    bridge.SetHost(std::move(host));

    // The lines of the layers below the engine (data, astronomy) go to the engine log; the data
    // files lie in the packaged assets.
    LogSink::Set([](LogSink::Level level, std::string_view line) {
        engine::Log::Write(level == LogSink::Level::Info      ? engine::LogLevel::Debug
                           : level == LogSink::Level::Warning ? engine::LogLevel::Warning
                                                              : engine::LogLevel::Error,
                           line);
    });
    DataAssets::SetFolder(engine::Paths::AssetsDir());
    engine::Resources::AddFolder(engine::Paths::AssetsDir() / "art");

    player.AddAfterInput([] {
        engine::HostBridge::Default().Update();
        engine::WebClient::Default().Poll();
    });
    engine::ui::UISystem::Install(player);
}

VorelEntry* CreateScene(engine::Player& player) {
    const auto& options = player.options();
    LoginURL::ServerBase = options.server;
    // The app's clock is the device clock (fixed by --clock for reproducible runs).
    Global::SetClock([] {
        return DateTime{621'355'968'000'000'000 + int64_t(engine::DeviceClock::UnixSecondsUtc() * 1e7)};
    });

    // Sky and camera roots, found by name by the sky layers.
    engine::GameObject* skyRoot = Root("Sky");
    engine::GameObject* starRoot = Root("Stars");
    engine::GameObject* planetsRoot = Root("Planets");
    engine::GameObject* view3D = Root("3DView", false);
    // The 3D view's own camera, which its orbit camera drives while the view is open.
    auto* camera3D =
        engine::GameObject::Create("Camera", view3D->transform())->AddComponent<engine::Camera>();
    camera3D->fieldOfView = 60;
    camera3D->nearClipPlane = 0.1f;
    camera3D->farClipPlane = 200;
    camera3D->backgroundColor = {0, 0, 0, 1};
    engine::GameObject* cameraRoot = Root("CameraRoot");
    // The first view: 35 degrees up, toward the equator (south in the north, north in the south).
    const bool south = engine::Prefs::GetFloat("latitude", 39.9f) < 0;
    cameraRoot->transform()->SetRotation(engine::Quat::Euler(-35, south ? 0 : 180, 0));
    engine::GameObject* camGo = engine::GameObject::Create("Main Camera", cameraRoot->transform());
    camGo->tag = "MainCamera";
    auto* camera = camGo->AddComponent<engine::Camera>();
    camera->fieldOfView = 60;
    camera->nearClipPlane = 1;
    camera->farClipPlane = 3000;  // beyond the sky sphere and the screen-point depth
    camera->backgroundColor = {0, 0, 0, 1};
    engine::GameObject* light = Root("Directional Light");

    // The UI root: an overlay canvas scaled from the phone's reference size.
    // The UI root: an overlay canvas scaled from the phone's reference size, with the dialogs'
    // parent and the two debug overlays.
    engine::GameObject* ui = nullptr;
    if (auto* tpl = engine::Resources::Load<engine::GameObject>("UI/UIRoot/UIRoot"))
        ui = engine::Instantiate(tpl);
    if (!ui) {
        engine::Log::Error("UI/UIRoot/UIRoot: the UI root template is missing; the app has no screens");
        ui = engine::GameObject::Create("UIRoot");
    }
    ui->name = "UIRoot";
    auto* scaler = ui->GetComponent<engine::ui::CanvasScaler>();
    auto child = [&](const char* name) {
        engine::Transform* t = ui->transform()->Find(name);
        return t ? t->gameObject() : engine::GameObject::Create(name, ui->transform());
    };
    engine::GameObject* dialogs = child("Dialogs");
    // The camera canvas: what the main camera draws behind the sky (the sky background and the
    // device camera's picture).
    engine::GameObject* camCanvas = nullptr;
    if (auto* tpl = engine::Resources::Load<engine::GameObject>("UI/UIRoot/Canvas_Cam"))
        camCanvas = engine::Instantiate(tpl);
    if (!camCanvas) {
        engine::Log::Error("UI/UIRoot/Canvas_Cam: the camera canvas template is missing; no camera picture");
    } else {
        camCanvas->name = "Canvas_Cam";
        if (auto* c = camCanvas->GetComponent<engine::ui::Canvas>()) c->SetWorldCamera(camera);
    }
    engine::GameObject* debug1 = child("DebugRoot");
    engine::GameObject* debug2 = child("DebugRoot2");

    // The entry object: its references first, then its creation step (on activation).
    engine::GameObject* entryGo = engine::GameObject::Create("VorelEntry");
    entryGo->SetActive(false);
    auto* entry = entryGo->AddComponent<VorelEntry>();
    entry->canvasScaler = scaler;
    entry->DebugRoot = debug1;
    entry->DebugRoot2 = debug2;
    entry->DirectLight = light;
    entry->UIRoot = dialogs->transform();
    entry->_Dlg3DView = view3D;
    entry->_StarRoot = starRoot;
    entry->_PlanetsRoot = planetsRoot;
    entry->_SkyRoot = skyRoot;
    entry->_CameraRoot = cameraRoot;
    FillSkyReferences(*entry);
    VorelEntry::platform.setFrameRate = [](int fps, int vSyncCount) {
        engine::Application::SetVSyncCount(vSyncCount);
        engine::Application::SetTargetFrameRate(fps);
    };
    VorelEntry::platform.backKeyDown = [] { return engine::Input::GetKeyDown(engine::KeyCode::Escape); };
    VorelEntry::platform.screenSize = [] {
        return glm::ivec2(engine::Screen::width(), engine::Screen::height());
    };
    entry->RegisterBridge(engine::HostBridge::Default());
    // The desktop host hands the command line's launch parameters over as the phone's host would.
    if (!options.params.empty()) engine::HostBridge::Default().Post("setParams", options.params);
    entryGo->SetActive(true);
    return entry;
}

void Shutdown() {
    engine::Prefs::Save();
    // A later run in the same process starts from the beginning.
    for (DlgBaseCore* d : DlgBaseCore::All()) d->CloseAndDestroyAsset();
    ClientMain::Instance().Reset();
    VorelEntry::PermissionSucceed = false;
    VorelEntry::platform = {};
    Dlg3DView::Is3DViewVisible = false;
    Global::LoadReady = false;
    Global::StarInfoMode = false;
    LaunchParams::Reset();
    LoginURL::ServerBase.clear();
    LoginURL::Instance().collectList = {};
    engine::WebClient::Default().CancelAll();
    Global::SetClock(nullptr);
}

engine::AppHooks Hooks(std::shared_ptr<engine::IHost> host) {
    engine::AppHooks hooks;
    hooks.registerTypes = [host](engine::Player& p) { RegisterTypes(p, host); };
    hooks.createScene = [](engine::Player& p) { CreateScene(p); };
    hooks.shutdown = [](engine::Player&) { Shutdown(); };
    hooks.onFocus = [](engine::Player&, bool focused) {
        if (VorelEntry* e = VorelEntry::Instance.get()) e->OnApplicationFocus(focused);
    };
    hooks.onPause = [](engine::Player&, bool paused) {
        if (VorelEntry* e = VorelEntry::Instance.get()) e->OnApplicationPause(paused);
    };
    return hooks;
}

}  // namespace AppScene
