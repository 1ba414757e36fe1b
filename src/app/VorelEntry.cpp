/*
 * Drives the application from its entry object and receives the native host's calls. Two chains
 * meet at loadCsvSources: Awake runs SetUp, which shows the loading dialog and later loads the
 * tables, while Start runs FirstFrame, which waits for that load before starting ClientMain.
 * Update holds back the per-frame work until both ReadyUpdate and initSucceed are true.
 * RegisterBridge routes incoming host calls to the current Instance, so they have no effect on an
 * entry object that is gone.
 */
#include "app/VorelEntry.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "app/ClientMain.h"
#include "data/DataAssets.h"
#include "data/DataManager.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/host/HostBridge.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/ui/Canvas.h"
#include "sky/SunSystemManager.h"
#include "ui/home/Dlg3DView.h"
#include "ui/home/DlgHomeNew.h"
#include "ui/home/DlgLoading.h"
#include "ui/home/DlgPopWindow.h"
#include "ui/home/DlgTest.h"
#include "ui/info/DlgStarInfo.h"
#include "view/DlgBG.h"

void VorelEntry::Awake() {
    // Both roots stay as they are unless the stored value is exactly 1; a missing key reads as 0.
    if (engine::Prefs::GetInt("debug", 0) == 1) {
        if (DebugRoot) DebugRoot->SetActive(true);
        if (DebugRoot2) DebugRoot2->SetActive(true);
    }
    setUpTask = SetUp();
    setUpTask.Forget();
}

engine::Task<> VorelEntry::SetUp() {
    MatchScreen(CurrentScreenSize(), true);

    const auto& caps = engine::GraphicsDevice::Caps();
    engine::Log::Debug("当前GPU:" + caps.renderer);
    engine::Log::Debug(fmt::format("当前图形API: OpenGL {}.{} core", caps.glMajor, caps.glMinor));

    // Set before openVorelApp calls out to the host, because the incoming handlers drop their call
    // while Instance is null.
    Instance = this;
    Current = this;
    if (platform.setFrameRate) platform.setFrameRate(240, 0);

    // A desktop screen has no cut-out: the inset is the safe area's lower edge.
    reservedSpace = platform.safeAreaMinY ? platform.safeAreaMinY() : 0.0f;

    ClientMain::Instance().openVorelApp();
    DlgLoading::Instance().SetVisible(true);

    // The loading dialog is made visible first; ten frames pass here and LoadTables waits one more
    // before it reads the file.
    co_await engine::Frames(10);
    LoadTables().Forget();
}

engine::Task<> VorelEntry::LoadTables() {
    co_await engine::NextFrame();
    const auto file = DataAssets::PathOf("csv.byte");
    const DataLoadResult result = DataManager::Instance().Init(file);
    if (!result.ok) {
        // An empty message is replaced, so a failed load leaves readable text in tableLoadError.
        tableLoadError = result.error.empty() ? std::string("unknown error") : result.error;
        engine::Log::Error(
            fmt::format("<color=red>数据表加载失败 ({}): {}</color>", file.string(), *tableLoadError));
    }
    // Completed on failure too: start-up goes on with what loaded.
    loadCsvSources.TrySetResult();
}

void VorelEntry::Start() {
    firstFrameTask = FirstFrame();
    firstFrameTask.Forget();
}

engine::Task<> VorelEntry::FirstFrame() {
    // Holds start-up until LoadTables has finished, whether or not it succeeded, so ClientMain
    // does not start while tables are still loading.
    co_await loadCsvSources.task();
    DlgLoading::Instance().SetProgress(0.3f);
    co_await engine::NextFrame();
    ClientMain::Instance().Start();
    // ClientMain's Start returns at its first wait, so this flag can be true well before start-up
    // has ended. That is why Update tests initSucceed as well.
    ReadyUpdate = true;
    engine::Log::Debug("ReadyUpdate");
}

glm::ivec2 VorelEntry::CurrentScreenSize() const {
    // Falls back to the canvas's own size when the platform supplies no callback.
    return platform.screenSize ? platform.screenSize() : glm::ivec2(engine::ui::Canvas::ScreenSize());
}

// Tall screens match their short side, others their height. A phone's short side is its width;
// a desktop window can be wide, and matching its width there would scale the bars past its height.
void VorelEntry::MatchScreen(glm::ivec2 size, bool log) {
    // Remembered so that Update matches again only after the size has changed.
    matchedSize_ = size;
    const int lo = std::min(size.x, size.y), hi = std::max(size.x, size.y);
    // The lo test avoids dividing by zero for an empty window. A 1080x2340 screen has ratio 2.17
    // and is not wide, so it matches width (0); 1920x1080 has ratio 1.78 but is wide, so it
    // matches height (1).
    const bool tall = lo > 0 && float(hi) / float(lo) > 1.6f;
    const bool wide = size.x > size.y;
    if (canvasScaler) canvasScaler->matchWidthOrHeight = tall && !wide ? 0.0f : 1.0f;
    if (log) engine::Log::Debug(tall ? "宽高比大于1.6" : "宽高比小于1.6");
}

void VorelEntry::Update() {
    // A window can be resized at any time; the match follows its shape.
    if (const glm::ivec2 size = CurrentScreenSize(); size != matchedSize_) MatchScreen(size, false);
    if (!ReadyUpdate || !ClientMain::Instance().initSucceed) return;
    // While the 3D view is visible it takes the frame over, and ClientMain's own per-frame work
    // does not run.
    if (Dlg3DView::Is3DViewVisible)
        Dlg3DView::Instance().Update();
    else
        ClientMain::Instance().Update();
}

void VorelEntry::LateUpdate() {
    if (platform.backKeyDown && platform.backKeyDown()) ClientMain::Instance().Escape();
}

void VorelEntry::OnApplicationPause(bool) {
    if (platform.setFrameRate) platform.setFrameRate(90, 0);
}

void VorelEntry::NotchScreenSize(const std::string& msg) {
    float v = 0;
    const char* b = msg.data();
    const char* e = b + msg.size();
    while (b < e && *b == ' ') ++b;
    // from_chars neither skips spaces nor depends on the locale. Trailing text is tolerated, so
    // "88px" gives 88, while text without a leading number leaves reservedSpace unchanged.
    auto r = std::from_chars(b, e, v);
    if (r.ec == std::errc() && r.ptr != b) reservedSpace = v;
}

void VorelEntry::showTip(const std::string& msg) {
    DlgPopWindow::ShowPop(msg, "确定", nullptr);
}
void VorelEntry::settingTips(const std::string& msg) {
    DlgStarInfo::Instance().ShowVoiceTips(msg);
    // The sentence being read, in the home screen's audio panel.
    DlgHomeNew::Instance().SetAudioText(msg);
}
void VorelEntry::getFocus(const std::string& msg) {
    DlgTest::Instance().SetClickButtonTips(msg);
}

void VorelEntry::showLocationPermissionTip(const std::string&) {
    // A request that arrives while the dialog is hidden is dropped, not kept for later.
    if (DlgBG::Instance().IsVisible()) DlgBG::Instance().SetShowPermission1();
}

void VorelEntry::hideLocationPermissionTip(const std::string&) {
    if (DlgBG::Instance().IsVisible()) DlgBG::Instance().SetHidePermission();
}

void VorelEntry::getLocationPermissionSuccess(const std::string&) {
    PermissionSucceed = true;
}
// Takes the same path as the back key in LateUpdate, so both close the topmost thing.
void VorelEntry::OnEdgeSwipeDetected() {
    ClientMain::Instance().Escape();
}

void VorelEntry::WaitSetHD() {
    WaitSetHDAsync().Forget();
}

engine::Task<> VorelEntry::WaitSetHDAsync() {
    // The host may ask before start-up has ended, so the change is held until initSucceed is true.
    co_await engine::WaitUntil([] { return ClientMain::Instance().initSucceed; });
    SunSystemManager::Instance().ChangeHD();
}

void VorelEntry::RegisterBridge(engine::HostBridge& bridge) {
    // Calls in reach the entry object of the moment (none once it is gone).
    auto in = [&bridge](const char* name, void (VorelEntry::*method)(const std::string&)) {
        // Copies the member pointer into the handler, because this helper and its parameters are
        // gone by the time the host calls.
        bridge.RegisterIncoming(name, [method](std::string arg) {
            if (VorelEntry* e = Instance.get()) (e->*method)(arg);
        });
    };
    // Goes to a static function and needs no entry object, so it also works before Instance is
    // set.
    bridge.RegisterIncoming("setParams", [](std::string arg) { LaunchParams::setParams(arg); });
    in("NotchScreenSize", &VorelEntry::NotchScreenSize);
    in("showTip", &VorelEntry::showTip);
    in("settingTips", &VorelEntry::settingTips);
    in("getFocus", &VorelEntry::getFocus);
    in("showLocationPermissionTip", &VorelEntry::showLocationPermissionTip);
    in("hideLocationPermissionTip", &VorelEntry::hideLocationPermissionTip);
    in("getLocationPermissionSuccess", &VorelEntry::getLocationPermissionSuccess);
    // This and WaitSetHD are registered by hand because their methods take no argument and so do
    // not fit the helper's pointer type; the host's text is ignored.
    bridge.RegisterIncoming("OnEdgeSwipeDetected", [](std::string) {
        if (VorelEntry* e = Instance.get()) e->OnEdgeSwipeDetected();
    });
    bridge.RegisterIncoming("WaitSetHD", [](std::string) {
        if (VorelEntry* e = Instance.get()) e->WaitSetHD();
    });
}
