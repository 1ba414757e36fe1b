#pragma once

// The home screen: what start-up and the back key need of it.

#include <functional>

#include "ui/frame/DlgBase.h"

class DlgHomeNew : public DlgBase<DlgHomeNew> {
public:
    static constexpr const char* kClassName = "DlgHomeNew";
    Anchor anchor() const override { return Anchor::Full(); }
    void Init2() override;

    // The settings button opens the settings page; wired by the app, unset: skipped.
    static inline std::function<void()> openSettings;

    bool RotationGalaxyState = false;
    // The ground (landscape) is shown; its switch belongs to the home screen's own issue.
    static inline bool landscapeActive = true;

    // The compass-calibration panel exists and is open.
    bool GetCalibrationActive() const;
    void OnHideCalibration(void* /*event*/);
    void ShowCalibration();

    // Ground opacity by field of view (degrees): 1 at 10 and wider, 0 at 5 and narrower.
    void SetLandscapeAlphaByView(float view);
    static float LandscapeAlpha(float view);
    float landscapeAlpha = -1;  // the value last applied
};
