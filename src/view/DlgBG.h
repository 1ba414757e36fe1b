#pragma once

// The sky background: taps on the sky, the black cover of start-up and the location tip.

#include <functional>

#include "engine/ui/EventSystem.h"
#include "ui/frame/DlgBase.h"

class DlgBG : public DlgBase<DlgBG> {
public:
    static constexpr const char* kClassName = "DlgBG";
    Anchor anchor() const override { return Anchor::Full(); }
    void Init() override;
    // Behind every other dialog: it takes only the taps that no control above it takes.
    void Init2() override;

    void Update() {}
    // `handler` is called with each tap on the sky background.
    void AddClickEventListener(std::function<void(engine::ui::PointerEventData&)> handler);
    // The end of start-up: only marks the sky as ready (Global::LoadReady).
    void HideBlackBg();
    // The pointer is over the sky background, not over a control of another dialog.
    bool IsPointerOverSky(int pointerId = 0) const;
    void SetHidePermission();
    void SetShowPermission1();
};
