#pragma once

// The side menu in the top left corner: closed, its menu button; open, Position, About, Help and
// Exit. Position opens the position panel (the observer's longitude and latitude, a world map with
// the observer's point, whether the place came from the location service); About opens the about
// page in the web-page dialog; Help a panel of text; Exit ends the app.

#include <functional>
#include <string>

#include "engine/core/GameObject.h"
#include "ui/frame/DlgBase.h"

namespace engine::ui {
class Text;
class Toggle;
}  // namespace engine::ui

class DlgMenu : public DlgBase<DlgMenu> {
public:
    static constexpr const char* kClassName = "DlgMenu";
    // A point at the top left corner, 92 units down; the panels hang from it.
    Anchor anchor() const override { return Anchor{{0, 1}, {0, 1}, {0.5f, 0.5f, 0}, {0, -92, 0}, {0, 0}}; }
    void SetVisible(bool bIsVisible) override { DlgBaseCore::SetVisible(bIsVisible); }
    void Init() override;
    void Init2() override;

    // The about page (ClientMain::OpenURL without an address), wired by the app; unset, skipped.
    struct Hooks {
        std::function<void()> openAboutPage;
        std::function<void()> quit;
    };
    static inline Hooks hooks;

    // True from construction; while it holds the world map ignores drags.
    bool AutoPositionState = true;

    void ShowPosition(bool isActive);
    bool GetPositionActive() const;
    void SetPositionString(const std::string& ln, const std::string& lt);
    void SetPointPosition(float ln, float lt);
    void SetToggleState(bool state);
    void SetLastLayer();

    void SetDefaultState();
    void OnClickDefaultState() { SetDefaultState(); }
    void ShowMenuPanel();
    void OnClickMenuButton();
    void ShowPositionState();
    void ShowHelpState();
    void ShowAboutState();
    void CloseApplication();
    void OnToggleChanged(bool active) {}

    engine::Ref<engine::GameObject> m_MenuButton, m_MenuPanel, m_PositionPanel, m_HelpPanel, m_AboutPanel;
    engine::Ref<engine::Transform> m_PositionPanel_Down_Earth, m_PositionPanel_Down_Earth_Point;
    engine::Ref<engine::ui::Text> m_PositionPanel_Down_Longitude_Value_Text,
        m_PositionPanel_Down_Latitude_Value_Text;
    engine::Ref<engine::ui::Toggle> m_PositionPanel_Down_AutoPisition_Toggle_Toggle;
};
