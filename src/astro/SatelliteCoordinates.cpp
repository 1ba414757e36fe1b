/*
 * Turns a satellite's element set and a moment into its place in the observer's sky. The epoch
 * text is parsed, the elements go to the Sgp4 model, and the resulting position is rotated to the
 * Earth-fixed frame, reduced by the observer's position and resolved into east, north and up. The
 * same difference vector, rotated back, gives right ascension and declination. The variant taking
 * bare elements packs them into a SatelliteData and follows the same path.
 */
#include "astro/SatelliteCoordinates.h"

#include <cmath>

#include "astro/Sgp4.h"
#include "astro/SkyFrame.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr double kAuKm = 149597870.7;

const char* ErrorText(Sgp4::Error e) {
    switch (e) {
        case Sgp4::Error::MeanEccentricity:
            return "mean eccentricity out of range";
        case Sgp4::Error::MeanMotion:
            return "mean motion not positive";
        case Sgp4::Error::PerturbedEccentricity:
            return "perturbed eccentricity out of range";
        case Sgp4::Error::SemiLatusRectum:
            return "semi-latus rectum negative";
        case Sgp4::Error::Decayed:
            return "orbit has decayed";
        default:
            return "";
    }
}
}  // namespace

std::optional<DateTime> SatelliteCoordinates::ParseEpochTime(std::string_view epochStr) {
    return DateTime::Parse(epochStr);
}

double SatelliteCoordinates::Mod2Pi(double a) {
    double r = std::fmod(a, 2 * kPi);
    return r < 0 ? r + 2 * kPi : r;
}

namespace {
// Values are passed on in the units of the element set; only the epoch is converted, to a Julian
// date.
Sgp4Elements ElementsAt(const SatelliteData& sat, DateTime epoch) {
    Sgp4Elements el;
    el.satnum = sat.NORAD_CAT_ID;
    el.epochJd = epoch.JulianDate();
    el.meanMotion = sat.MEAN_MOTION;
    el.eccentricity = sat.ECCENTRICITY;
    el.inclinationDeg = sat.INCLINATION;
    el.raanDeg = sat.RA_OF_ASC_NODE;
    el.argPerigeeDeg = sat.ARG_OF_PERICENTER;
    el.meanAnomalyDeg = sat.MEAN_ANOMALY;
    el.bstar = sat.BSTAR;
    el.meanMotionDot = sat.MEAN_MOTION_DOT;
    el.meanMotionDdot = sat.MEAN_MOTION_DDOT;
    return el;
}
}  // namespace

std::optional<Sgp4Elements> SatelliteCoordinates::Elements(const SatelliteData& sat) {
    const auto epoch = ParseEpochTime(sat.EPOCH);
    if (!epoch) return std::nullopt;
    return ElementsAt(sat, *epoch);
}

std::optional<glm::vec3> SatelliteCoordinates::CalculateSatellitePositionFromTLE(
    double _longitude, double _latitude, const SatelliteData& sat, DateTime _time, PlanetPosData& posData,
    std::string* error) {
    // Every failure leaves through here, before posData is first written, so a failed call leaves
    // the caller's posData as it was.
    auto fail = [&](std::string why) -> std::optional<glm::vec3> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    const auto epoch = ParseEpochTime(sat.EPOCH);
    if (!epoch) return fail("EPOCH \"" + sat.EPOCH + "\" is not a date-time");
    Sgp4::Error err = Sgp4::Error::None;
    const auto model = Sgp4::Create(ElementsAt(sat, *epoch), &err);
    if (!model) return fail(ErrorText(err));
    double r[3], v[3];
    // Minutes from the epoch, negative for a moment before it. Subtracting ticks keeps more
    // precision than subtracting two Julian dates, which as doubles resolve only about 40 µs.
    const double tsince = (_time - *epoch).TotalMinutes();
    err = model->Propagate(tsince, r, v);
    if (err != Sgp4::Error::None) return fail(ErrorText(err));

    // TEME -> Earth-fixed by the mean sidereal time the model is defined with.
    const double jd = _time.JulianDate();
    const double g = skyframe::Gmst82(jd);
    const double cg = std::cos(g), sg = std::sin(g);
    // Rotation about the polar axis by the sidereal angle g; z is unchanged. Everything up to
    // range is in kilometres.
    const double ecef[3] = {cg * r[0] + sg * r[1], -sg * r[0] + cg * r[1], r[2]};
    double obs[3];
    skyframe::ObserverEcefKm({_latitude, _longitude}, obs);
    const double rho[3] = {ecef[0] - obs[0], ecef[1] - obs[1], ecef[2] - obs[2]};
    const double phi = _latitude * kDeg, lam = _longitude * kDeg;
    // East, north and up are the projections of rho on the observer's local axes. At latitude 0,
    // longitude 0 they reduce to rho[1], rho[2] and rho[0].
    const double east = -std::sin(lam) * rho[0] + std::cos(lam) * rho[1];
    const double north = -std::sin(phi) * std::cos(lam) * rho[0] - std::sin(phi) * std::sin(lam) * rho[1] +
                         std::cos(phi) * rho[2];
    const double up = std::cos(phi) * std::cos(lam) * rho[0] + std::cos(phi) * std::sin(lam) * rho[1] +
                      std::sin(phi) * rho[2];
    const double range = std::sqrt(rho[0] * rho[0] + rho[1] * rho[1] + rho[2] * rho[2]);
    const double alt = std::atan2(up, std::hypot(east, north)) / kDeg;
    // With east as the first argument the azimuth runs from north through east: due east gives
    // 90°.
    const double az = Mod2Pi(std::atan2(east, north)) / kDeg;

    // Topocentric right ascension and declination in the model's frame (true equator, mean equinox).
    const double t[3] = {cg * rho[0] - sg * rho[1], sg * rho[0] + cg * rho[1], rho[2]};
    posData.ra = Mod2Pi(std::atan2(t[1], t[0])) / kDeg;
    posData.dec = std::atan2(t[2], std::hypot(t[0], t[1])) / kDeg;
    posData.distance = range / kAuKm;
    posData.alt = alt;
    posData.az = az;
    // Local sidereal angle minus right ascension, in degrees. fmod keeps the sign, hence the
    // correction: 30° − 350° = −320° becomes 40°.
    double ha = std::fmod((g + lam) / kDeg - posData.ra, 360.0);
    if (ha < 0) ha += 360.0;
    posData.ha = ha;
    if (error) error->clear();
    return glm::vec3(float(alt), float(az), float(posData.distance));
}

std::optional<glm::vec3> SatelliteCoordinates::CalculateSatellitePosition(
    double _longitude, double _latitude, DateTime epochTime, double meanMotion, double eccentricity,
    double inclination, double raOfAscNode, double argOfPericenter, double meanAnomaly, DateTime _time,
    PlanetPosData& posData) {
    SatelliteData d;
    // The epoch travels as text because the shared path parses EPOCH itself. Fields not set here
    // keep the defaults of SatelliteData, and no failure reason is passed back from this variant.
    d.EPOCH = epochTime.ToString("yyyy-MM-ddTHH:mm:ss.fffffff");
    d.MEAN_MOTION = meanMotion;
    d.ECCENTRICITY = eccentricity;
    d.INCLINATION = inclination;
    d.RA_OF_ASC_NODE = raOfAscNode;
    d.ARG_OF_PERICENTER = argOfPericenter;
    d.MEAN_ANOMALY = meanAnomaly;
    return CalculateSatellitePositionFromTLE(_longitude, _latitude, d, _time, posData);
}
