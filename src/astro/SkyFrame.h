#pragma once
// The one wrapper around ERFA: time scales, the Earth's orientation for a UTC moment, and the
// reduction of geocentric J2000 vectors to topocentric horizontal coordinates.
// Nothing outside src/astro sees ERFA.
#include "astro/DateTime.h"

namespace skyframe {

// TT − UT1 in seconds for a UTC moment (leap-second table from 1960, a published ΔT model before,
// the table's last value onward). UT1 is taken equal to UTC.
double DeltaTSeconds(DateTime utc);

// Everything that depends only on the moment.
struct Moment {
    double ut1a = 0, ut1b = 0;  // UT1 (= UTC) Julian date, two parts
    double tta = 0, ttb = 0;    // TT Julian date, two parts
    double rnpb[3][3]{};        // J2000 (GCRS) -> true equator and equinox of date
    double gast = 0;            // Greenwich apparent sidereal time, radians
    double vEarth[3]{};         // barycentric velocity of the Earth in units of c (aberration)
    double bm1 = 1;             // sqrt(1 − |v|²)
    double sunDistAu = 1;       // Sun–Earth distance, AU
    double JdTT() const { return tta + ttb; }
    double JdUT() const { return ut1a + ut1b; }
};

// The quantities for utc; the slowly varying ones are reused within an hour.
Moment MomentAt(DateTime utc);

// Observer on the WGS-84 ellipsoid (height 0), degrees.
struct Observer {
    double latDeg = 0, lonDeg = 0;
};

struct Horizontal {
    double altDeg = 0, azDeg = 0;  // azimuth from north through east, [0, 360)
    double raDeg = 0, decDeg = 0;  // topocentric, equator and equinox of date, ra in [0, 360)
    double haDeg = 0;              // local hour angle [0, 360)
    double distanceAu = 0;         // from the observer (0 for a direction)
};

// Geocentric J2000 position in AU (light time already applied by the caller). aberrate: apply
// annual aberration (stars, planets; not the Moon or satellites, which move with the Earth).
Horizontal FromGeocentricJ2000(const Moment& m, const Observer& o, const double posAu[3], bool aberrate);
// A J2000 direction at infinite distance.
Horizontal FromDirectionJ2000(const Moment& m, const Observer& o, const double unit[3]);
// Geocentric position already in the true equator and equinox of date, AU.
Horizontal FromGeocentricOfDate(const Moment& m, const Observer& o, const double posAu[3]);

// Scene frame (+x east, +y zenith, +z north) unit vector of a J2000 direction for a moment and
// place, and the matrix that does it (rows: east, up, north, in J2000 components). The matrix
// includes precession and nutation but no aberration.
void J2000ToSceneMatrix(const Moment& m, const Observer& o, double mat[3][3]);

// The Moon's geocentric position, J2000 (GCRS) equatorial, AU, for a TT Julian date in two parts
// (a truncated lunar theory of a few arcseconds).
void MoonGeocentricJ2000(double tta, double ttb, double out[3]);

// Greenwich mean sidereal time (radians) of a UT1 Julian date, IAU 1982 (what SGP4's TEME uses).
double Gmst82(double jdUt1);

// Observer's geocentric position in the Earth-fixed frame, km (WGS-84, height 0).
void ObserverEcefKm(const Observer& o, double out[3]);

}  // namespace skyframe
