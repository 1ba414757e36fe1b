/*
 * Works out the Moon's illumination, phase name, rise, set and whether it is up, for the place and
 * moment held in a MoonCoordinate. Places of the Moon and Sun come from CelestialCoordinates. The
 * phase name is derived from the illumination, while rise, set and the up test share one function,
 * the upper limb's height over the horizon. Nothing is cached: each query computes afresh from the
 * current place and time.
 */
#include "astro/MoonLib.h"

#include <algorithm>
#include <cmath>

#include "astro/CelestialCoordinates.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180;
constexpr double kMoonRadiusKm = 1737.4;
constexpr double kAuKm = 149597870.7;

struct MoonSun {
    PlanetPosData moon, sun;
};

MoonSun Places(double lat, double lon, DateTime utc) {
    MoonSun r;
    // The callee takes longitude before latitude, the reverse of the helpers here.
    CelestialCoordinates::CalculateHorizontalCoordinatesMoon(lon, lat, utc, r.moon);
    CelestialCoordinates::CalculateHorizontalCoordinatesPlanets(lon, lat, PlanetName::SUN, utc, r.sun);
    return r;
}

// Height of the Moon's upper limb over the standard horizon (34′ of refraction), degrees.
double LimbAboveHorizon(double lat, double lon, DateTime utc) {
    PlanetPosData pd;
    CelestialCoordinates::CalculateHorizontalCoordinatesMoon(lon, lat, utc, pd);
    // At 384400 km the semi-diameter comes to about 0.259°; without a positive distance 0.25° is
    // used.
    const double sd =
        pd.distance > 0 ? std::asin(std::min(1.0, kMoonRadiusKm / (pd.distance * kAuKm))) / kDeg : 0.25;
    return pd.alt + sd + 34.0 / 60.0;
}

// First crossing of the horizon in the given sense during [from, from + 24 h).
std::optional<DateTime> Crossing(double lat, double lon, DateTime from, bool rising) {
    const TimeSpan step = TimeSpan::FromMinutes(10);
    DateTime t0 = from;
    double h0 = LimbAboveHorizon(lat, lon, t0);
    // 144 steps of 10 minutes make 24 hours. A sign change between neighbouring samples brackets
    // the crossing, and running off the end of the calendar ends the search with nothing.
    for (int k = 1; k <= 144; ++k) {
        const auto t1o = from.TryAdd(TimeSpan{step.Ticks * k});
        if (!t1o) return std::nullopt;
        const DateTime t1 = *t1o;
        const double h1 = LimbAboveHorizon(lat, lon, t1);
        if ((rising && h0 <= 0 && h1 > 0) || (!rising && h0 > 0 && h1 <= 0)) {
            DateTime lo = t0, hi = t1;
            // Ten halvings take 600 s down to about 0.6 s. hi stays on the far side of the
            // crossing, so the limb is already up at a returned rise and down at a returned set.
            while ((hi - lo) > TimeSpan::FromSeconds(1)) {
                const DateTime mid{lo.Ticks + (hi.Ticks - lo.Ticks) / 2};
                const bool above = LimbAboveHorizon(lat, lon, mid) > 0;
                ((above == rising) ? hi : lo) = mid;
            }
            return hi;
        }
        t0 = t1;
        h0 = h1;
    }
    return std::nullopt;
}

DateTime LocalDayStartUtc(DateTime utc) {
    const DateTime local = DateTime::UtcToLocal(utc);
    return DateTime::LocalToUtc(local.Date());
}

}  // namespace

MoonCoordinate::MoonCoordinate(double latitude, double longitude, DateTime utc)
    : lat_(latitude), lon_(longitude), utc_(utc) {}

MoonIllumination MoonCoordinate::GetMoonIllumination() const {
    const MoonSun p = Places(lat_, lon_, utc_);
    const double am = p.moon.ra * kDeg, dm = p.moon.dec * kDeg, as = p.sun.ra * kDeg, ds = p.sun.dec * kDeg;
    // Elongation and phase angle seen from the observer.
    const double cosPsi = std::sin(ds) * std::sin(dm) + std::cos(ds) * std::cos(dm) * std::cos(as - am);
    // Rounding can push the cosine just past ±1, where acos would give NaN.
    const double psi = std::acos(std::clamp(cosPsi, -1.0, 1.0));
    const double R = p.sun.distance, D = p.moon.distance;
    // R and D need only share a unit. At ψ = 180° i is 0 and the disc full; at ψ = 0, with the
    // Moon nearer than the Sun, i is 180° and the fraction 0.
    const double i = std::atan2(R * std::sin(psi), D - R * std::cos(psi));
    MoonIllumination m;
    m.fraction = (1 + std::cos(i)) / 2;
    m.angle = std::atan2(std::cos(ds) * std::sin(as - am),
                         std::sin(ds) * std::cos(dm) - std::cos(ds) * std::sin(dm) * std::cos(as - am));
    // Fraction of the cycle from the difference of ecliptic longitudes (0 new, 0.5 full).
    constexpr double eps = 23.4392911 * kDeg;
    auto eclLon = [&](double a, double d) {
        return std::atan2(std::sin(a) * std::cos(eps) + std::tan(d) * std::sin(eps), std::cos(a));
    };
    double f = (eclLon(am, dm) - eclLon(as, ds)) / (2 * kPi);
    // Brings the difference into one cycle: Moon at −170° and Sun at 100° give −0.75, which
    // becomes 0.25, first quarter.
    f -= std::floor(f);
    m.phase = f;
    return m;
}

MoonPhase MoonCoordinate::GetMoonPhase() const {
    // The principal phases are given a day either side of their instant.
    const double p = GetMoonIllumination().phase;
    constexpr double w = 1.0 / 29.530589;
    // remainder measures the distance around the cycle, so 0.98 lies 0.02 from new moon and counts
    // as such.
    auto near = [&](double c) { return std::fabs(std::remainder(p - c, 1.0)) <= w; };
    if (near(0.0)) return MoonPhase::NewMoon;
    if (near(0.25)) return MoonPhase::FirstQuarter;
    if (near(0.5)) return MoonPhase::FullMoon;
    if (near(0.75)) return MoonPhase::LastQuarter;
    // The principal phases must be tested first, since these ranges include their windows: 0.28 is
    // still FirstQuarter, 0.29 is WaxingGibbous.
    if (p < 0.25) return MoonPhase::WaxingCrescent;
    if (p < 0.5) return MoonPhase::WaxingGibbous;
    if (p < 0.75) return MoonPhase::WaningGibbous;
    return MoonPhase::WaningCrescent;
}

std::optional<DateTime> MoonCoordinate::MoonRise() const {
    return Crossing(lat_, lon_, LocalDayStartUtc(utc_), true);
}

std::optional<DateTime> MoonCoordinate::MoonSet() const {
    return Crossing(lat_, lon_, LocalDayStartUtc(utc_), false);
}

bool MoonCoordinate::IsMoonUp() const {
    return LimbAboveHorizon(lat_, lon_, utc_) > 0;
}
