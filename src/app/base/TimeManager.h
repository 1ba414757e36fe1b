#pragma once

// The present moment split into fields, and the moment chosen by time travel, with the texts the
// time panel shows. All times here are local (the machine's zone).

#include <string>

#include "app/base/Singleton.h"
#include "astro/DateTime.h"

struct TimeData {
    DateTime nowTime;     // local, last reading of the clock
    DateTime offsetTime;  // local, the moment chosen by time travel
    int hour = 0, minute = 0, second = 0, year = 0, month = 0, day = 0;
    bool isPause = false;
    int timeSpeed = 0;
};

class TimeManager : public Singleton<TimeManager> {
public:
    TimeData data;

    void SetTime();  // reads the clock once into the fields and nowTime
    void SetOffsetTimeStart();
    // Adds seconds to the offset time. The part below a tick is carried to the next call, so
    // many small steps add up to their sum (rounding each one drifts by per cents at frame
    // rates). A result outside years 1..9999 is not applied.
    void SetOffsetTimeAdd(double deltaSeconds);
    void SetOffsetData(DateTime local) {
        data.offsetTime = local;
        carryTicks_ = 0;
    }
    DateTime GetOffsetData() const { return data.offsetTime; }
    DateTime GetNowData() const { return data.nowTime; }

    std::string GetNowTime();     // "HH:mm:ss" of the present
    std::string GetNowDate();     // "yyyy/MM/dd" of the present
    std::string GetNewNowTime();  // "<   yyyy年MM月dd日   HH:mm:ss   >" of the present
    std::string GetOffsetTime() const;
    std::string GetOffsetDate() const;
    std::string GetNewOffsetTime() const;

    static std::string FormatTime(DateTime t);
    static std::string FormatDate(DateTime t);
    static std::string FormatDateTime(DateTime t);

    // Julian day number of a Gregorian date (Fliegel and Van Flandern, truncating divisions).
    static float GetJulianDate(int year, int month, int day);

private:
    double carryTicks_ = 0;  // the part of a tick not yet added, in [0, 1)
};
