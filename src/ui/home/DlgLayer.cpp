/*
 * Opens and closes a panel of layer toggles and steps through the measuring tools. The toggles
 * call the home screen's click handlers and keep no layer state here; RefreshButtons reads the
 * home state back to colour them, so it has to run after that state changes. Opening the panel
 * hides the layer button and DlgRuler2; closing it shows DlgRuler2 again, and the button too
 * unless the AR layout is on.
 */
#include "ui/home/DlgLayer.h"

#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "sky/MeshGrid.h"
#include "ui/frame/UIEventListener.h"
#include "ui/home/DlgHomeNew.h"
#include "ui/home/DlgRuler.h"
#include "ui/home/DlgRuler2.h"
#include "view/DlgBG.h"

namespace {
engine::ui::Text* Label(engine::Transform* t) {
    engine::Transform* l = t ? t->Find("Label") : nullptr;
    return l ? l->gameObject()->GetComponent<engine::ui::Text>() : nullptr;
}
}  // namespace

void DlgLayer::Init() {
    toolsType = 0;
}

void DlgLayer::Init2() {
    auto& home = DlgHomeNew::Instance();
    // A node the template lacks is skipped, so its button just does nothing. Assigning
    // _OnPointerClick replaces an earlier handler.
    auto bind = [this](const char* name, std::function<void()> fn) {
        if (engine::Transform* t = Find(name))
            UIEventListener::Get(t->gameObject())->_OnPointerClick =
                [fn = std::move(fn)](engine::ui::PointerEventData&) { fn(); };
    };
    bind("LayerButton", [this] { OnClickLayer(); });
    bind("Return", [this] { HidePanel(); });
    bind("Atmosphere", [&home] { home.OnClickAtmosphere(); });
    bind("Landscape", [&home] { home.OnClickLandscape(); });
    bind("Red", [&home] { home.OnClickRed(); });
    bind("Line", [&home] { home.OnClickLine(); });
    bind("Constellation", [&home] { home.OnClickConstellation(); });
    bind("Tips", [&home] { home.OnClickTips(); });
    bind("Tools", [this] { OnToolsClick(); });
    DlgBG::Instance().AddClickEventListener([this](engine::ui::PointerEventData& e) { OnClickReturn(e); },
                                            this);
    SetDefault();
    SetToolsByType();
    RefreshButtons();
}

// The active flag of the Rect node is the only record of the open state; a missing node counts as
// closed.
bool DlgLayer::PanelOpen() const {
    engine::Transform* rect = Find("Rect");
    return rect && rect->gameObject()->activeSelf();
}

void DlgLayer::SetButtonColor(const char* name, bool on) {
    engine::Transform* t = Find(name);
    if (!t) return;
    if (auto* img = t->gameObject()->GetComponent<engine::ui::Image>())
        img->color = DlgHomeNew::StateColor(on);
    if (auto* l = Label(t)) l->color = DlgHomeNew::StateColor(on);
}

void DlgLayer::RefreshButtons() {
    if (!Prepared) return;
    const auto& home = DlgHomeNew::Instance();
    SetButtonColor("Atmosphere", home.bAtmosphere);
    SetButtonColor("Landscape", home.bLandscape);
    SetButtonColor("Red", home.bRed);
    SetButtonColor("Line", home.lineType != 0);
    SetButtonColor("Constellation", home.bConstellation);
    SetButtonColor("Tips", home.bTips);
    // Indexed by lineType without a range check, so the home screen must keep it within 0 to 2.
    // With lineType 2 the button is lit and reads "赤道网格"; with 0 it is dimmed and reads "网格".
    static constexpr const char* kLabels[] = {"网格", "水平网格", "赤道网格"};
    if (auto* l = Label(Find("Line"))) l->text = kLabels[home.lineType];
}

void DlgLayer::OnClickLayer() {
    ShowPanel();
}

void DlgLayer::ShowPanel() {
    if (engine::Transform* b = Find("LayerButton")) b->gameObject()->SetActive(false);
    if (engine::Transform* r = Find("Rect")) r->gameObject()->SetActive(true);
    // The grid kind of the cycle is put back, should another control have changed it.
    static constexpr MeshGrid::GridStatus kStatus[] = {MeshGrid::GridStatus::Hide,
                                                       MeshGrid::GridStatus::HorizonCoordinate,
                                                       MeshGrid::GridStatus::EquatorialCoordinate};
    MeshGrid::Instance().SetStatus(kStatus[DlgHomeNew::Instance().lineType]);
    RefreshButtons();
    DlgRuler2::Instance().SetVisible(false);
}

// Shows DlgRuler2 whatever its state was before, so callers reacting to stray input must check
// PanelOpen first.
void DlgLayer::HidePanel() {
    if (engine::Transform* b = Find("LayerButton")) b->gameObject()->SetActive(!arLayout_);
    if (engine::Transform* r = Find("Rect")) r->gameObject()->SetActive(false);
    DlgRuler2::Instance().SetVisible(true);
}

// The closed state without touching DlgRuler2, unlike HidePanel.
void DlgLayer::SetDefault() {
    if (engine::Transform* b = Find("LayerButton")) b->gameObject()->SetActive(!arLayout_);
    if (engine::Transform* r = Find("Rect")) r->gameObject()->SetActive(false);
}

void DlgLayer::SetARLayout(bool ar) {
    // Stored before HidePanel runs, because HidePanel reads it to decide whether the layer button
    // comes back. If the AR layout ends while the panel is open, the button stays hidden until the
    // panel closes.
    arLayout_ = ar;
    if (PanelOpen()) {
        if (ar) HidePanel();
        return;
    }
    if (engine::Transform* b = Find("LayerButton")) b->gameObject()->SetActive(!ar);
}

void DlgLayer::OnClickReturn(engine::ui::PointerEventData& eventData) {
    // Releasing a drag across the sky is not a tap and leaves the panel open.
    if (eventData.dragging || !PanelOpen()) return;
    HidePanel();
}

void DlgLayer::OnToolsClick() {
    // Steps 0, 1, 2 and back to 0: from 2 the next value would be 3, which wraps.
    toolsType = toolsType + 1 >= 3 ? 0 : toolsType + 1;
    SetToolsByType();
}

// Brings label, colour and both tools in line with toolsType. The finder circle is shared with
// DlgRuler2: type 2 shows it, while the other types hide it only when m_State is false.
void DlgLayer::SetToolsByType() {
    static constexpr const char* kLabels[] = {"测量工具", "天文尺", "TelRad"};
    if (auto* l = Label(Find("Tools"))) l->text = kLabels[toolsType];
    SetButtonColor("Tools", toolsType != 0);
    // Switches the angle marks off only if they are on, so a step between the other types makes no
    // call.
    if (toolsType == 1 || DlgRuler::Instance().ruleActive)
        DlgRuler::Instance().SetRulerActive(toolsType == 1);
    // The finder circle is the eyepiece simulator's.
    if (engine::Transform* telrad = DlgRuler2::Instance().Telrad())
        if (toolsType == 2 || !DlgRuler2::Instance().m_State) telrad->gameObject()->SetActive(toolsType == 2);
}
