#pragma once

// The AR screen's control bar, over the device camera's picture behind the stars: the close and
// photograph buttons and the toggles for constellations, name labels, the horizon check, the
// user's own stars and the daylight tint.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/task/Task.h"
#include "ui/frame/DlgBase.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

class DlgCloseCamera : public DlgBase<DlgCloseCamera> {
public:
    static constexpr const char* kClassName = "DlgCloseCamera";
    Anchor anchor() const override { return Anchor::Full(); }
    // Shown: the compass dial moves to its AR place over the bar and the landscape goes; hidden:
    // the horizon check is switched off and both come back. The tint starts at 0 one frame later.
    void SetVisible(bool bIsVisible) override;
    void Init() override;
    void Init2() override;

    void OnClickHide();
    // Renders the view and saves it in the data folder; the path written, or none (told to the
    // user by a pop-up and logged).
    std::optional<std::filesystem::path> OnClickPhoto();
    void OnClickConstellation();
    void OnClickTips();
    void OnClickMyStar();
    void OnClickHorizon();
    void OnClickMask();
    void SetDefaultState();
    // "_EnableYCheck" (1 or 0) on every sky object's material: objects below the horizon are not
    // drawn while it is 1, nor their name labels shown.
    static void SetStarYCheck(bool bIsEnable);
    // The daylight tint `v` (0 night to 1 day) while the tint toggle is on, else 0.
    void SetBlueMaskRoot(float v);
    // The tint `v` on the sky objects' materials (the Sun is never tinted; the Moon blends
    // with the background instead).
    static void ApplyBlueMask(float v);

    bool bIsHorizon = false;
    bool bIsMask = true;

    // Neighbours in the peer layer (the home screen, the labels, the pop-ups), wired by the app.
    // Unset ones are skipped; the toggles then show their own state.
    struct Hooks {
        std::function<void()> onClickConstellation, onClickTips, onClickMyStar;
        std::function<bool()> constellationOn, tipsOn;
        std::function<void(bool)> showOnlyTimePanel;
        // The other dialogs' own buttons over the sky, hidden while the bar is up.
        std::function<void(bool)> setARLayout;
        std::function<void()> clearCamOpen;  // ends the camera watchdog
        std::function<void(bool)> setLandscapeActive;
        std::function<void(bool)> hideLabelsBelowHorizon;
        std::function<void(const std::string&)> showPop;
    };
    static inline Hooks hooks;

    engine::Ref<engine::GameObject> m_BottomRight_Hide, m_BottomRight_Photo;
    engine::ui::Image* m_Bottom_Ceil1_Constellation_Image = nullptr;
    engine::ui::Image* m_Bottom_Ceil2_Tips_Image = nullptr;
    engine::ui::Image* m_Bottom_Ceil3_Horizon_Image = nullptr;
    engine::ui::Image* m_Bottom_Ceil4_MyStar_Image = nullptr;
    engine::ui::Text* m_Bottom_Ceil1_Constellation_Text_Text = nullptr;
    engine::ui::Text* m_Bottom_Ceil2_Tips_Text_Text = nullptr;
    engine::ui::Text* m_Bottom_Ceil3_Horizon_Text_Text = nullptr;
    engine::ui::Text* m_Bottom_Ceil4_MyStar_Text_Text = nullptr;
    engine::Ref<engine::GameObject> m_Bottom_Ceil5_Mask_Mask1, m_Bottom_Ceil5_Mask_Mask2;

private:
    engine::Task<> ResetTintNextFrame();
    static void Paint(engine::ui::Image* image, engine::ui::Text* text, bool on);
    int shown_ = 0;  // each show's tint reset belongs to it
};
