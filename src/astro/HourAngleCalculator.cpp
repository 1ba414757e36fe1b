/*
 * Takes a UTC moment through Julian date, Greenwich sidereal time and local sidereal time to an
 * hour angle, with sidereal times and hour angle reduced to [0, 24) hours.
 */
#include "astro/HourAngleCalculator.h"

#include <cmath>

namespace {
double Wrap(double x, double period) {
    // fmod keeps the sign of x, so a negative remainder needs one more period: −3 with period 24
    // gives 21.
    double r = std::fmod(x, period);
    return r < 0 ? r + period : r;
}
}  // namespace

double HourAngleCalculator::JulianDate(DateTime t) {
    return t.JulianDate();
}

double HourAngleCalculator::GreenwichSiderealTime(double jd) {
    const double d = jd - 2451545.0, T = d / 36525.0;
    const double theta = 280.46061837 + 360.98564736629 * d + 0.000387933 * T * T - T * T * T / 38710000.0;
    return Wrap(theta, 360.0) / 15.0;
}

double HourAngleCalculator::LocalSiderealTime(double gst, double longitude) {
    return Wrap(gst + longitude / 15.0, 24.0);
}

double HourAngleCalculator::CalculateHourAngle(double ra, DateTime utcTime, double latitude,
                                               double longitude) {
    return Wrap(LocalSiderealTime(GreenwichSiderealTime(JulianDate(utcTime)), longitude) - ra, 24.0);
}
