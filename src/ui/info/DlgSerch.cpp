#include "ui/info/DlgSerch.h"

#include "ui/frame/UIFind.h"

void DlgSerch::ClosePanel() {
    if (auto* panel = UIFind::Node(*this, "Panel")) panel->SetActive(false);
}
