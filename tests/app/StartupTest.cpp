// The whole app headless: start-up order and gating, the table-load failure, the bridge and the
// back-key chain.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "app/AppScene.h"
#include "app/ClientMain.h"
#include "app/VorelEntry.h"
#include "app/base/Global.h"
#include "app/base/LaunchParams.h"
#include "data/DataManager.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/device/Location.h"
#include "engine/host/DesktopHost.h"
#include "engine/host/HostBridge.h"
#include "engine/host/RecordingHost.h"
#include "engine/player/Application.h"
#include "engine/testing/App.h"
#include "engine/ui/Canvas.h"
#include "net/DlgSetting.h"
#include "net/DlgVIP.h"
#include "net/DlgWeb.h"
#include "sky/LookAtManager.h"
#include "sky/SkyLinks.h"
#include "sky/StarManager.h"
#include "ui/home/Dlg3DView.h"
#include "ui/home/DlgHomeNew.h"
#include "ui/home/DlgLoading.h"
#include "ui/home/DlgMenu.h"
#include "ui/home/DlgPopWindow.h"
#include "ui/home/DlgStarTips.h"
#include "ui/home/StarTipsManager.h"
#include "ui/info/DlgCollect.h"
#include "view/DlgBG.h"
#include "view/InputManager.h"

#include "TestSupport.h"
#include "support/TablesDir.h"

namespace {

namespace fs = std::filesystem;

const fs::path& EmptyTablesDir() {
    return testsupport::TablesDir();
}

struct AppRun {
    explicit AppRun(engine::testing::AppOptions options = {}, bool desktopHost = false) {
        if (options.assetsDir.empty()) options.assetsDir = EmptyTablesDir().string();
        engine::Prefs::Close();
        app = std::make_unique<engine::testing::App>(options, AppScene::Hooks(desktopHost ? nullptr : host));
    }
    ~AppRun() {
        app.reset();
        engine::Prefs::Close();
    }
    // Steps until start-up has run to its end (at most `limit` frames).
    bool StartUp(int limit = 200) { return apptest::StartUp(*app, limit); }
    std::vector<std::string> HostMethods() const {
        std::vector<std::string> m;
        for (const auto& c : host->Calls()) m.push_back(c.method);
        return m;
    }

    engine::LogCapture log;  // before the app: its lines from the very start
    std::shared_ptr<engine::RecordingHost> host = std::make_shared<engine::RecordingHost>();
    std::unique_ptr<engine::testing::App> app;
};

// Index of the first line holding `fragment`, or -1.
int LineOf(const engine::LogCapture& log, std::string_view fragment) {
    const auto& lines = log.lines();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].text.find(fragment) != std::string::npos) return int(i);
    return -1;
}

TEST(Startup, RunsInOrderThenTheFrameLoop) {
    AppRun run;
    ASSERT_TRUE(run.app->ok());
    ASSERT_TRUE(run.StartUp());
    const char* order[] = {
        "宽高比",
        "当前GPU:",
        "Loading bar 0.3",
        "Start-up: system settings requested",
        "Start-up: observer frame",
        "Start-up: touch input and main camera",
        "Start-up: solar system, star field, nebulae",
        "Loading bar 0.7",
        "ReadyUpdate",
        "Start-up: constellations, look-at loop, compass, location, grids",
        "Loading bar 1",
        "Start-up: dialogs, touch picking, field of view",
        "Start-up: initCompleted",
        "Start-up: initSucceed",
        "Start-up: loading screen hidden",
    };
    int previous = -1;
    for (const char* step : order) {
        const int at = LineOf(run.log, step);
        EXPECT_GT(at, previous) << step;
        previous = at;
    }
    const auto methods = run.HostMethods();
    ASSERT_GE(methods.size(), 2u);
    EXPECT_EQ(methods[0], "openVorelApp");
    EXPECT_EQ(std::count(methods.begin(), methods.end(), "initCompleted"), 1);
    EXPECT_TRUE(Global::LoadReady);
    EXPECT_FLOAT_EQ(DlgLoading::Instance().Progress(), 1.0f);
    EXPECT_EQ(engine::Application::targetFrameRate(), 240);  // the phone's rate, not a desktop editor's 30
    EXPECT_FLOAT_EQ(VorelEntry::Instance->canvasScaler->matchWidthOrHeight,
                    0.0f);  // 540 x 960 is taller than 1.6
    EXPECT_FLOAT_EQ(VorelEntry::Instance->reservedSpace, 0.0f);

    // The start-up dialogs exist; the account page and the pop-up window are loaded but hidden.
    EXPECT_TRUE(DlgHomeNew::Instance().IsVisible());
    EXPECT_TRUE(DlgVIP::Instance().Prepared);
    EXPECT_FALSE(DlgVIP::Instance().IsVisible());
    EXPECT_TRUE(DlgPopWindow::Instance().Prepared);
    EXPECT_FALSE(DlgPopWindow::Instance().IsVisible());

    const int before = ClientMain::Instance().updateCount;
    run.app->Step(5);
    EXPECT_EQ(ClientMain::Instance().updateCount, before + 5);
    EXPECT_EQ(run.log.Count("数据表加载失败"), 0);
    EXPECT_EQ(run.log.Count("Unhandled exception"), 0);
    // The data layer logs through its own sink, which start-up points at the engine's log.
    EXPECT_GE(LineOf(run.log, "read csv finish"), 0);
}

TEST(Startup, FrameLoopWaitsForInitSucceedAndYieldsToThe3DView) {
    AppRun run;
    ASSERT_TRUE(run.app->ok());
    auto& client = ClientMain::Instance();
    // ReadyUpdate comes a few frames before initSucceed; the frame loop stays still in between.
    int readyFrames = 0;
    for (int i = 0; i < 200 && !client.initSucceed; ++i) {
        run.app->Step();
        if (VorelEntry::Instance && VorelEntry::Instance->ReadyUpdate && !client.initSucceed) ++readyFrames;
    }
    ASSERT_TRUE(client.initSucceed);
    EXPECT_GE(readyFrames, 2);
    EXPECT_EQ(client.updateCount, 0);

    run.app->Step(3);
    const int before = client.updateCount;
    EXPECT_GT(before, 0);
    Dlg3DView::Is3DViewVisible = true;
    const int view3d = Dlg3DView::Instance().updateCount;
    run.app->Step(4);
    EXPECT_EQ(client.updateCount, before);
    EXPECT_EQ(Dlg3DView::Instance().updateCount, view3d + 4);
    Dlg3DView::Instance().RestoreState();  // the back key's way out
    EXPECT_FALSE(Dlg3DView::Is3DViewVisible);
    run.app->Step();
    EXPECT_EQ(client.updateCount, before + 1);
}

void StartsWithBrokenTables(const char* what, const std::function<void(const fs::path&)>& prepare) {
    const engine::testing::TempDir tmp("orvanta-assets");
    const fs::path assets = tmp.path();
    prepare(assets);
    {
        engine::testing::AppOptions o;
        o.assetsDir = assets.string();
        AppRun run(o);
        ASSERT_TRUE(run.app->ok());
        ASSERT_TRUE(run.StartUp()) << what;
        EXPECT_GE(LineOf(run.log, "数据表加载失败"), 0) << what;
        run.app->Step(2);
        ASSERT_TRUE(DlgPopWindow::Instance().Current()) << what;
        EXPECT_NE(DlgPopWindow::Instance().Current()->Tips.find("星空数据加载失败"), std::string::npos);
        EXPECT_TRUE(DlgPopWindow::Instance().IsVisible());
        const int before = ClientMain::Instance().updateCount;
        run.app->Step(3);
        EXPECT_EQ(ClientMain::Instance().updateCount, before + 3) << what;
    }
}

TEST(Startup, MissingTableFileStillReachesTheFrameLoop) {
    StartsWithBrokenTables("missing", [](const fs::path&) {});
}

TEST(Startup, DamagedTableFileStillReachesTheFrameLoop) {
    StartsWithBrokenTables("damaged", [](const fs::path& dir) {
        std::ofstream f(dir / "csv.byte", std::ios::binary);
        f << "\x07"
             "csv ver"
          << std::string("\x01\x00\x00\x00\xff\xff\x00\x00garbage", 16);
    });
}

// Tall screens match their short side, all others their height; a window that changes shape
// is matched again.
TEST(Startup, TheCanvasMatchesTheScreensShape) {
    struct Case {
        int width, height;
        float match;
        const char* log;
    } cases[] = {
        {540, 960, 0.0f, "宽高比大于1.6"},   // a tall phone: its width
        {600, 960, 1.0f, "宽高比小于1.6"},   // exactly 1.6 matches height
        {1280, 720, 1.0f, "宽高比大于1.6"},  // a wide window: its height, the short side
        {960, 720, 1.0f, "宽高比小于1.6"},
    };
    for (const Case& c : cases) {
        engine::testing::AppOptions o;
        o.width = c.width;
        o.height = c.height;
        AppRun run(o);
        ASSERT_TRUE(run.app->ok());
        ASSERT_TRUE(VorelEntry::Instance);
        EXPECT_FLOAT_EQ(VorelEntry::Instance->canvasScaler->matchWidthOrHeight, c.match)
            << c.width << "x" << c.height;
        EXPECT_GE(LineOf(run.log, c.log), 0) << c.width << "x" << c.height;
    }
    AppRun run;
    ASSERT_TRUE(run.StartUp());
    for (const Case& c : cases) {
        run.app->Resize(c.width, c.height);
        run.app->Step(2);
        EXPECT_FLOAT_EQ(VorelEntry::Instance->canvasScaler->matchWidthOrHeight, c.match)
            << "resized to " << c.width << "x" << c.height;
    }
}

TEST(Startup, PauseAndResumeAsk90FramesPerSecond) {
    AppRun run;
    ASSERT_TRUE(run.app->ok());
    ASSERT_TRUE(run.StartUp());
    VorelEntry::Instance->OnApplicationPause(true);
    EXPECT_EQ(engine::Application::targetFrameRate(), 90);
    VorelEntry::Instance->OnApplicationFocus(false);
    EXPECT_FALSE(VorelEntry::Instance->IsApplicationFocus());
}

TEST(Startup, DebugOverlaysOnlyForOne) {
    for (int value : {1, 2}) {
        const engine::testing::TempDir tmp("orvanta-data");
        const fs::path data = tmp.path();
        engine::Prefs::Open(data / "prefs.json");
        engine::Prefs::SetInt("debug", value);
        ASSERT_TRUE(engine::Prefs::Save());
        engine::testing::AppOptions o;
        o.dataDir = data.string();
        {
            AppRun run(o);
            ASSERT_TRUE(run.app->ok());
            ASSERT_TRUE(VorelEntry::Instance);
            EXPECT_EQ(VorelEntry::Instance->DebugRoot->activeSelf(), value == 1) << value;
        }
    }
}

TEST(Bridge, CallsInByName) {
    engine::testing::AppOptions o;
    o.params = "app_channel=desk&versioncode=30&app_version=3.0";
    AppRun run(o);
    ASSERT_TRUE(run.app->ok());
    ASSERT_TRUE(run.StartUp());
    EXPECT_EQ(LaunchParams::app_channel, "desk");  // the command line's parameters came through setParams
    EXPECT_EQ(LaunchParams::versioncode, "30");
    auto& bridge = engine::HostBridge::Default();
    EXPECT_FALSE(VorelEntry::PermissionSucceed);
    bridge.Invoke("getLocationPermissionSuccess", "");
    EXPECT_TRUE(VorelEntry::PermissionSucceed);
    auto* entry = VorelEntry::Instance.get();
    bridge.Invoke("NotchScreenSize", "88.5");
    EXPECT_FLOAT_EQ(entry->reservedSpace, 88.5f);
    bridge.Invoke("NotchScreenSize", "tall");
    EXPECT_FLOAT_EQ(entry->reservedSpace, 88.5f);

    bridge.Invoke("showTip", "网络不可用");
    run.app->Step(2);
    ASSERT_TRUE(DlgPopWindow::Instance().Current());
    EXPECT_EQ(DlgPopWindow::Instance().Current()->Tips, "网络不可用");
    EXPECT_EQ(DlgPopWindow::Instance().Current()->ButtonName, "确定");

    // A second message waits for the first to close.
    bridge.Invoke("showTip", "second");
    run.app->Step(2);
    EXPECT_EQ(DlgPopWindow::Instance().Current()->Tips, "网络不可用");
    DlgPopWindow::Instance().OnClickButton();
    run.app->Step(2);
    EXPECT_FALSE(DlgPopWindow::Instance().Current());  // not before 5 s have passed
    run.app->Step(300);
    ASSERT_TRUE(DlgPopWindow::Instance().Current());
    EXPECT_EQ(DlgPopWindow::Instance().Current()->Tips, "second");
    EXPECT_TRUE(bridge.HasIncoming("OnEdgeSwipeDetected"));
}

// The desktop host answers the location permission as its location service does, once start-up
// is complete: granted with a place (the tip hidden), refused without one (the tip shown, the log
// saying why).
TEST(Bridge, DesktopHostAnswersTheLocationAsItsServiceDoes) {
    for (bool service : {true, false}) {
        SCOPED_TRACE(service ? "a service with a place" : "no service");
        AppRun run({}, true);
        ASSERT_TRUE(run.app->ok());
        using namespace engine::device;
        if (service)
            SetLocation(std::make_unique<FixedLocationSource>(LocationFix{51.5, -0.12}));
        else
            SetLocation(std::make_unique<NoLocationSource>("no service here"));
        for (int i = 0; i < 200 && !ClientMain::Instance().initSucceed; ++i) {
            EXPECT_FALSE(VorelEntry::PermissionSucceed);
            run.app->Step();
        }
        run.app->Step(3);
        EXPECT_EQ(VorelEntry::PermissionSucceed, service);
        EXPECT_EQ(DlgBG::Instance().PermissionTipShown(), !service);
        EXPECT_EQ(run.log.Contains("Location permission refused: no service here"), !service);
        if (!service) {
            // Asked again from the tip ("去开启"): still refused; the tip gives way to a message
            // saying what a desktop can do.
            DlgBG::Instance().OnClickTipsCancel();
            run.app->Step(3);
            EXPECT_FALSE(VorelEntry::PermissionSucceed);
            EXPECT_FALSE(DlgBG::Instance().PermissionTipShown());
            ASSERT_TRUE(DlgPopWindow::Instance().Current());
            EXPECT_EQ(DlgPopWindow::Instance().Current()->Tips, engine::DesktopHost::kNoLocationMessage);
        }
        engine::device::SetLocation(nullptr);
    }
}

TEST(BackKey, ClosesTheTopmostThingThenGoesHome) {
    AppRun run;
    ASSERT_TRUE(run.app->ok());
    ASSERT_TRUE(run.StartUp());
    auto& client = ClientMain::Instance();
    auto goHomes = [&] { return run.host->CountOf("goHome"); };

    // The settings page alone: the first press hides it, the second goes home. The back key
    // never deletes the stored preferences.
    engine::Prefs::SetInt("uid", 77);
    DlgSetting::Instance().SetVisible(true);
    run.app->PressKey(engine::KeyCode::Escape);
    EXPECT_FALSE(DlgSetting::Instance().IsVisible());
    EXPECT_EQ(goHomes(), 0u);
    run.app->PressKey(engine::KeyCode::Escape);
    EXPECT_EQ(goHomes(), 1u);
    EXPECT_EQ(engine::Prefs::GetInt("uid"), 77);

    // The web page above the settings page: each page opens with a history of its own, so back
    // on it closes the dialog and only the dialog.
    DlgSetting::Instance().SetVisible(true);
    DlgWeb::Instance().LoadUrl("https://a/1");
    DlgWeb::Instance().LoadUrl("https://a/2");
    EXPECT_TRUE(DlgWeb::Instance().IsVisible());
    EXPECT_EQ(DlgWeb::Instance().currentUrl, "https://a/2");
    client.Escape();
    EXPECT_FALSE(DlgWeb::Instance().IsVisible());
    EXPECT_TRUE(DlgSetting::Instance().IsVisible());

    // The chain in its order, one thing per press. The favourites list hides the settings page
    // (which opens it) when it shows and when it hides, so the settings page's own press is the
    // one checked above.
    Dlg3DView::Is3DViewVisible = true;
    DlgCollect::Instance().SetVisible(true);
    DlgPopWindow::Instance().SetVisible(true);
    DlgVIP::Instance().SetVisible(true);
    if (auto* cal = DlgHomeNew::Instance().Find("CalibrationPanel")) cal->gameObject()->SetActive(true);
    DlgMenu::Instance().ShowPosition(true);
    ASSERT_TRUE(DlgHomeNew::Instance().GetCalibrationActive());
    ASSERT_TRUE(DlgMenu::Instance().GetPositionActive());
    struct Expect {
        const char* what;
        std::function<bool()> closed;
    } steps[] = {
        {"3D view", [] { return !Dlg3DView::Is3DViewVisible; }},
        {"favourites", [] { return !DlgCollect::Instance().IsVisible(); }},
        {"pop-up", [] { return !DlgPopWindow::Instance().IsVisible(); }},
        {"account page", [] { return !DlgVIP::Instance().IsVisible(); }},
        {"calibration", [] { return !DlgHomeNew::Instance().GetCalibrationActive(); }},
        {"position panel", [] { return !DlgMenu::Instance().GetPositionActive(); }},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        client.Escape();
        EXPECT_TRUE(steps[i].closed()) << steps[i].what;
        if (i + 1 < std::size(steps)) {
            EXPECT_FALSE(steps[i + 1].closed()) << "closed too early: " << steps[i + 1].what;
        }
    }
    EXPECT_EQ(goHomes(), 1u);
    client.Escape();
    EXPECT_EQ(goHomes(), 2u);
    EXPECT_FALSE(DlgSetting::Instance().IsVisible());
    EXPECT_GE(run.log.Count("Escape in ClientMain"), 10);
}

TEST(SkyState, WaitsForStartUpAndSkipsTheSameState) {
    AppRun run;
    ASSERT_TRUE(run.app->ok());
    auto& client = ClientMain::Instance();
    auto& tips = DlgStarTips::Instance();
    client.SetSkyState(SkyState::Hide, false);  // before start-up: applied once it has succeeded
    EXPECT_EQ(client.skyState, SkyState::Hide);
    EXPECT_TRUE(tips.starsRootActive);
    ASSERT_TRUE(run.StartUp());
    run.app->Step();
    EXPECT_FALSE(tips.starsRootActive);

    tips.SetStarsRootActive(true);
    client.SetSkyState(SkyState::Hide, false);  // same state, not forced: nothing
    run.app->Step(2);
    EXPECT_TRUE(tips.starsRootActive);
    client.SetSkyState(SkyState::Hide, true);  // forced
    run.app->Step(2);
    EXPECT_FALSE(tips.starsRootActive);
    client.SetSkyState(SkyState::AllShow, false);
    run.app->Step(2);
    EXPECT_TRUE(tips.starsRootActive);
}

TEST(ClientMainTest, CallsOutReachTheHostByName) {
    AppRun run;
    ASSERT_TRUE(run.app->ok());
    run.host->Clear();
    auto& c = ClientMain::Instance();
    c.initCompass();
    c.clickCompass();
    c.clickGetLocationPermissionButton();
    c.onLogin("42");
    c.onLogout();
    c.onSetting();  // calls nothing
    c.goHome();
    c.setPush("1");
    c.sendUid("42");
    c.sendDeviceCode("dc");
    c.playVoice("天狼星");
    c.pauseVoice();
    c.continueVoice();
    c.stopVoice();
    c.searchCount();
    c.viewStarCount();
    c.viewStarPeople();
    using engine::HostCall;
    const std::vector<HostCall> want{
        {"initCompass", {}},     {"clickCompass", {}}, {"clickGetLocationPermissionButton", {}},
        {"onLogin", "42"},       {"onLogout", {}},     {"goHome", {}},
        {"setPush", "1"},        {"sendUid", "42"},    {"sendDeviceCode", "dc"},
        {"playVoice", "天狼星"}, {"pauseVoice", {}},   {"continueVoice", {}},
        {"stopVoice", {}},       {"searchCount", {}},  {"viewStarCount", {}},
        {"viewStarPeople", {}}};
    EXPECT_EQ(run.host->Calls(), want);
}

TEST(ClientMainTest, UidAndAboutPage) {
    AppRun run;
    ASSERT_TRUE(run.app->ok());
    EXPECT_EQ(ClientMain::GetUID(), "0");
    engine::Prefs::SetInt("tempUid", 12);
    EXPECT_EQ(ClientMain::GetUID(), "12");
    engine::Prefs::SetInt("uid", 345);
    EXPECT_EQ(ClientMain::GetUID(), "345");
    EXPECT_TRUE(ClientMain::isLogin());
    LaunchParams::app_channel = "";
    EXPECT_EQ(ClientMain::AboutUrlWithQuery("https://a/about"),
              "https://a/about?uid=345&deviceCode=" + Global::GetDeviceCode());
    LaunchParams::app_channel = "ch";
    EXPECT_EQ(ClientMain::AboutUrlWithQuery("https://a/about"),
              "https://a/about?uid=345&deviceCode=" + Global::GetDeviceCode() + "&app_channel=ch");
    EXPECT_EQ(ClientMain::AboutUrlWithQuery("https://a/about?lang=zh"),
              "https://a/about?lang=zh&uid=345&deviceCode=" + Global::GetDeviceCode() + "&app_channel=ch");
    LaunchParams::app_channel = "c h#1";  // the host's text is escaped, not taken as part of the address
    EXPECT_TRUE(ClientMain::AboutUrlWithQuery("https://a/about").ends_with("&app_channel=c+h%231"));
    LaunchParams::app_channel = "ch";
    ClientMain::Instance().OpenURL();
    EXPECT_EQ(run.log.Count("uid=345"), 0);  // the user id stays out of the log
    EXPECT_EQ(run.log.Count("OpenURL: "), 1);
    // Only http and https addresses open; the user is told when a page cannot be opened.
    for (const char* bad : {"javascript:alert(1)", "file:///etc/passwd", "intent://x", ""}) {
        DlgWeb::Instance().SetVisible(false);
        const size_t queued = DlgPopWindow::QueuedCount();
        ClientMain::Instance().OpenURL(std::string(bad));
        EXPECT_FALSE(DlgWeb::Instance().IsVisible()) << bad;
        EXPECT_EQ(DlgPopWindow::QueuedCount(), queued + 1) << bad;
    }
    // The first of them is shown.
    ASSERT_TRUE(run.app->StepUntil([&] { return run.log.Count("Pop-up: 无法打开此页面") > 0; }, 600));
    ClientMain::Instance().OpenURL(std::string("https://a/page"));
    EXPECT_TRUE(DlgWeb::Instance().IsVisible());
    DlgWeb::Instance().SetVisible(false);
}

}  // namespace

namespace {

TEST(LookAt, RefreshesOnViewChangesAndLabelsWhatIsInFront) {
    AppRun run;
    ASSERT_TRUE(run.app->ok());
    ASSERT_TRUE(run.StartUp());
    run.app->Step(3);
    auto& look = LookAtManager::Instance();
    const int refreshes = look.refreshCount;
    EXPECT_GT(refreshes, 0);  // the field of view was set to 50 at start-up
    run.app->Step(10);        // time goes on, the view stays: no refresh
    EXPECT_EQ(look.refreshCount, refreshes);
    // Each refresh asks the angle ruler for its marks first, then fades the nebulae.
    std::vector<std::string> order;
    SkyLinks::setRuleData = [&order] { order.push_back("ruler"); };
    const auto landscape = SkyLinks::landscapeAlphaByView;
    SkyLinks::landscapeAlphaByView = [&order, landscape](float v) {
        order.push_back("landscape");
        if (landscape) landscape(v);
    };
    look.ForceUpdateOnce();
    run.app->Step(2);
    EXPECT_EQ(look.refreshCount, refreshes + 1);
    EXPECT_EQ(order, (std::vector<std::string>{"ruler", "landscape"}));
    SkyLinks::setRuleData = nullptr;
    SkyLinks::landscapeAlphaByView = landscape;
    if (StarManager::Instance().Stars.empty()) GTEST_SKIP() << "no packaged star tables in this build";
    // 50 degrees: the ten brightest stars and the first further one in front.
    EXPECT_EQ(look.CurStars.size(), 11u);
    for (StarObject* s : look.CurStars) EXPECT_TRUE(s->isShowTips) << s->name;
    EXPECT_EQ(DlgStarTips::Instance().LabelCount(),
              int(look.CurStars.size() + look.CurConstellations.size()) +
                  DlgStarTips::Instance().PlanetLabelCount());
    // Zoomed in: more stars in front, the old labels kept, the new ones added.
    InputManager::Instance().SetView(10);
    run.app->Step(3);
    EXPECT_EQ(look.CurStars.size(), 101u);
    run.app->Step(2);
    EXPECT_EQ(DlgStarTips::Instance().LabelCount(),
              int(look.CurStars.size() + look.CurConstellations.size()) +
                  DlgStarTips::Instance().PlanetLabelCount());
}

TEST(LookAt, StarCountByFieldOfView) {
    struct Case {
        float fov;
        int count;
    } cases[] = {{5, 100}, {10, 100}, {10.1f, 100}, {12, 96}, {30, 55}, {50, 10}, {70, 10}};
    for (const auto& c : cases) EXPECT_EQ(LookAtManager::GetStarCountBasedOnFov(c.fov), c.count) << c.fov;
}

TEST(LookAt, FrontStarsAreTheBrightestThenOneInFront) {
    // Fifteen stars on the sphere's +x side, the camera looking along +z; star 2 is user-named.
    std::vector<StarObject> rec(15);
    std::vector<StarObject*> stars;
    for (int i = 0; i < 15; ++i) {
        rec[i].pos = glm::vec3(777, 0, 0);
        rec[i].name = std::to_string(i);
        stars.push_back(&rec[i]);
    }
    rec[2].isAddStar = true;
    rec[12].pos = glm::vec3(10, 0, 777);   // in front
    rec[13].pos = glm::vec3(-10, 0, 777);  // also in front, but one extra star is enough
    const float angle = std::cos(glm::radians(10.0f));
    const glm::quat none(1, 0, 0, 0);
    auto names = [](const std::vector<StarObject*>& v) {
        std::string s;
        for (auto* so : v) s += so->name + " ";
        return s;
    };
    // The first ten (the user-named one skipped) whatever their direction, then star 12.
    EXPECT_EQ(names(LookAtManager::FindFrontStars(angle, stars, 10, none, {0, 0, 1})),
              "0 1 3 4 5 6 7 8 9 10 12 ");
    // Looking along -z nothing further is in front: exactly the count.
    EXPECT_EQ(LookAtManager::FindFrontStars(angle, stars, 10, none, {0, 0, -1}).size(), 10u);
    // The sphere's turn decides what is in front: turned half round, +z points to -z.
    const glm::quat half = glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0));
    EXPECT_EQ(LookAtManager::FindFrontStars(angle, stars, 10, half, {0, 0, -1}).size(), 11u);
    // The count counts: a count beyond the list gives every star but the user-named one.
    EXPECT_EQ(LookAtManager::FindFrontStars(angle, stars, 100, none, {0, 0, 1}).size(), 14u);
}

TEST(LookAt, ListCompareExitsThenEnters) {
    struct Probe : IStarName {
        Probe(std::string* l, char i) : log(l), id(i) {}
        std::string* log;
        char id;
        void Entry() override { *log += std::string("+") + id; }
        void Exit() override { *log += std::string("-") + id; }
    };
    std::string log;
    Probe a(&log, 'a'), b(&log, 'b'), c(&log, 'c');
    LookAtManager::ListCompare<Probe>({&a, &b, &a}, {&b, &c, &c});
    EXPECT_EQ(log, "-a+c");  // b in both: neither
}

TEST(StarTips, LiftAndScreenEdges) {
    const glm::vec2 up = StarTipsManager::Lift({0, 0}, 0, 90);
    EXPECT_NEAR(up.x, 0, 1e-4);
    EXPECT_NEAR(up.y, 90, 1e-4);
    const glm::vec2 rolled = StarTipsManager::Lift({10, 20}, 30, 90);
    EXPECT_NEAR(rolled.x, 10 + 45, 1e-3);
    EXPECT_NEAR(rolled.y, 20 + 77.94f, 1e-2);
    EXPECT_EQ(StarTipsManager::Lift({3, 4}, 30, 0), glm::vec2(3, 4));  // a marker sits on its point
    const glm::vec2 screen{540, 960};
    EXPECT_TRUE(StarTipsManager::IsOffscreen({0.5f, 100}, screen));
    EXPECT_TRUE(StarTipsManager::IsOffscreen({100, 0.9f}, screen));
    EXPECT_FALSE(StarTipsManager::IsOffscreen({540, 960}, screen));  // the right and top edges count
    EXPECT_FALSE(StarTipsManager::IsOffscreen({1, 1}, screen));
    EXPECT_FALSE(StarTipsManager::IsInFront({0, 0, -700}, {0, 0, 1}));  // straight behind
    EXPECT_TRUE(StarTipsManager::IsInFront({100, 0, 700}, {0, 0, 1}));
    EXPECT_FALSE(StarTipsManager::IsInFront({0, 0, 0}, {0, 0, 1}));
}

}  // namespace

#include "ApiServer.h"

namespace {

TEST(Startup, AsksTheServerForItsSettingsAndHandsThemToTheAccountPage) {
    apptest::ApiServer server;
    server.SetReply(
        "system",
        {200, R"({"code":0,"msg":"","data":{"aboutUsUrl":"https://a/about","shieldGpu":["None"]}})"});
    engine::testing::AppOptions o;
    o.server = server.Base();
    o.params = "app_channel=desk&versioncode=30";
    AppRun run(o);
    ASSERT_TRUE(run.app->ok());
    ASSERT_TRUE(run.StartUp());
    for (int i = 0; i < 2000 && DlgVIP::gpuState == 0; ++i) {
        run.app->Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The version check and the user-star download ask the same server.
    ASSERT_EQ(server.CountOf("/celvane/system"), 1u);
    apptest::Received r;
    for (const auto& q : server.ReceivedAll())
        if (q.path == "/celvane/system") r = q;
    // The host's launch parameters arrive in the first frame, before the client starts.
    EXPECT_EQ(r.Names(),
              (std::vector<std::string>{"uid", "deviceCode", "app_channel", "versioncode", "lat", "lon"}));
    EXPECT_EQ(r.Field("versioncode"), "30");
    EXPECT_EQ(r.Field("lat"), "39");
    EXPECT_EQ(DlgVIP::gpuState, 1);
    EXPECT_EQ(DlgVIP::Instance().aboutUsUrl, "https://a/about");
    EXPECT_EQ(DlgVIP::weather, 1);
    EXPECT_GE(LineOf(run.log, "设置天气:1"), 0);
}

}  // namespace
