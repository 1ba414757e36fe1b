/*
 * Turns catalogue places and orbital elements into what an observer sees in the sky. The
 * solar-system routines take a Moment from the UTC time, build a geocentric J2000 equatorial
 * vector, pass it through skyframe, and let Finish fill the record and the returned vector. For
 * orbiting bodies that vector comes from GeocentricWithLightTime, which calls a heliocentric
 * position function at earlier and earlier dates. Stars go in as bare directions and the Moon as a
 * position that is already geocentric. Nothing is kept between calls.
 */
#include "astro/CelestialCoordinates.h"

#include <cmath>

#include "astro/KeplerOrbit.h"
#include "astro/SkyFrame.h"
#include "log/LogSink.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
constexpr double kDeg = kPi / 180;
constexpr double kLightDaysPerAu = 1.0 / 173.1446326846693;  // days for light to cross 1 AU

// Units are mixed: angles are in degrees but their rates in arcseconds, so PlanetHelio divides the
// rates by 3600 before adding. The perihelion is a longitude, not an angle from the node.
struct ElementRow {
    double a, aRate;  // AU, AU per century
    double e, eRate;
    double i, iRate;  // degrees, arcseconds per century
    double node, nodeRate;
    double peri, periRate;  // longitude of perihelion
    double L, LRate;        // mean longitude
};

// Keplerian elements for approximate positions of the major planets (J2000 ecliptic and equinox,
// valid 1800–2050), rates per Julian century; row 0 is the Earth–Moon barycentre.
constexpr ElementRow kRows[9] = {
    {1.00000011, -0.00000005, 0.01671022, -0.00003804, 0.00005, -46.94, -11.26064, -18228.25, 102.94719,
     1198.28, 100.46435, 129597740.63},
    {0.38709893, 0.00000066, 0.20563069, 0.00002527, 7.00487, -23.51, 48.33167, -446.30, 77.45645, 573.57,
     252.25084, 538101628.29},
    {0.72333199, 0.00000092, 0.00677323, -0.00004938, 3.39471, -2.86, 76.68069, -996.89, 131.53298, -108.80,
     181.97973, 210664136.06},
    {1.52366231, -0.00007221, 0.09341233, 0.00011902, 1.85061, -25.47, 49.57854, -1020.19, 336.04084, 1560.78,
     355.45332, 68905103.78},
    {5.20336301, 0.00060737, 0.04839266, -0.00012880, 1.30530, -4.15, 100.55615, 1217.17, 14.75385, 839.93,
     34.40438, 10925078.35},
    {9.53707032, -0.00301530, 0.05415060, -0.00036762, 2.48446, 6.11, 113.71504, -1591.05, 92.43194, -1948.89,
     49.94432, 4401052.95},
    {19.19126393, 0.00152025, 0.04716771, -0.00019150, 0.76986, -2.09, 74.22988, 1681.40, 170.96424, 1312.56,
     313.23218, 1542547.79},
    {30.06896348, -0.00125196, 0.00858587, 0.00002514, 1.76917, -3.64, 131.72169, -151.25, 44.97135, -844.43,
     304.88003, 786449.21},
    {39.48168677, -0.00076912, 0.24880766, 0.00006465, 17.14175, 11.07, 110.30347, -37.33, 224.06676, -132.25,
     238.92881, 522747.90},
};

// Heliocentric ecliptic J2000 position (AU) of table row `row` at TT Julian date jd.
void PlanetHelio(int row, double jd, double out[3]) {
    const ElementRow& r = kRows[row];
    // Julian centuries from J2000, negative before it: jd 2455197.5 gives 3652.5 / 36525 = 0.1.
    const double T = (jd - 2451545.0) / 36525.0;
    const double a = r.a + r.aRate * T;
    const double e = r.e + r.eRate * T;
    const double inc = (r.i + r.iRate * T / 3600) * kDeg;
    const double node = (r.node + r.nodeRate * T / 3600) * kDeg;
    const double peri = (r.peri + r.periRate * T / 3600) * kDeg;
    const double L = (r.L + r.LRate * T / 3600) * kDeg;
    // The mean longitude runs through many turns (Earth's rate is about 35999.37° per century), so
    // the difference is reduced before solving. Earth at T = 0: 100.46435 - 102.94719 = -2.48284°,
    // which becomes 357.51716°.
    const double M = CelestialCoordinates::Mod2Pi(L - peri);
    const double E = kepler::SolveElliptic(M, e);
    // Coordinates in the orbit's plane with the Sun at the origin and x towards perihelion: at E =
    // 0 they are (a(1 - e), 0).
    const double xp = a * (std::cos(E) - e);
    const double yp = a * std::sqrt(1 - e * e) * std::sin(E);
    // The rotation needs the angle from node to perihelion, so the node is taken off the tabulated
    // longitude: for Mars, 336.04084 - 49.57854 = 286.4623°.
    kepler::OrbitToEcliptic(xp, yp, inc, node, peri - node, out);
}

// Ecliptic J2000 -> equatorial J2000 (obliquity of J2000, 84381.448″).
void EclToEqu(const double e[3], double q[3]) {
    constexpr double eps = 84381.448 / 3600.0 * kDeg;
    // A rotation about the x axis, which points to the equinox and is shared by both frames, so x
    // passes through unchanged.
    const double c = std::cos(eps), s = std::sin(eps);
    q[0] = e[0];
    q[1] = c * e[1] - s * e[2];
    q[2] = s * e[1] + c * e[2];
}

// Elements that describe no orbit: logged, and the body is put below the horizon.
glm::vec3 Unusable(const char* what, PlanetPosData& pd) {
    LogSink::Warning(std::string("orbit elements ignored: ") + what);
    // The whole record is reset first, so a caller that reuses one record doesn't see the previous
    // body's values.
    pd = PlanetPosData{};
    pd.alt = -90;
    return {-90.0f, 0.0f, 0.0f};
}

// The vector's order is altitude, azimuth, distance, which differs from the order of the record's
// fields.
glm::vec3 Finish(const skyframe::Horizontal& h, PlanetPosData& pd) {
    pd.ra = h.raDeg;
    pd.dec = h.decDeg;
    pd.distance = h.distanceAu;
    pd.az = h.azDeg;
    pd.alt = h.altDeg;
    pd.ha = h.haDeg;
    return {float(h.altDeg), float(h.azDeg), float(h.distanceAu)};
}

// Geocentric J2000 equatorial position of a body given by its heliocentric ecliptic position
// function, corrected for light time.
template <class HelioFn>
void GeocentricWithLightTime(double jdTT, HelioFn helio, double geoEqu[3]) {
    double earth[3], body[3], g[3];
    PlanetHelio(0, jdTT, earth);
    double tau = 0;
    // Light time depends on distance and distance on light time, so the two are iterated from tau
    // = 0. The body moves back along its orbit while the Earth stays at jdTT, the moment of
    // observation. At 5 AU tau is about 0.029 days, or 42 minutes.
    for (int k = 0; k < 3; ++k) {
        helio(jdTT - tau, body);
        for (int i = 0; i < 3; ++i) g[i] = body[i] - earth[i];
        tau = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]) * kLightDaysPerAu;
    }
    EclToEqu(g, geoEqu);
}

}  // namespace

double CelestialCoordinates::Mod2Pi(double x) {
    double r = std::fmod(x, kTwoPi);
    // fmod keeps the sign of x, so a negative angle needs one more turn: -1 becomes about 5.283.
    if (r < 0) r += kTwoPi;
    return r;
}

double CelestialCoordinates::TrueAnomaly(double M, double e) {
    const double E = kepler::SolveElliptic(M, e);
    // The half-angle form with atan2 has no division, so it holds at E = π, where tan(E/2) has no
    // finite value. It needs e < 1 for the second square root.
    const double nu = 2 * std::atan2(std::sqrt(1 + e) * std::sin(E / 2), std::sqrt(1 - e) * std::cos(E / 2));
    return Mod2Pi(nu);
}

double CelestialCoordinates::HyperbolicKepler(double M, double e) {
    return kepler::SolveHyperbolic(M, e);
}

double CelestialCoordinates::CalculateHyperbolicTrueAnomaly(double M, double e) {
    const double H = HyperbolicKepler(M, e);
    // Valid for e > 1 alone, since e = 1 divides by zero. Unlike TrueAnomaly, the result is not
    // wrapped: it has the sign of H and lies between -π and π.
    return 2 * std::atan(std::sqrt((e + 1) / (e - 1)) * std::tanh(H / 2));
}

void CelestialCoordinates::TwoBodyPosition(double q, double e, double incRad, double nodeRad, double periRad,
                                           double daysFromPerihelion, double out[3]) {
    double xp, yp;
    // The solver works from perihelion distance rather than the semi-major axis, which is infinite
    // for a parabola, so one path serves every eccentricity.
    kepler::UniversalFromPerihelion(q, e, daysFromPerihelion, xp, yp);
    kepler::OrbitToEcliptic(xp, yp, incRad, nodeRad, periRad, out);
}

glm::dmat3 CelestialCoordinates::J2000ToHorizonMatrix(double _longitude, double _latitude, DateTime _time) {
    double m[3][3];
    // The observer is given latitude first, while the parameters here come longitude first. Both
    // are doubles, so a swap would compile unnoticed.
    skyframe::J2000ToSceneMatrix(skyframe::MomentAt(_time), {_latitude, _longitude}, m);
    glm::dmat3 g;
    // The array is indexed row first and glm column first; copying without exchanging the indices
    // would give the transposed matrix.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) g[c][r] = m[r][c];
    return g;
}

double CelestialCoordinates::GreenwichSiderealDegrees(DateTime _time) {
    return skyframe::MomentAt(_time).gast / kDeg;
}

double CelestialCoordinates::LocalSiderealDegrees(DateTime _time, double _longitude) {
    // A western longitude can take the sum below zero: 10° at Greenwich and longitude -100° give
    // -90°, returned as 270°.
    double d = std::fmod(GreenwichSiderealDegrees(_time) + _longitude, 360.0);
    return d < 0 ? d + 360.0 : d;
}

glm::vec2 CelestialCoordinates::CalculateHorizontalCoordinatesStar(double _longitude, double _latitude,
                                                                   double _ra, double _dec, DateTime _time) {
    const skyframe::Moment m = skyframe::MomentAt(_time);
    // Right ascension comes in hours, 15° each, so 6 h becomes 90°.
    const double ra = _ra * 15 * kDeg, dec = _dec * kDeg;
    const double u[3] = {std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
    const skyframe::Horizontal h = skyframe::FromDirectionJ2000(m, {_latitude, _longitude}, u);
    return {float(h.altDeg), float(h.azDeg)};
}

glm::vec3 CelestialCoordinates::CalculateHorizontalCoordinatesPlanets(double _longitude, double _latitude,
                                                                      PlanetName _name, DateTime _time,
                                                                      PlanetPosData& posData) {
    // The Moon has to leave here: its value 9 has no row in the element table and would otherwise
    // end in the Sun's branch below.
    if (_name == PlanetName::MOON)
        return CalculateHorizontalCoordinatesMoon(_longitude, _latitude, _time, posData);
    // Enum values 1 to 8 double as table rows. Value 0 must not, because it means the Sun in the
    // enum but the Earth's orbit in the table.
    const int row = static_cast<int>(_name);
    const skyframe::Moment m = skyframe::MomentAt(_time);
    double geo[3];
    if (row >= 1 && row <= 8) {
        GeocentricWithLightTime(
            m.JdTT(), [row](double jd, double out[3]) { PlanetHelio(row, jd, out); }, geo);
    } else {
        // The Sun is the origin of heliocentric coordinates, so its position is zero at any date
        // and the geocentric vector is the Earth's position reversed.
        GeocentricWithLightTime(
            m.JdTT(), [](double, double out[3]) { out[0] = out[1] = out[2] = 0; }, geo);
    }
    return Finish(skyframe::FromGeocentricJ2000(m, {_latitude, _longitude}, geo, true), posData);
}

glm::vec3 CelestialCoordinates::CalculateHorizontalCoordinatesMoon(double _longitude, double _latitude,
                                                                   DateTime _time, PlanetPosData& posData) {
    const skyframe::Moment m = skyframe::MomentAt(_time);
    double geo[3];
    // The result is already measured from the Earth, so no Earth position is subtracted and the
    // light-time loop is not used.
    skyframe::MoonGeocentricJ2000(m.tta, m.ttb, geo);
    return Finish(skyframe::FromGeocentricJ2000(m, {_latitude, _longitude}, geo, false), posData);
}

glm::vec3 CelestialCoordinates::CalculateCometPosition(double _longitude, double _latitude,
                                                       double perihelionDistance, double eccentricity,
                                                       double inclination, double ascendingNode,
                                                       double argOfPerihelion, double timeAtPerihelion,
                                                       DateTime _time, PlanetPosData& posData) {
    // The comparisons are written negated so that NaN, which fails every comparison, is rejected
    // too. The angles are not checked.
    if (!(perihelionDistance > 0) || !(eccentricity >= 0) || !std::isfinite(timeAtPerihelion))
        return Unusable("comet needs q > 0, e >= 0 and a perihelion time", posData);
    const skyframe::Moment m = skyframe::MomentAt(_time);
    const double q = perihelionDistance, e = eccentricity;
    const double inc = inclination * kDeg, node = ascendingNode * kDeg, peri = argOfPerihelion * kDeg;
    double geo[3];
    // The perihelion time is subtracted from the light-time-corrected date, both in TT; a negative
    // difference means the comet has yet to reach perihelion.
    GeocentricWithLightTime(
        m.JdTT(),
        [&](double jd, double out[3]) { TwoBodyPosition(q, e, inc, node, peri, jd - timeAtPerihelion, out); },
        geo);
    return Finish(skyframe::FromGeocentricJ2000(m, {_latitude, _longitude}, geo, true), posData);
}

glm::vec3 CelestialCoordinates::CalculateAsteroidPosition(double _longitude, double _latitude,
                                                          double orbitSemiMajorAxis, double orbitEccentricity,
                                                          double orbitInclination, double orbitAscendingNode,
                                                          double orbitArgOfPericenter,
                                                          double orbitMeanAnomaly, double orbitEpoch,
                                                          DateTime _time, PlanetPosData& posData) {
    // These limits keep the square roots and the division below defined. Orbits with e >= 1 belong
    // to CalculateCometPosition.
    if (!(orbitSemiMajorAxis > 0) || !(orbitEccentricity >= 0 && orbitEccentricity < 1) ||
        !std::isfinite(orbitEpoch))
        return Unusable("asteroid needs a > 0, 0 <= e < 1 and an epoch", posData);
    const skyframe::Moment m = skyframe::MomentAt(_time);
    const double a = orbitSemiMajorAxis, e = orbitEccentricity;
    const double inc = orbitInclination * kDeg, node = orbitAscendingNode * kDeg,
                 peri = orbitArgOfPericenter * kDeg;
    // Kepler's third law: the daily motion falls as a to the power 1.5. At a = 4 AU the divisor is
    // 8, so the body moves at an eighth of the rate for 1 AU.
    const double n = kepler::kGauss / (a * std::sqrt(a));  // radians per day
    double geo[3];
    GeocentricWithLightTime(
        m.JdTT(),
        [&](double jd, double out[3]) {
            // The anomaly is converted to radians before the motion since the epoch is added;
            // dates before the epoch give a negative sum, which Mod2Pi wraps.
            const double M = Mod2Pi(orbitMeanAnomaly * kDeg + n * (jd - orbitEpoch));
            const double E = kepler::SolveElliptic(M, e);
            // The pericentre angle is already measured from the node, so nothing is subtracted
            // here as PlanetHelio does.
            kepler::OrbitToEcliptic(a * (std::cos(E) - e), a * std::sqrt(1 - e * e) * std::sin(E), inc, node,
                                    peri, out);
        },
        geo);
    return Finish(skyframe::FromGeocentricJ2000(m, {_latitude, _longitude}, geo, true), posData);
}
