#pragma once
// Sidereal time and hour angle helpers (times UTC, UT1 taken equal to UTC).
#include "astro/DateTime.h"

class HourAngleCalculator {
public:
    // Julian date of a UTC date-time (calendar day number plus the fraction of the day).
    static double JulianDate(DateTime utcTime);
    // Greenwich mean sidereal time in hours [0, 24) for a Julian date (UT1).
    static double GreenwichSiderealTime(double jd);
    // gst hours + east longitude degrees / 15, in [0, 24).
    static double LocalSiderealTime(double gst, double longitude);
    // Local hour angle in hours [0, 24) of right ascension ra (hours, of date) at utcTime.
    static double CalculateHourAngle(double ra, DateTime utcTime, double latitude, double longitude);
};
