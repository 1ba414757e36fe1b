// The named-star table against PyEphem's bright stars (an independent reduction of Hipparcos).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "data/DataManager.h"
#include "data/GameTables.h"
#include "support/LogSinkCapture.h"

namespace {

struct Reference {
    std::string name;
    double raHours, decDeg, vmag;
    std::string spectral;
};

// Reads one star per line after dropping the header. The columns are taken by position: name,
// right ascension in hours, declination in degrees, magnitude, spectral type. The fields are split
// at plain commas without quoting, and std::stod throws on a value that is not a number.
std::vector<Reference> LoadReference() {
    std::ifstream in(std::string(ORVANTA_TEST_DIR) + "/fixtures/bright_stars.csv");
    std::vector<Reference> out;
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::stringstream ss(line);
        Reference r;
        std::string ra, dec, mag;
        std::getline(ss, r.name, ',');
        std::getline(ss, ra, ',');
        std::getline(ss, dec, ',');
        std::getline(ss, mag, ',');
        std::getline(ss, r.spectral, ',');
        r.raHours = std::stod(ra);
        r.decDeg = std::stod(dec);
        r.vmag = std::stod(mag);
        out.push_back(r);
    }
    return out;
}

// Spherical law of cosines, with right ascension in hours (15 degrees each) and declination in
// degrees. On the equator a difference of 0.001 h is 0.015 degrees, giving 0.9 arcminutes. The
// clamp matters for nearly equal places, where rounding can push the cosine just past 1 and acos
// would return NaN.
double SeparationArcmin(double ra1h, double dec1, double ra2h, double dec2) {
    const double d2r = M_PI / 180.0;
    const double a1 = ra1h * 15 * d2r, a2 = ra2h * 15 * d2r, d1 = dec1 * d2r, dd2 = dec2 * d2r;
    const double c = std::sin(d1) * std::sin(dd2) + std::cos(d1) * std::cos(dd2) * std::cos(a1 - a2);
    return std::acos(std::clamp(c, -1.0, 1.0)) / d2r * 60.0;
}

}  // namespace

TEST(BrightStars, PositionsMagnitudesAndTypesAgreeWithReference) {
    LogSinkCapture log;
    // The table singleton used below is filled by this call, so it must come first.
    ASSERT_TRUE(DataManager::Instance().Init(std::string(ORVANTA_ASSETS_DIR) + "/csv.byte").ok);
    const auto& stars = Game::DataConstellationManager::Instance();
    const auto reference = LoadReference();
    ASSERT_EQ(reference.size(), 115u);
    int matched = 0, sameClass = 0;
    for (const auto& ref : reference) {
        const auto row = stars.GetDataByALIAS(ref.name);
        // Names unknown to the table are skipped here and limited by the matched count after the
        // loop.
        if (!row) continue;
        ++matched;
        // Proper motion over the 8.75 years between the two epochs stays well below this.
        EXPECT_LT(SeparationArcmin(row->RA, row->DEC, ref.raHours, ref.decDeg), 1.0) << ref.name;
        EXPECT_NEAR(row->ApparentMagnitude, ref.vmag, 0.15) << ref.name;
        // Adds 1 when the first letters agree, so "G2V" matches "G5". A star without a reference
        // type counts as a mismatch.
        sameClass += !ref.spectral.empty() && row->Spectrum.substr(0, 1) == ref.spectral.substr(0, 1);
    }
    EXPECT_GE(matched, 100);
    // Nine in ten in integer arithmetic: 105 matches need 945 / 10 = 94 agreements.
    EXPECT_GE(sameClass, matched * 9 / 10);
    // The manager outlives this test, so the loaded tables are dropped for the tests that follow.
    DataManager::Instance().ResetAll();
}
