// The shipped IAU boundaries and the point-in-constellation lookup: every place of the PyEphem
// table (tools/fixtures/make_constellation_fixture.py) in the constellation PyEphem names, the
// rings round the poles, and damaged files refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <erfa.h>
#include <erfam.h>

#include "astro/Precession.h"
#include "data/ConstellationBounds.h"
#include "data/DataAssets.h"

namespace {

// Loads the boundary file shipped with the assets. The function returns a value, so it cannot use
// ASSERT macros; it records a failure and returns empty bounds instead, and lookups in those then
// fail in the calling test.
ConstellationBounds Shipped() {
    std::string error;
    const auto bytes =
        DataAssets::ReadFile(std::filesystem::path(ORVANTA_ASSETS_DIR) / "constellation_bounds.bin", error);
    if (!bytes) {
        ADD_FAILURE() << error;
        return {};
    }
    auto bounds = ConstellationBounds::Parse(*bytes, error);
    if (!bounds) ADD_FAILURE() << error;
    return bounds ? *bounds : ConstellationBounds{};
}

TEST(ConstellationBounds, EveryPlaceLiesWherePyEphemPutsIt) {
    const ConstellationBounds bounds = Shipped();
    // Stops at once when loading failed, instead of reporting a wrong constellation for each row.
    ASSERT_EQ(bounds.rings().size(), 89u);
    std::ifstream in(std::string(ORVANTA_TEST_DIR) + "/fixtures/constellations.csv");
    std::string line;
    std::getline(in, line);
    int rows = 0;
    std::map<std::string, int> wrong;
    while (std::getline(in, line)) {
        std::stringstream ss(line);
        std::string name, ra, dec, abbr;
        std::getline(ss, name, ',');
        std::getline(ss, ra, ',');
        std::getline(ss, dec, ',');
        std::getline(ss, abbr, ',');
        // The rings are drawn in coordinates of equinox B1875, so the table's place has to be
        // precessed before the lookup. Without this step, places close to a boundary could land in
        // the neighbouring constellation.
        const RaDecDeg b = PrecessToB1875(std::stod(ra), std::stod(dec));
        const std::string got = bounds.Find(b.ra, b.dec);
        if (got != abbr) {
            // Counted under the constellation PyEphem expects, not the one found.
            ++wrong[abbr];
            ADD_FAILURE() << name << " (" << ra << ", " << dec << "): " << got << ", PyEphem " << abbr;
        }
        ++rows;
    }
    // Without a minimum, a missing or empty table would pass with nothing compared.
    EXPECT_GT(rows, 2500);
    EXPECT_TRUE(wrong.empty());
}

TEST(ConstellationBounds, KnownPlacesAndThePoles) {
    const ConstellationBounds bounds = Shipped();
    // The poles are the hard cases, because a ring around a pole covers every right ascension. The
    // places at RA 0 and 359.99 test the wrap: precession takes RA 0 back to about 358.4, across
    // the seam.
    const struct {
        const char* what;
        double raDeg, decDeg;  // J2000
        const char* abbr;
    } cases[] = {
        {"M42", 83.822, -5.391, "Ori"},      {"Sirius", 101.287, -16.716, "CMa"},
        {"Polaris", 37.955, 89.264, "UMi"},  {"north pole", 0, 90, "UMi"},
        {"south pole", 0, -90, "Oct"},       {"sigma Oct", 317.195, -88.956, "Oct"},
        {"RA 0 in Pisces", 0.0, 5.0, "Psc"}, {"RA 359.99 in Pegasus", 359.99, 20.0, "Peg"},
    };
    for (const auto& c : cases) {
        const RaDecDeg b = PrecessToB1875(c.raDeg, c.decDeg);
        EXPECT_EQ(bounds.Find(b.ra, b.dec), c.abbr) << c.what;
    }
}

TEST(ConstellationBounds, PlacesAreTakenBackToB1875) {
    // Against PyEphem's precession (degrees).
    const struct {
        double ra, dec, ra1875, dec1875;
    } cases[] = {{0, 0, 358.398979, -0.696039}, {83.822, -5.391, 82.286760, -5.475181}};
    for (const auto& c : cases) {
        const RaDecDeg b = PrecessToB1875(c.ra, c.dec);
        // One arcsecond, expressed in degrees.
        EXPECT_NEAR(b.ra, c.ra1875, 1.0 / 3600);
        EXPECT_NEAR(b.dec, c.dec1875, 1.0 / 3600);
    }
    // A place of the equinox of 2050 comes to the same B1875 place as its J2000 one.
    const double jd2050 = kJdJ2000 + 50 * 365.25;
    double m[3][3], p[3], q[3], ra = 0, dec = 0;
    // Builds the input by an independent route: the matrix leads from J2000 to the 2050 equinox,
    // the direction becomes a unit vector, is rotated, and is turned back into angles. ERFA works
    // in radians throughout.
    eraPmat76(jd2050, 0, m);
    eraS2c(83.822 * ERFA_DD2R, -5.391 * ERFA_DD2R, p);
    eraRxp(m, p, q);
    eraC2s(q, &ra, &dec);
    // eraC2s returns a right ascension between -pi and pi, so eraAnp brings it into 0 to 2 pi
    // first. The third argument names the equinox of the input; the call below omits it for a
    // J2000 place.
    const RaDecDeg viaDate = PrecessToB1875(eraAnp(ra) * ERFA_DR2D, dec * ERFA_DR2D, jd2050);
    const RaDecDeg direct = PrecessToB1875(83.822, -5.391);
    // Much tighter than the comparison with PyEphem, since both ways should differ by rounding
    // alone.
    EXPECT_NEAR(viaDate.ra, direct.ra, 1e-7);
    EXPECT_NEAR(viaDate.dec, direct.dec, 1e-7);
}

TEST(ConstellationBounds, DamagedFilesAreRefused) {
    // A square of 10 degrees with one known inside and one known outside place. A place in no ring
    // gives an empty name, not an error.
    ConstellationBounds good({{"Tst", {{10, 10}, {20, 10}, {20, 20}, {10, 20}}}});
    EXPECT_EQ(good.Find(15, 15), "Tst");
    EXPECT_EQ(good.Find(25, 15), "");
    const std::vector<uint8_t> bytes = good.Serialize();
    std::string error;
    // The undamaged bytes must parse, or the refusals below would prove nothing about the damage.
    ASSERT_TRUE(ConstellationBounds::Parse(bytes, error)) << error;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // Each case starts from good bytes and spoils one thing, so a check dropped from Parse shows
    // up under its own label.
    cases.push_back({"empty", {}});
    cases.push_back({"cut short", std::vector<uint8_t>(bytes.begin(), bytes.end() - 3)});
    auto extra = bytes;
    extra.push_back(0);
    cases.push_back({"bytes after the end", extra});
    auto magic = bytes;
    magic[0] = 'X';
    cases.push_back({"not the format", magic});
    auto huge = bytes;
    // Four bytes of 0xff read as 4,294,967,295 in either byte order, far more rings than the few
    // bytes that follow could hold.
    huge[4] = huge[5] = huge[6] = huge[7] = 0xff;  // ring count
    cases.push_back({"absurd ring count", huge});
    auto corners = bytes;
    corners[12] = 2;  // the ring's corner count: fewer than three
    cases.push_back({"two corners", corners});
    // The constructor and Serialize accept a declination of 95, which makes it possible to write
    // such a file; the refusal has to come from Parse.
    auto offSky = ConstellationBounds({{"Bad", {{10, 10}, {20, 10}, {20, 95}}}}).Serialize();
    cases.push_back({"a corner off the sky", offSky});
    for (const auto& c : cases) {
        // Cleared so that a message left by the previous case cannot satisfy the check below.
        error.clear();
        EXPECT_FALSE(ConstellationBounds::Parse(c.bytes, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

}  // namespace
