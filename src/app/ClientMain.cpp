/*
 * Brings the app up in stages, then drives it frame by frame. StartAsync first fills the hooks
 * through which the sky, view, dialog and network layers reach one another, then starts the
 * managers in order, giving up a frame between groups so the loading screen can be redrawn. The
 * flag initSucceed marks the end of that sequence; the user-star fetch, the sky state and several
 * hooks wait for it or poll it. After that, Update passes a frame on to the managers, Escape
 * closes the topmost open layer, and OpenURL is the common way to web pages. Reset puts the flag,
 * the sky state and the task back so that Start can run again in the same process.
 */
#include "app/ClientMain.h"

#include <algorithm>

#include <fmt/format.h>

#include "app/SystemManager.h"
#include "app/VorelEntry.h"
#include "app/base/ConfigSetting.h"
#include "app/base/Global.h"
#include "app/base/LaunchParams.h"
#include "app/base/LoginURL.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/device/Camera.h"
#include "engine/host/HostBridge.h"
#include "engine/host/SystemBrowser.h"
#include "engine/player/Application.h"
#include "net/DlgSetting.h"
#include "net/DlgUpdate.h"
#include "net/DlgVIP.h"
#include "net/DlgWeb.h"
#include "net/StarDataStorage.h"
#include "net/VipStarData.h"
#include "sky/ClickStar.h"
#include "sky/ConstellationLine.h"
#include "sky/LookAtManager.h"
#include "sky/MeshGrid.h"
#include "sky/NebulaManager.h"
#include "sky/SatelliteManager.h"
#include "sky/ScreenToRADecConverter.h"
#include "sky/SkyAtmosphereManager.h"
#include "sky/SkyLinks.h"
#include "sky/StarManager.h"
#include "sky/SunSystemManager.h"
#include "sky/VipStarDataProcessor.h"
#include "ui/frame/UIManager.h"
#include "ui/home/Dlg3DView.h"
#include "ui/home/DlgAgreement.h"
#include "ui/home/DlgHomeNew.h"
#include "ui/home/DlgLayer.h"
#include "ui/home/DlgLoading.h"
#include "ui/home/DlgMenu.h"
#include "ui/home/DlgPopWindow.h"
#include "ui/home/DlgRuler.h"
#include "ui/home/DlgRuler2.h"
#include "ui/home/DlgStarTips.h"
#include "ui/home/DlgTest.h"
#include "ui/home/DlgTimePanel.h"
#include "ui/info/DlgCollect.h"
#include "ui/info/DlgSerch.h"
#include "ui/info/DlgStarInfo.h"
#include "ui/info/DlgStarInfoWebView.h"
#include "ui/info/InfoLinks.h"
#include "view/AutoPositionManager.h"
#include "view/CompassManager.h"
#include "view/DlgBG.h"
#include "view/DlgCloseCamera.h"
#include "view/DlgCompass.h"
#include "view/InputManager.h"
#include "view/MainCameraManager.h"

namespace {
// Debug-level trace of the start-up; the last such line in a log tells which stage StartAsync had
// reached when it stopped.
void Step(std::string_view what) {
    engine::Log::Debug(fmt::format("Start-up: {}", what));
}
}  // namespace

// The optional is passed on unchanged, so a call without an argument stays distinct from a call
// with an empty one.
void ClientMain::CallHost(std::string_view method, std::optional<std::string_view> arg) {
    engine::HostBridge::Default().Call(method, arg);
}

// Returns without waiting for the app to be ready, because StartAsync suspends between its stages.
// Code that needs the finished state has to test initSucceed. The task is kept in startTask until
// Reset replaces it.
void ClientMain::Start() {
    startTask = StartAsync();
    startTask.Forget();
}

namespace {
// The user-named stars for the loading screen, in its own record types; one fetch per run.
struct PendingUserStars {
    // Tells "no answer yet" from "answered with nothing": done true with an empty root means that
    // the fetch ended without a list.
    bool done = false;
    std::optional<UserStarRoot> root;
};
// Never destroyed: the web client may still report a download while the program ends.
PendingUserStars& fetched = *new PendingUserStars;

// Completion callback of the fetch below. Three results stay distinct for the loading screen: no
// root at all, a root without data, and a root whose star list may be empty. The earlier root is
// dropped first, so a failed fetch cannot hand out an older list.
void TakeUserStars(const std::optional<StarDataStorage::UserStarRoot>& got) {
    fetched.root.reset();
    if (got) {
        UserStarRoot root;
        if (got->data) {
            root.data = UserStarRoot::Data{};
            // The record is filled by position, so this order has to follow the fields of the
            // loading screen's own star type. The account's star in WireNeighbours is filled in a
            // different order.
            for (const auto& s : got->data->allStar)
                root.data->allStar.push_back(
                    {s.id, s.ra, s.dec, s.mag, s.constellation, s.starName, s.starDesc});
        }
        fetched.root = std::move(root);
    }
    // Set last, and also when nothing was received: the waiting coroutine tests this flag and
    // would otherwise wait for ever after a failed fetch.
    fetched.done = true;
}

// Turns the callback interface of StarDataUpdater into something that can be awaited. With a
// server set, it first waits for initSucceed, which StartAsync sets near its end; StartAsync must
// therefore not await this task, or the two would wait for each other. The result passes through
// the one shared record, so a second fetch must not overlap the first.
engine::Task<std::optional<UserStarRoot>> FetchUserStars() {
    // Without a server there is nothing to wait for: the cache alone answers, at once.
    if (!LoginURL::ServerBase.empty())
        co_await engine::WaitUntil([] { return ClientMain::Instance().initSucceed; });
    // Cleared before the request, not after it: the cache may answer inside the call, and clearing
    // then would erase done and leave the wait below without an end.
    fetched = {};
    StarDataUpdater::GetStarData(TakeUserStars);
    co_await engine::WaitUntil([] { return fetched.done; });
    co_return fetched.root;
}
}  // namespace

// The one place where the layers meet: hooks through which the sky, view and dialog-manager
// layers reach the screens, the server and the client above them (they never include upward).
void ClientMain::WireNeighbours() {
    // From here on there are two kinds of assignment. A plain one overwrites the hook at each
    // start; one behind an "if (!hook)" test keeps what is already there, so a hook installed
    // beforehand, or left from an earlier run, wins. The lambdas capture nothing and look up their
    // target when called, so they hold no pointer to a screen that could go stale.
    Global::PanelTime = [] { return DlgTimePanel::Instance().curTime; };

    SkyLinks::fieldOfView = [] { return InputManager::Instance().GetView(); };
    SkyLinks::landscapeAlphaByView = [](float fov) { DlgHomeNew::Instance().SetLandscapeAlphaByView(fov); };
    SkyLinks::addSkyTapListener = [](SkyLinks::TapHandler h) {
        DlgBG::Instance().AddClickEventListener(std::move(h));
    };
    SkyLinks::closeSearchPanel = [] { DlgSerch::Instance().ClosePanel(); };
    // The sky's picking and the constellation choice open the information page.
    ConstellationClick::Instance().showInfo = [](ConstellationObject* co) {
        DlgStarInfo::OpenConstellation(co);
    };

    InfoLinks::menuVisible = [](bool on) { DlgMenu::Instance().SetVisible(on); };
    InfoLinks::showPop = [](const std::string& text, const std::string& button) {
        DlgPopWindow::Instance().ShowPop(text, button, nullptr);
    };
    InfoLinks::tagDetailUrl = [] { return DlgVIP::tagDetailUrl; };
    InfoLinks::openBaike = [] {
        // The address is tested here although OpenURL tests it too, because the outcome differs: a
        // bad address ends in a log line here, while OpenURL would also put up a message for the
        // user.
        const std::string& url = DlgVIP::Instance().baiKeUrl;
        if (DlgStarInfoWebView::IsWebAddress(url))
            ClientMain::Instance().OpenURL(url);
        else
            engine::Log::Warning("百科地址不是 http(s) 地址，未打开");
    };
    InfoLinks::hideSettings = [] { DlgSetting::Instance().SetVisible(false); };
    InfoLinks::timePanelActive = [](bool on) { DlgHomeNew::Instance().TimePanelActive(on); };
    InfoLinks::closeTimeEditor = [] { DlgTimePanel::Instance().ClickCloseButton(); };
    InfoLinks::openConstellation = [] { DlgHomeNew::Instance().OpenConstellation(); };
    InfoLinks::landscapeShown = [] { return DlgHomeNew::Instance().bLandscape; };
    InfoLinks::toggleLandscape = [] { DlgHomeNew::Instance().OnClickLandscape(nullptr); };
    InfoLinks::setAudioPanel = [](bool on, const std::string& text) {
        DlgHomeNew::Instance().SetAudioPanel(on, text);
    };
    InfoLinks::setAudioPanelTrue = [] { DlgHomeNew::Instance().SetAudioPanelTrue(); };
    InfoLinks::setAudioText = [](const std::string& text) { DlgHomeNew::Instance().SetAudioText(text); };
    InfoLinks::setAudioPlayOrPause = [](bool play) { DlgHomeNew::Instance().SetAudioPlayOrPause(play); };
    InfoLinks::satellitesLoaded = [] { return StarManager::SatelliteInitFinish; };
    SkyLinks::setRuleData = [] { DlgRuler::Instance().SetRuleData(); };

    // The home screen's neighbours among the peers; the camera and the AR bar are left to the
    // screen that owns them.
    auto& home = DlgHomeNew::hooks;
    if (!home.compassState) home.compassState = [] { return CompassManager::Instance().CompassState; };
    if (!home.openSearch) home.openSearch = [] { DlgSerch::Instance().OnClickSerch(); };
    if (!home.selectMyStar) home.selectMyStar = [](StarObject* so) { DlgSerch::Instance().SelectMyStar(so); };
    if (!home.openSettings) home.openSettings = [] { DlgSetting::Instance().SetVisible(true); };
    if (!home.openServicePage) home.openServicePage = [] { DlgVIP::Instance().SetVisible(true); };
    // The compass panel's switch, its dial (hidden while the layer row is up) and its place in
    // front of the home screen once the calibration panel closes.
    if (!home.setCompassActive)
        home.setCompassActive = [](bool on) {
            // The dial can be switched before its dialog has been prepared; such a call is
            // dropped, not stored for later.
            if (DlgCompass::Instance().Prepared) DlgCompass::Instance().SetCompassActive(on);
        };
    if (!home.setCompassPanelActive)
        home.setCompassPanelActive = [](bool on) { DlgCompass::Instance().SetPanelActive(on); };
    if (!home.compassPanelToFront)
        home.compassPanelToFront = [] {
            if (auto& dial = DlgCompass::Instance(); dial.Prepared && dial.UIAsset)
                dial.UIAsset->transform()->SetAsLastSibling();
        };
    if (!home.magneticHeading)
        home.magneticHeading = [] { return CompassManager::Instance().MagneticHeading(); };
    if (!home.permissionTipsToFront)
        home.permissionTipsToFront = [] { DlgBG::Instance().SetPermissionAsLast(); };
    if (!home.openTimeEditor) home.openTimeEditor = [] { DlgTimePanel::Instance().ClickDefaultTime(); };
    // The audio panel's buttons are the information page's: it drives the host's reading of the
    // introduction and keeps the panel's buttons in step.
    if (!home.audioStart) home.audioStart = [] { DlgStarInfo::Instance().OnClickAudioStart(); };
    if (!home.audioPause) home.audioPause = [] { DlgStarInfo::Instance().OnClickAudioPause(); };
    if (!home.audioClose) home.audioClose = [] { DlgStarInfo::Instance().OnClickAudioClose(); };
    auto& panel = DlgTimePanel::hooks;
    if (!panel.setHomeTime)
        panel.setHomeTime = [](const std::string& t) { DlgHomeNew::Instance().SetTime(t); };
    if (!panel.showHomeTimeElement)
        panel.showHomeTimeElement = [](bool v) { DlgHomeNew::Instance().ShowTimePanelActive(v); };

    // Touch picking opens the information page and counts views with the host.
    auto& click = ClickStar::Instance().hooks;
    click.showPlanet = [](PlanetObject* po) { DlgStarInfo::OpenPlanet(po); };
    click.showStar = [](StarObject* so) { DlgStarInfo::OpenStar(so); };
    click.showStarHip = [](StarObject* so) { DlgStarInfo::OpenStarHip(so); };
    click.showNebula = [](NebulaObject* no) { DlgStarInfo::OpenNebula(no); };
    click.closePage = [] { DlgStarInfo::Instance().OnClickExit(); };
    click.viewStarCount = [] { ClientMain::Instance().viewStarCount(); };
    click.viewStarPeople = [] { ClientMain::Instance().viewStarPeople(); };

    auto& atmosphere = SkyAtmosphereManager::Instance();
    if (!atmosphere.hooks.setSkyState)
        atmosphere.hooks.setSkyState = [](SkyState s, bool force) {
            ClientMain::Instance().SetSkyState(s, force);
        };
    // Negative values are raised to 0 before the atmosphere sees them: -1 becomes 0, while 2 stays
    // 2.
    if (!atmosphere.hooks.serverWeather)
        atmosphere.hooks.serverWeather = [] { return std::max(DlgVIP::weather, 0); };

    auto& sun = SunSystemManager::Instance();
    if (!sun.showLabelDialog) sun.showLabelDialog = [] { DlgStarTips::Instance().SetVisible(true); };
    if (!sun.addLabel) sun.addLabel = [](PlanetObject* p) { DlgStarTips::Instance().AddStar(p); };

    // The AR mode: the home screen's AR button asks for the camera (granted when the device's
    // camera exists and opens), starts the camera watchdog and shows the AR bar, whose toggles
    // act through the home screen; the sky's daylight tint follows the Sun while the bar is up.
    auto arVisible = [] { return DlgCloseCamera::Instance().IsVisible(); };
    if (!home.requestCameraPermission)
        home.requestCameraPermission = []() -> engine::Task<bool> {
            // There is no co_await in this body: the camera is tried in one blocking call, and the
            // Task type serves the hook's signature. On refusal, the text in why goes to the log
            // and the permission panel is shown, then moved to the front; the caller still gets
            // false and has to leave the mode closed itself.
            std::string why;
            const bool granted = engine::device::CameraPermission(&why);
            if (granted) {
                DlgBG::Instance().SetHidePermission();
            } else {
                engine::Log::Warning("Camera permission refused: " + why);
                // Over the dialogs loaded after the background, where the user sees it.
                DlgBG::Instance().SetShowPermission2();
                DlgBG::Instance().SetPermissionAsLast();
            }
            co_return granted;
        };
    if (!home.waitOpenCamera) home.waitOpenCamera = [] { CompassManager::Instance().WaitOpenCamera(); };
    if (!home.showARScreen) home.showARScreen = [] { DlgCloseCamera::Instance().SetVisible(true); };
    if (!home.setStarYCheck) home.setStarYCheck = [](bool on) { DlgCloseCamera::SetStarYCheck(on); };
    auto& ar = DlgCloseCamera::hooks;
    ar.onClickConstellation = [] { DlgHomeNew::Instance().OnClickConstellation(); };
    ar.onClickTips = [] { DlgHomeNew::Instance().OnClickTips(); };
    ar.onClickMyStar = [] { DlgHomeNew::Instance().OnClickMyStar(); };
    ar.constellationOn = [] { return DlgHomeNew::Instance().bConstellation; };
    ar.tipsOn = [] { return DlgHomeNew::Instance().bTips; };
    ar.showOnlyTimePanel = [](bool v) { DlgHomeNew::Instance().ShowOnlyTimePanel(v); };
    // The eyepiece first: closing an open layer panel shows the eyepiece dialog again.
    ar.setARLayout = [](bool on) {
        DlgRuler2::Instance().SetARLayout(on);
        DlgLayer::Instance().SetARLayout(on);
    };
    ar.clearCamOpen = [] { DlgHomeNew::Instance().isCamOpen = false; };
    ar.setLandscapeActive = [](bool on) { DlgHomeNew::Instance().SetLandscapeActive(on); };
    ar.hideLabelsBelowHorizon = [](bool on) { DlgStarTips::IsHideBottomForce = on; };
    ar.showPop = [](const std::string& text) { DlgPopWindow::ShowPop(text, "确定", nullptr); };
    auto& camera = CompassManager::Instance().hooks;
    camera.isCamOpen = [] { return DlgHomeNew::Instance().isCamOpen; };
    camera.trySetLandscapeActive = [](bool on) { DlgHomeNew::Instance().TrySetLandscapeActive(on); };
    camera.trySetAtmosphereActive = [](bool on) { DlgHomeNew::Instance().TrySetAtmosphereActive(on); };
    camera.closeTimePanel = [] { DlgTimePanel::Instance().ClickCloseButton(); };
    camera.cameraRefused = [] {
        DlgBG::Instance().SetShowPermission2();
        DlgBG::Instance().SetPermissionAsLast();
    };
    auto& bg = DlgBG::Instance().hooks;
    bg.showPop4 = [] { DlgPopWindow::Instance().ShowPop4(); };
    bg.askLocationPermission = [] { ClientMain::Instance().clickGetLocationPermissionButton(); };
    if (!atmosphere.hooks.arCameraVisible) atmosphere.hooks.arCameraVisible = arVisible;
    if (!atmosphere.hooks.setBlueMaskRoot)
        atmosphere.hooks.setBlueMaskRoot = [](float v) { DlgCloseCamera::Instance().SetBlueMaskRoot(v); };
    // The Sun's manager gets the same test as the atmosphere above, so both agree on whether the
    // AR bar is up.
    if (!sun.arCameraVisible) sun.arCameraVisible = arVisible;

    DlgMenu::hooks.openAboutPage = [] { ClientMain::Instance().OpenURL(); };
    DlgMenu::hooks.quit = [] { engine::Application::Quit(); };
    // Each link its own page, as the server's settings give them.
    static const auto openPage = [](const std::string& url) {
        // An empty address is caught here, since OpenURL would answer it with a pop-up. An address
        // that is present but not http or https still goes on and gets that pop-up.
        if (url.empty())
            engine::Log::Warning("Agreement: the server has not given this page's address; nothing opened");
        else
            ClientMain::Instance().OpenURL(url);
    };
    // The helper is static, which lets these lambdas use it without a capture and keeps it alive
    // after WireNeighbours has returned.
    DlgAgreement::hooks.openUserAgreement = [] { openPage(DlgVIP::Instance().userAgreementUrl); };
    DlgAgreement::hooks.openPrivacy = [] { openPage(DlgVIP::Instance().privateAgreementUrl); };
    DlgAgreement::hooks.quit = [] { engine::Application::Quit(); };
    auto& place = AutoPositionManager::Instance().panel;
    place.setToggleState = [](bool on) { DlgMenu::Instance().SetToggleState(on); };
    place.setPositionString = [](const std::string& ln, const std::string& lt) {
        DlgMenu::Instance().SetPositionString(ln, lt);
    };
    place.setPointPosition = [](float ln, float lt) { DlgMenu::Instance().SetPointPosition(ln, lt); };

    // The loading screen's user-star step gets the cached or downloaded list.
    if (!DlgLoading::hooks.getStarData) DlgLoading::hooks.getStarData = [] { return FetchUserStars(); };
    auto& setting = DlgSetting::hooks;
    setting.showPop = [](const std::string& tips, const std::string& button) {
        DlgPopWindow::ShowPop(tips, button, nullptr);
    };
    setting.showCollect = [] { DlgCollect::Instance().SetVisible(true); };
    setting.showMenuPosition = [](bool on) { DlgMenu::Instance().ShowPosition(on); };
    setting.menuLastLayer = [] { DlgMenu::Instance().SetLastLayer(); };
    setting.showCalibration = [] { DlgHomeNew::Instance().ShowCalibration(); };
    setting.showLocationPrompt = [] { DlgPopWindow::Instance().ShowPop5(); };
    // The optional must reach OpenURL as it is: without a value it opens the about page, whereas
    // an empty string is refused as an address.
    setting.openUrl = [](std::optional<std::string> url) { ClientMain::Instance().OpenURL(std::move(url)); };
    // The customer-service chat opens outside the app, in the desktop's browser.
    setting.openExternal = [](const std::string& url) { engine::OpenInSystemBrowser(url); };
    setting.hostLogin = [](const std::string& uid) { ClientMain::Instance().onLogin(uid); };
    setting.hostLogout = [] { ClientMain::Instance().onLogout(); };
    setting.hostSetPush = [](const std::string& v) { ClientMain::Instance().setPush(v); };
    setting.waitSetHD = [] {
        // The entry object can be gone by the time a setting changes; the request is then dropped.
        if (VorelEntry::Instance) VorelEntry::Instance->WaitSetHD();
    };

    auto& vip = DlgVIP::hooks;
    vip.openUrl = [](std::optional<std::string> url) { ClientMain::Instance().OpenURL(std::move(url)); };
    vip.uid = [] { return ClientMain::Instance().GetUID(); };
    vip.clientReady = [] { return ClientMain::Instance().initSucceed; };
    vip.closeSearchPanel = [] { DlgSerch::Instance().ClosePanel(); };

    // The special stars: cleared, then fetched again, at start-up, log-in and log-out.
    setting.reloadSpecialStars = [] { ClientMain::Instance().ReloadSpecialStars(); };
    // Ties the special stars' two halves together: a clear also stops the download in progress, so
    // that its late answer does not put stars back into a list just emptied.
    VipStarDataProcessor::Instance().onCleared = [] { VipStarDataUpdater::Instance().CancelRunning(); };
    VipStarDataUpdater::hooks.showAddStarVip = [](std::function<void()> onConfirm) {
        DlgPopWindow::Instance().ShowAddStar_Vip(std::move(onConfirm));
    };
    VipStarDataUpdater::hooks.setProgress = [](float p) { DlgSerch::Instance().SetProgress(p); };
    VipStarDataUpdater::hooks.showPop = [](const std::string& text) {
        DlgPopWindow::ShowPop(text, "确定", nullptr);
    };

    auto& pop = DlgPopWindow::hooks;
    pop.askLocationPermission = [] { ClientMain::Instance().clickGetLocationPermissionButton(); };
    pop.hideSettings = [] { DlgSetting::Instance().SetVisible(false); };
    pop.servicePageVisible = [] { return DlgVIP::Instance().IsVisible(); };
    // When the permission pop-up ends in consent, control goes back to the second half of the
    // action that asked for it. The AR button on the next line and the compass further down follow
    // the same pattern.
    if (!pop.calibrationPermissionGranted)
        pop.calibrationPermissionGranted = [] { DlgSetting::Instance().OnClickCalibration2(); };
    if (!pop.arPermissionGranted) pop.arPermissionGranted = [] { DlgHomeNew::Instance().OnClickHide2(); };

    auto& ui = UIManager::Instance();
    // The order matters where dialogs overlap: those shown later lie over those shown earlier, as
    // with the compass over the home screen and the eyepiece over the layer panel.
    ui.startDialogs = [] {
        DlgUpdate::Instance().SetVisible(true);
        DlgBG::Instance().SetVisible(true);
        DlgTimePanel::Instance().SetVisible(true);
        DlgSerch::Instance().SetVisible(true);
        DlgHomeNew::Instance().SetVisible(true);
        // Over the home screen: the dial owns the bar's empty centre cell.
        DlgCompass::Instance().SetVisible(true);
        DlgMenu::Instance().SetVisible(true);
        // The eyepiece's wheels lie over the layer panel's button.
        DlgLayer::Instance().SetVisible(true);
        DlgRuler2::Instance().SetVisible(true);
        Dlg3DView::Instance().SetVisible(true);
        DlgVIP::Instance().SetVisible(true);
        // Shown and hidden at once, as is the pop-up window two lines below. Both go through their
        // showing step at start-up but must not stay visible, since Escape would then close them
        // before it ever reached goHome.
        DlgVIP::Instance().SetVisible(false);
        DlgPopWindow::Instance().SetVisible(true);
        DlgPopWindow::Instance().SetVisible(false);
    };
    ui.updateDialogs = [] {
        DlgTimePanel::Instance().Update();
        DlgStarTips::Instance().Update();
        DlgCompass::Instance().Update();
        DlgBG::Instance().Update();
        DlgRuler::Instance().Update();
        DlgStarInfo::Instance().Update();
        // Called whether or not the panel was opened; StartAsync shows it just when Wanted() says
        // so, so this Update has to cope with a panel that never appeared.
        DlgTest::Instance().Update();
        // Offers the 3D view of the body the view is zoomed in on.
        Dlg3DView::Instance().LookAtManagerUpdate();
    };

    auto& input = InputManager::Instance();
    input.hooks.forceLookAtUpdate = [] { LookAtManager::Instance().ForceUpdateOnce(); };
    input.hooks.pointerOverSky = [] { return DlgBG::Instance().IsPointerOverSky(); };
    // True once the entry object no longer exists, which lets the input code notice the teardown.
    // The star field gets the same test below.
    input.hooks.entryGone = [] { return !VorelEntry::Instance; };
    // A drag over the sky, the compass panel's switch or the attitude mode end a tracking.
    input.hooks.validTouchSlide = [] { return CompassManager::Instance().IsValidTouchSlide(); };
    input.hooks.compassPanelMode = [] { return DlgCompass::Instance().m_compassState; };
    input.hooks.compassState = [] { return CompassManager::Instance().CompassState; };
    auto& compass = CompassManager::Instance();
    compass.hooks.clickCompass = [] { ClientMain::Instance().clickCompass(); };
    // The drag that ends the mode turns the panel's switch off too.
    compass.hooks.setCompassPanelActive = [](bool on) {
        if (DlgCompass::Instance().Prepared) DlgCompass::Instance().SetCompassActive(on);
    };
    DlgCompass::Instance().hooks.initCompass = [] { ClientMain::Instance().initCompass(); };
    DlgCompass::Instance().hooks.locationPrompt = [] { DlgPopWindow::Instance().ShowPop3(); };
    DlgPopWindow::hooks.compassPermissionGranted = [] { DlgCompass::Instance().OnClickCompass2(); };
    auto& stars = StarManager::Instance();
    stars.hooks.clientInitSucceed = [] { return ClientMain::Instance().initSucceed; };
    stars.hooks.entryGone = [] { return !VorelEntry::Instance; };
    stars.hooks.initSatellites = [] { SatelliteManager::Instance().Init(); };
    stars.hooks.satellitesFailure = [] { return SatelliteManager::initFailure; };
    SatelliteManager::Instance().pageVisible = [] { return DlgStarInfo::Instance().IsVisible(); };
    stars.hooks.gpuState = [] { return DlgVIP::gpuState; };
    stars.hooks.settingsFailure = [] { return LoginURL::starSystemFailure; };
    stars.hooks.fetchUserStars = [] { DlgLoading::Instance().GetNetStar().Forget(); };
    // Gives no value until a login answer has brought a star. The coordinates are narrowed to
    // float, and the fields are set by position: name, description, constellation, magnitude.
    stars.hooks.accountStar = []() -> std::optional<StarManager::AccountStar> {
        const auto& info = DlgVIP::starInfo;  // the account's own star, from the login answer
        if (!info) return std::nullopt;
        return StarManager::AccountStar{float(info->ra), float(info->dec),    info->starName,
                                        info->starDesc,  info->constellation, info->mag};
    };
}

// The stages depend on their order: hooks before any manager that may call them, the sky and view
// managers before the dialogs and the touch picking, and the ready flag after all of them. The
// work between two co_awaits runs in one piece and holds up the frame, so a long new step belongs
// behind a NextFrame of its own.
engine::Task<> ClientMain::StartAsync() {
    WireNeighbours();
    Step("system settings requested");
    auto& server = LoginURL::Instance();
    // Done before the request goes out, so that page addresses from an earlier run are not used if
    // the server fails to answer this time.
    DlgVIP::Instance().ResetAddresses();
    if (!server.onStarSystem)
        server.onStarSystem = [](const LoginURL::StarSystem& s) { DlgVIP::Instance().SetData(s); };
    // The handler is in place before the request is posted, and the request is not awaited:
    // start-up continues without a server, and the settings arrive whenever the answer does.
    server.PostStarSystemAsync();

    Step("observer frame");
    SystemManager::Instance().Start();
    ConfigSetting::Instance().Settting();

    Step("touch input and main camera");
    InputManager::Instance().Start();
    // The developer test panel is for developers only: it opens with the stored "debug" at 1.
    if (DlgTest::Wanted()) DlgTest::Instance().SetVisible(true);
    MainCameraManager::Instance().Start();

    Step("solar system, star field, nebulae");
    SunSystemManager::Instance().Start();
    StarManager::Instance().Start();
    NebulaManager::Instance().Start();

    // The bar changes on screen once a frame is drawn, which is why the value is set before the
    // frame is given up and not after it.
    DlgLoading::Instance().SetProgress(0.7f);
    co_await engine::NextFrame();

    Step("constellations, look-at loop, compass, location, grids");
    ConstellationLine::Instance().Start();
    LookAtManager::Instance().Start();
    CompassManager::Instance().Start();
    AutoPositionManager::Instance().Start();
    MeshGrid::Instance().Start();

    DlgLoading::Instance().SetProgress(1.0f);
    co_await engine::NextFrame();

    Step("dialogs, touch picking, field of view");
    UIManager::Instance().Start();
    ClickStar::Instance().Start();
    DlgBG::Instance().HideBlackBg();
    // Opens with a view of 50, so half of it is 25; in the SunMoon state that is above the limit
    // of 10 in ApplySkyState, and the star labels' root stays off.
    InputManager::Instance().SetView(50);
    // The entry is looked up again here because frames have passed since the start and the object
    // may have been destroyed meanwhile. A table error does not stop the start-up; it is reported,
    // and the app goes on with what did load.
    if (VorelEntry* entry = VorelEntry::Instance.get(); entry && entry->tableLoadError) {
        // The screens exist now: say what did not load.
        DlgPopWindow::ShowPop("星空数据加载失败，部分内容无法显示：" + *entry->tableLoadError, "确定",
                              nullptr);
    }

    Step("initCompleted");
    initCompleted();
    co_await engine::NextFrame();

    // Releases what has been waiting: FetchUserStars and the pending ApplySkyState tasks go on,
    // and the hooks that report readiness turn true. Setting it earlier would let them touch
    // managers and dialogs that have not been started.
    initSucceed = true;
    Step("initSucceed");
    // The account's state is known now (a stored uid or none).
    ReloadSpecialStars();
    co_await engine::NextFrame();

    // Waits for a frame after the special stars were requested, not for their arrival; they can
    // still appear once the loading screen is gone.
    DlgLoading::Instance().SetVisible(false);
    Step("loading screen hidden");
}

// Input comes first, so the camera, look-at, compass and picking steps work with this frame's
// input, and the dialogs follow once the view has moved. There is no test of initSucceed, so a
// call made while StartAsync is suspended reaches managers whose Start has not run yet.
void ClientMain::Update() {
    ++updateCount;
    InputManager::Instance().Update();
    MainCameraManager::Instance().Update();
    LookAtManager::Instance().Update();
    CompassManager::Instance().Update();
    ClickStar::Instance().Update();
    UIManager::Instance().Update();
    MeshGrid::Instance().Update();
    ScreenToRADecConverter::Instance().Update();
}

// Clear first, then fetch: the clear cancels a running download through onCleared, and in the
// opposite order it could cancel the new one. Nobody waits for the fetch, so the list is empty
// until it has finished.
void ClientMain::ReloadSpecialStars() {
    VipStarDataProcessor::Instance().ClearAllVipStarDataAndObjects();
    VipStarDataUpdater::Instance().GetVipStarData().Forget();
}

// Lowering initSucceed makes the waits hold again in the next run. The sky state has to return to
// AllShow as well, because SetSkyState skips a state equal to the stored one and would otherwise
// compare with the previous run.
void ClientMain::Reset() {
    VipStarDataProcessor::Instance().Reset();
    VipStarDataUpdater::Instance().Reset();
    DlgVIP::ResetSettings();
    initSucceed = false;
    skyState = SkyState::AllShow;
    updateCount = 0;
    startTask = {};
}

// One press handles one layer: the first match in the chain wins, so the order is the order of
// closing. With a pop-up open over the settings, the first press closes the pop-up, the second the
// settings, and the third reaches goHome. A new dialog needs its place in this chain, ahead of
// what it covers.
void ClientMain::Escape() {
    engine::Log::Debug("Escape in ClientMain");
    if (DlgWeb::Instance().IsVisible()) {
        // The web page decides for itself what going back means, so this press need not close the
        // dialog.
        DlgWeb::Instance().HandleBackNavigation();
    } else if (Dlg3DView::Is3DViewVisible) {
        Dlg3DView::Instance().RestoreState();
    } else if (DlgCollect::Instance().IsVisible()) {
        DlgCollect::Instance().SetVisible(false);
    } else if (DlgPopWindow::Instance().IsVisible()) {
        DlgPopWindow::Instance().SetVisible(false);
    } else if (DlgVIP::Instance().IsVisible()) {
        DlgVIP::Instance().SetVisible(false);
    } else if (DlgHomeNew::Instance().GetCalibrationActive()) {
        DlgHomeNew::Instance().OnHideCalibration(nullptr);
    } else if (DlgMenu::Instance().GetPositionActive()) {
        DlgMenu::Instance().ShowPosition(false);
    } else if (DlgSetting::Instance().IsVisible()) {
        DlgSetting::Instance().SetVisible(false);
    } else {
        goHome();
    }
}

std::string ClientMain::GetUID() {
    return Global::GetUID();
}

// Either sign is enough: the bind state at 1, or a user id other than "0", the id that stands for
// no user.
bool ClientMain::isLogin() {
    return bindState == 1 || GetUID() != "0";
}

// The channel is added in a second pass and left out when empty, so the page never receives an
// app_channel without a value.
std::string ClientMain::AboutUrlWithQuery(const std::string& aboutUsUrl) {
    const std::string url =
        Global::WithQuery(aboutUsUrl, {{"uid", GetUID()}, {"deviceCode", Global::GetDeviceCode()}});
    if (LaunchParams::app_channel.empty()) return url;
    return Global::WithQuery(url, {{"app_channel", LaunchParams::app_channel}});
}

// No value means the about page with the user's query added; a given address is taken as it is.
// The scheme test is a case-sensitive prefix test, so an empty string or another scheme ends in
// the message and nothing is loaded.
void ClientMain::OpenURL(std::optional<std::string> url) {
    const std::string address = url ? *url : AboutUrlWithQuery(DlgVIP::Instance().aboutUsUrl);
    // The user id and the device code are not written to the log.
    std::string shown = address;
    // Works on the copy meant for the log; the address that gets loaded keeps its values. For each
    // key, the text from behind the "=" up to the next "&", or to the end if there is none, is
    // replaced: "?uid=42&deviceCode=ab" is logged as "?uid=***&deviceCode=***".
    for (std::string_view key : {"uid=", "deviceCode="})
        if (auto at = shown.find(key); at != std::string::npos) {
            const auto from = at + key.size();
            const auto end = shown.find('&', from);
            shown.replace(from, (end == std::string::npos ? shown.size() : end) - from, "***");
        }
    engine::Log::Debug("<color=blue>OpenURL: </color>" + shown);
    // Addresses come from the server: only web pages are opened.
    if (!address.starts_with("http://") && !address.starts_with("https://")) {
        engine::Log::Warning("not an http or https address; the page is not opened");
        // Offline the server has given no addresses: the tap is answered, not left without effect.
        DlgPopWindow::ShowPop("无法打开此页面：没有可用的网页地址。", "确定", nullptr);
        return;
    }
    DlgWeb::Instance().LoadUrl(address);
}

// A repeated state is ignored unless force is set, which is needed when the state is the same but
// the field of view has changed, since SunMoon depends on it. The half view is read now and handed
// over, so a task that has to wait applies the value from the time of the call.
void ClientMain::SetSkyState(SkyState state, bool force) {
    if (state == skyState && !force) return;
    const float halfView = InputManager::Instance().GetView() * 0.5f;
    skyState = state;
    ApplySkyState(state, halfView).Forget();
}

// Before start-up has finished, each accepted call leaves a task waiting here, and each later
// applies the state it was given, not the one stored in skyState by then.
engine::Task<> ClientMain::ApplySkyState(SkyState state, float halfView) {
    co_await engine::WaitUntil([] { return ClientMain::Instance().initSucceed; });
    auto& tips = DlgStarTips::Instance();
    switch (state) {
        case SkyState::Hide:
            tips.SetStarsRootActive(false);
            SunSystemManager::Instance().HideAll();
            break;
        case SkyState::SunMoon:
            // The labels' root comes back when zoomed in: a full view of 18 gives 9 and shows it,
            // while 20 gives exactly 10 and leaves it hidden.
            tips.SetStarsRootActive(halfView < 10.0f);
            SunSystemManager::Instance().ShowOnlySunMoon();
            break;
        case SkyState::AllShow:
            tips.SetStarsRootActive(true);
            SunSystemManager::Instance().ShowAll();
            break;
    }
}
