#pragma once
// Mean places moved between equinoxes (IAU 1976 precession, the FK5 system's).

struct RaDecDeg {
    double ra = 0;   // degrees, [0, 360)
    double dec = 0;  // degrees
};

// Julian date of the equinox J2000.0.
inline constexpr double kJdJ2000 = 2451545.0;

// A place of the equinox of `fromJd` (a Julian date; J2000 by default), in degrees, at the
// equinox B1875.0, the frame the constellation boundaries are drawn in. A place of date
// (apparent) is taken as its mean place: nutation and aberration move it by under 40″.
RaDecDeg PrecessToB1875(double raDeg, double decDeg, double fromJd = kJdJ2000);
