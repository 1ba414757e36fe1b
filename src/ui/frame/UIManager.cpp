/*
 * Lists the dialogs opened at start-up and those stepped on each Update, reaching each through its
 * single Instance.
 */
#include "ui/frame/UIManager.h"

#include "net/DlgUpdate.h"
#include "net/DlgVIP.h"
#include "ui/home/Dlg3DView.h"
#include "ui/home/DlgHomeNew.h"
#include "ui/home/DlgMenu.h"
#include "ui/home/DlgPopWindow.h"
#include "ui/home/DlgRuler2.h"
#include "ui/home/DlgStarTips.h"
#include "ui/home/DlgTest.h"
#include "ui/home/DlgTimePanel.h"
#include "ui/info/DlgSerch.h"
#include "ui/info/DlgStarInfo.h"
#include "view/DlgBG.h"
#include "view/DlgCompass.h"

void UIManager::Start() {
    DlgUpdate::Instance().SetVisible(true);
    DlgBG::Instance().SetVisible(true);
    DlgTimePanel::Instance().SetVisible(true);
    DlgSerch::Instance().SetVisible(true);
    DlgHomeNew::Instance().SetVisible(true);
    DlgCompass::Instance().SetVisible(true);
    DlgMenu::Instance().SetVisible(true);
    DlgRuler2::Instance().SetVisible(true);
    Dlg3DView::Instance().SetVisible(true);
    // The show loads and initialises the dialog, and the hide then leaves it ready but inactive.
    // With DlgBaseCore's SetVisible, a hide alone would return before loading anything. The pop-up
    // window below follows the same pattern.
    DlgVIP::Instance().SetVisible(true);
    DlgVIP::Instance().SetVisible(false);
    DlgPopWindow::Instance().SetVisible(true);
    DlgPopWindow::Instance().SetVisible(false);
}

void UIManager::Update() {
    DlgTimePanel::Instance().Update();
    // Start does not show this dialog, so its Update can run before its template is loaded.
    DlgStarTips::Instance().Update();
    DlgCompass::Instance().Update();
    DlgBG::Instance().Update();
    DlgStarInfo::Instance().Update();
    DlgTest::Instance().Update();
}
