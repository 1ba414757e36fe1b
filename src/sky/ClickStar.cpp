#include "sky/ClickStar.h"

#include "ui/info/DlgSerch.h"
#include "view/DlgBG.h"
#include "view/InputManager.h"

void ClickStar::Start() {
    DlgBG::Instance().AddClickEventListener([this](engine::ui::PointerEventData& e) { OnClick(e); });
}

void ClickStar::OnClick(engine::ui::PointerEventData& eventData) {
    if (eventData.dragging) return;
    DlgSerch::Instance().ClosePanel();
    if (InputManager::Instance().GetView() > 100) return;
    ++tapCount;
}
