// The app's places against PyEphem and python-sgp4 (tables made by tools/fixtures/make_astro_fixtures.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "astro/CelestialCoordinates.h"
#include "astro/SatelliteCoordinates.h"
#include "astro/Sgp4.h"
#include "astro/UtilsAstro.h"
#include "tests/astro/Fixtures.h"
#include "tools/fixtures/OmmJson.h"

#include <nlohmann/json.hpp>

using fixtures::ReadCsv;
using fixtures::Separation;

namespace {

// Keeps a running maximum together with the label of the row that produced it, so a failed limit
// can name its worst case. The comparison is strict, so the first of several equal deviations
// keeps its label, and a deviation of exactly 0 leaves the label empty.
struct Worst {
    double value = 0;
    std::string where;
    void Add(double v, const std::string& w) {
        if (v > value) {
            value = v;
            where = w;
        }
    }
};

}  // namespace

TEST(ReferenceSky, StarsWithinOneArcminute) {
    const auto rows = ReadCsv("stars.csv");
    // An empty or truncated table would leave the worst deviation at 0 and pass the limit below,
    // so the row count is asserted first.
    ASSERT_GT(rows.size(), 1000u);
    Worst worst;
    for (const auto& r : rows) {
        // The result carries altitude in x and azimuth in y, which is how it is paired with the
        // alt and az columns below.
        const glm::vec2 h = CelestialCoordinates::CalculateHorizontalCoordinatesStar(
            r.d("lon"), r.d("lat"), r.d("ra_h"), r.d("dec_deg"), r.t("utc"));
        // Separation works in degrees, so the factor 60 gives arcminutes: 0.01 degrees is stored
        // as 0.6 and passes the limit of 1.0. Measuring the angle on the sky avoids the large
        // azimuth differences that small offsets cause near the zenith.
        worst.Add(Separation(h.x, h.y, r.d("alt"), r.d("az")) * 60,
                  r.s("name") + " " + r.s("utc") + " " + r.s("lat"));
    }
    RecordProperty("worst_arcmin", std::to_string(worst.value));
    std::printf("stars: worst %.3f arcmin (%s)\n", worst.value, worst.where.c_str());
    EXPECT_LE(worst.value, 1.0) << worst.where;
}

TEST(ReferenceSky, SunPlanetsAndMoon) {
    const auto rows = ReadCsv("bodies.csv");
    ASSERT_GT(rows.size(), 1000u);
    // One maximum per body, because the limits differ by body. The first row of a name creates its
    // entry with a value of 0.
    std::map<std::string, Worst> worst;
    for (const auto& r : rows) {
        // The optional is dereferenced unchecked, so each name in the table has to be one that
        // PlanetNameFromString knows.
        const PlanetName name = *PlanetNameFromString(r.s("name"));
        PlanetPosData pd;
        CelestialCoordinates::CalculateHorizontalCoordinatesPlanets(r.d("lon"), r.d("lat"), name, r.t("utc"),
                                                                    pd);
        worst[r.s("name")].Add(Separation(pd.alt, pd.az, r.d("alt"), r.d("az")),
                               r.s("utc") + " " + r.s("lat"));
    }
    for (const auto& [name, w] : worst) {
        std::printf("%-8s worst %.4f deg (%s)\n", name.c_str(), w.value, w.where.c_str());
        // The values here are in degrees, not arcminutes as in the star test: the Moon may be off
        // by 5/60, about 0.083 degrees, and the other bodies by 0.3 degrees, which is 18
        // arcminutes.
        EXPECT_LE(w.value, name == "MOON" ? 5.0 / 60 : 0.3) << name << " " << w.where;
    }
}

TEST(ReferenceSky, CometsAndAsteroidsNearEpoch) {
    const auto rows = ReadCsv("minor.csv");
    ASSERT_GT(rows.size(), 100u);
    std::map<std::string, Worst> worst;
    for (const auto& r : rows) {
        PlanetPosData pd;
        // Both kinds share the q_or_a column, which goes into the same argument position of either
        // call. The asteroid call also takes M ahead of the epoch; the comet call has no such
        // argument, so the two lists must not be swapped.
        if (r.s("kind") == "comet")
            CelestialCoordinates::CalculateCometPosition(r.d("lon"), r.d("lat"), r.d("q_or_a"), r.d("e"),
                                                         r.d("i"), r.d("node"), r.d("peri"), r.d("epoch_jd"),
                                                         r.t("utc"), pd);
        else
            CelestialCoordinates::CalculateAsteroidPosition(r.d("lon"), r.d("lat"), r.d("q_or_a"), r.d("e"),
                                                            r.d("i"), r.d("node"), r.d("peri"), r.d("M"),
                                                            r.d("epoch_jd"), r.t("utc"), pd);
        worst[r.s("name")].Add(Separation(pd.alt, pd.az, r.d("alt"), r.d("az")), r.s("utc"));
    }
    for (const auto& [name, w] : worst) {
        std::printf("%-14s worst %.4f deg (%s)\n", name.c_str(), w.value, w.where.c_str());
        EXPECT_LE(w.value, 0.1) << name << " " << w.where;
    }
}

namespace {
// Turns each object of the JSON document into a SatelliteData, in file order. A file that cannot
// be opened makes the parser throw, which fails the calling test.
std::vector<SatelliteData> ReadOmm(const std::string& file) {
    std::ifstream in(fixtures::Path(file));
    const auto j = nlohmann::json::parse(in);
    std::vector<SatelliteData> out;
    for (const auto& o : j) out.push_back(SatelliteFromOmm(o));
    return out;
}
}  // namespace

TEST(ReferenceSky, SatellitesSeenFromThePlace) {
    const auto sats = ReadOmm("satellites_omm.json");
    const auto rows = ReadCsv("satellites.csv");
    ASSERT_FALSE(rows.empty());
    // Three separate comparisons: sep is the place in the observer's sky in arcminutes, teme the
    // propagated position in metres, and nearEarthEphem the sky place against PyEphem in
    // arcminutes.
    Worst sep, teme, nearEarthEphem;
    for (const auto& r : rows) {
        const int norad = int(r.d("norad"));
        const auto it = std::find_if(sats.begin(), sats.end(),
                                     [&](const SatelliteData& s) { return s.NORAD_CAT_ID == norad; });
        // Has to stay ahead of the first use of the iterator: a row whose number is not in the
        // JSON would otherwise dereference end().
        ASSERT_NE(it, sats.end());
        const DateTime epoch = *SatelliteCoordinates::ParseEpochTime(it->EPOCH);
        // The table gives minutes after the satellite's own epoch. The sky calculation needs them
        // as a date, while the propagator further down takes the same number directly.
        const DateTime t = epoch + TimeSpan::FromMinutes(r.d("minutes"));
        PlanetPosData pd;
        std::string err;
        const auto h =
            SatelliteCoordinates::CalculateSatellitePositionFromTLE(r.d("lon"), r.d("lat"), *it, t, pd, &err);
        ASSERT_TRUE(h.has_value()) << err;
        // The label joins number and offset, as in "25544 +90", since one satellite can appear at
        // several times.
        sep.Add(Separation(pd.alt, pd.az, r.d("alt"), r.d("az")) * 60, r.s("norad") + " +" + r.s("minutes"));
        // PyEphem's own model agrees with the published one for near-Earth orbits only.
        if (it->MEAN_MOTION > 6.4)
            nearEarthEphem.Add(Separation(pd.alt, pd.az, r.d("ephem_alt"), r.d("ephem_az")) * 60,
                               r.s("norad"));
        // The propagation itself against python-sgp4, in metres.
        const auto m = Sgp4::Create(*SatelliteCoordinates::Elements(*it));
        // A model that cannot be created ends the test here, before the pointer access below.
        ASSERT_TRUE(m.has_value());
        double p[3], v[3];
        // The time is minutes since epoch, so the column goes in unconverted and no rounding of a
        // calendar date enters this comparison.
        m->Propagate(r.d("minutes"), p, v);
        // Positions are in kilometres, so the factor 1000 gives metres: a miss of 0.0005 km counts
        // as 0.5 m against the limit of 1.0.
        const double d = std::hypot(p[0] - r.d("teme_x"), p[1] - r.d("teme_y"), p[2] - r.d("teme_z")) * 1000;
        teme.Add(d, r.s("norad") + " +" + r.s("minutes"));
    }
    // A record whose EPOCH does not parse fails on its own, with a reason.
    SatelliteData bad = sats.front();
    // The rest of the record is a copy of a good one, so the failure can be traced to this field
    // alone.
    bad.EPOCH = "yesterday";
    PlanetPosData pd;
    std::string why;
    EXPECT_FALSE(SatelliteCoordinates::CalculateSatellitePositionFromTLE(
        0, 0, bad, DateTime::Make(2018, 1, 21), pd, &why));
    // The message has to name the offending field, not just be non-empty.
    EXPECT_NE(why.find("EPOCH"), std::string::npos);
    // From the elements alone (no drag) the ISS stays within a few kilometres of the full model over an
    // orbit.
    const SatelliteData& iss = *std::find_if(sats.begin(), sats.end(),
                                             [](const SatelliteData& s) { return s.NORAD_CAT_ID == 25544; });
    // 90 minutes is roughly one revolution of the ISS. Both calculations below use the same
    // instant and the same observer, so only the models differ.
    const DateTime e = *SatelliteCoordinates::ParseEpochTime(iss.EPOCH), t = e + TimeSpan::FromMinutes(90);
    PlanetPosData full, bare;
    ASSERT_TRUE(SatelliteCoordinates::CalculateSatellitePositionFromTLE(116.38, 39.9, iss, t, full));
    // This overload receives the epoch and the mean elements as plain numbers. It has no drag
    // argument, which is the difference being measured against the full record.
    ASSERT_TRUE(SatelliteCoordinates::CalculateSatellitePosition(
        116.38, 39.9, e, iss.MEAN_MOTION, iss.ECCENTRICITY, iss.INCLINATION, iss.RA_OF_ASC_NODE,
        iss.ARG_OF_PERICENTER, iss.MEAN_ANOMALY, t, bare));
    // The limit is in degrees and compares directions as seen by the observer, not distances along
    // the orbit.
    EXPECT_LT(Separation(full.alt, full.az, bare.alt, bare.az), 0.2);
    std::printf("satellites: worst %.3f arcmin from the place (%s); TEME worst %.3f m (%s)\n", sep.value,
                sep.where.c_str(), teme.value, teme.where.c_str());
    std::printf("near-Earth satellites against PyEphem: worst %.3f arcmin (%s)\n", nearEarthEphem.value,
                nearEarthEphem.where.c_str());
    // The limits are checked after the figures have been printed, so a failing run still shows all
    // three worst cases.
    EXPECT_LE(sep.value, 1.0) << sep.where;
    EXPECT_LE(nearEarthEphem.value, 1.0) << nearEarthEphem.where;
    EXPECT_LE(teme.value, 1.0) << teme.where;
}

TEST(ReferenceSky, RiseAndSet) {
    const auto rows = ReadCsv("riseset.csv");
    ASSERT_GT(rows.size(), 500u);
    std::map<std::string, Worst> worst;
    int compared = 0;
    for (const auto& r : rows) {
        const std::string name = r.s("name");
        // The observer's place is static state of UtilsAstro, not an argument of
        // CheckVisibilityChanges. It must be set for each row before that call, or the row would
        // be computed for the previous row's place. The last values stay in force after the test.
        UtilsAstro::m_Latitude = float(r.d("lat"));
        UtilsAstro::m_Longitude = float(r.d("lon"));
        const DateTime t = r.t("utc");
        std::optional<DateTime> rise, set;
        if (auto pn = PlanetNameFromString(name)) {
            for (const auto& c : UtilsAstro::CheckVisibilityChanges(t, *pn)) {
                // Changes may hold several events of a kind. The first change to visible is taken
                // as the rise and the first change to invisible as the set, whichever of the two
                // comes first.
                if (c.IsVisible && !rise) rise = c.Time;
                if (!c.IsVisible && !set) set = c.Time;
            }
        } else {
            continue;  // stars: see the observer-frame tests (they turn with the sphere)
        }
        // In minutes, and the same figures as the final limits below: 5 for the Moon, 2 for the
        // other bodies.
        const double tol = name == "MOON" ? 5.0 : 2.0;
        // Compares one event with the reference column named by key. An ASSERT inside a lambda
        // leaves only the lambda, so a missing rise still lets the set of the same row be checked.
        // With an empty reference, a Moon event must lie more than 1440 - 5 = 1435 minutes after
        // the start.
        auto check = [&](const std::string& key, const std::optional<DateTime>& mine) {
            const std::string ref = r.s(key);
            if (ref.empty()) {
                // None within 24 h for the reference: ours may only find one within the tolerance of the end.
                if (mine)
                    EXPECT_GT((*mine - t).TotalMinutes(), 24 * 60 - tol)
                        << name << " " << key << " " << r.s("utc");
                return;
            }
            ASSERT_TRUE(mine.has_value()) << name << " " << key << " " << r.s("utc") << " lat " << r.s("lat");
            // The absolute value treats early and late alike: an event 1.5 minutes before the
            // reference counts the same as one 1.5 minutes after it.
            const double dm = std::fabs((*mine - *DateTime::Parse(ref)).TotalMinutes());
            worst[name].Add(dm, key + " " + r.s("utc") + " lat " + r.s("lat"));
            // Counts just the events that both sides have; rows skipped as stars and empty
            // reference entries add nothing.
            ++compared;
        };
        check("rise", rise);
        check("set", set);
    }
    // The row count at the top cannot show how many rows were skipped, so this makes sure that
    // enough events were really compared.
    EXPECT_GT(compared, 1000);
    for (const auto& [name, w] : worst) {
        std::printf("%-8s rise/set worst %.2f min (%s)\n", name.c_str(), w.value, w.where.c_str());
        EXPECT_LE(w.value, name == "MOON" ? 5.0 : 2.0) << name << " " << w.where;
    }
}
