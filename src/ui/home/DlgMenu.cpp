#include "ui/home/DlgMenu.h"

#include "ui/frame/UIFind.h"

bool DlgMenu::GetPositionActive() const {
    auto* panel = UIFind::Node(*this, "Position");
    return panel && panel->activeSelf();
}

void DlgMenu::ShowPosition(bool show) {
    if (auto* panel = UIFind::Node(*this, "Position")) panel->SetActive(show);
}
