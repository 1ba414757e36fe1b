#include "app/AppScene.h"

#include "app/ClientMain.h"
#include "app/DebugEx.h"
#include "app/Global.h"
#include "app/LoginURL.h"
#include "app/UIEventListener.h"
#include "app/VorelEntry.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/host/DesktopHost.h"
#include "engine/host/HostBridge.h"
#include "engine/input/Input.h"
#include "engine/net/WebClient.h"
#include "engine/player/Application.h"
#include "engine/player/DeviceClock.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UITemplates.h"
#include "ui/frame/DlgBase.h"
#include "ui/home/Dlg3DView.h"

namespace AppScene {

namespace {

int g_uiOverlay = -1;

engine::ui::UIInput ReadUIInput() {
    using engine::Input;
    engine::ui::UIInput in;
    in.screenSize = {float(engine::Screen::width()), float(engine::Screen::height())};
    if (Input::touchCount() > 0) {
        for (const auto& t : Input::touches()) {
            const bool down = t.phase != engine::TouchPhase::Ended && t.phase != engine::TouchPhase::Canceled;
            in.pointers.push_back({t.fingerId, t.position, down});
        }
    } else {
        const glm::vec3 m = Input::mousePosition();
        in.pointers.push_back({0, {m.x, m.y}, Input::GetMouseButton(0)});
    }
    in.scrollDelta = Input::mouseScrollDelta();
    in.text = Input::inputString();
    for (auto k : Input::keysPressedThisFrame()) in.keys.push_back(int(k));
    return in;
}

engine::GameObject* Root(const char* name, bool active = true) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->SetActive(active);
    return go;
}

}  // namespace

void RegisterTypes(engine::Player& player, std::shared_ptr<engine::IHost> host) {
    engine::ui::RegisterUIComponents();
    engine::ComponentRegistry::Register<UIEventListener>("UIEventListener");
    engine::ComponentRegistry::Register<UGUIHover>("UGUIHover");

    auto& bridge = engine::HostBridge::Default();
    if (!host) {
        auto desktop = std::make_shared<engine::DesktopHost>(bridge);
        desktop->SetQuitCallback([] { engine::Application::Quit(); });
        host = desktop;
    }
    bridge.SetHost(std::move(host));

    player.AddAfterInput([] {
        engine::HostBridge::Default().Update();
        engine::WebClient::Default().Poll();
        engine::ui::UISystem::Update(ReadUIInput(), engine::Time::deltaTime(), engine::Time::unscaledDeltaTime());
    });
    if (g_uiOverlay < 0)
        g_uiOverlay = engine::RenderPipeline::AddScreenOverlay(100, [](int w, int h) { engine::ui::UISystem::Render(w, h); });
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
    engine::GameObject* cameraRoot = Root("CameraRoot");
    engine::GameObject* camGo = engine::GameObject::Create("Main Camera", cameraRoot->transform());
    camGo->tag = "MainCamera";
    auto* camera = camGo->AddComponent<engine::Camera>();
    camera->fieldOfView = 60;
    camera->nearClipPlane = 0.3f;
    camera->farClipPlane = 3000;  // beyond the sky sphere and the screen-point depth
    camera->backgroundColor = {0, 0, 0, 1};
    engine::GameObject* light = Root("Directional Light");

    // The UI root: an overlay canvas scaled from the phone's reference size.
    engine::GameObject* ui = engine::GameObject::Create("UIRoot");
    ui->AddComponent<engine::ui::RectTransform>();
    ui->AddComponent<engine::ui::Canvas>();
    auto* scaler = ui->AddComponent<engine::ui::CanvasScaler>();
    scaler->referenceResolution = {1080, 1920};
    auto child = [&](const char* name) {
        engine::GameObject* go = engine::GameObject::Create(name, ui->transform());
        auto* rt = go->AddComponent<engine::ui::RectTransform>();
        rt->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        return go;
    };
    engine::GameObject* dialogs = child("Dialogs");
    engine::GameObject* debug1 = child("DebugRoot");
    engine::GameObject* debug2 = child("DebugRoot2");
    debug1->SetActive(false);
    debug2->SetActive(false);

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
    VorelEntry::platform.setFrameRate = [](int fps, int /*vSyncCount*/) {
        engine::Application::SetTargetFrameRate(fps);
    };
    VorelEntry::platform.backKeyDown = [] { return engine::Input::GetKeyDown(engine::KeyCode::Escape); };
    VorelEntry::platform.screenSize = [] { return glm::ivec2(engine::Screen::width(), engine::Screen::height()); };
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
    if (g_uiOverlay >= 0) engine::RenderPipeline::RemoveScreenOverlay(g_uiOverlay);
    g_uiOverlay = -1;
    Global::SetClock(nullptr);
}

engine::AppHooks Hooks(std::shared_ptr<engine::IHost> host) {
    engine::AppHooks hooks;
    hooks.registerTypes = [host](engine::Player& p) { RegisterTypes(p, host); };
    hooks.createScene = [](engine::Player& p) { CreateScene(p); };
    hooks.shutdown = [](engine::Player&) { Shutdown(); };
    return hooks;
}

}  // namespace AppScene
