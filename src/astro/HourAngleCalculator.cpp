#include "astro/HourAngleCalculator.h"

#include <cmath>

namespace {
double Wrap(double x, double period) {
    double r = std::fmod(x, period);
    return r < 0 ? r + period : r;
}
}  // namespace

double HourAngleCalculator::JulianDate(DateTime t) {
    const long long a = (14 - t.Month()) / 12;
    const long long y = t.Year() + 4800 - a;
    const long long m = t.Month() + 12 * a - 3;
    const long long jdn = t.Day() + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
    const double frac = double(t.Ticks % TimeSpan::TicksPerDay) / double(TimeSpan::TicksPerDay);
    return double(jdn) - 0.5 + frac;
}

double HourAngleCalculator::GreenwichSiderealTime(double jd) {
    const double d = jd - 2451545.0, T = d / 36525.0;
    const double theta = 280.46061837 + 360.98564736629 * d + 0.000387933 * T * T - T * T * T / 38710000.0;
    return Wrap(theta, 360.0) / 15.0;
}

double HourAngleCalculator::LocalSiderealTime(double gst, double longitude) { return Wrap(gst + longitude / 15.0, 24.0); }

double HourAngleCalculator::CalculateHourAngle(double ra, DateTime utcTime, double latitude, double longitude) {
    return Wrap(LocalSiderealTime(GreenwichSiderealTime(JulianDate(utcTime)), longitude) - ra, 24.0);
}
