#pragma once

// The layer panel: a layer button that opens a panel of toggles (atmosphere, landscape, red
// mode, grid cycle, constellations, name labels) and a cycle of measuring tools (angle marks,
// finder circle). A tap on the sky closes it. Its toggles work the home screen's layer state,
// so the two always show the same.

#include "ui/frame/DlgBase.h"

namespace engine::ui {
class PointerEventData;
}

class DlgLayer : public DlgBase<DlgLayer> {
public:
    static constexpr const char* kClassName = "DlgLayer";
    Anchor anchor() const override { return Anchor::Full(); }
    void OnShow() override {}
    void SetVisible(bool bIsVisible) override { DlgBaseCore::SetVisible(bIsVisible); }
    void Init() override;
    void Init2() override;

    int toolsType = 0;  // 0 none, 1 angle marks, 2 finder circle

    void OnClickLayer();
    void ShowPanel();
    void HidePanel();
    void SetDefault();
    void OnClickReturn(engine::ui::PointerEventData& eventData);
    void OnToolsClick();
    void SetToolsByType();
    // Colours every toggle after the home screen's layer state (and the grid label).
    void RefreshButtons();
    bool PanelOpen() const;
    // The AR screen's layout: while it is up the layer button is hidden and the panel closed.
    void SetARLayout(bool ar);

private:
    bool arLayout_ = false;
    void SetButtonColor(const char* name, bool on);
};
