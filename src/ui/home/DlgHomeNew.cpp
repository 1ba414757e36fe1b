#include "ui/home/DlgHomeNew.h"

#include <algorithm>

#include "app/base/AppEntry.h"
#include "engine/render/Material.h"
#include "sky/SkyAtmosphereManager.h"
#include "ui/frame/UIFind.h"

bool DlgHomeNew::GetCalibrationActive() const {
    auto* panel = UIFind::Node(*this, "Calibration");
    return panel && panel->activeSelf();
}

void DlgHomeNew::Init2() {
    ApplyTopInset();
    UIFind::OnClick(*this, "SettingButton", [] {
        if (openSettings) openSettings();
    });
}

void DlgHomeNew::ShowCalibration() {
    if (auto* panel = UIFind::Node(*this, "Calibration")) panel->SetActive(true);
}

void DlgHomeNew::OnHideCalibration(void*) {
    if (auto* panel = UIFind::Node(*this, "Calibration")) panel->SetActive(false);
}

float DlgHomeNew::LandscapeAlpha(float view) {
    return std::clamp((view - 10) * (0 - 1) / (5 - 10) + 1, 0.0f, 1.0f);
}

void DlgHomeNew::SetLandscapeAlphaByView(float view) {
    if (!landscapeActive || !AppEntry::Alive()) return;
    const float a = LandscapeAlpha(view);
    if (a == landscapeAlpha) return;
    landscapeAlpha = a;
    if (auto& ground = SkyAtmosphereManager::Instance().material360) ground->SetFloat("_Alpha", a);
}
