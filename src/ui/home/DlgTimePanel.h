#pragma once

// The time panel: the shown time (local), time travel, and the per-frame time event.

#include "app/base/Global.h"
#include "astro/DateTime.h"
#include "engine/core/Event.h"
#include "ui/frame/DlgBase.h"

class DlgTimePanel : public DlgBase<DlgTimePanel> {
public:
    static constexpr const char* kClassName = "DlgTimePanel";
    Anchor anchor() const override { return Anchor::Full(); }

    // The shown time, local (machine zone).
    DateTime curTime;
    // True while time travel is on: the shown time is TimeManager's chosen time.
    bool StateOffsetTime = false;
    // Raised every frame with the shown local time (the published event every layer may watch).
    static inline engine::Event<DateTime>& TimeUpdate = Global::TimeUpdate;

    void Init() override;
    // Per-frame routine; acts only while the dialog is prepared.
    void Update();

private:
    int64_t lastMinute_ = -1;
};
