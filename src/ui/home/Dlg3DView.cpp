#include "ui/home/Dlg3DView.h"

#include "app/base/AppEntry.h"
#include "sky/Dlg3DViewManager.h"
#include "ui/frame/UIFind.h"
#include "view/InputManager.h"

void Dlg3DView::Update() {
    ++updateCount;
    Dlg3DViewManager::Instance().Update();
}

void Dlg3DView::RestoreState() {
    if (auto* button = UIFind::Node(*this, "Button3DView")) button->SetActive(false);
    if (AppEntry* e = AppEntry::Current.get(); e && e->_Dlg3DView) e->_Dlg3DView->SetActive(false);
    Is3DViewVisible = false;
    InputManager::Instance().SetView(60);
}
