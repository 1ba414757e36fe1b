// Pure maths of the sky layers: HD star kernel twin, picture registration, RA means,
// star sizes and fades, nebula and grid levels.
#include <cmath>

#include <gtest/gtest.h>

#include "astro/CelestialCoordinates.h"
#include "sky/ConstellationLine.h"
#include "sky/HdStarKernel.h"
#include "sky/HdStarManager.h"
#include "sky/MeshGrid.h"
#include "sky/NebulaManager.h"
#include "sky/SkyMath.h"
#include "sky/StarManager.h"

namespace {
// Reference places from PyEphem (tests/astro/fixtures/stars.csv): apparent alt/az.
struct RefStar {
    const char* name;
    // Right ascension is in hours, the other three in degrees: Vega's 18.6156 h is 279.234
    // degrees. A negative altitude is below the horizon; such stars are kept because the matrix
    // must hold for the whole sphere.
    double raH, decDeg, alt, az;
};
// 2025-01-01T00:00:00Z, latitude 39.9, longitude 116.38.
const RefStar kRef2025[] = {
    {"Polaris", 2.53, 89.264, 39.281511, 359.874116},     {"Vega", 18.6156, 38.7837, 42.937086, 70.259561},
    {"Arcturus", 14.261, 19.1825, 68.996440, 188.126878}, {"Sirius", 6.7525, -16.716, -30.227900, 273.015966},
    {"Acrux", 12.4433, -63.099, -15.923049, 193.659769},
};
DateTime Utc(int y, int mo, int d, int h, int mi) {
    return DateTime::Make(y, mo, d, h, mi, 0);
}
}  // namespace

// Longitude comes before latitude. Both are doubles, so swapped arguments would still compile.
hdstars::Mat3d MatrixAt(double lon, double lat, DateTime t) {
    return CelestialCoordinates::J2000ToHorizonMatrix(lon, lat, t);
}

TEST(HdStarKernel, MatrixPlacesStarsWhereTheReferenceSays) {
    const auto m = MatrixAt(116.38, 39.9, Utc(2025, 1, 1, 0, 0));
    for (const auto& s : kRef2025) {
        // The radius 777 has no effect on the result, since only the angle between the two vectors
        // is compared. That angle is in degrees, and times 3600 it becomes arcseconds.
        const glm::vec3 got = hdstars::StarPosition(m, 777, s.raH, s.decDeg);
        const glm::vec3 want = skymath::AltAzToScene(s.alt, s.az, 777);
        // A rotation cannot hold annual aberration (<= 20.5"): 25" allowed.
        EXPECT_LT(skymath::AngleDeg(got, want) * 3600.0, 25.0) << s.name;
    }
}

// Compares two code paths with each other, so only the right ascension and declination of the
// table are used; its altitudes and azimuths hold for another time and place. The latitudes cover
// both hemispheres, the equator and the far north.
TEST(HdStarKernel, CpuTwinMatchesTheStarConversionOfTheCatalogueStars) {
    const DateTime t = Utc(2031, 6, 15, 9, 45);
    for (double lat : {-33.87, 0.0, 39.9, 78.22}) {
        const auto m = MatrixAt(151.21, lat, t);
        for (const auto& s : kRef2025) {
            const glm::vec2 aa =
                CelestialCoordinates::CalculateHorizontalCoordinatesStar(151.21, lat, s.raH, s.decDeg, t);
            const glm::vec3 cat = skymath::AltAzToScene(aa.x, aa.y, 777);
            EXPECT_LT(skymath::AngleDeg(hdstars::StarPosition(m, 777, s.raH, s.decDeg), cat) * 3600.0, 25.0)
                << s.name << " lat " << lat;
        }
    }
}

TEST(HdStarKernel, GroupsAndSizes) {
    // Groups hold 64 stars and are rounded up: 64 fit in one, 65 need two. An empty set still
    // gives one group.
    EXPECT_EQ(hdstars::GroupCount(64), 1);
    EXPECT_EQ(hdstars::GroupCount(65), 2);
    EXPECT_EQ(hdstars::GroupCount(0), 1);
    EXPECT_FLOAT_EQ(HdStarManager::SizeByMagnitude(-6), 1.0f);
    EXPECT_FLOAT_EQ(HdStarManager::SizeByMagnitude(25), 0.0f);
    // Agrees with the inverse in HdStarDrawTest.cpp, m = (1 - size) / 0.04 - 5: a size of 0.8
    // gives 0.2 / 0.04 - 5 = 0.
    EXPECT_NEAR(HdStarManager::SizeByMagnitude(0), 0.8f, 1e-6);
}

TEST(ConstellationPicture, ThreePointFitMapsImagePointsOntoSkyPoints) {
    const std::array<glm::vec2, 3> uv = {glm::vec2(0.2f, 0.8f), glm::vec2(0.7f, 0.6f), glm::vec2(0.4f, 0.1f)};
    const std::array<glm::vec3, 3> v = {glm::vec3(-10, 5, 1), glm::vec3(12, 3, -2), glm::vec3(1, -9, 0.5f)};
    for (int i = 0; i < 3; ++i) {
        // The fit must return its own three anchor points exactly, apart from rounding.
        const glm::vec3 p = ConstellationTexturePos::InterpolatePosition(uv[i], uv, v);
        EXPECT_NEAR(glm::distance(p, v[i]), 0.0f, 1e-4f);
    }
    // The corners run around the quad, so 0 and 2 are opposite, as are 1 and 3. In a parallelogram
    // the diagonals share a midpoint, which makes the two sums equal.
    const auto corners = ConstellationTexturePos::FullTextureCorners(uv, v);
    // A flat quad: the fourth corner closes the parallelogram.
    EXPECT_NEAR(glm::distance(corners[0] + corners[2], corners[1] + corners[3]), 0.0f, 1e-3f);
}

TEST(ConstellationPicture, DegenerateTriangleGivesZeroAndFalse) {
    glm::mat4 m(0.0f), inv;
    // `inv` is given no value above, so the zeros checked next must have been written by the
    // failing call.
    EXPECT_FALSE(ConstellationTexturePos::Matrix4x4Inverse(m, inv));
    EXPECT_EQ(inv, glm::mat4(0.0f));
    // These three image points lie on one line and span no area, so no unique fit exists and the
    // result is the zero vector.
    const std::array<glm::vec2, 3> uv = {glm::vec2(0.1f, 0.1f), glm::vec2(0.2f, 0.2f), glm::vec2(0.3f, 0.3f)};
    const std::array<glm::vec3, 3> v = {glm::vec3(1), glm::vec3(2), glm::vec3(3)};
    EXPECT_EQ(ConstellationTexturePos::InterpolatePosition({0.5f, 0.5f}, uv, v), glm::vec3(0));
    glm::mat4 a(1.0f);
    a[1][0] = 2;  // row 0, column 1
    a[2][1] = 3;
    ASSERT_TRUE(ConstellationTexturePos::Matrix4x4Inverse(a, inv));
    // Only the upper left 3x3 part takes part in the product. The two entries off the diagonal
    // make the matrix asymmetric, so a transposed inverse would not pass.
    const glm::mat4 prod = glm::mat4(glm::mat3(a)) * inv;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(prod[c][r], c == r ? 1.0f : 0.0f, 1e-6f);
}

TEST(RightAscensionMean, TakenOnTheCircle) {
    struct Case {
        std::vector<double> ra;
        double mean;
    };
    // Cases across 0 degrees are where a plain mean goes wrong: it gives 180 for {350, 10} and 121
    // for {359, 1, 3}.
    const Case cases[] = {
        {{350, 10}, 0},          {{359, 1, 3}, 1},  {{10, 20, 30}, 20},
        {{340, 350, 20, 10}, 0}, {{180, 190}, 185}, {{0, 180}, 90},  // opposite: plain mean kept
    };
    for (const auto& c : cases) {
        const double m = skymath::CircularMeanDeg(c.ra);
        // Folds the difference so that 0 and 360 count as equal: a result of 360 against 0 gives
        // (360 + 180) mod 360 - 180 = 0.
        const double diff = std::fmod(std::fabs(m - c.mean) + 180.0, 360.0) - 180.0;
        EXPECT_NEAR(diff, 0, 1e-9) << c.ra.size() << " got " << m;
    }
}

TEST(StarField, SizeFontAndAlphaByMagnitude) {
    EXPECT_FLOAT_EQ(StarManager::ScaleByMagnitude(-8), StarManager::ScaleByMagnitude(-5));
    EXPECT_FLOAT_EQ(StarManager::ScaleByMagnitude(-5), 1.0f);
    EXPECT_FLOAT_EQ(StarManager::ScaleByMagnitude(12), StarManager::ScaleByMagnitude(9));
    // Magnitude 9 is 14 steps above -5, each lowering the scale by 0.94 / 25 = 0.0376, which
    // leaves about 0.474. Fainter stars keep that value.
    EXPECT_NEAR(StarManager::ScaleByMagnitude(9), 1 + 14 * (0.06 - 1) / 25, 1e-6);
    EXPECT_EQ(StarManager::FontSizeByMagnitude(-5), 80);
    EXPECT_EQ(StarManager::FontSizeByMagnitude(9), 58);
    EXPECT_EQ(StarManager::FontSizeByMagnitude(20), 58);
    // Night, daylight with a narrow view, daylight with a wide view, the stars-only look.
    EXPECT_FLOAT_EQ(StarManager::StarAlpha(-0.5f, 60, false), 1);
    EXPECT_FLOAT_EQ(StarManager::StarAlpha(0.8f, 4, false), 1);
    EXPECT_FLOAT_EQ(StarManager::StarAlpha(0.8f, 11, false), 0);
    EXPECT_NEAR(StarManager::StarAlpha(0.05f, 60, false), 0.5f, 1e-6);
    // Half the field of view drives this fade: 7 / 2 = 3.5 gives 1 - 1.5 / 3 = 0.5. By the same
    // formula a view of 4 gives 1, and 11 falls below zero and is held at 0.
    EXPECT_NEAR(StarManager::StarAlpha(0.8f, 7, false), 1 - (3.5f - 2) / 3, 1e-6);
    EXPECT_FLOAT_EQ(StarManager::StarAlpha(0.8f, 60, true), 1);
}

// A picture's credit mark is not part of the nebula's name; tiles keep being told apart.
TEST(Nebulae, NamesComeFromThePicturesWithoutTheirCreditMarks) {
    // Some stems must come back unchanged: one that is nothing but a mark, since removing it would
    // leave no name, and endings that belong to the name. A hyphen alone does not start a mark, as
    // "n869-884" shows.
    const struct {
        const char* stem;
        const char* name;
    } cases[] = {{"m1dumont", "m1"},           {"m51-vasey", "m51"},
                 {"n185-dss", "n185"},         {"n2419-sdss", "n2419"},
                 {"p47847-sdss2", "p47847"},   {"n2903oleg", "n2903"},
                 {"n3690h", "n3690"},          {"n869-884spano", "n869-884"},
                 {"sh2-188-vasey", "sh2-188"}, {"m42", "m42"},
                 {"u6253", "u6253"},           {"vasey", "vasey"},
                 {"smc-ha", "smc-ha"},         {"velasnr", "velasnr"}};
    for (const auto& c : cases) EXPECT_EQ(NebulaManager::DesignationOf(c.stem), c.name) << c.stem;
}

TEST(Nebulae, FadeByView) {
    EXPECT_FLOAT_EQ(NebulaManager::AlphaByView(60), 0);
    EXPECT_FLOAT_EQ(NebulaManager::AlphaByView(10), 0);
    // Halfway between the ends of the fade: (10 - 7.5) / 5 = 0.5.
    EXPECT_FLOAT_EQ(NebulaManager::AlphaByView(7.5f), 0.5f);
    EXPECT_FLOAT_EQ(NebulaManager::AlphaByView(5), 1);
    EXPECT_FLOAT_EQ(NebulaManager::AlphaByView(1), 1);
}

TEST(Grid, LevelsAndPositions) {
    struct Lv {
        int deg, level;
    };
    // The coarsest matching step decides: 20 is also a multiple of 10 and 5 but gets level 1, 30
    // gets 2 and -15 gets 3. Negative degrees follow the same rule.
    for (const Lv c :
         {Lv{-20, 1}, Lv{0, 1}, Lv{20, 1}, Lv{360, 1}, Lv{-15, 3}, Lv{1, 4}, Lv{30, 2}, Lv{-89, 4}})
        EXPECT_EQ(MeshGrid::LevelOf(c.deg), c.level) << c.deg;
    struct Vis {
        float view;
        int levels;
    };
    // Each limit belongs to the narrower side: 25.01 still shows one level, 25 already two.
    for (const Vis c : {Vis{60, 1}, Vis{25.01f, 1}, Vis{25, 2}, Vis{12.01f, 2}, Vis{12, 3}, Vis{5.01f, 3},
                        Vis{5, 4}, Vis{1, 4}})
        EXPECT_EQ(MeshGrid::VisibleLevels(c.view), c.levels) << c.view;
    const glm::vec3 p = MeshGrid::GetPosition(30, 40, 776);
    EXPECT_NEAR(glm::length(p), 776, 1e-3);
    const glm::vec2 back = MeshGrid::GetAngle(p);
    EXPECT_NEAR(back.x, 30, 1e-4);
    EXPECT_NEAR(back.y, 40, 1e-4);
    // The first angle comes back as 300 and not as -60, and a radius of 1 serves as well as 776.
    EXPECT_NEAR(MeshGrid::GetAngle(MeshGrid::GetPosition(300, -10, 1)).x, 300, 1e-4);
}
