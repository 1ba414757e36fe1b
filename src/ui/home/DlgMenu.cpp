/*
 * Switches between the menu button, the menu and its sub-panels, and shows the observer's place on
 * a map. Init looks up the nodes, which Init2 then relies on to attach listeners and set the
 * closed state. The methods that open the menu, position or help panel first return to that closed
 * state, so no earlier panel stays open beside the new one. Leaving the app and opening the about
 * page are left to hooks.
 */
#include "ui/home/DlgMenu.h"

#include "engine/core/Log.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "sky/SkyLinks.h"
#include "ui/frame/UIEventListener.h"
#include "ui/frame/UIFind.h"
#include "ui/home/DlgAgreement.h"
#include "view/AutoPositionManager.h"

using UIFind::AtPath;
using UIFind::NodeAtPath;

namespace {
void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
    if (go) go->SetActive(active);
}
}  // namespace

void DlgMenu::Init() {
    engine::GameObject* root = UIAsset.get();
    m_MenuButton = NodeAtPath(root, "MenuButton");
    m_MenuPanel = NodeAtPath(root, "MenuPanel");
    m_PositionPanel = NodeAtPath(root, "PositionPanel");
    m_HelpPanel = NodeAtPath(root, "HelpPanel");
    m_AboutPanel = NodeAtPath(root, "AboutPanel");
    // Checked before use because transform() is called on the node; the other lookups merely store
    // the result, null included.
    if (auto* go = NodeAtPath(root, "PositionPanel/Down/Earth")) m_PositionPanel_Down_Earth = go->transform();
    if (auto* go = NodeAtPath(root, "PositionPanel/Down/Earth/Point"))
        m_PositionPanel_Down_Earth_Point = go->transform();
    m_PositionPanel_Down_Longitude_Value_Text =
        AtPath<engine::ui::Text>(root, "PositionPanel/Down/Longitude/Value");
    m_PositionPanel_Down_Latitude_Value_Text =
        AtPath<engine::ui::Text>(root, "PositionPanel/Down/Latitude/Value");
    m_PositionPanel_Down_AutoPisition_Toggle_Toggle =
        AtPath<engine::ui::Toggle>(root, "PositionPanel/Down/AutoPisition/Toggle");
}

void DlgMenu::Init2() {
    engine::GameObject* root = UIAsset.get();
    // Skips a button the template lacks. The root pointer is captured by value, and the helper is
    // used only within Init2.
    auto click = [root](std::string_view path, std::function<void()> fn) {
        if (auto* b = AtPath<engine::ui::Button>(root, path)) b->onClick.Add(std::move(fn));
    };
    click("MenuButton", [this] { OnClickMenuButton(); });
    click("MenuPanel/Up/CloseButton", [this] { OnClickDefaultState(); });
    click("MenuPanel/Down/Position/Button", [this] { ShowPositionState(); });
    click("MenuPanel/Down/About/Button", [this] { ShowAboutState(); });
    click("MenuPanel/Down/Help/Button", [this] { ShowHelpState(); });
    click("MenuPanel/Down/Exit/Button", [this] { CloseApplication(); });
    click("HelpPanel/Down/Agreement", [] {
        auto& agreement = DlgAgreement::Instance();
        agreement.SetVisible(true);
        // Moved last among its siblings after being shown, so it is not left underneath this menu;
        // without a loaded template there is nothing to move.
        if (agreement.UIAsset) agreement.UIAsset->transform()->SetAsLastSibling();
    });
    for (const char* panel : {"PositionPanel", "AboutPanel", "HelpPanel"})
        click(std::string(panel) + "/Up/ReturnButton", [this] { ShowMenuPanel(); });
    if (auto* t = m_PositionPanel_Down_AutoPisition_Toggle_Toggle.get())
        t->onValueChanged.Add([this](bool on) { OnToggleChanged(on); });
    // The drag mapping of a manual place is not built: the place always comes from the observer
    // frame, so a drag on the map changes nothing.
    if (m_PositionPanel_Down_Earth)
        UIEventListener::Get(m_PositionPanel_Down_Earth->gameObject())->_OnDrag =
            [](engine::ui::PointerEventData&) {};
    SetDefaultState();
}

// The common starting point of the panel switches: only the menu button is active afterwards.
void DlgMenu::SetDefaultState() {
    SetActive(m_MenuButton, true);
    SetActive(m_MenuPanel, false);
    SetActive(m_PositionPanel, false);
    SetActive(m_HelpPanel, false);
    SetActive(m_AboutPanel, false);
}

void DlgMenu::ShowMenuPanel() {
    SetDefaultState();
    SetActive(m_MenuButton, false);
    SetActive(m_MenuPanel, true);
}

// Closing the search panel belongs to the button alone; the return buttons call ShowMenuPanel
// directly and leave search as it is.
void DlgMenu::OnClickMenuButton() {
    ShowMenuPanel();
    if (SkyLinks::closeSearchPanel) SkyLinks::closeSearchPanel();
}

void DlgMenu::ShowPositionState() {
    SetDefaultState();
    SetActive(m_MenuButton, false);
    SetActive(m_PositionPanel, true);
    // Called once the panel is active, so GetPositionActive already answers true during the call.
    AutoPositionManager::Instance().OnOpenPanel();
}

void DlgMenu::ShowHelpState() {
    SetDefaultState();
    SetActive(m_MenuButton, false);
    SetActive(m_HelpPanel, true);
}

// Leaves the menu as it stands: the page comes from the hook, and m_AboutPanel is not activated
// here.
void DlgMenu::ShowAboutState() {
    engine::Log::Debug("openurl");
    if (hooks.openAboutPage) hooks.openAboutPage();
}

void DlgMenu::CloseApplication() {
    if (hooks.quit) hooks.quit();
}

// Switches this one panel and nothing else; unlike ShowPositionState it neither closes the other
// panels nor hides the menu button.
void DlgMenu::ShowPosition(bool isActive) {
    SetActive(m_PositionPanel, isActive);
}

bool DlgMenu::GetPositionActive() const {
    return m_PositionPanel && m_PositionPanel->activeSelf();
}

void DlgMenu::SetPositionString(const std::string& ln, const std::string& lt) {
    if (m_PositionPanel_Down_Longitude_Value_Text) m_PositionPanel_Down_Longitude_Value_Text->text = ln;
    if (m_PositionPanel_Down_Latitude_Value_Text) m_PositionPanel_Down_Latitude_Value_Text->text = lt;
}

// Maps degrees linearly to an offset, so 180 degrees of longitude or 90 of latitude reach half the
// map's size. On a 400 by 200 map, longitude 90 and latitude 45 give (100, 50). The values are not
// clamped: anything beyond those ranges puts the point off the map.
void DlgMenu::SetPointPosition(float ln, float lt) {
    auto* map = engine::ui::RectOf(m_PositionPanel_Down_Earth.get());
    auto* point = engine::ui::RectOf(m_PositionPanel_Down_Earth_Point.get());
    if (!map || !point) return;
    const glm::vec2 size = map->rect().size();
    point->SetAnchoredPosition({ln / 180.0f * size.x * 0.5f, lt / 90.0f * size.y * 0.5f});
}

void DlgMenu::SetToggleState(bool state) {
    if (auto* t = m_PositionPanel_Down_AutoPisition_Toggle_Toggle.get()) t->SetIsOn(state);
}

void DlgMenu::SetLastLayer() {
    if (UIAsset) UIAsset->transform()->SetAsLastSibling();
}
