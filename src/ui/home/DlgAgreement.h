#pragma once

// The user-agreement dialog: two links (the user agreement and the privacy policy, each its own
// page), decline (ends the app without storing anything) and accept (hides the dialog, then
// stores "Agreement" = 0). The stored "Agreement" is 1 until the agreement is accepted.

#include <functional>

#include "engine/core/GameObject.h"
#include "ui/frame/DlgBase.h"

class DlgAgreement : public DlgBase<DlgAgreement> {
public:
    static constexpr const char* kClassName = "DlgAgreement";
    Anchor anchor() const override { return Anchor::Full(); }
    void SetVisible(bool bIsVisible) override { DlgBaseCore::SetVisible(bIsVisible); }
    void Init() override;
    void Init2() override;

    // The two pages and the platform's end of the app, wired by the app; unset, skipped.
    struct Hooks {
        std::function<void()> openUserAgreement, openPrivacy, quit;
    };
    static inline Hooks hooks;

    static int GetShowAgreement();
    bool GetActive() const { return IsVisible(); }
    void ShowMask(bool visible);

    void OnButton1();
    void OnButton2();
    void OnButton3();
    void OnButton4();

    engine::Ref<engine::GameObject> m_Mask;
};
