/*
 * Connects the four buttons of the agreement dialog to the app's hooks and keeps the answer in
 * Prefs. Opening either page also switches on the mask found in Init, and accepting makes
 * GetShowAgreement return 0 from then on.
 */
#include "ui/home/DlgAgreement.h"

#include "engine/core/Prefs.h"
#include "engine/ui/Selectable.h"
#include "ui/frame/UIFind.h"

void DlgAgreement::Init() {
    m_Mask = UIFind::NodeAtPath(UIAsset.get(), "Mask");
}

void DlgAgreement::Init2() {
    engine::GameObject* root = UIAsset.get();
    const std::pair<const char*, void (DlgAgreement::*)()> buttons[] = {
        {"Rect/Button1", &DlgAgreement::OnButton1},
        {"Rect/Button2", &DlgAgreement::OnButton2},
        {"Rect/Button3", &DlgAgreement::OnButton3},
        {"Rect/Button4", &DlgAgreement::OnButton4}};
    // A path absent from the template leaves its button unwired. The handler is copied into h
    // because the lambda outlives the loop and C++17 does not let a lambda capture a structured
    // binding by name.
    for (const auto& [path, handler] : buttons)
        if (auto* b = UIFind::AtPath<engine::ui::Button>(root, path))
            b->onClick.Add([this, h = handler] { (this->*h)(); });
}

int DlgAgreement::GetShowAgreement() {
    return engine::Prefs::GetInt("Agreement", 1);
}

void DlgAgreement::ShowMask(bool visible) {
    if (IsVisible() && m_Mask) m_Mask->SetActive(visible);
}

void DlgAgreement::OnButton1() {
    if (hooks.openUserAgreement) hooks.openUserAgreement();
    ShowMask(true);
}

void DlgAgreement::OnButton2() {
    if (hooks.openPrivacy) hooks.openPrivacy();
    ShowMask(true);
}

void DlgAgreement::OnButton3() {
    if (hooks.quit) hooks.quit();
}

void DlgAgreement::OnButton4() {
    SetVisible(false);
    engine::Prefs::SetInt("Agreement", 0);
    engine::Prefs::Save();
}
