/*
 * Runs the home screen laid over the sky: the main bar, the layer row, the compass and AR buttons,
 * the time strip, the calibration panel and the audio panel. Init2 connects template nodes to
 * handlers through kTaps; a layer handler flips its flag, recolours its button, changes the scene
 * and then has DlgLayer refresh its buttons. Requests to other parts of the app go through hooks,
 * each tested before it is called. Init has to come before Init2, since it resets the flags and
 * advances calibrationRun_, by which the coroutines of an earlier run notice that they should
 * stop.
 */
#include "ui/home/DlgHomeNew.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include "app/base/AppEntry.h"
#include "app/base/DebugEx.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "sky/MeshGrid.h"
#include "sky/SkyAtmosphereManager.h"
#include "sky/StarManager.h"
#include "sky/SunSystemManager.h"
#include "ui/frame/UIEventListener.h"
#include "ui/home/DlgLayer.h"
#include "ui/home/DlgMenu.h"
#include "ui/home/DlgPopWindow.h"
#include "ui/home/DlgRuler2.h"
#include "ui/home/DlgStarTips.h"
#include "view/DlgBG.h"
#include "view/DlgMask.h"
#include "view/InputManager.h"

namespace {

// Tap targets of the template and their handlers.
struct Tap {
    const char* path;
    void (DlgHomeNew::*handler)(engine::ui::PointerEventData*);
};
// Init2 looks each path up and only logs a warning when a node is absent, so a renamed node loses
// its tap without stopping the rest. Ceil6 and Ceil7 of the layer row both end in "Tips", but the
// first toggles the labels and the second closes the row.
constexpr Tap kTaps[] = {
    {"Bottom/Ceil1/Setting", &DlgHomeNew::OnClickSetting},
    {"Bottom/Ceil2/Serch", &DlgHomeNew::OnClickSerch},
    {"Bottom/Ceil3/Visible", &DlgHomeNew::OnClickVisible},
    {"Bottom/Ceil4/Field", &DlgHomeNew::OnClickField},
    {"Bottom/Ceil5/Display", &DlgHomeNew::OnClickDisplay},
    {"Bottom/Ceil6/MyStar", &DlgHomeNew::OnClickMyStar},
    {"BottomUp/Ceil1/Atmosphere", &DlgHomeNew::OnClickAtmosphere},
    {"BottomUp/Ceil2/Landscape", &DlgHomeNew::OnClickLandscape},
    {"BottomUp/Ceil3/Red", &DlgHomeNew::OnClickRed},
    {"BottomUp/Ceil4/Line", &DlgHomeNew::OnClickLine},
    {"BottomUp/Ceil5/Constellation", &DlgHomeNew::OnClickConstellation},
    {"BottomUp/Ceil6/Tips", &DlgHomeNew::OnClickTips},
    {"BottomUp/Ceil7/Tips", &DlgHomeNew::OnClickHideLayer},
    {"BottomRight/Compass", &DlgHomeNew::OnClickCompass},
    {"BottomRight/Hide", &DlgHomeNew::OnClickHide},
    {"Time", &DlgHomeNew::OnClickTime},
    {"CalibrationPanel/Return", &DlgHomeNew::OnHideCalibration},
};

// These paths repeat entries of kTaps, because SetButtonColor finds its node by path again. A node
// renamed in the template has to be changed in both places.
constexpr const char* kAtmospherePath = "BottomUp/Ceil1/Atmosphere";
constexpr const char* kLandscapePath = "BottomUp/Ceil2/Landscape";
constexpr const char* kRedPath = "BottomUp/Ceil3/Red";
constexpr const char* kLinePath = "BottomUp/Ceil4/Line";
constexpr const char* kConstellationPath = "BottomUp/Ceil5/Constellation";
constexpr const char* kTipsPath = "BottomUp/Ceil6/Tips";

// One line per layer change: what a scripted run or a bug report can follow.
void LogLayer(const char* layer, bool on) {
    engine::Log::Debug(fmt::format("图层 {}: {}", layer, on ? "开" : "关"));
}

// Null passes through, so a lookup by Path can be handed over directly and only the final result
// needs a test.
engine::ui::Image* ImageAt(engine::Transform* t) {
    return t ? t->gameObject()->GetComponent<engine::ui::Image>() : nullptr;
}
engine::ui::Text* TextAt(engine::Transform* t) {
    return t ? t->gameObject()->GetComponent<engine::ui::Text>() : nullptr;
}

}  // namespace

// Line breaks are dropped without a space in their place: "a\nb" becomes "ab". Going byte by byte
// does not harm UTF-8 text, since no byte of a multi-byte character equals a line break.
std::string OneLine(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != '\n' && c != '\r') out += c;
    return out;
}

// Null both before the asset exists and when the node is absent, so callers have to test the
// result.
engine::Transform* DlgHomeNew::Path(const char* path) const {
    return UIAsset ? UIAsset->transform()->Find(path) : nullptr;
}

void DlgHomeNew::SetActive(const char* path, bool active) {
    if (engine::Transform* t = Path(path)) t->gameObject()->SetActive(active);
}

// Colours the node's own image and the label in its "Text" child; either may be absent without
// affecting the other.
void DlgHomeNew::SetButtonColor(const char* path, bool on) {
    engine::Transform* t = Path(path);
    if (!t) return;
    if (auto* img = ImageAt(t)) img->color = StateColor(on);
    if (auto* label = TextAt(t->Find("Text"))) label->color = StateColor(on);
}

void DlgHomeNew::Init() {
    // A new run starts from the defaults.
    bTips = true;
    bConstellation = true;
    lineType = 0;
    bRed = false;
    bLandscape = true;
    bAtmosphere = false;
    isCamOpen = false;
    // LandscapeAlpha returns 0 to 1, so -1 matches no result and the first SetLandscapeAlphaByView
    // of a run is sure to write its value.
    curAlpha = -1;
    landscapeActive = false;
    RotationGalaxyState = false;
    m_calibrationState = false;
    m_gyroRotation = 0;
    m_Accuracy = 0;
    defaultLandscapeApplied = false;
    arEntering_ = false;
    // SetDefaultLandscape and CalibrationLoop compare this number with the copy they took at their
    // start, and end once the two differ.
    ++calibrationRun_;
    siblingBeforeCalibration_ = -1;
}

void DlgHomeNew::Init2() {
    ApplyTopInset();
    // Under the side menu, whose open panel lies over the time strip.
    if (auto& menu = DlgMenu::Instance();
        menu.UIAsset && menu.UIAsset->transform()->parent() == UIAsset->transform()->parent())
        UIAsset->transform()->SetSiblingIndex(menu.UIAsset->transform()->GetSiblingIndex());
    m_compassState1 = engine::ui::LoadSprite("UI/DlgHomeNew/指南针");
    m_compassState2 = engine::ui::LoadSprite("UI/DlgHomeNew/指南针2");
    if (engine::GameObject* root = engine::GameObject::Find("AtmosphereRoot"))
        if (engine::Transform* a = root->transform()->Find("Atmosphere"))
            m_AtmosphereObject = a->gameObject();
    m_CLineOjbect = engine::GameObject::Find("Stars/StarsRoot/ConstellationParent");
    m_GroundMR = SkyAtmosphereManager::Instance().Ground;
    SetButtonColor(kAtmospherePath, bAtmosphere);
    SetButtonColor(kRedPath, bRed);
    for (const Tap& tap : kTaps) {
        engine::Transform* t = Path(tap.path);
        if (!t) {
            engine::Log::Warning(fmt::format("DlgHomeNew: no {} in the template", tap.path));
            continue;
        }
        auto handler = tap.handler;
        UIEventListener::Get(t->gameObject())->_OnPointerClick =
            [this, handler](engine::ui::PointerEventData& e) { (this->*handler)(&e); };
    }
    // The button keeps the hook's address, not a copy of the function. A hook wired after Init2 is
    // therefore still called, and one that is unset at the time of the click is skipped.
    auto onClick = [this](const char* path, std::function<void()>* fn) {
        engine::Transform* t = Path(path);
        auto* b = t ? t->gameObject()->GetComponent<engine::ui::Button>() : nullptr;
        if (b)
            b->onClick.Add([fn] {
                if (*fn) (*fn)();
            });
    };
    onClick("Audio/Start", &hooks.audioStart);
    onClick("Audio/Pause", &hooks.audioPause);
    onClick("Audio/CloseButton", &hooks.audioClose);
    // Not awaited, as the wait for the Sun can take many frames. It uses m_AtmosphereObject, which
    // has to be looked up before this point.
    SetDefaultLandscape().Forget();
    SetLineLabel();
    MaterialInit();
}

void DlgHomeNew::MaterialInit() {
    // The atmosphere keeps its place in the sky's draw order (sky/RenderOrder.h); only the
    // clipping below the horizon is switched off.
    if (hooks.setStarYCheck) hooks.setStarYCheck(false);
}

engine::Task<> DlgHomeNew::SetDefaultLandscape() {
    const int run = calibrationRun_;
    int frames = 0;
    // The Sun is placed in the first time steps; a sky that never places it (no solar system)
    // still gets its ground and atmosphere after a while.
    auto placed = [] {
        // The sunPlaced function decides when it is set; otherwise any Sun position other than the
        // origin counts as placed.
        return sunPlaced ? sunPlaced() : SunSystemManager::Instance().sunPosition != glm::vec3(0);
    };
    while (!placed()) {
        if (!AppEntry::Alive() || run != calibrationRun_) co_return;
        if (++frames > kSunWaitFrames) {
            engine::Log::Warning(
                "DlgHomeNew: the Sun was never placed; ground and atmosphere shown without it");
            break;
        }
        co_await engine::NextFrame();
    }
    // The loop body is not entered once placed() is true, so its own check may have been skipped
    // on the last pass. Without this one, an earlier run could still change the flags of a new
    // one.
    if (run != calibrationRun_) co_return;
    bLandscape = true;
    bAtmosphere = true;
    SetButtonColor(kLandscapePath, true);
    SetButtonColor(kAtmospherePath, true);
    // Until this is set, SetLandscapeAlphaByView returns early, so zooming does not touch the
    // ground's alpha before the default landscape is in place.
    landscapeActive = true;
    SetGroundAlpha(1);
    if (m_AtmosphereObject) m_AtmosphereObject->SetActive(true);
    RotationGalaxyState = true;
    defaultLandscapeApplied = true;
    DlgLayer::Instance().RefreshButtons();
}

// The landscape is shown and hidden through its material's alpha alone; the ground object's active
// state is not changed here.
void DlgHomeNew::SetGroundAlpha(float a) {
    if (auto* m = SkyAtmosphereManager::Instance().material360.get()) m->SetFloat("_Alpha", a);
}

// ---- main bar ----

void DlgHomeNew::OnClickSetting(engine::ui::PointerEventData*) {
    if (hooks.openSettings) hooks.openSettings();
}

void DlgHomeNew::OnClickSerch(engine::ui::PointerEventData*) {
    if (hooks.openSearch) hooks.openSearch();
}

void DlgHomeNew::OnClickVisible(engine::ui::PointerEventData*) {
    engine::Transform* row = Path("BottomUp");
    // The two rows take turns, and the compass panel goes with the main bar. An absent layer row
    // counts as hidden.
    const bool showRow = !(row && row->gameObject()->activeSelf());
    SetActive("BottomUp", showRow);
    SetActive("Bottom", !showRow);
    if (hooks.setCompassPanelActive) hooks.setCompassPanelActive(!showRow);
}

void DlgHomeNew::OnClickField(engine::ui::PointerEventData*) {
    DlgRuler2::Instance().OnClickButton();
}

void DlgHomeNew::OnClickDisplay(engine::ui::PointerEventData*) {
    auto& grid = MeshGrid::Instance();
    grid.SetStatus(grid.MeshStatus == MeshGrid::GridStatus::Hide ? grid.PreMeshStatus
                                                                 : MeshGrid::GridStatus::Hide);
}

void DlgHomeNew::OnClickMyStar(engine::ui::PointerEventData*) {
    // The service page is only for a user without a star of their own; with a star but no
    // selectMyStar hook, the tap does nothing.
    if (StarObject* mine = StarManager::Instance().myStar) {
        if (hooks.selectMyStar) hooks.selectMyStar(mine);
    } else if (hooks.openServicePage) {
        hooks.openServicePage();
    }
}

// ---- layer row ----

void DlgHomeNew::OnClickTips(engine::ui::PointerEventData*) {
    bTips = !bTips;
    SetButtonColor(kTipsPath, bTips);
    DlgStarTips::Instance().SetStarActive(bTips);
    LogLayer("标签", bTips);
    DlgLayer::Instance().RefreshButtons();
}

// The pictures and the lines are separate objects in the scene and are switched together here, so
// that one flag stands for both.
void DlgHomeNew::ApplyConstellations(bool on) {
    if (auto& pictures = StarManager::Instance().ConstellationTexturesParentsTrans)
        pictures->gameObject()->SetActive(on);
    if (m_CLineOjbect) m_CLineOjbect->SetActive(on);
}

void DlgHomeNew::OnClickConstellation(engine::ui::PointerEventData*) {
    bConstellation = !bConstellation;
    SetButtonColor(kConstellationPath, bConstellation);
    ApplyConstellations(bConstellation);
    LogLayer("星座", bConstellation);
    DlgLayer::Instance().RefreshButtons();
}

// Only switches the layer on, never off, so a caller that needs the constellations can call it
// whatever their state.
void DlgHomeNew::OpenConstellation() {
    if (bConstellation) return;
    bConstellation = true;
    SetButtonColor(kConstellationPath, true);
    ApplyConstellations(true);
    DlgStarTips::Instance().SetConstellationActive(true);
    DlgLayer::Instance().RefreshButtons();
}

void DlgHomeNew::OnClickRed(engine::ui::PointerEventData*) {
    bRed = !bRed;
    SetButtonColor(kRedPath, bRed);
    DlgMask::Instance().SetVisible(bRed);
    LogLayer("红光", bRed);
    DlgLayer::Instance().RefreshButtons();
}

void DlgHomeNew::OnClickAtmosphere(engine::ui::PointerEventData*) {
    bAtmosphere = !bAtmosphere;
    SetButtonColor(kAtmospherePath, bAtmosphere);
    auto& sky = SkyAtmosphereManager::Instance();
    if (bAtmosphere)
        sky.SetMilkyWayReturn();
    else
        sky.SetMilkyWay();
    // Kept equal to bAtmosphere on each tap, as SetDefaultLandscape sets both to true together.
    RotationGalaxyState = bAtmosphere;
    LogLayer("大气", bAtmosphere);
    DlgLayer::Instance().RefreshButtons();
}

void DlgHomeNew::OnClickLandscape(engine::ui::PointerEventData*) {
    bLandscape = !bLandscape;
    SetButtonColor(kLandscapePath, bLandscape);
    if (bLandscape) {
        // landscapeActive follows the button because it gates SetLandscapeAlphaByView: with it
        // false, a change of zoom cannot bring back a ground that was switched off.
        landscapeActive = true;
        SetGroundAlpha(1);
    } else {
        SetGroundAlpha(0);
        landscapeActive = false;
    }
    LogLayer("地景", bLandscape);
    DlgLayer::Instance().RefreshButtons();
}

void DlgHomeNew::SetLineLabel() {
    static constexpr const char* kLabels[] = {"网格", "水平网格", "赤道网格"};
    // lineType indexes this table and kStatus in OnClickLine, so both need the same order and one
    // entry for each value from 0 to 2.
    if (auto* label = TextAt(Path("BottomUp/Ceil4/Line/Text"))) label->text = kLabels[lineType];
    SetButtonColor(kLinePath, lineType != 0);
}

void DlgHomeNew::OnClickLine(engine::ui::PointerEventData*) {
    // Steps 0, 1, 2 and back to 0, as 2 + 1 reaches 3. The range must hold, since the value is
    // used as an array index without a further check.
    lineType = lineType + 1 >= 3 ? 0 : lineType + 1;
    static constexpr MeshGrid::GridStatus kStatus[] = {MeshGrid::GridStatus::Hide,
                                                       MeshGrid::GridStatus::HorizonCoordinate,
                                                       MeshGrid::GridStatus::EquatorialCoordinate};
    MeshGrid::Instance().SetStatus(kStatus[lineType]);
    SetLineLabel();
    engine::Log::Debug(fmt::format("图层 网格: {}", lineType == 0   ? "关"
                                                    : lineType == 1 ? "水平网格"
                                                                    : "赤道网格"));
    DlgLayer::Instance().RefreshButtons();
}

void DlgHomeNew::OnClickHideLayer(engine::ui::PointerEventData*) {
    SetActive("BottomUp", false);
    SetActive("Bottom", true);
    if (hooks.setCompassPanelActive) hooks.setCompassPanelActive(true);
}

// ---- compass and AR ----

void DlgHomeNew::OnClickCompass(engine::ui::PointerEventData*) {
    // Without the compass panel's switch nothing changes, and the picture says so.
    if (!hooks.setCompassActive) return;
    // This is the state before the tap, so the picture is chosen for the opposite one: a compass
    // that is on gets m_compassState1 and is then switched off.
    const bool on = hooks.compassState && hooks.compassState();
    if (auto* img = ImageAt(Path("BottomRight/Compass")))
        if (auto* s = (on ? m_compassState1 : m_compassState2).get()) img->sprite = s;
    hooks.setCompassActive(!on);
}

void DlgHomeNew::OnClickHide(engine::ui::PointerEventData*) {
    // EnterAR stores 1 here. Until then a tap shows the explanation and the permission panel;
    // afterwards it goes straight to OnClickHide2.
    if (engine::Prefs::GetInt("clickHide", 0) != 0) {
        OnClickHide2();
        return;
    }
    DlgPopWindow::Instance().ShowPop2();
    DlgBG::Instance().SetShowPermission2();
}

void DlgHomeNew::OnClickHide2() {
    // One entry at a time, and only into the mode: a second tap while the permission request is
    // pending, or while the mode is on, changes nothing (leaving it is the AR bar's work).
    if (arEntering_ || isCamOpen) return;
    EnterAR().Forget();
}

engine::Task<> DlgHomeNew::EnterAR() {
    arEntering_ = true;
    // The destructor clears the flag on every way out, including the early co_return, so a refused
    // permission does not block later taps. It holds a reference to a member, so the dialog has to
    // outlive the coroutine.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{arEntering_};
    // Saved before the permission is answered, so a refusal also counts as having seen the
    // introduction.
    engine::Prefs::SetInt("clickHide", 1);
    engine::Prefs::SetInt("clickCompass", 1);
    engine::Prefs::Save();
    // Without a permission hook this stays false, and the mode is refused like a denial.
    bool granted = false;
    if (hooks.requestCameraPermission) granted = co_await hooks.requestCameraPermission();
    // The app may have shut down while the request was open, so this comes before any dialog or
    // scene object is used.
    if (!AppEntry::Alive()) co_return;
    if (!granted) {
        engine::Log::Warning("DlgHomeNew: camera permission denied; the AR mode is not entered");
        DlgPopWindow::ShowPop("未获得相机权限，无法使用AR实时星空功能。", "确定", nullptr);
        co_return;
    }
    isCamOpen = true;
    // The compass is only switched on if it is not already, and its picture is changed with it to
    // match what OnClickCompass shows.
    if (!(hooks.compassState && hooks.compassState())) {
        if (auto* img = ImageAt(Path("BottomRight/Compass")))
            if (auto* s = m_compassState2.get()) img->sprite = s;
        if (hooks.setCompassActive) hooks.setCompassActive(true);
    }
    InputManager::Instance().SetView(40);
    if (hooks.waitOpenCamera) hooks.waitOpenCamera();
    ShowOnlyTimePanel(true);
    if (hooks.showARScreen) hooks.showARScreen();
}

void DlgHomeNew::OnClickTime(engine::ui::PointerEventData*) {
    // Without an editor to open, the time strip stays where it is.
    if (!hooks.openTimeEditor) return;
    hooks.openTimeEditor();
    SetActive("Time", false);
}

// ---- operations for the other dialogs ----

void DlgHomeNew::SetTime(const std::string& content) {
    if (!m_bVisible) return;
    if (auto* t = TextAt(Path("Time/Text")); t && t->text != content) t->text = content;
}

void DlgHomeNew::ShowTimePanelActive(bool visible) {
    SetActive("Time", visible);
}

void DlgHomeNew::TimePanelActive(bool active) {
    if (m_bVisible) SetActive("Time", active);
}

// The layer row is closed for both values, so leaving this mode leads back to the main bar even if
// the row was open before. The time strip is shown in both cases.
void DlgHomeNew::ShowOnlyTimePanel(bool visible) {
    SetActive("Bottom", !visible);
    SetActive("BottomUp", false);
    SetActive("BottomRight", !visible);
    SetActive("Time", true);
}

void DlgHomeNew::SetLandscapeActive(bool active) {
    if (!Prepared) return;
    landscapeActive = active;
    bLandscape = active;
    SetGroundAlpha(active ? 1 : 0);
    SetButtonColor(kLandscapePath, active);
    DlgLayer::Instance().RefreshButtons();
}

// Works on the ground without changing bLandscape or the button colour, so the layer button keeps
// showing the user's own choice.
void DlgHomeNew::TrySetLandscapeActive(bool active) {
    if (!active) {
        SetGroundAlpha(0);
        landscapeActive = false;
    } else if (landscapeActive) {
        SetGroundAlpha(1);
    } else {
        landscapeActive = true;
    }
}

void DlgHomeNew::TrySetAtmosphereActive(bool active) {
    // An atmosphere the user switched off is left alone. bAtmosphere is not changed here, so a
    // call with false does not stop a later call with true from bringing it back.
    if (!bAtmosphere) return;
    if (m_AtmosphereObject) m_AtmosphereObject->SetActive(active);
    auto& sky = SkyAtmosphereManager::Instance();
    if (active)
        sky.SetMilkyWayReturn();
    else
        sky.SetMilkyWay();
}

float DlgHomeNew::LandscapeAlpha(float view) {
    // A straight line from 0 at a view of 5 to 1 at a view of 10, clamped outside. A view of 7.5
    // gives -2.5 * -1 / -5 + 1 = 0.5, and a view of 60 gives 11, clamped to 1.
    return std::clamp((view - 10) * (0 - 1) / (5 - 10) + 1, 0.0f, 1.0f);
}

void DlgHomeNew::SetLandscapeAlphaByView(float view) {
    if (!landscapeActive || !AppEntry::Alive()) return;
    const float a = LandscapeAlpha(view);
    // An exact comparison is enough: the clamp returns exactly 1 for every view above 10, so the
    // material is written only when the alpha really changes.
    if (a == curAlpha) return;
    curAlpha = a;
    SetGroundAlpha(a);
}

// ---- calibration ----

bool DlgHomeNew::GetCalibrationActive() const {
    auto* panel = Find("CalibrationPanel");
    return panel && panel->gameObject()->activeSelf();
}

void DlgHomeNew::ShowCalibration() {
    if (!Prepared) return;
    // Recorded only while the panel is closed. A second call with it open would otherwise store
    // the front position, and closing could not put the dialog back.
    if (!GetCalibrationActive()) siblingBeforeCalibration_ = UIAsset->transform()->GetSiblingIndex();
    // The order counts: this dialog moves to the front after the compass panel, and the permission
    // tips are asked forward after both.
    if (hooks.compassPanelToFront) hooks.compassPanelToFront();
    UIAsset->transform()->SetAsLastSibling();
    if (hooks.permissionTipsToFront) hooks.permissionTipsToFront();
    SetActive("CalibrationPanel", true);
    // Each opening starts from nothing gathered; an open panel's loop is not started twice.
    m_Accuracy = 0;
    if (hooks.startSensors) hooks.startSensors();
    if (m_calibrationState) return;
    m_calibrationState = true;
    CalibrationLoop().Forget();
}

engine::Task<> DlgHomeNew::CalibrationLoop() {
    const int run = calibrationRun_;
    while (m_calibrationState && run == calibrationRun_ && AppEntry::Alive()) {
        // An unset hook and a sensor without a reading look the same here: the ring and the angle
        // keep their last state, while the accuracy text is still refreshed.
        const std::optional<float> heading = hooks.magneticHeading ? hooks.magneticHeading() : std::nullopt;
        if (heading) {
            const float r = GetLerpRotation(*heading, engine::Time::deltaTime());
            m_gyroRotation = r;
            if (engine::Transform* ring = Path("CalibrationPanel/Cirque"))
                ring->SetLocalRotation(glm::angleAxis(glm::radians(r), glm::vec3(0, 0, 1)));
            if (auto* t = TextAt(Path("CalibrationPanel/TipsAngle")))
                t->text = fmt::format("{}°", int(std::nearbyint(r)) % 360);  // 359.6 reads 0°
        }
        if (auto* t = TextAt(Path("CalibrationPanel/Tips3"))) t->text = GetAccuracyTips();
        co_await engine::NextFrame();
    }
}

// Moves the shown angle part of the way to the new heading and adds the remaining difference to
// m_Accuracy, from which GetAccuracyTips picks its word. It reads m_gyroRotation but leaves
// storing the result to CalibrationLoop.
float DlgHomeNew::GetLerpRotation(float rotation, float dt) {
    const float g = m_gyroRotation;
    // The short way round: 359° to 1° is a change of 2°, not 358°.
    float delta = std::fmod(rotation - g, 360.0f);
    if (delta > 180) delta -= 360;
    if (delta < -180) delta += 360;
    // A jump of more than 30° is taken over at once, without smoothing, and adds nothing to the
    // accuracy.
    if (std::fabs(delta) > 30) return rotation;
    // Each degree of difference adds 0.3, so the differences have to sum to about 334° to reach
    // the 100 of the middle grade and about 1667° to reach the 500 of the top one.
    m_Accuracy += std::fabs(delta) * 0.3f;
    // A frame of 0.02 s covers a tenth of the way, so 359 with a delta of 2 becomes 359.2. From
    // 0.2 s on the full step is taken, and the clamp prevents overshooting.
    const float t = std::clamp(dt * 5, 0.0f, 1.0f);
    float r = std::fmod(g + delta * t, 360.0f);
    // fmod keeps the sign of its argument, so a step below zero has to be lifted: -1 becomes 359.
    if (r < 0) r += 360;
    return r;
}

std::string DlgHomeNew::GetAccuracyTips() const {
    if (m_Accuracy < 100) return "低";
    if (m_Accuracy < 500) return "中";
    return "高";
}

void DlgHomeNew::OnHideCalibration(engine::ui::PointerEventData*) {
    if (!Find("CalibrationPanel")) return;
    SetActive("CalibrationPanel", false);
    // The loop is not cancelled directly; it sees the flag at its next check and ends there.
    m_calibrationState = false;
    // -1 means no position was recorded, and the order is then left as it is.
    if (siblingBeforeCalibration_ >= 0 && UIAsset)
        UIAsset->transform()->SetSiblingIndex(siblingBeforeCalibration_);
    siblingBeforeCalibration_ = -1;
    if (hooks.compassPanelToFront) hooks.compassPanelToFront();
}

// ---- audio ----

void DlgHomeNew::SetAudioPanel(bool active, const std::string& context) {
    SetActive("Audio", active);
    // The text is replaced when the panel closes too, so the next opening does not begin with the
    // old title.
    if (auto* t = TextAt(Path("Audio/Content/Ceil/Text"))) t->text = OneLine(context);
    if (active) {
        // A newly opened panel offers Start, since nothing is playing yet; SetAudioPanelTrue opens
        // it in the playing state instead.
        SetActive("Audio/Start", true);
        SetActive("Audio/Pause", false);
    }
}

void DlgHomeNew::SetAudioText(const std::string& msg) {
    if (!Prepared) return;
    if (auto* t = TextAt(Path("Audio/Content/Ceil/Text"))) t->text = OneLine(msg);
}

// The visible button is the one for the next action: Pause while playing, Start while paused.
void DlgHomeNew::SetAudioPlayOrPause(bool isPlay) {
    SetActive("Audio/Pause", isPlay);
    SetActive("Audio/Start", !isPlay);
}

void DlgHomeNew::SetAudioPanelTrue() {
    SetActive("Audio", true);
    SetAudioPlayOrPause(true);
}

bool DlgHomeNew::GetAudioPanelActive() const {
    // The node can stay active inside a hidden dialog, so the dialog's own visibility is tested
    // first.
    if (!m_bVisible) return false;
    auto* audio = Find("Audio");
    return audio && audio->gameObject()->activeSelf();
}
