// Prints what the app computes for a UTC time and a place, to hold against another ephemeris.
//   ephemeris --utc 2025-01-01T00:00:00Z --lat 39.9 --lon 116.38 --body MARS
//   ephemeris --utc ... --lat ... --lon ... --ra 6.7525 --dec -16.716     (J2000 star: hours, degrees)
//   ephemeris --utc ... --lat ... --lon ... --omm element_set.json       (a satellite, OMM JSON)
// One labelled value a line, degrees throughout: ra, dec (apparent topocentric, equator of date),
// alt, az (topocentric, no refraction, azimuth from north through east), distance (AU), and the
// next rise and set within a day as UTC times.
#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

#include "astro/CelestialCoordinates.h"
#include "astro/SatelliteCoordinates.h"
#include "astro/SkyFrame.h"
#include "astro/UtilsAstro.h"
#include "tools/fixtures/OmmJson.h"

namespace {

std::string Utc(const std::optional<DateTime>& t) {
    return t ? t->ToString("yyyy-MM-ddTHH:mm:ss'Z'") : std::string("none");
}

void Print(const PlanetPosData& p, const std::optional<DateTime>& rise, const std::optional<DateTime>& set) {
    fmt::print("ra {:.6f}\ndec {:.6f}\nalt {:.6f}\naz {:.6f}\ndistance {:.9f}\nrise {}\nset {}\n", p.ra,
               p.dec, p.alt, p.az, p.distance, Utc(rise), Utc(set));
}

// Accepts either one object or an array, of which only the first element is used.
std::optional<SatelliteData> ReadOmm(const std::string& path, std::string& err) {
    std::ifstream in(path);
    if (!in) {
        err = "cannot read " + path;
        return std::nullopt;
    }
    // With exceptions turned off, bad JSON gives a discarded value. That is neither array nor
    // object, so it ends in the error below.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_array() && !j.empty()) j = j[0];
    if (!j.is_object()) {
        err = path + " is not an OMM JSON object";
        return std::nullopt;
    }
    return SatelliteFromOmm(j);
}

}  // namespace

// Sets up place and time, then serves one kind of target and returns. Exit code 2 means unusable
// input, 1 a satellite position that could not be computed.
int main(int argc, char** argv) {
    CLI::App app{"Sky positions as the app computes them"};
    std::string utcText, body, omm;
    double lat = 0, lon = 0;
    std::optional<double> ra, dec;
    app.add_option("--utc", utcText, "UTC time, ISO 8601")->required();
    app.add_option("--lat", lat, "latitude, degrees north")->required();
    app.add_option("--lon", lon, "longitude, degrees east")->required();
    auto* b = app.add_option("--body", body, "SUN, MERCURY ... PLUTO, MOON");
    auto* r = app.add_option("--ra", ra, "J2000 right ascension, hours");
    app.add_option("--dec", dec, "J2000 declination, degrees");
    auto* o = app.add_option("--omm", omm, "satellite element set, OMM JSON file");
    // The three targets shut each other out on the command line. A lone --ra or --dec is caught
    // further down.
    b->excludes(r)->excludes(o);
    r->excludes(o);
    CLI11_PARSE(app, argc, argv);

    const auto utc = DateTime::Parse(utcText);
    if (!utc) {
        fmt::print(stderr, "ephemeris: --utc \"{}\" is not an ISO 8601 time\n", utcText);
        return 2;
    }
    // UtilsAstro keeps the observer and the clock in static members. The rise and set calls below
    // are not given the place, so this must be set before them.
    UtilsAstro::m_Latitude = float(lat);
    UtilsAstro::m_Longitude = float(lon);
    UtilsAstro::_Time = *utc;
    UtilsAstro::_TimeOffset = {};
    UtilsAstro::Radius = 777;

    if (!body.empty()) {
        const auto name = PlanetNameFromString(body);
        if (!name) {
            fmt::print(stderr, "ephemeris: unknown body \"{}\"\n", body);
            return 2;
        }
        PlanetPosData p;
        CelestialCoordinates::CalculateHorizontalCoordinatesPlanets(lon, lat, *name, *utc, p);
        std::optional<DateTime> rise, set;
        // Keeps the first change of each kind. For a body that is already up, the set can come
        // before the rise.
        for (const auto& c : UtilsAstro::CheckVisibilityChanges(*utc, *name)) {
            if (c.IsVisible && !rise) rise = c.Time;
            if (!c.IsVisible && !set) set = c.Time;
        }
        Print(p, rise, set);
        return 0;
    }
    if (ra || dec) {
        if (!ra || !dec) {
            fmt::print(stderr, "ephemeris: --ra and --dec go together\n");
            return 2;
        }
        // Turns hours and degrees into a unit vector, with x towards right ascension 0 and z
        // towards the north pole. An hour is 15 degrees, so 6.7525 h becomes 101.2875 degrees
        // before the factor k makes it radians.
        constexpr double k = 3.14159265358979323846 / 180.0;
        const double u[3] = {std::cos(*dec * k) * std::cos(*ra * 15 * k),
                             std::cos(*dec * k) * std::sin(*ra * 15 * k), std::sin(*dec * k)};
        const skyframe::Horizontal h = skyframe::FromDirectionJ2000(skyframe::MomentAt(*utc), {lat, lon}, u);
        PlanetPosData p{h.raDeg, h.decDeg, 0, h.azDeg, h.altDeg, h.haDeg};
        std::optional<DateTime> rise, set;
        DateTime rr, ss;
        if (UtilsAstro::NextRiseSet(UtilsAstro::AltAz2Position(float(h.altDeg), float(h.azDeg)), rr, ss)) {
            // An event more than 24 hours ahead is left empty and prints as "none".
            if ((rr - *utc).TotalHours() <= 24) rise = rr;
            if ((ss - *utc).TotalHours() <= 24) set = ss;
        }
        Print(p, rise, set);
        return 0;
    }
    if (!omm.empty()) {
        std::string err;
        const auto sat = ReadOmm(omm, err);
        if (!sat) {
            fmt::print(stderr, "ephemeris: {}\n", err);
            return 2;
        }
        PlanetPosData p;
        if (!SatelliteCoordinates::CalculateSatellitePositionFromTLE(lon, lat, *sat, *utc, p, &err)) {
            fmt::print(stderr, "ephemeris: {}\n", err);
            return 1;
        }
        // Passes are minutes long: look every 20 s over the next day, narrowed to a second.
        std::optional<DateTime> rise, set;
        // A time for which no position can be computed counts as far below the horizon, so the
        // search goes on instead of stopping.
        auto altAt = [&](DateTime t) {
            PlanetPosData q;
            return SatelliteCoordinates::CalculateSatellitePositionFromTLE(lon, lat, *sat, t, q) ? q.alt
                                                                                                 : -90.0;
        };
        DateTime t0 = *utc;
        bool up0 = altAt(t0) > 0;
        // 180 steps of 20 s make an hour, so 24 * 180 = 4320 steps cover 86400 s, one day. The
        // loop ends early once both events are found.
        for (int i = 1; i <= 24 * 180 && !(rise && set); ++i) {
            const DateTime t1 = *utc + TimeSpan::FromSeconds(20.0 * i);
            const bool up1 = altAt(t1) > 0;
            if (up1 != up0) {
                // Halves the step in which the state changed: lo keeps the old state and hi the
                // new one. The gap goes 20, 10, 5, 2.5, 1.25, 0.625 s, so five rounds are enough.
                // hi is reported, a moment at which the satellite has already risen or set.
                DateTime lo = t0, hi = t1;
                while ((hi - lo) > TimeSpan::FromSeconds(1)) {
                    // Adding half the difference to lo avoids summing two large tick counts.
                    const DateTime mid{lo.Ticks + (hi.Ticks - lo.Ticks) / 2};
                    ((altAt(mid) > 0) == up1 ? hi : lo) = mid;
                }
                if (up1 && !rise) rise = hi;
                if (!up1 && !set) set = hi;
            }
            // This sample becomes the start of the next step, so each time on the grid is computed
            // once.
            t0 = t1;
            up0 = up1;
        }
        Print(p, rise, set);
        return 0;
    }
    // Reached only when no target was given.
    fmt::print(stderr, "ephemeris: give --body, --ra/--dec or --omm\n");
    return 2;
}
