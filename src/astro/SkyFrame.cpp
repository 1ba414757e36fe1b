/*
 * Turns a UTC moment and an observer's place into horizontal coordinates through ERFA. MomentAt
 * gathers what depends on time alone; the reductions then bring a vector to the equator and
 * equinox of date, and Reduce turns it to the local horizon. The order along that path matters:
 * aberration in J2000 axes, then precession and nutation, then the observer's offset for bodies at
 * a finite distance, then the horizon. The state kept between calls is a small per-thread cache of
 * slowly varying quantities.
 */
#include "astro/SkyFrame.h"

#include <erfa.h>
#include <erfam.h>

#include <cmath>

namespace skyframe {

namespace {

constexpr double kDeg = ERFA_DD2R;
constexpr double kAuKm = ERFA_DAU / 1000.0;

double PolyDeltaT(double y) {
    // Espenak & Meeus (NASA eclipse pages) before the leap-second table.
    if (y < 1900) {
        const double u = (y - 1820) / 100;
        return -20 + 32 * u * u;
    }
    if (y < 1920) {
        const double t = y - 1900;
        return -2.79 + 1.494119 * t - 0.0598939 * t * t + 0.0061966 * t * t * t - 0.000197 * t * t * t * t;
    }
    if (y < 1941) {
        const double t = y - 1920;
        return 21.20 + 0.84493 * t - 0.076100 * t * t + 0.0020936 * t * t * t;
    }
    const double t = y - 1950;
    return 29.07 + 0.407 * t - t * t / 233 + t * t * t / 2547;
}

// Puts the last midnight at or before jd in a and the day fraction in b, so small additions to b
// keep their precision. For 2451545.0 the first try, 2451545.5, is too late, so a becomes
// 2451544.5 and b 0.5.
void Split(double jd, double& a, double& b) {
    a = std::floor(jd) + 0.5;
    if (a > jd) a -= 1.0;
    b = jd - a;
}

struct Cache {
    bool valid = false;
    double ttKey = 0;
    double rnpb[3][3]{};
    double eo = 0;  // GAST − ERA
    double v[3]{};
    double bm1 = 1;
    double sunDist = 1;
};

// A few moments are in use at once (the sky's start frame and the present one, the search of a
// rise and set a day ahead): keep several, replacing the oldest.
constexpr int kCacheSize = 4;
thread_local Cache g_cache[kCacheSize];
thread_local int g_next = 0;

}  // namespace

// From 1960 the result is TAI − UTC plus the fixed 32.184 s between TAI and TT: 37 s gives 69.184.
// A negative status means eraDat refused the date and the polynomial takes over; a positive one is
// a warning and its value is used.
double DeltaTSeconds(DateTime utc) {
    const int year = utc.Year();
    const double fy = year + (utc.Month() - 0.5) / 12.0;
    if (year >= 1960) {
        double dat = 0;
        const double dayFrac = (utc.Hour() * 3600.0 + utc.Minute() * 60.0 + utc.Second()) / 86400.0;
        if (eraDat(year, utc.Month(), utc.Day(), dayFrac, &dat) >= 0) return dat + 32.184;
    }
    return PolyDeltaT(fy);
}

Moment MomentAt(DateTime utc) {
    Moment m;
    Split(utc.JulianDate(), m.ut1a, m.ut1b);
    m.tta = m.ut1a;
    m.ttb = m.ut1b + DeltaTSeconds(utc) / ERFA_DAYSEC;
    const double tt = m.tta + m.ttb;
    Cache* hit = nullptr;
    // A hit does not move ttKey, so a run of small time steps still forces a recomputation once it
    // is more than an hour from the moment the slot was filled.
    for (Cache& e : g_cache)
        if (e.valid && std::fabs(tt - e.ttKey) <= 1.0 / 24.0) {
            hit = &e;
            break;
        }
    if (!hit) {
        hit = &g_cache[g_next];
        g_next = (g_next + 1) % kCacheSize;
        hit->valid = false;
    }
    Cache& c = *hit;
    if (!c.valid) {
        eraPnm06a(m.tta, m.ttb, c.rnpb);
        const double gst = eraGst06(m.ut1a, m.ut1b, m.tta, m.ttb, c.rnpb);
        // Only the offset from the Earth rotation angle is cached: the angle itself turns about
        // 15° an hour and is taken afresh below. eraAnpm folds the offset to ±π, so a wrap of one
        // angle does not leave nearly 2π.
        c.eo = eraAnpm(gst - eraEra00(m.ut1a, m.ut1b));
        double pvh[2][3], pvb[2][3];
        eraEpv00(m.tta, m.ttb, pvh, pvb);
        double v2 = 0;
        for (int i = 0; i < 3; ++i) {
            c.v[i] = pvb[1][i] * ERFA_DAU / ERFA_DAYSEC / ERFA_CMPS;
            v2 += c.v[i] * c.v[i];
        }
        c.bm1 = std::sqrt(1 - v2);
        c.sunDist = eraPm(pvh[0]);
        c.ttKey = tt;
        c.valid = true;
    }
    eraCr(c.rnpb, m.rnpb);
    m.gast = eraAnp(eraEra00(m.ut1a, m.ut1b) + c.eo);
    eraCp(c.v, m.vEarth);
    m.bm1 = c.bm1;
    m.sunDistAu = c.sunDist;
    return m;
}

void ObserverEcefKm(const Observer& o, double out[3]) {
    double xyz[3];
    eraGd2gc(ERFA_WGS84, o.lonDeg * kDeg, o.latDeg * kDeg, 0.0, xyz);
    for (int i = 0; i < 3; ++i) out[i] = xyz[i] / 1000.0;
}

namespace {

// Topocentric of-date vector -> horizontal record.
Horizontal Reduce(const Moment& m, const Observer& o, const double v[3], double dist) {
    // v may have any non-zero length, since the angles come from ratios. A body on the equator and
    // the meridian, seen from latitude 40°, has xm = 1 and ym = 0: up = cos 40°, north = −sin 40°,
    // hence altitude 50° and azimuth 180°.
    Horizontal h;
    const double last = m.gast + o.lonDeg * kDeg;
    const double ct = std::cos(last), st = std::sin(last);
    const double xm = ct * v[0] + st * v[1];   // toward the meridian on the equator
    const double ym = -st * v[0] + ct * v[1];  // toward the east point
    const double z = v[2];
    const double phi = o.latDeg * kDeg;
    const double up = std::cos(phi) * xm + std::sin(phi) * z;
    const double north = -std::sin(phi) * xm + std::cos(phi) * z;
    const double east = ym;
    h.altDeg = std::atan2(up, std::hypot(east, north)) / kDeg;
    h.azDeg = eraAnp(std::atan2(east, north)) / kDeg;
    h.raDeg = eraAnp(std::atan2(v[1], v[0])) / kDeg;
    h.decDeg = std::atan2(v[2], std::hypot(v[0], v[1])) / kDeg;
    h.haDeg = eraAnp(std::atan2(-ym, xm)) / kDeg;
    h.distanceAu = dist;
    return h;
}

void ObserverOfDateAu(const Moment& m, const Observer& o, double out[3]) {
    double e[3];
    ObserverEcefKm(o, e);
    const double cg = std::cos(m.gast), sg = std::sin(m.gast);
    out[0] = (cg * e[0] - sg * e[1]) / kAuKm;
    out[1] = (sg * e[0] + cg * e[1]) / kAuKm;
    out[2] = e[2] / kAuKm;
}

}  // namespace

Horizontal FromGeocentricOfDate(const Moment& m, const Observer& o, const double posAu[3]) {
    double obs[3], t[3];
    ObserverOfDateAu(m, o, obs);
    for (int i = 0; i < 3; ++i) t[i] = posAu[i] - obs[i];
    return Reduce(m, o, t, eraPm(t));
}

Horizontal FromGeocentricJ2000(const Moment& m, const Observer& o, const double posAu[3], bool aberrate) {
    double r, u[3], a[3], d[3];
    eraPn(const_cast<double*>(posAu), &r, u);
    if (aberrate)
        eraAb(u, const_cast<double*>(m.vEarth), m.sunDistAu, m.bm1, a);
    else
        eraCp(u, a);
    eraRxp(const_cast<double(*)[3]>(m.rnpb), a, d);
    // Aberration works on a unit vector, so the length was split off; it goes back on here because
    // subtracting the observer's position needs the real distance.
    for (int i = 0; i < 3; ++i) d[i] *= r;
    return FromGeocentricOfDate(m, o, d);
}

Horizontal FromDirectionJ2000(const Moment& m, const Observer& o, const double unit[3]) {
    double a[3], d[3];
    eraAb(const_cast<double*>(unit), const_cast<double*>(m.vEarth), m.sunDistAu, m.bm1, a);
    eraRxp(const_cast<double(*)[3]>(m.rnpb), a, d);
    return Reduce(m, o, d, 0.0);
}

void J2000ToSceneMatrix(const Moment& m, const Observer& o, double mat[3][3]) {
    const double last = m.gast + o.lonDeg * kDeg;
    const double ct = std::cos(last), st = std::sin(last);
    const double phi = o.latDeg * kDeg, cp = std::cos(phi), sp = std::sin(phi);
    // Rows of the of-date -> (east, up, north) map.
    const double h[3][3] = {
        {-st, ct, 0},
        {cp * ct, cp * st, sp},
        {-sp * ct, -sp * st, cp},
    };
    eraRxr(const_cast<double(*)[3]>(h), const_cast<double(*)[3]>(m.rnpb), mat);
}

void MoonGeocentricJ2000(double tta, double ttb, double out[3]) {
    double pv[2][3];
    eraMoon98(tta, ttb, pv);
    eraCp(pv[0], out);
}

double Gmst82(double jdUt1) {
    const double tut1 = (jdUt1 - 2451545.0) / 36525.0;
    double t = -6.2e-6 * tut1 * tut1 * tut1 + 0.093104 * tut1 * tut1 +
               (876600.0 * 3600 + 8640184.812866) * tut1 + 67310.54841;  // seconds
    // 240 seconds of time make one degree. fmod keeps the sign, so a negative sum is lifted into
    // [0, 2π) afterwards.
    t = std::fmod(t * kDeg / 240.0, ERFA_D2PI);
    if (t < 0) t += ERFA_D2PI;
    return t;
}

}  // namespace skyframe
