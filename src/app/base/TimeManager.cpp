/*
 * Keeps two times in `data`: the clock reading, refreshed by SetTime, and an offset time that
 * starts at the present and is moved by SetOffsetTimeAdd. The getters for the present refresh the
 * reading first, while the offset getters only format what is stored.
 */
#include "app/base/TimeManager.h"

#include <cmath>

#include <fmt/format.h>

#include "app/base/Global.h"

void TimeManager::SetTime() {
    // One reading for all fields, so that they never straddle a tick of the clock.
    const DateTime now = Global::GetNow();
    data.nowTime = now;
    data.hour = now.Hour();
    data.minute = now.Minute();
    data.second = now.Second();
    data.year = now.Year();
    data.month = now.Month();
    data.day = now.Day();
}

void TimeManager::SetOffsetTimeStart() {
    SetOffsetData(Global::GetNow());
}

// The fraction of a tick left over is carried to the next call, so many small steps do not lose
// time.
void TimeManager::SetOffsetTimeAdd(double deltaSeconds) {
    const double ticks = deltaSeconds * double(TimeSpan::TicksPerSecond) + carryTicks_;
    // Beyond any span of the calendar (or not a number): nothing to apply.
    if (!(std::fabs(ticks) < 4e18)) return;
    // Rounding down keeps the carry in [0, 1) for backward steps too: -0.25 ticks applies -1 and
    // carries 0.75. If the sum leaves the calendar, time and carry both stay unchanged.
    const double whole = std::floor(ticks);
    if (auto t = data.offsetTime.TryAdd(TimeSpan::FromTicks(int64_t(whole)))) {
        data.offsetTime = *t;
        carryTicks_ = ticks - whole;
    }
}

std::string TimeManager::FormatTime(DateTime t) {
    return fmt::format("{:02}:{:02}:{:02}", t.Hour(), t.Minute(), t.Second());
}

std::string TimeManager::FormatDate(DateTime t) {
    return fmt::format("{:04}/{:02}/{:02}", t.Year(), t.Month(), t.Day());
}

std::string TimeManager::FormatDateTime(DateTime t) {
    return fmt::format("<   {:04}年{:02}月{:02}日   {:02}:{:02}:{:02}   >", t.Year(), t.Month(), t.Day(),
                       t.Hour(), t.Minute(), t.Second());
}

std::string TimeManager::GetNowTime() {
    SetTime();
    return FormatTime(data.nowTime);
}
std::string TimeManager::GetNowDate() {
    SetTime();
    return FormatDate(data.nowTime);
}
std::string TimeManager::GetNewNowTime() {
    SetTime();
    return FormatDateTime(data.nowTime);
}
std::string TimeManager::GetOffsetTime() const {
    return FormatTime(data.offsetTime);
}
std::string TimeManager::GetOffsetDate() const {
    return FormatDate(data.offsetTime);
}
std::string TimeManager::GetNewOffsetTime() const {
    return FormatDateTime(data.offsetTime);
}

// The integer divisions must keep their order, since each drops its remainder. For 2000/1/1, `a`
// is -1 and the sum is -32074 + 2483334 + 336 - 51 = 2451545. A float holds that exactly, but near
// this size it resolves only quarters of a day.
float TimeManager::GetJulianDate(int y, int m, int d) {
    const int a = (m - 14) / 12;
    return float(d - 32075 + 1461 * (y + 4800 + a) / 4 + 367 * (m - 2 - a * 12) / 12 -
                 3 * ((y + 4900 + a) / 100) / 4);
}
