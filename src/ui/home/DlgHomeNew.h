#pragma once

// The home screen: the main bar (settings, search, layers, eyepiece, grid, own star), the layer
// row that takes its place (atmosphere, landscape, red mode, grid cycle, constellations, labels,
// close), the compass and AR buttons, the time strip, and the compass calibration and audio guide
// panels. It owns the sky's layer state; none of it is stored, every run starts with the defaults.

#include <functional>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/task/Task.h"
#include "engine/ui/EventSystem.h"
#include "ui/frame/DlgBase.h"

namespace engine {
class MeshRenderer;
namespace ui {
class Image;
class Text;
class Sprite;
}  // namespace ui
}  // namespace engine
class StarObject;

class DlgHomeNew : public DlgBase<DlgHomeNew> {
public:
    static constexpr const char* kClassName = "DlgHomeNew";
    Anchor anchor() const override { return Anchor::Full(); }
    void SetVisible(bool bIsVisible) override { DlgBaseCore::SetVisible(bIsVisible); }
    void Init() override;
    void Init2() override;

    // Neighbours in the peer and lower layers, wired by the app (ClientMain::WireNeighbours) and
    // replaceable by tests. Each unset hook is skipped; the stated fallback stands in.
    struct Hooks {
        std::function<void()> openSettings;             // the settings page
        std::function<void()> openSearch;               // the search dialog
        std::function<void(StarObject*)> selectMyStar;  // search turns to the own star
        std::function<void()> openServicePage;          // the own-star and service page
        // The time travel editor; unset, the time strip stays (nothing would bring it back).
        std::function<void()> openTimeEditor;
        // The device-attitude mode (unset: off) and the compass panel's switches.
        std::function<bool()> compassState;
        std::function<void(bool)> setCompassActive;
        std::function<void(bool)> setCompassPanelActive;
        std::function<void()> compassPanelToFront;  // only when its template is loaded
        // AR: the camera permission request (true: granted; unset: no camera, denied), the
        // camera watchdog and the AR bar. The permission prompt's OK runs OnClickHide2.
        std::function<engine::Task<bool>()> requestCameraPermission;
        std::function<void()> waitOpenCamera;
        std::function<void()> showARScreen;
        std::function<void(bool)> setStarYCheck;  // clipping of sky objects below the horizon
        // Calibration: the compass's magnetic heading in degrees (unset or empty: no reading this
        // frame), the sensors and location service switched on, the tips moved to the front.
        std::function<std::optional<float>()> magneticHeading;
        std::function<void()> startSensors;
        std::function<void()> permissionTipsToFront;
        // The audio panel's buttons: the information page's play, pause and close.
        std::function<void()> audioStart, audioPause, audioClose;
    };
    static inline Hooks hooks;

    // --- layer state (Init resets it: a new run starts from the defaults) ---
    bool bTips = true;
    bool bConstellation = true;
    int lineType = 0;  // 0 no grid, 1 horizontal, 2 equatorial
    bool bRed = false;
    bool bLandscape = true;
    bool bAtmosphere = false;
    bool isCamOpen = false;
    float curAlpha = -1;  // ground opacity last written by the field-of-view rule
    bool landscapeActive = false;
    bool RotationGalaxyState = false;
    engine::Ref<engine::GameObject> m_CLineOjbect;
    engine::Ref<engine::MeshRenderer> m_GroundMR;
    engine::Ref<engine::GameObject> m_AtmosphereObject;
    engine::Ref<engine::ui::Sprite> m_compassState1, m_compassState2;

    // --- calibration ---
    bool m_calibrationState = false;
    float m_gyroRotation = 0;
    float m_Accuracy = 0;

    // Main bar.
    void OnClickSetting(engine::ui::PointerEventData* e = nullptr);
    void OnClickSerch(engine::ui::PointerEventData* e = nullptr);
    void OnClickVisible(engine::ui::PointerEventData* e = nullptr);
    void OnClickField(engine::ui::PointerEventData* e = nullptr);
    void OnClickDisplay(engine::ui::PointerEventData* e = nullptr);
    void OnClickMyStar(engine::ui::PointerEventData* e = nullptr);
    // Layer row.
    void OnClickAtmosphere(engine::ui::PointerEventData* e = nullptr);
    void OnClickLandscape(engine::ui::PointerEventData* e = nullptr);
    void OnClickRed(engine::ui::PointerEventData* e = nullptr);
    void OnClickLine(engine::ui::PointerEventData* e = nullptr);
    void OnClickConstellation(engine::ui::PointerEventData* e = nullptr);
    void OnClickTips(engine::ui::PointerEventData* e = nullptr);
    void OnClickHideLayer(engine::ui::PointerEventData* e = nullptr);
    // Lower right and the time strip.
    void OnClickCompass(engine::ui::PointerEventData* e = nullptr);
    void OnClickHide(engine::ui::PointerEventData* e = nullptr);
    void OnClickHide2();
    void OnClickTime(engine::ui::PointerEventData* e = nullptr);

    void SetTime(const std::string& content);
    void ShowTimePanelActive(bool visible);
    void TimePanelActive(bool active);
    void ShowOnlyTimePanel(bool visible);
    void OpenConstellation();
    void SetLandscapeActive(bool active);
    void TrySetLandscapeActive(bool active);
    void TrySetAtmosphereActive(bool active);
    // Ground opacity by field of view (degrees): 1 at 10 and wider, 0 at 5 and narrower.
    void SetLandscapeAlphaByView(float view);
    static float LandscapeAlpha(float view);

    // Calibration and audio panels.
    void ShowCalibration();
    void OnHideCalibration(engine::ui::PointerEventData* e = nullptr);
    bool GetCalibrationActive() const;
    void SetAudioPanel(bool active, const std::string& context);
    void SetAudioText(const std::string& msg);
    void SetAudioPlayOrPause(bool isPlay);
    void SetAudioPanelTrue();
    bool GetAudioPanelActive() const;
    // One smoothing step towards `rotation` (degrees) over `dt` seconds; gathers accuracy.
    float GetLerpRotation(float rotation, float dt);
    std::string GetAccuracyTips() const;

    // Frames SetDefaultLandscape waits for the Sun before it applies the defaults anyway.
    static constexpr int kSunWaitFrames = 600;
    // The Sun has a scene position (unset: the solar system's is no longer zero).
    static inline std::function<bool()> sunPlaced;
    bool defaultLandscapeApplied = false;

    // The state a two-state button shows: on (1, 1, 1, 1), off (0.5, 0.5, 0.5, 0.5).
    static glm::vec4 StateColor(bool on) { return on ? glm::vec4(1) : glm::vec4(0.5f); }

private:
    engine::Task<> SetDefaultLandscape();
    engine::Task<> EnterAR();
    engine::Task<> CalibrationLoop();
    void MaterialInit();
    void SetGroundAlpha(float a);
    void SetButtonColor(const char* path, bool on);
    void SetActive(const char* path, bool active);
    void SetLineLabel();
    void ApplyConstellations(bool on);
    engine::Transform* Path(const char* path) const;
    bool arEntering_ = false;
    int calibrationRun_ = 0;  // the loop that is current; an older one ends
    // Where the home screen stood among the dialogs before the calibration panel brought it to
    // the front; closing the panel puts it back under the side menu, layer panel and the rest.
    int siblingBeforeCalibration_ = -1;
};

// Removes line feeds and carriage returns.
std::string OneLine(const std::string& s);
