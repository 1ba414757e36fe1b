#include "ui/home/DlgTimePanel.h"

#include "app/base/Global.h"
#include "app/base/TimeManager.h"
#include "sky/SkyAtmosphereManager.h"
#include "ui/frame/UIFind.h"

void DlgTimePanel::Init() {
    UIFind::SetText(*this, "TimeText", TimeManager::FormatDateTime(Global::GetNow()));
}

void DlgTimePanel::Update() {
    if (!Prepared) return;
    curTime = StateOffsetTime ? TimeManager::Instance().GetOffsetData() : Global::GetNow();
    TimeUpdate.Invoke(curTime);
    // The atmosphere follows the same time every frame.
    SkyAtmosphereManager::Instance().TimeUpdate(curTime);
    const int64_t minute = curTime.Ticks / TimeSpan::TicksPerMinute;
    if (minute != lastMinute_) {
        lastMinute_ = minute;
        UIFind::SetText(*this, "TimeText", TimeManager::FormatDateTime(curTime));
    }
}
