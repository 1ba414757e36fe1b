/*
 * Turns a two-line orbital element set into a satellite's position and velocity at a given number
 * of minutes from its epoch. ParseTle cuts the text into plain elements, Create converts them to
 * radians and minutes and derives the time-independent coefficients, and Propagate evaluates these
 * for one time. Orbits with periods of 225 minutes or more take an extra path for the pull of Sun
 * and Moon, with coefficients prepared in Create and applied in Propagate. The coefficients sit in
 * a State block that Propagate reads without changing, so calls may come in any time order.
 * Inside, lengths are in Earth radii and angles in radians; kilometres appear at the very end.
 */
#include "astro/Sgp4.h"

#include <charconv>
#include <cmath>
#include <string>

#include "astro/DateTime.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
constexpr double kX2o3 = 2.0 / 3.0;

// WGS-72, the constants the element sets are fitted with.
constexpr double kMu = 398600.8;  // km³/s²
constexpr double kRe = 6378.135;  // km
// Square root of the gravitational parameter in Earth radii and minutes, about 0.07437. With it
// Kepler's third law reads n = kXke / a^1.5, which is how the code below switches between mean
// motion (rad/min) and semi-major axis.
const double kXke = 60.0 / std::sqrt(kRe * kRe * kRe / kMu);
constexpr double kJ2 = 0.001082616;
constexpr double kJ3 = -0.00000253881;
constexpr double kJ4 = -0.00000165597;
constexpr double kJ3oJ2 = kJ3 / kJ2;

// Angle reduced into [0, 2π).
double Wrap(double x) {
    // fmod keeps the sign of x, so a negative angle needs one more turn: -0.5 gives -0.5 here and
    // 5.783 after the correction.
    double r = std::fmod(x, kTwoPi);
    return r < 0 ? r + kTwoPi : r;
}

// Greenwich mean sidereal time in radians. The polynomial runs in Julian centuries from J2000 and
// yields seconds of time; 86400 s for 360 degrees makes 240 s per degree, hence the division.
double Gmst1982(double jdut1) {
    const double t = (jdut1 - 2451545.0) / 36525.0;
    const double sec =
        -6.2e-6 * t * t * t + 0.093104 * t * t + (876600.0 * 3600 + 8640184.812866) * t + 67310.54841;
    return Wrap(sec * (kPi / 180.0) / 240.0);
}

}  // namespace

// Everything fixed at initialisation.
struct Sgp4::State {
    // mean elements at epoch (radians, radians/minute); the deep-space start changes some of them
    double ecco, inclo, nodeo, argpo, mo, no;  // no: un-Kozai'd mean motion
    double bstar;
    // Julian date minus 2433281.5. Adding that number back restores the Julian date, as the
    // sidereal time calculation in Create does.
    double epochDays;  // days from 1949 Dec 31 00:00 UT
    // Greenwich sidereal angle at the epoch, the starting point for the Earth's rotation in the
    // resonance terms.
    double gsto;
    // Create also sets this for deep orbits, so it does not imply a low perigee. While it is true,
    // d2 to d4 and t3cof to t5cof stay zero and Propagate skips the block that uses them.
    bool simple = false;  // perigee below 220 km: drag terms of higher order dropped
    bool deep = false;    // period of 225 minutes or more

    // secular and drag terms
    double mdot = 0, argpdot = 0, nodedot = 0;
    double cc1 = 0, cc4 = 0, cc5 = 0, d2 = 0, d3 = 0, d4 = 0;
    double t2cof = 0, t3cof = 0, t4cof = 0, t5cof = 0;
    // delmo and sinmao are the values at the epoch of terms that Propagate evaluates at t;
    // subtracting them makes those drag corrections start from zero.
    double omgcof = 0, xmcof = 0, nodecf = 0, delmo = 0, sinmao = 0, eta = 0;
    // These depend on the epoch inclination. Deep orbits get their own values in Propagate,
    // because there the inclination changes with time.
    double xlcof = 0, aycof = 0, con41 = 0, x1mth2 = 0, x7thm1 = 0;

    // lunar-solar periodics
    struct Periodics {
        // Solar coefficients start with s, the lunar ones are ee2, e3 and those starting with x.
        // Suffixes 2 and 3 multiply the two double-angle terms of the body's position, suffix 4
        // the sine of its true anomaly.
        double e3 = 0, ee2 = 0, se2 = 0, se3 = 0, sgh2 = 0, sgh3 = 0, sgh4 = 0, sh2 = 0, sh3 = 0;
        double si2 = 0, si3 = 0, sl2 = 0, sl3 = 0, sl4 = 0;
        double xgh2 = 0, xgh3 = 0, xgh4 = 0, xh2 = 0, xh3 = 0, xi2 = 0, xi3 = 0, xl2 = 0, xl3 = 0, xl4 = 0;
        // Mean anomalies of Moon and Sun at the epoch, advanced linearly with time when the
        // periodics are evaluated.
        double zmol = 0, zmos = 0;
        double peo = 0, pinco = 0, plo = 0, pgho = 0, pho = 0;  // values at epoch
    } per;

    // deep-space secular rates and resonance
    struct Resonance {
        int irez = 0;  // 0 none, 1 one-day (geosynchronous), 2 half-day (Molniya)
        // Rates per minute of eccentricity, inclination, mean anomaly, node and argument of
        // perigee, with Sun and Moon already summed.
        double dedt = 0, didt = 0, dmdt = 0, dnodt = 0, domdt = 0;
        double d2201 = 0, d2211 = 0, d3210 = 0, d3222 = 0, d4410 = 0, d4422 = 0;
        double d5220 = 0, d5232 = 0, d5421 = 0, d5433 = 0;
        double del1 = 0, del2 = 0, del3 = 0;
        // xlamo is the resonant longitude at the epoch; xfact is its rate without the mean motion,
        // which the integrator adds back as it changes.
        double xfact = 0, xlamo = 0;
    } res;
};

namespace {

using State = Sgp4::State;

// Lunar-solar periodic perturbations of the elements at time t (minutes from the epoch).
void LunarSolarPeriodics(const State::Periodics& p, double t, double& ep, double& inclp, double& nodep,
                         double& argpp, double& mp) {
    // Mean motions in rad/min and eccentricities of the Sun's and Moon's orbits. As a check, 2π /
    // 1.19459e-5 is about 525970 minutes or 365.3 days, and 2π / 1.5835218e-4 is about 27.6 days.
    constexpr double zns = 1.19459e-5, zes = 0.01675, znl = 1.5835218e-4, zel = 0.05490;
    // solar
    double zm = p.zmos + zns * t;
    // True anomaly from the mean anomaly to first order in eccentricity, which suffices for orbits
    // this close to circular.
    double zf = zm + 2.0 * zes * std::sin(zm);
    double sinzf = std::sin(zf);
    // With f the true anomaly, f2 equals -cos(2f)/4 and f3 equals -sin(2f)/4: the perturbation
    // repeats twice per revolution of the disturbing body.
    double f2 = 0.5 * sinzf * sinzf - 0.25;
    double f3 = -0.5 * sinzf * std::cos(zf);
    const double ses = p.se2 * f2 + p.se3 * f3;
    const double sis = p.si2 * f2 + p.si3 * f3;
    const double sls = p.sl2 * f2 + p.sl3 * f3 + p.sl4 * sinzf;
    const double sghs = p.sgh2 * f2 + p.sgh3 * f3 + p.sgh4 * sinzf;
    const double shs = p.sh2 * f2 + p.sh3 * f3;
    // lunar
    zm = p.zmol + znl * t;
    zf = zm + 2.0 * zel * std::sin(zm);
    sinzf = std::sin(zf);
    f2 = 0.5 * sinzf * sinzf - 0.25;
    f3 = -0.5 * sinzf * std::cos(zf);
    const double sel = p.ee2 * f2 + p.e3 * f3;
    const double sil = p.xi2 * f2 + p.xi3 * f3;
    const double sll = p.xl2 * f2 + p.xl3 * f3 + p.xl4 * sinzf;
    const double sghl = p.xgh2 * f2 + p.xgh3 * f3 + p.xgh4 * sinzf;
    const double shll = p.xh2 * f2 + p.xh3 * f3;

    double pe = ses + sel, pinc = sis + sil, pl = sls + sll, pgh = sghs + sghl, ph = shs + shll;
    // The stored epoch values are zero in this program, so these subtractions leave the sums
    // unchanged.
    pe -= p.peo;
    pinc -= p.pinco;
    pl -= p.plo;
    pgh -= p.pgho;
    ph -= p.pho;
    // Inclination is updated before its sine and cosine are taken, so both branches below, and the
    // test that picks one, work with the perturbed value.
    inclp += pinc;
    ep += pe;
    const double sinip = std::sin(inclp), cosip = std::cos(inclp);
    // The limit is 0.2 rad, about 11.5 degrees. ph holds the node change multiplied by sin i, so
    // this branch has to divide by sin i, which would blow up near the equatorial plane.
    if (inclp >= 0.2) {
        ph /= sinip;
        pgh -= cosip * ph;
        argpp += pgh;
        nodep += ph;
        mp += pl;
    } else {
        // Lyddane's form for low inclinations
        const double sinop = std::sin(nodep), cosop = std::cos(nodep);
        // The node is carried as the pair sin i·sin Ω and sin i·cos Ω, each with its first-order
        // change. atan2 then recovers it without dividing by sin i.
        double alfdp = sinip * sinop + (ph * cosop + pinc * cosip * sinop);
        double betdp = sinip * cosop + (-ph * sinop + pinc * cosip * cosop);
        nodep = std::fmod(nodep, kTwoPi);
        // Perturbed sum of mean anomaly, perigee and cos i times node. It stays well defined when
        // the node itself is poorly determined, so perigee is later taken from it as the
        // remainder.
        const double xls = mp + argpp + pl + pgh + (cosip - pinc * sinip) * nodep;
        const double xnoh = nodep;
        nodep = std::atan2(alfdp, betdp);
        // atan2 returns a value in [-π, π], so the node may land a turn away from the old one. Old
        // 6.20 and new -0.05 differ by more than π, and adding 2π gives 6.233, next to the old
        // value. A jump here would go straight into argpp through cos i.
        if (std::fabs(xnoh - nodep) > kPi) nodep += nodep < xnoh ? kTwoPi : -kTwoPi;
        mp += pl;
        // Needs the mp updated just above and the final node; changing the order would count the
        // mean anomaly change in the perigee.
        argpp = xls - mp - cosip * nodep;
    }
}

// Values the lunar-solar terms put into the periodic coefficients and the resonance set-up.
struct DeepCommon {
    double sinim, cosim, emsq, s1, s2, s3, s4, s5, ss1, ss2, ss3, ss4, ss5;
    double sz1, sz3, sz11, sz13, sz21, sz23, sz31, sz33;
    double z1, z3, z11, z13, z21, z23, z31, z33;
};

// Computes the geometry of Sun and Moon relative to the orbit at tc minutes after the epoch. It
// fills the periodic coefficients and body anomalies in per and returns the intermediate sums that
// InitDeepSpace needs. ep must be below 1, since the code divides by 1 - e² and its root.
DeepCommon ComputeDeepCommon(double epoch, double ep, double argpp, double tc, double inclp, double nodep,
                             double np, State::Periodics& per) {
    constexpr double zes = 0.01675, zel = 0.05490, c1ss = 2.9864797e-6, c1l = 4.7968065e-7;
    constexpr double zsinis = 0.39785416, zcosis = 0.91744867, zcosgs = 0.1945905, zsings = -0.98088458;
    DeepCommon d{};
    const double nm = np, em = ep;
    const double snodm = std::sin(nodep), cnodm = std::cos(nodep);
    const double sinomm = std::sin(argpp), cosomm = std::cos(argpp);
    d.sinim = std::sin(inclp);
    d.cosim = std::cos(inclp);
    d.emsq = em * em;
    const double betasq = 1.0 - d.emsq, rtemsq = std::sqrt(betasq);

    // Shifts the count from 1949 Dec 31 00:00 to one from 1899 Dec 31 12:00 (2433281.5 - 18261.5 =
    // 2415020.0), the origin of the lunar and solar series below.
    const double day = epoch + 18261.5 + tc / 1440.0;
    // Longitude of the Moon's ascending node on the ecliptic. It moves backwards by 9.2422e-4 rad
    // a day, one turn in about 18.6 years.
    const double xnodce = Wrap(4.5236020 - 9.2422029e-4 * day);
    const double stem = std::sin(xnodce), ctem = std::cos(xnodce);
    // Cosine of the Moon's inclination to the equator, which swings with the node between about
    // 0.878 and 0.949. The sine below therefore stays above 0.31 and can be divided by.
    const double zcosil = 0.91375164 - 0.03568096 * ctem;
    const double zsinil = std::sqrt(1.0 - zcosil * zcosil);
    const double zsinhl = 0.089683511 * stem / zsinil;
    const double zcoshl = std::sqrt(1.0 - zsinhl * zsinhl);
    const double gam = 5.8351514 + 0.0019443680 * day;
    double zx = 0.39785416 * stem / zsinil;
    const double zy = zcoshl * ctem + 0.91744867 * zsinhl * stem;
    zx = gam + std::atan2(zx, zy) - xnodce;
    const double zcosgl = std::cos(zx), zsingl = std::sin(zx);

    // Two passes: the Sun, then the Moon.
    double zcosg = zcosgs, zsing = zsings, zcosi = zcosis, zsini = zsinis, zcosh = cnodm, zsinh = snodm;
    // Strength factor of the disturbing body: the solar value now, replaced by the lunar one at
    // the end of the first pass.
    double cc = c1ss;
    const double xnoi = 1.0 / nm;
    double s1 = 0, s2 = 0, s3 = 0, s4 = 0, s5 = 0, s6 = 0, s7 = 0;
    double z1 = 0, z2 = 0, z3 = 0, z11 = 0, z12 = 0, z13 = 0, z21 = 0, z22 = 0, z23 = 0, z31 = 0, z32 = 0,
           z33 = 0;
    double ss6 = 0, ss7 = 0, sz2 = 0, sz12 = 0, sz22 = 0, sz32 = 0;
    for (int pass = 0; pass < 2; ++pass) {
        // a1 to a10 project the body's orbit onto the satellite's orbit using the current body's
        // angles; x1 to x8 then rotate the result by the argument of perigee.
        const double a1 = zcosg * zcosh + zsing * zcosi * zsinh;
        const double a3 = -zsing * zcosh + zcosg * zcosi * zsinh;
        const double a7 = -zcosg * zsinh + zsing * zcosi * zcosh;
        const double a8 = zsing * zsini;
        const double a9 = zsing * zsinh + zcosg * zcosi * zcosh;
        const double a10 = zcosg * zsini;
        const double a2 = d.cosim * a7 + d.sinim * a8;
        const double a4 = d.cosim * a9 + d.sinim * a10;
        const double a5 = -d.sinim * a7 + d.cosim * a8;
        const double a6 = -d.sinim * a9 + d.cosim * a10;

        const double x1 = a1 * cosomm + a2 * sinomm;
        const double x2 = a3 * cosomm + a4 * sinomm;
        const double x3 = -a1 * sinomm + a2 * cosomm;
        const double x4 = -a3 * sinomm + a4 * cosomm;
        const double x5 = a5 * sinomm, x6 = a6 * sinomm, x7 = a5 * cosomm, x8 = a6 * cosomm;

        z31 = 12.0 * x1 * x1 - 3.0 * x3 * x3;
        z32 = 24.0 * x1 * x2 - 6.0 * x3 * x4;
        z33 = 12.0 * x2 * x2 - 3.0 * x4 * x4;
        z1 = 3.0 * (a1 * a1 + a2 * a2) + z31 * d.emsq;
        z2 = 6.0 * (a1 * a3 + a2 * a4) + z32 * d.emsq;
        z3 = 3.0 * (a3 * a3 + a4 * a4) + z33 * d.emsq;
        z11 = -6.0 * a1 * a5 + d.emsq * (-24.0 * x1 * x7 - 6.0 * x3 * x5);
        z12 = -6.0 * (a1 * a6 + a3 * a5) + d.emsq * (-24.0 * (x2 * x7 + x1 * x8) - 6.0 * (x3 * x6 + x4 * x5));
        z13 = -6.0 * a3 * a6 + d.emsq * (-24.0 * x2 * x8 - 6.0 * x4 * x6);
        z21 = 6.0 * a2 * a5 + d.emsq * (24.0 * x1 * x5 - 6.0 * x3 * x7);
        z22 = 6.0 * (a4 * a5 + a2 * a6) + d.emsq * (24.0 * (x2 * x5 + x1 * x6) - 6.0 * (x4 * x7 + x3 * x8));
        z23 = 6.0 * a4 * a6 + d.emsq * (24.0 * x2 * x6 - 6.0 * x4 * x8);
        // z1, z2 and z3 are rewritten in place from their own first values, so z31 to z33 must be
        // complete by now and nothing may read the finished sums earlier.
        z1 = z1 + z1 + betasq * z31;
        z2 = z2 + z2 + betasq * z32;
        z3 = z3 + z3 + betasq * z33;
        s3 = cc * xnoi;
        s2 = -0.5 * s3 / rtemsq;
        s4 = s3 * rtemsq;
        // Proportional to eccentricity, so the eccentricity terms built from s1 vanish for a
        // circular orbit.
        s1 = -15.0 * em * s4;
        s5 = x1 * x3 + x2 * x4;
        s6 = x2 * x3 + x1 * x4;
        s7 = x2 * x4 - x1 * x3;

        // After the solar pass its sums are saved under ss and sz names, and the body variables
        // are switched to the Moon. The second pass overwrites the plain s and z variables, which
        // therefore hold lunar values after the loop.
        if (pass == 0) {
            d.ss1 = s1;
            d.ss2 = s2;
            d.ss3 = s3;
            d.ss4 = s4;
            d.ss5 = s5;
            ss6 = s6;
            ss7 = s7;
            d.sz1 = z1;
            sz2 = z2;
            d.sz3 = z3;
            d.sz11 = z11;
            sz12 = z12;
            d.sz13 = z13;
            d.sz21 = z21;
            sz22 = z22;
            d.sz23 = z23;
            d.sz31 = z31;
            sz32 = z32;
            d.sz33 = z33;
            zcosg = zcosgl;
            zsing = zsingl;
            zcosi = zcosil;
            zsini = zsinil;
            // Cosine and sine of the satellite's node minus the Moon's node, by the angle
            // difference formulas. The first pass used the satellite's node directly, since the
            // Sun's path has its node at zero right ascension.
            zcosh = zcoshl * cnodm + zsinhl * snodm;
            zsinh = snodm * zcoshl - cnodm * zsinhl;
            cc = c1l;
        }
    }
    // Mean longitude of the Moon minus the longitude of its perigee, giving its mean anomaly.
    per.zmol = Wrap(4.7199672 + 0.22997150 * day - gam);
    per.zmos = Wrap(6.2565837 + 0.017201977 * day);

    // Solar coefficients come from the saved first-pass sums. From ee2 onwards the same formulas
    // use the plain variables and so describe the Moon.
    per.se2 = 2.0 * d.ss1 * ss6;
    per.se3 = 2.0 * d.ss1 * ss7;
    per.si2 = 2.0 * d.ss2 * sz12;
    per.si3 = 2.0 * d.ss2 * (d.sz13 - d.sz11);
    per.sl2 = -2.0 * d.ss3 * sz2;
    per.sl3 = -2.0 * d.ss3 * (d.sz3 - d.sz1);
    per.sl4 = -2.0 * d.ss3 * (-21.0 - 9.0 * d.emsq) * zes;
    per.sgh2 = 2.0 * d.ss4 * sz32;
    per.sgh3 = 2.0 * d.ss4 * (d.sz33 - d.sz31);
    per.sgh4 = -18.0 * d.ss4 * zes;
    per.sh2 = -2.0 * d.ss2 * sz22;
    per.sh3 = -2.0 * d.ss2 * (d.sz23 - d.sz21);
    per.ee2 = 2.0 * s1 * s6;
    per.e3 = 2.0 * s1 * s7;
    per.xi2 = 2.0 * s2 * z12;
    per.xi3 = 2.0 * s2 * (z13 - z11);
    per.xl2 = -2.0 * s3 * z2;
    per.xl3 = -2.0 * s3 * (z3 - z1);
    per.xl4 = -2.0 * s3 * (-21.0 - 9.0 * d.emsq) * zel;
    per.xgh2 = 2.0 * s4 * z32;
    per.xgh3 = 2.0 * s4 * (z33 - z31);
    per.xgh4 = -18.0 * s4 * zel;
    per.xh2 = -2.0 * s2 * z22;
    per.xh3 = -2.0 * s2 * (z23 - z21);

    d.s1 = s1;
    d.s2 = s2;
    d.s3 = s3;
    d.s4 = s4;
    d.s5 = s5;
    d.z1 = z1;
    d.z3 = z3;
    d.z11 = z11;
    d.z13 = z13;
    d.z21 = z21;
    d.z23 = z23;
    d.z31 = z31;
    d.z33 = z33;
    return d;
}

// One full turn at this rate takes about 1436.07 minutes, the sidereal day.
constexpr double kRptim = 4.37526908801129966e-3;  // Earth's rotation, rad/min

// Deep-space secular rates and the resonance terms.
void InitDeepSpace(State& s, const DeepCommon& d, double xpidot, double eccsq) {
    constexpr double q22 = 1.7891679e-6, q31 = 2.1460748e-6, q33 = 2.2123015e-7;
    constexpr double root22 = 1.7891679e-6, root44 = 7.3636953e-9, root54 = 2.1765803e-9;
    constexpr double root32 = 3.7393792e-7, root52 = 1.1428639e-7;
    constexpr double znl = 1.5835218e-4, zns = 1.19459e-5;
    State::Resonance& r = s.res;
    const double nm = s.no, em = s.ecco, inclm = s.inclo;
    const double emsq = d.emsq;

    r.irez = 0;
    // The bounds are 0.8 and 1.2 revolutions per day, around the Earth's own rotation rate.
    if (nm > 0.0034906585 && nm < 0.0052359877) r.irez = 1;
    // About 1.89 to 2.12 revolutions per day, and just for eccentricities of 0.5 or more. The
    // eccentricity polynomials further down are therefore not used for rounder orbits.
    if (nm >= 8.26e-3 && nm <= 9.24e-3 && em >= 0.5) r.irez = 2;

    // Within 3 degrees of the equator, prograde or retrograde. Node rates carry a division by sin
    // i, so the node terms are set to zero there.
    const bool nearEquatorial = inclm < 5.2359877e-2 || inclm > kPi - 5.2359877e-2;
    const double ses = d.ss1 * zns * d.ss5;
    const double sis = d.ss2 * zns * (d.sz11 + d.sz13);
    const double sls = -zns * d.ss3 * (d.sz1 + d.sz3 - 14.0 - 6.0 * emsq);
    const double sghs = d.ss4 * zns * (d.sz31 + d.sz33 - 6.0);
    double shs = nearEquatorial ? 0.0 : -zns * d.ss2 * (d.sz21 + d.sz23);
    if (d.sinim != 0.0) shs /= d.sinim;
    // The perigee is measured from the node, so a moving node takes cos i times its rate away from
    // the perigee rate.
    const double sgs = sghs - d.cosim * shs;

    r.dedt = ses + d.s1 * znl * d.s5;
    r.didt = sis + d.s2 * znl * (d.z11 + d.z13);
    r.dmdt = sls - znl * d.s3 * (d.z1 + d.z3 - 14.0 - 6.0 * emsq);
    const double sghl = d.s4 * znl * (d.z31 + d.z33 - 6.0);
    const double shll = nearEquatorial ? 0.0 : -znl * d.s2 * (d.z21 + d.z23);
    r.domdt = sgs + sghl;
    r.dnodt = shs;
    // The lunar part follows the same pattern as the solar one: divide the node term by sin i and
    // remove its projection from the perigee rate. The test keeps an exactly equatorial orbit from
    // dividing zero by zero.
    if (d.sinim != 0.0) {
        r.domdt -= d.cosim / d.sinim * shll;
        r.dnodt += shll / d.sinim;
    }
    // Without resonance the linear rates are enough, and the remaining fields keep their zeros.
    if (r.irez == 0) return;

    const double theta = Wrap(s.gsto);
    // Inverse of the semi-major axis in Earth radii, from Kepler's third law; about 0.151 for a
    // geosynchronous orbit.
    const double aonv = std::pow(nm / kXke, kX2o3);
    const double cosim = d.cosim, sinim = d.sinim;
    if (r.irez == 2) {
        // half-day resonance: the eccentricity functions are taken at the epoch's eccentricity
        const double e = s.ecco, esq = eccsq, eoc = e * esq;
        const double g201 = -0.306 - (e - 0.64) * 0.440;
        double g211, g310, g322, g410, g422, g520, g521, g532, g533;
        // The fits are piecewise in eccentricity, and the break points differ: 0.65 for this
        // group, 0.7 for the next and an extra one at 0.715 for g520. An eccentricity of 0.68
        // takes the upper branch here and the lower one below.
        if (e <= 0.65) {
            g211 = 3.616 - 13.2470 * e + 16.2900 * esq;
            g310 = -19.302 + 117.3900 * e - 228.4190 * esq + 156.5910 * eoc;
            g322 = -18.9068 + 109.7927 * e - 214.6334 * esq + 146.5816 * eoc;
            g410 = -41.122 + 242.6940 * e - 471.0940 * esq + 313.9530 * eoc;
            g422 = -146.407 + 841.8800 * e - 1629.014 * esq + 1083.4350 * eoc;
            g520 = -532.114 + 3017.977 * e - 5740.032 * esq + 3708.2760 * eoc;
        } else {
            g211 = -72.099 + 331.819 * e - 508.738 * esq + 266.724 * eoc;
            g310 = -346.844 + 1582.851 * e - 2415.925 * esq + 1246.113 * eoc;
            g322 = -342.585 + 1554.908 * e - 2366.899 * esq + 1215.972 * eoc;
            g410 = -1052.797 + 4758.686 * e - 7193.992 * esq + 3651.957 * eoc;
            g422 = -3581.690 + 16178.110 * e - 24462.770 * esq + 12422.520 * eoc;
            g520 = e > 0.715 ? -5149.66 + 29936.92 * e - 54087.36 * esq + 31324.56 * eoc
                             : 1464.74 - 4664.75 * e + 3763.64 * esq;
        }
        if (e < 0.7) {
            g533 = -919.22770 + 4988.6100 * e - 9064.7700 * esq + 5542.21 * eoc;
            g521 = -822.71072 + 4568.6173 * e - 8491.4146 * esq + 5337.524 * eoc;
            g532 = -853.66600 + 4690.2500 * e - 8624.7700 * esq + 5341.4 * eoc;
        } else {
            g533 = -37995.780 + 161616.52 * e - 229838.20 * esq + 109377.94 * eoc;
            g521 = -51752.104 + 218913.95 * e - 309468.16 * esq + 146349.42 * eoc;
            g532 = -40023.880 + 170470.89 * e - 242699.48 * esq + 115605.82 * eoc;
        }
        const double cosisq = cosim * cosim, sini2 = sinim * sinim;
        // The f values depend on inclination and the g values on eccentricity; each resonance
        // coefficient below is a product of one f, one g and a gravity constant.
        const double f220 = 0.75 * (1.0 + 2.0 * cosim + cosisq);
        const double f221 = 1.5 * sini2;
        const double f321 = 1.875 * sinim * (1.0 - 2.0 * cosim - 3.0 * cosisq);
        const double f322 = -1.875 * sinim * (1.0 + 2.0 * cosim - 3.0 * cosisq);
        const double f441 = 35.0 * sini2 * f220;
        const double f442 = 39.3750 * sini2 * sini2;
        const double f522 =
            9.84375 * sinim *
            (sini2 * (1.0 - 2.0 * cosim - 5.0 * cosisq) + 0.33333333 * (-2.0 + 4.0 * cosim + 6.0 * cosisq));
        const double f523 = sinim * (4.92187512 * sini2 * (-2.0 - 4.0 * cosim + 10.0 * cosisq) +
                                     6.56250012 * (1.0 + 2.0 * cosim - 3.0 * cosisq));
        const double f542 =
            29.53125 * sinim * (2.0 - 8.0 * cosim + cosisq * (-12.0 + 8.0 * cosim + 10.0 * cosisq));
        const double f543 =
            29.53125 * sinim * (-2.0 - 8.0 * cosim + cosisq * (12.0 + 8.0 * cosim - 10.0 * cosisq));

        const double xno2 = nm * nm, ainv2 = aonv * aonv;
        // Starts at 3n²/a² and gains a factor 1/a at each step, so the d22 terms use a^-2, d32
        // a^-3, d44 a^-4, and d52 and d54 a^-5. Moving a block would give it the wrong power.
        double temp1 = 3.0 * xno2 * ainv2;
        double temp = temp1 * root22;
        r.d2201 = temp * f220 * g201;
        r.d2211 = temp * f221 * g211;
        temp1 *= aonv;
        temp = temp1 * root32;
        r.d3210 = temp * f321 * g310;
        r.d3222 = temp * f322 * g322;
        temp1 *= aonv;
        temp = 2.0 * temp1 * root44;
        r.d4410 = temp * f441 * g410;
        r.d4422 = temp * f442 * g422;
        temp1 *= aonv;
        temp = temp1 * root52;
        r.d5220 = temp * f522 * g520;
        r.d5232 = temp * f523 * g532;
        temp = 2.0 * temp1 * root54;
        r.d5421 = temp * f542 * g521;
        r.d5433 = temp * f543 * g533;
        // Mean anomaly plus twice the node minus twice the sidereal angle. DeepSecular inverts
        // this same combination, so the two must change together.
        r.xlamo = Wrap(s.mo + s.nodeo + s.nodeo - theta - theta);
        // The mean motion is contained in mdot and is taken out here, because the integrator adds
        // its own varying value at each step.
        r.xfact = s.mdot + r.dmdt + 2.0 * (s.nodedot + r.dnodt - kRptim) - s.no;
    } else {
        // one-day resonance
        const double g200 = 1.0 + emsq * (-2.5 + 0.8125 * emsq);
        const double g310 = 1.0 + 2.0 * emsq;
        const double g300 = 1.0 + emsq * (-6.0 + 6.60937 * emsq);
        const double f220 = 0.75 * (1.0 + cosim) * (1.0 + cosim);
        const double f311 = 0.9375 * sinim * sinim * (1.0 + 3.0 * cosim) - 0.75 * (1.0 + cosim);
        double f330 = 1.0 + cosim;
        f330 = 1.875 * f330 * f330 * f330;
        // Common factor for the three one-day terms, distinct from the field r.del1, which is set
        // two statements later.
        const double del1 = 3.0 * nm * nm * aonv * aonv;
        r.del2 = 2.0 * del1 * f220 * g200 * q22;
        r.del3 = 3.0 * del1 * f330 * g300 * q33 * aonv;
        r.del1 = del1 * f311 * g310 * q31 * aonv;
        // Mean longitude relative to the turning Earth. All three angles enter once, so xfact
        // below contains the rates of node, perigee and anomaly, against one Earth rotation
        // instead of two.
        r.xlamo = Wrap(s.mo + s.nodeo + s.argpo - theta);
        r.xfact = s.mdot + xpidot - kRptim + r.dmdt + r.domdt + r.dnodt - s.no;
    }
}

// Deep-space secular effects and the resonance integration from the epoch to t.
void DeepSecular(const State& s, double t, double& em, double& argpm, double& inclm, double& mm,
                 double& nodem, double& nm) {
    constexpr double fasx2 = 0.13130908, fasx4 = 2.8843198, fasx6 = 0.37448087;
    constexpr double g22 = 5.7686396, g32 = 0.95240898, g44 = 1.8014998, g52 = 1.0508330, g54 = 4.4108898;
    // Step length in minutes and half its square: 720 · 720 / 2 = 259200, the second-order factor
    // of a Taylor step.
    constexpr double stepp = 720.0, step2 = 259200.0;
    const State::Resonance& r = s.res;
    const double theta = Wrap(s.gsto + t * kRptim);
    em += r.dedt * t;
    inclm += r.didt * t;
    argpm += r.domdt * t;
    nodem += r.dnodt * t;
    mm += r.dmdt * t;
    // Non-resonant orbits leave with the linear changes, and nm keeps the value the caller put in.
    if (r.irez == 0) return;

    // Integrate the resonant mean motion and longitude from the epoch in 720-minute steps (the
    // integrator restarts from the epoch every call, so the result depends only on t).
    const double delt = t > 0 ? stepp : -stepp;
    // Starts from epoch values held in State, not from nm or mm, and each call therefore repeats
    // the steps up to t; the cost grows with the distance from the epoch.
    double atime = 0.0, xni = s.no, xli = r.xlamo;
    double xndt = 0, xldot = 0, xnddt = 0, ft = 0;
    for (;;) {
        if (r.irez != 2) {
            xndt = r.del1 * std::sin(xli - fasx2) + r.del2 * std::sin(2.0 * (xli - fasx4)) +
                   r.del3 * std::sin(3.0 * (xli - fasx6));
            xldot = xni + r.xfact;
            xnddt = r.del1 * std::cos(xli - fasx2) + 2.0 * r.del2 * std::cos(2.0 * (xli - fasx4)) +
                    3.0 * r.del3 * std::cos(3.0 * (xli - fasx6));
        } else {
            // The half-day terms depend on the argument of perigee too, so it is advanced to the
            // integrator's current time, not to t.
            const double xomi = s.argpo + s.argpdot * atime;
            const double x2omi = xomi + xomi, x2li = xli + xli;
            xndt = r.d2201 * std::sin(x2omi + xli - g22) + r.d2211 * std::sin(xli - g22) +
                   r.d3210 * std::sin(xomi + xli - g32) + r.d3222 * std::sin(-xomi + xli - g32) +
                   r.d4410 * std::sin(x2omi + x2li - g44) + r.d4422 * std::sin(x2li - g44) +
                   r.d5220 * std::sin(xomi + xli - g52) + r.d5232 * std::sin(-xomi + xli - g52) +
                   r.d5421 * std::sin(xomi + x2li - g54) + r.d5433 * std::sin(-xomi + x2li - g54);
            xldot = xni + r.xfact;
            xnddt = r.d2201 * std::cos(x2omi + xli - g22) + r.d2211 * std::cos(xli - g22) +
                    r.d3210 * std::cos(xomi + xli - g32) + r.d3222 * std::cos(-xomi + xli - g32) +
                    r.d5220 * std::cos(xomi + xli - g52) + r.d5232 * std::cos(-xomi + xli - g52) +
                    2.0 * (r.d4410 * std::cos(x2omi + x2li - g44) + r.d4422 * std::cos(x2li - g44) +
                           r.d5421 * std::cos(xomi + x2li - g54) + r.d5433 * std::cos(-xomi + x2li - g54));
        }
        // The sums above are derivatives with respect to longitude. Multiplying by the longitude
        // rate turns them into the second time derivative of mean motion.
        xnddt *= xldot;
        // Derivatives are evaluated before this test so the last partial step can use them. For t
        // = 1500 the loop steps to 720 and 1440 and leaves ft = 60; for t = -1000 it steps to -720
        // and leaves ft = -280.
        if (std::fabs(t - atime) < stepp) {
            ft = t - atime;
            break;
        }
        xli += xldot * delt + xndt * step2;
        xni += xndt * delt + xnddt * step2;
        atime += delt;
    }
    nm = xni + xndt * ft + xnddt * ft * ft * 0.5;
    const double xl = xli + xldot * ft + xndt * ft * ft * 0.5;
    // Solves the resonant longitude for the mean anomaly, replacing the linear value set earlier.
    // It relies on nodem and argpm being already advanced to t.
    if (r.irez != 1)
        mm = xl - 2.0 * nodem + 2.0 * theta;
    else
        mm = xl - nodem - argpm + theta;
}

// Reads a whole text field as a number and returns false if it is malformed. After a false result
// out may still have been written, since a partial match stores its value.
bool ParseNumber(std::string_view s, double& out) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    // A blank field counts as zero and succeeds.
    if (s.empty()) {
        out = 0;
        return true;
    }
    std::string t(s);
    // from_chars does not accept a leading plus sign, though element fields may have one.
    if (t[0] == '+') t.erase(0, 1);
    if (!t.empty() && (t[0] == '.')) t.insert(0, "0");
    if (t.size() > 1 && t[0] == '-' && t[1] == '.') t.insert(1, "0");
    auto r = std::from_chars(t.data(), t.data() + t.size(), out);
    // The entire text must be consumed, so "12a" is refused even though its start is a number.
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// "ddddd-e" fields with an implied leading decimal point ("28098-4" = 0.28098e-4).
bool ParseImpliedExponent(std::string_view s, double& out) {
    // Spaces are removed everywhere, not just at the ends, so a blank sign column does no harm.
    std::string t;
    for (char c : s)
        if (c != ' ') t += c;
    if (t.empty()) {
        out = 0;
        return true;
    }
    double sign = 1;
    if (t[0] == '-' || t[0] == '+') {
        if (t[0] == '-') sign = -1;
        t.erase(0, 1);
    }
    // With the leading sign gone, the last sign marks the start of the exponent. "-11606-4"
    // becomes sign -1, mantissa 0.11606 and exponent -4, giving -1.1606e-5. A field without an
    // exponent sign, or with nothing before it, is refused.
    const size_t e = t.find_last_of("+-");
    if (e == std::string::npos || e == 0) return false;
    double mant, ex;
    if (!ParseNumber("0." + t.substr(0, e), mant) || !ParseNumber(t.substr(e), ex)) return false;
    out = sign * mant * std::pow(10.0, ex);
    return true;
}

}  // namespace

std::optional<Sgp4Elements> Sgp4::ParseTle(std::string_view l1, std::string_view l2) {
    while (!l1.empty() && (l1.back() == '\r' || l1.back() == '\n')) l1.remove_suffix(1);
    while (!l2.empty() && (l2.back() == '\r' || l2.back() == '\n')) l2.remove_suffix(1);
    // The minimum lengths are the ends of the last fields read, 53 + 8 = 61 and 52 + 11 = 63, so
    // the substr calls below stay in range. Positions count from zero.
    if (l1.size() < 61 || l2.size() < 63 || l1[0] != '1' || l2[0] != '2') return std::nullopt;
    Sgp4Elements el;
    double v;
    if (!ParseNumber(l1.substr(2, 5), v)) return std::nullopt;
    el.satnum = int(v);
    double yr, days;
    if (!ParseNumber(l1.substr(18, 2), yr) || !ParseNumber(l1.substr(20, 12), days)) return std::nullopt;
    // Two-digit years pivot at 57: 57 means 1957 and 56 means 2056.
    const int year = int(yr) < 57 ? 2000 + int(yr) : 1900 + int(yr);
    // The day of the year counts from 1.0 at the start of January 1, hence the subtraction: 32.5
    // is 31.5 days after the start of the year, noon on February 1.
    el.epochJd = DateTime::Make(year, 1, 1).JulianDate() - 1.0 + days;
    // The two mean motion derivatives are kept in the elements, but Create computes its drag terms
    // from bstar and does not read them.
    if (!ParseNumber(l1.substr(33, 10), el.meanMotionDot)) return std::nullopt;
    if (!ParseImpliedExponent(l1.substr(44, 8), el.meanMotionDdot)) return std::nullopt;
    if (!ParseImpliedExponent(l1.substr(53, 8), el.bstar)) return std::nullopt;
    // Eccentricity is written without its decimal point, so "0006703" is read as 0.0006703.
    if (!ParseNumber(l2.substr(8, 8), el.inclinationDeg) || !ParseNumber(l2.substr(17, 8), el.raanDeg) ||
        !ParseNumber("0." + std::string(l2.substr(26, 7)), el.eccentricity) ||
        !ParseNumber(l2.substr(34, 8), el.argPerigeeDeg) ||
        !ParseNumber(l2.substr(43, 8), el.meanAnomalyDeg) || !ParseNumber(l2.substr(52, 11), el.meanMotion))
        return std::nullopt;
    return el;
}

// Returns a ready model, or no value with the reason in err. err may be null; it is reset to None
// first, so an old value cannot survive a successful call.
std::optional<Sgp4> Sgp4::Create(const Sgp4Elements& el, Error* err) {
    auto fail = [&](Error e) -> std::optional<Sgp4> {
        if (err) *err = e;
        return std::nullopt;
    };
    if (err) *err = Error::None;
    constexpr double deg = kPi / 180.0;
    const double noKozai = el.meanMotion * kTwoPi / 1440.0;  // rad/min
    // Written as a negated comparison so that NaN is refused too; the eccentricity test below uses
    // the same form.
    if (!(noKozai > 0) || !std::isfinite(noKozai)) return fail(Error::MeanMotion);
    if (!(el.eccentricity >= 0 && el.eccentricity < 1)) return fail(Error::MeanEccentricity);

    // s refers to the object that st owns. Its ownership moves to the model near the end, once the
    // fields are filled.
    auto st = std::make_shared<State>();
    State& s = *st;
    s.ecco = el.eccentricity;
    s.inclo = el.inclinationDeg * deg;
    s.nodeo = el.raanDeg * deg;
    s.argpo = el.argPerigeeDeg * deg;
    s.mo = el.meanAnomalyDeg * deg;
    s.bstar = el.bstar;
    s.epochDays = el.epochJd - 2433281.5;

    // Recover the original mean motion and semi-major axis from the Kozai mean motion.
    const double eccsq = s.ecco * s.ecco;
    const double omeosq = 1.0 - eccsq;
    const double rteosq = std::sqrt(omeosq);
    const double cosio = std::cos(s.inclo), cosio2 = cosio * cosio;
    // Kepler's law gives a first semi-major axis, the next lines correct it for J2, and dividing
    // by 1 + del gives the mean motion used from here on. For 15.5 revolutions a day noKozai is
    // about 0.06763 and ak about 1.065 Earth radii.
    const double ak = std::pow(kXke / noKozai, kX2o3);
    const double d1 = 0.75 * kJ2 * (3.0 * cosio2 - 1.0) / (rteosq * omeosq);
    double del = d1 / (ak * ak);
    const double adel = ak * (1.0 - del * del - del * (1.0 / 3.0 + 134.0 * del * del / 81.0));
    del = d1 / (adel * adel);
    s.no = noKozai / (1.0 + del);
    const double ao = std::pow(kXke / s.no, kX2o3);
    const double sinio = std::sin(s.inclo);
    const double po = ao * omeosq;
    const double con42 = 1.0 - 5.0 * cosio2;
    // Works out to 3cos²i - 1, the form Propagate uses when it recalculates this for deep orbits.
    s.con41 = -con42 - cosio2 - cosio2;
    const double posq = po * po;
    const double rp = ao * (1.0 - s.ecco);
    s.gsto = Gmst1982(s.epochDays + 2433281.5);

    // Atmosphere: the density parameter s and (q0 − s)^4, lowered for low perigees.
    double sfour = 78.0 / kRe + 1.0;
    double qzms24 = std::pow((120.0 - 78.0) / kRe, 4);
    const double perigeeKm = (rp - 1.0) * kRe;
    s.simple = rp < 220.0 / kRe + 1.0;
    // sfour is a height in km inside this block and becomes a radius in Earth radii on its last
    // line. A perigee of 130 km gives 130 - 78 = 52 and a base of 120 - 52 = 68 km. The value
    // joins up at both limits: 78 at 156 km and 20 at 98 km.
    if (perigeeKm < 156.0) {
        sfour = perigeeKm < 98.0 ? 20.0 : perigeeKm - 78.0;
        qzms24 = std::pow((120.0 - sfour) / kRe, 4);
        sfour = sfour / kRe + 1.0;
    }
    const double pinvsq = 1.0 / posq;
    const double tsi = 1.0 / (ao - sfour);
    s.eta = ao * s.ecco * tsi;
    const double etasq = s.eta * s.eta, eeta = s.ecco * s.eta;
    // eta can exceed 1 for low perigees; the absolute value keeps the power of 3.5 below from
    // producing NaN.
    const double psisq = std::fabs(1.0 - etasq);
    const double coef = qzms24 * std::pow(tsi, 4.0);
    const double coef1 = coef / std::pow(psisq, 3.5);
    const double cc2 = coef1 * s.no *
                       (ao * (1.0 + 1.5 * etasq + eeta * (4.0 + etasq)) +
                        0.375 * kJ2 * tsi / psisq * s.con41 * (8.0 + 3.0 * etasq * (8.0 + etasq)));
    s.cc1 = s.bstar * cc2;
    // Divides by eccentricity, so nearly circular orbits get zero instead of a huge value. xmcof
    // further down has the same limit for the same reason.
    const double cc3 = s.ecco > 1.0e-4 ? -2.0 * coef * tsi * kJ3oJ2 * s.no * sinio / s.ecco : 0.0;
    s.x1mth2 = 1.0 - cosio2;
    s.cc4 = 2.0 * s.no * coef1 * ao * omeosq *
            (s.eta * (2.0 + 0.5 * etasq) + s.ecco * (0.5 + 2.0 * etasq) -
             kJ2 * tsi / (ao * psisq) *
                 (-3.0 * s.con41 * (1.0 - 2.0 * eeta + etasq * (1.5 - 0.5 * eeta)) +
                  0.75 * s.x1mth2 * (2.0 * etasq - eeta * (1.0 + etasq)) * std::cos(2.0 * s.argpo)));
    s.cc5 = 2.0 * coef1 * ao * omeosq * (1.0 + 2.75 * (etasq + eeta) + eeta * etasq);

    // Secular rates from J2 and J4.
    const double cosio4 = cosio2 * cosio2;
    const double temp1 = 1.5 * kJ2 * pinvsq * s.no;
    const double temp2 = 0.5 * temp1 * kJ2 * pinvsq;
    const double temp3 = -0.46875 * kJ4 * pinvsq * pinvsq * s.no;
    // Includes the mean motion itself, so mdot is the full rate of the mean anomaly and not just
    // the J2 and J4 correction.
    s.mdot = s.no + 0.5 * temp1 * rteosq * s.con41 +
             0.0625 * temp2 * rteosq * (13.0 - 78.0 * cosio2 + 137.0 * cosio4);
    s.argpdot = -0.5 * temp1 * con42 + 0.0625 * temp2 * (7.0 - 114.0 * cosio2 + 395.0 * cosio4) +
                temp3 * (3.0 - 36.0 * cosio2 + 49.0 * cosio4);
    const double xhdot1 = -temp1 * cosio;
    s.nodedot = xhdot1 + (0.5 * temp2 * (4.0 - 19.0 * cosio2) + 2.0 * temp3 * (3.0 - 7.0 * cosio2)) * cosio;
    const double xpidot = s.argpdot + s.nodedot;
    s.omgcof = s.bstar * cc3 * std::cos(s.argpo);
    s.xmcof = s.ecco > 1.0e-4 ? -kX2o3 * coef * s.bstar / eeta : 0.0;
    s.nodecf = 3.5 * omeosq * xhdot1 * s.cc1;
    s.t2cof = 1.5 * s.cc1;
    // At an inclination of 180 degrees 1 + cos i is zero; the small floor keeps the division in
    // xlcof finite.
    const double cosPlus = std::fabs(cosio + 1.0) > 1.5e-12 ? 1.0 + cosio : 1.5e-12;
    s.xlcof = -0.25 * kJ3oJ2 * sinio * (3.0 + 5.0 * cosio) / cosPlus;
    s.aycof = -0.5 * kJ3oJ2 * sinio;
    const double delmotemp = 1.0 + s.eta * std::cos(s.mo);
    s.delmo = delmotemp * delmotemp * delmotemp;
    s.sinmao = std::sin(s.mo);
    s.x7thm1 = 7.0 * cosio2 - 1.0;

    // This has to follow the sidereal angle and the secular rates, which InitDeepSpace reads, and
    // precede the test of simple below, which it switches off for deep orbits.
    if (kTwoPi / s.no >= 225.0) {
        s.deep = true;
        s.simple = true;
        // The published model leaves the periodics' epoch values at zero (peo... stay 0).
        const DeepCommon dc =
            ComputeDeepCommon(s.epochDays, s.ecco, s.argpo, 0.0, s.inclo, s.nodeo, s.no, s.per);
        InitDeepSpace(s, dc, xpidot, eccsq);
    }

    // Higher powers of the drag coefficient, each built from the previous one: d2 feeds d3 and d4,
    // and all three feed the time polynomials.
    if (!s.simple) {
        const double cc1sq = s.cc1 * s.cc1;
        s.d2 = 4.0 * ao * tsi * cc1sq;
        const double temp = s.d2 * tsi * s.cc1 / 3.0;
        s.d3 = (17.0 * ao + sfour) * temp;
        s.d4 = 0.5 * temp * ao * tsi * (221.0 * ao + 31.0 * sfour) * s.cc1;
        s.t3cof = s.d2 + 2.0 * cc1sq;
        s.t4cof = 0.25 * (3.0 * s.d3 + s.cc1 * (12.0 * s.d2 + 10.0 * cc1sq));
        s.t5cof = 0.2 * (3.0 * s.d4 + 12.0 * s.cc1 * s.d3 + 6.0 * s.d2 * s.d2 +
                         15.0 * cc1sq * (2.0 * s.d2 + cc1sq));
    }

    Sgp4 model;
    model.el_ = el;
    model.s_ = std::move(st);
    double r[3], v[3];
    // A trial run at the epoch turns unusable elements into a failure here. Decayed is let through
    // and leaves err at None, so a satellite already below the surface at its epoch still gets a
    // model.
    const Error e0 = model.Propagate(0.0, r, v);
    if (e0 != Error::None && e0 != Error::Decayed) return fail(e0);
    return model;
}

// t is in minutes from the epoch and may be negative. r is in km and v in km/s.
Sgp4::Error Sgp4::Propagate(double t, double r[3], double v[3]) const {
    const State& s = *s_;
    // Error returns before the end leave zeros in both vectors. Decayed is decided after they are
    // filled, so it comes with real numbers.
    r[0] = r[1] = r[2] = v[0] = v[1] = v[2] = 0;

    // Secular gravity and drag.
    const double xmdf = s.mo + s.mdot * t;
    const double argpdf = s.argpo + s.argpdot * t;
    const double nodedf = s.nodeo + s.nodedot * t;
    double argpm = argpdf, mm = xmdf;
    const double t2 = t * t;
    double nodem = nodedf + s.nodecf * t2;
    // Drag factors: tempa scales the semi-major axis through its square, tempe lowers the
    // eccentricity and templ advances the mean longitude.
    double tempa = 1.0 - s.cc1 * t;
    double tempe = s.bstar * s.cc4 * t;
    double templ = s.t2cof * t2;
    if (!s.simple) {
        const double delomg = s.omgcof * t;
        const double dm = 1.0 + s.eta * std::cos(xmdf);
        const double delm = s.xmcof * (dm * dm * dm - s.delmo);
        const double temp = delomg + delm;
        // The correction goes into the mean anomaly and out of the perigee, so their sum is
        // unchanged. The sine in tempe below needs the corrected mm.
        mm = xmdf + temp;
        argpm = argpdf - temp;
        const double t3 = t2 * t, t4 = t3 * t;
        tempa -= s.d2 * t2 + s.d3 * t3 + s.d4 * t4;
        tempe += s.bstar * s.cc5 * (std::sin(mm) - s.sinmao);
        templ += s.t3cof * t3 + t4 * (s.t4cof + t * s.t5cof);
    }
    double nm = s.no, em = s.ecco, inclm = s.inclo;
    // Runs after the gravity and drag changes to the angles, because the resonance branch derives
    // mm from the current node and perigee. It may also replace nm, hence the test that follows,
    // before nm becomes a divisor.
    if (s.deep) DeepSecular(s, t, em, argpm, inclm, mm, nodem, nm);
    if (nm <= 0.0) return Error::MeanMotion;

    const double am = std::pow(kXke / nm, kX2o3) * tempa * tempa;
    // Mean motion is recalculated to match the axis that drag has just shrunk.
    nm = kXke / std::pow(am, 1.5);
    em -= tempe;
    // A slightly negative eccentricity is tolerated as drag overshoot: -0.0005 passes and is
    // raised to 1e-6, while -0.002 is an error.
    if (em >= 1.0 || em < -0.001) return Error::MeanEccentricity;
    if (em < 1.0e-6) em = 1.0e-6;
    mm += s.no * templ;
    // The sum is formed before the angles are reduced, and mm is then recovered from it, so the
    // four angles stay consistent.
    double xlm = mm + argpm + nodem;
    nodem = std::fmod(nodem, kTwoPi);
    argpm = Wrap(argpm);
    xlm = Wrap(xlm);
    mm = Wrap(xlm - argpm - nodem);

    // Lunar-solar periodics.
    double ep = em, xincp = inclm, argpp = argpm, nodep = nodem, mp = mm;
    double sinip = std::sin(inclm), cosip = std::cos(inclm);
    double aycof = s.aycof, xlcof = s.xlcof, con41 = s.con41, x1mth2 = s.x1mth2, x7thm1 = s.x7thm1;
    if (s.deep) {
        LunarSolarPeriodics(s.per, t, ep, xincp, nodep, argpp, mp);
        // A negative inclination describes the same orbit as a positive one with the node moved
        // half a turn and the perigee moved back by as much.
        if (xincp < 0.0) {
            xincp = -xincp;
            nodep += kPi;
            argpp -= kPi;
        }
        if (ep < 0.0 || ep > 1.0) return Error::PerturbedEccentricity;
        sinip = std::sin(xincp);
        cosip = std::cos(xincp);
        // The periodics moved the inclination, so both coefficients are rebuilt with the formulas
        // Create used for the epoch value.
        aycof = -0.5 * kJ3oJ2 * sinip;
        const double cosPlus = std::fabs(cosip + 1.0) > 1.5e-12 ? 1.0 + cosip : 1.5e-12;
        xlcof = -0.25 * kJ3oJ2 * sinip * (3.0 + 5.0 * cosip) / cosPlus;
    }

    // Long-period periodics, then Kepler's equation for the modified eccentric longitude.
    const double axnl = ep * std::cos(argpp);
    double temp = 1.0 / (am * (1.0 - ep * ep));
    const double aynl = ep * std::sin(argpp) + temp * aycof;
    const double xl = mp + argpp + nodep + temp * xlcof * axnl;
    // Mean longitude measured from the node, the known side of Kepler's equation. axnl and aynl,
    // eccentricity times cosine and sine of perigee, avoid trouble when the perigee of a
    // near-circular orbit is ill defined.
    const double u = Wrap(xl - nodep);
    double eo1 = u, tem5 = 9999.9, sineo1 = 0, coseo1 = 0;
    // Newton iteration, ended by a correction below 1e-12 or after ten rounds; the large starting
    // value of tem5 lets the first round run. Steps are capped at 0.95 rad so that high
    // eccentricities do not throw the estimate far off.
    for (int k = 0; std::fabs(tem5) >= 1.0e-12 && k < 10; ++k) {
        sineo1 = std::sin(eo1);
        coseo1 = std::cos(eo1);
        tem5 = 1.0 - coseo1 * axnl - sineo1 * aynl;
        tem5 = (u - aynl * coseo1 + axnl * sineo1 - eo1) / tem5;
        if (std::fabs(tem5) >= 0.95) tem5 = tem5 > 0.0 ? 0.95 : -0.95;
        eo1 += tem5;
    }

    // Short-period periodics.
    const double ecose = axnl * coseo1 + aynl * sineo1;
    const double esine = axnl * sineo1 - aynl * coseo1;
    const double el2 = axnl * axnl + aynl * aynl;
    const double pl = am * (1.0 - el2);
    // Equivalent to el2 above 1, so the square roots of pl and 1 - el2 below get no negative
    // argument.
    if (pl < 0.0) return Error::SemiLatusRectum;
    const double rl = am * (1.0 - ecose);
    const double rdotl = std::sqrt(am) * esine / rl;
    const double rvdotl = std::sqrt(pl) / rl;
    const double betal = std::sqrt(1.0 - el2);
    temp = esine / (1.0 + betal);
    const double sinu = am / rl * (sineo1 - aynl - axnl * temp);
    const double cosu = am / rl * (coseo1 - axnl + aynl * temp);
    double su = std::atan2(sinu, cosu);
    // Taken from the uncorrected angle; su is changed further down, and the corrections to radius,
    // node, inclination and speed must share these same values.
    const double sin2u = (cosu + cosu) * sinu;
    const double cos2u = 1.0 - 2.0 * sinu * sinu;
    temp = 1.0 / pl;
    const double temp1 = 0.5 * kJ2 * temp;
    const double temp2 = temp1 * temp;
    if (s.deep) {
        // Near-Earth orbits keep the values from State, while deep ones need them for the
        // perturbed inclination.
        const double cosisq = cosip * cosip;
        con41 = 3.0 * cosisq - 1.0;
        x1mth2 = 1.0 - cosisq;
        x7thm1 = 7.0 * cosisq - 1.0;
    }
    const double mrt = rl * (1.0 - 1.5 * temp2 * betal * con41) + 0.5 * temp1 * x1mth2 * cos2u;
    su -= 0.25 * temp2 * x7thm1 * sin2u;
    const double xnode = nodep + 1.5 * temp2 * cosip * sin2u;
    const double xinc = xincp + 1.5 * temp2 * cosip * sinip * cos2u;
    // Dividing by kXke brings the correction into the same unit as rdotl, the circular orbit speed
    // at one Earth radius.
    const double mvt = rdotl - nm * temp1 * x1mth2 * sin2u / kXke;
    const double rvdot = rvdotl + nm * temp1 * (x1mth2 * cos2u + 1.5 * con41) / kXke;

    // Orientation vectors.
    const double sinsu = std::sin(su), cossu = std::cos(su);
    const double snod = std::sin(xnode), cnod = std::cos(xnode);
    const double sini = std::sin(xinc), cosi = std::cos(xinc);
    const double xmx = -snod * cosi, xmy = cnod * cosi;
    // u is the unit vector from the Earth's centre to the satellite, v the one at right angles to
    // it in the orbital plane along the motion. Velocity is the sum of the radial part along u and
    // the transverse part along v.
    const double ux = xmx * sinsu + cnod * cossu, uy = xmy * sinsu + snod * cossu, uz = sini * sinsu;
    const double vx = xmx * cossu - cnod * sinsu, vy = xmy * cossu - snod * sinsu, vz = sini * cossu;
    // Converts that speed unit to km/s, about 7.905.
    const double vkmpersec = kRe * kXke / 60.0;
    r[0] = mrt * ux * kRe;
    r[1] = mrt * uy * kRe;
    r[2] = mrt * uz * kRe;
    v[0] = (mvt * ux + rvdot * vx) * vkmpersec;
    v[1] = (mvt * uy + rvdot * vy) * vkmpersec;
    v[2] = (mvt * uz + rvdot * vz) * vkmpersec;
    // mrt is the distance in Earth radii, so a value below 1 lies under the equatorial radius.
    return mrt < 1.0 ? Error::Decayed : Error::None;
}
