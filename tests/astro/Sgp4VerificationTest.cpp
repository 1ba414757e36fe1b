// SGP4 against the standard verification set (SGP4-VER.TLE with the expected states of tcppver.out,
// as shipped with python-sgp4, MIT licence).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "astro/Sgp4.h"
#include "tests/astro/Fixtures.h"

TEST(Sgp4Verification, EveryStateWithinOneMetre) {
    // The order matters: the second file is matched to this list by position, because a lookup by
    // number would be ambiguous for the number that appears twice.
    std::vector<Sgp4Elements> sets;  // in file order (one number appears twice)
    {
        std::ifstream in(fixtures::Path("SGP4-VER.TLE"));
        std::string l1, l2;
        while (std::getline(in, l1)) {
            // Lines that do not start with '1' are passed over. The matching second line is read
            // right after its first, so it never meets this filter.
            if (l1.empty() || l1[0] != '1') continue;
            ASSERT_TRUE(std::getline(in, l2));
            // Anything past column 69, the length of a TLE line, is cut off before parsing; min
            // leaves a shorter line as it is.
            const auto el = Sgp4::ParseTle(l1, l2.substr(0, std::min<size_t>(l2.size(), 69)));
            ASSERT_TRUE(el.has_value()) << l1;
            sets.push_back(*el);
        }
    }
    ASSERT_EQ(sets.size(), 33u);

    std::ifstream in(fixtures::Path("tcppver.out"));
    std::string line;
    // Holds the model for the block being read. Each header replaces it, and the state rows that
    // follow belong to it until the next header.
    std::optional<Sgp4> model;
    int satnum = 0, states = 0, skippedSats = 0;
    size_t next = 0;
    double worstR = 0, worstV = 0;
    std::string worstWhere;
    while (std::getline(in, line)) {
        std::istringstream ss(line);
        if (line.find("xx") != std::string::npos) {
            ss >> satnum;
            ASSERT_LT(next, sets.size());
            // Checks that both files are still in step; one set missing from either would
            // otherwise compare states with the wrong satellite.
            ASSERT_EQ(sets[next].satnum, satnum);
            Sgp4::Error err;
            // next moves on even when the model cannot be created, so the following header still
            // meets its own set.
            model = Sgp4::Create(sets[next++], &err);
            if (!model) ++skippedSats;  // the set's own expectation: it cannot be started
            continue;
        }
        double t, r[3], v[3];
        // A row needs seven leading numbers: the time in minutes, three position and three
        // velocity components. Further columns are ignored, and lines with fewer numbers are
        // skipped.
        if (!(ss >> t >> r[0] >> r[1] >> r[2] >> v[0] >> v[1] >> v[2])) continue;
        if (!model) continue;
        double p[3], w[3];
        const Sgp4::Error e = model->Propagate(t, p, w);
        // Decayed is accepted because the table has such states too; the vectors are compared in
        // that case as well, so Propagate must fill them.
        EXPECT_TRUE(e == Sgp4::Error::None || e == Sgp4::Error::Decayed) << satnum << " at " << t;
        // Kilometres to metres, and in the next line km/s to m/s.
        const double dr = std::hypot(p[0] - r[0], p[1] - r[1], p[2] - r[2]) * 1000.0;
        const double dv = std::hypot(w[0] - v[0], w[1] - v[1], w[2] - v[2]) * 1000.0;
        if (dr > worstR) {
            worstR = dr;
            worstWhere = std::to_string(satnum) + " t=" + std::to_string(t);
        }
        worstV = std::max(worstV, dv);
        ++states;
    }
    std::printf("verification: %d states, worst %.6f m, %.6f m/s (%s); %d sets refuse to start\n", states,
                worstR, worstV, worstWhere.c_str(), skippedSats);
    // Guards against a table whose rows were mostly skipped, which would leave both maxima near 0
    // and pass.
    EXPECT_GT(states, 600);
    EXPECT_LE(worstR, 1.0) << worstWhere;
    // In m/s, so the velocity may differ by at most one millimetre per second.
    EXPECT_LE(worstV, 0.001);
    EXPECT_LE(skippedSats, 1);
}

TEST(Sgp4Verification, RadiusOfALowOrbit) {
    // 15.5 revolutions a day: a ≈ 6,795 km (about 4.5e-5 AU); a circular orbit keeps that radius.
    Sgp4Elements el;
    el.epochJd = 2460000.5;
    el.meanMotion = 15.5;
    el.inclinationDeg = 51.6;
    auto m = Sgp4::Create(el);
    ASSERT_TRUE(m.has_value());
    for (double t : {0.0, 23.0, 47.0, 90.0}) {
        double r[3], v[3];
        ASSERT_EQ(m->Propagate(t, r, v), Sgp4::Error::None);
        // The 25 km margin leaves room for the small periodic changes in radius that the model
        // adds to a circular orbit.
        EXPECT_NEAR(std::hypot(r[0], r[1], r[2]), 6795, 25) << t;
        // The same radius in astronomical units: 6795 / 149597870.7 is about 4.54e-5, inside the
        // margin of 0.1e-5 around 4.5e-5.
        EXPECT_NEAR(std::hypot(r[0], r[1], r[2]) / 149597870.7, 4.5e-5, 0.1e-5);
    }
}

TEST(Sgp4Verification, ErrorsAreReportedNotThrown) {
    Sgp4Elements el;
    el.meanMotion = 15.5;
    // An eccentricity of 1 or more is not a closed orbit. The mean motion is valid here, so this
    // is the one reason to refuse.
    el.eccentricity = 1.2;
    Sgp4::Error err = Sgp4::Error::None;
    EXPECT_FALSE(Sgp4::Create(el, &err).has_value());
    EXPECT_EQ(err, Sgp4::Error::MeanEccentricity);
    // The eccentricity is repaired before the mean motion is broken; otherwise the earlier error
    // could hide the one expected next.
    el.eccentricity = 0.001;
    el.meanMotion = 0;
    EXPECT_FALSE(Sgp4::Create(el, &err).has_value());
    EXPECT_EQ(err, Sgp4::Error::MeanMotion);
    // A heavily dragged low orbit decays: later times report it instead of a position.
    el.meanMotion = 16.2;
    el.bstar = 0.01;
    auto m = Sgp4::Create(el, &err);
    ASSERT_TRUE(m.has_value());
    double r[3], v[3];
    // 20 * 1440 is 28,800 minutes, or 20 days. Creation succeeds and the failure shows only at
    // this time; the kind of error is left open.
    EXPECT_NE(m->Propagate(20 * 1440.0, r, v), Sgp4::Error::None);
    EXPECT_FALSE(Sgp4::ParseTle("1 garbage", "2 garbage").has_value());
}
