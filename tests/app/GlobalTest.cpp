// Global's texts, colours, horizontal coordinates and per-day flag.
#include <cmath>
#include <limits>

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/base/Global.h"
#include "engine/core/Log.h"

using apptest::D;

namespace {

struct TextCase {
    const char* what;
    std::string got;
    std::string want;
};

TEST(GlobalText, FormattingHelpersTable) {
    const std::string q = "\"";
    const TextCase cases[] = {
        {"negative angle has no plus sign", Global::FloatToAngleString(-12.5f, true, "0.00"),
         "-12° 30' 0.00" + q},
        {"positive angle with sign", Global::FloatToAngleString(12.5f, true, "0.00"), "+12° 30' 0.00" + q},
        {"positive angle without sign", Global::FloatToAngleString(12.5f, false, "0.00"), "12° 30' 0.00" + q},
        {"zero has no sign", Global::FloatToAngleString(0.0f, true, "0.00"), "0° 0' 0.00" + q},
        {"seconds with the caller's pattern", Global::FloatToAngleString(23.4392911f, false, "0.0"),
         "23° 26' 21.4" + q},
        {"F1 pattern", Global::FloatToAngleString(23.4392911f, false, "F1"), "23° 26' 21.4" + q},
        {"small negative declination keeps its sign", Global::RaDecToString(5.5f, -0.5f),
         "5h 30m 0s    -0° 30' 0.00" + q},
        {"declination exactly 0 has no sign", Global::RaDecToString(5.5f, 0.0f),
         "5h 30m 0s    0° 0' 0.00" + q},
        {"positive declination", Global::RaDecToString(12.25f, 45.75f), "12h 15m 0s    +45° 45' 0.00" + q},
        {"two-line form", Global::RaDecToString2(5.5f, -0.5f),
         "RA: 5h 30m 0s\n" + std::string(22, ' ') + "DEC:-0° 30' 0.00" + q},
        {"hour angle", Global::getHourAngle(97.5), "6h 30m 0.0s"},
        {"hour angle with seconds", Global::getHourAngle(0.125), "0h 0m 30.0s"},
        {"upper-case first letter", Global::UppercaseFirstLetter("sirius"), "Sirius"},
        {"non-letter start unchanged", Global::UppercaseFirstLetter("3c 273"), "3c 273"},
        {"empty unchanged", Global::UppercaseFirstLetter(""), ""},
        {"non-ASCII start unchanged", Global::UppercaseFirstLetter("天狼星"), "天狼星"},
        {"pattern 0.##", Global::FormatNumber(2.5, "0.##"), "2.5"},
        {"pattern 0.00 rounds", Global::FormatNumber(2.345678, "0.00"), "2.35"},
        {"pattern 00", Global::FormatNumber(7, "00"), "07"},
        {"pattern N2 groups", Global::FormatNumber(12345.678, "N2"), "12,345.68"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_TRUE(Global::StringContainsNumber("M31"));
    EXPECT_FALSE(Global::StringContainsNumber("Vega"));
}

struct ColorCase {
    const char* what;
    glm::vec4 got;
    glm::vec3 want;  // after the mix toward white
};

TEST(GlobalColor, SpectralAndBvTable) {
    auto mix = [](float c) { return c + (1 - c) * 0.7f; };
    const ColorCase cases[] = {
        {"lower-case g2V uses row G",
         Global::GetColorFromSpectralType("g2V"),
         {1, mix(235.0f / 255.0f), mix(4.0f / 255.0f)}},
        {"B row", Global::GetColorFromSpectralType("B9"), {mix(0.7f), mix(0.9f), 1}},
        {"M row", Global::GetColorFromSpectralType("M1III"), {1, mix(0.4f), mix(0.4f)}},
        {"A is white", Global::GetColorFromSpectralType("A0"), {1, 1, 1}},
        {"X is white", Global::GetColorFromSpectralType("X"), {1, 1, 1}},
        {"empty is white", Global::GetColorFromSpectralType(""), {1, 1, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.got.r, c.want.r, 1e-5) << c.what;
        EXPECT_NEAR(c.got.g, c.want.g, 1e-5) << c.what;
        EXPECT_NEAR(c.got.b, c.want.b, 1e-5) << c.what;
        EXPECT_EQ(c.got.a, 1.0f) << c.what;
    }
}

// Colour by B-V follows the star's temperature: hot blue-white, the Sun near white, cool giants
// orange-red (the 70 per cent mix toward white is kept).
TEST(GlobalColor, BvColourFollowsTemperature) {
    const glm::vec4 spica = Global::BVToColor(-0.23f), rigel = Global::BVToColor(-0.03f);
    const glm::vec4 sun = Global::BVToColor(0.65f), betelgeuse = Global::BVToColor(1.85f);
    EXPECT_GT(spica.b, spica.r);
    EXPECT_GT(rigel.b, rigel.r);
    EXPECT_GT(betelgeuse.r, betelgeuse.b + 0.1f);
    EXPECT_GT(betelgeuse.r, betelgeuse.g);
    for (int i = 0; i < 3; ++i) EXPECT_GT(sun[i], 0.95f) << i;  // white after the mix
    // Never green: green never exceeds both red and blue.
    for (float bv = -0.5f; bv <= 2.5f; bv += 0.05f) {
        const glm::vec4 c = Global::BVToColor(bv);
        EXPECT_FALSE(c.g > c.r + 1e-4f && c.g > c.b + 1e-4f) << bv;
        EXPECT_EQ(c.a, 1.0f);
        for (int i = 0; i < 3; ++i) EXPECT_GE(c[i], 0.7f - 1e-6f);
    }
}

TEST(GlobalSky, MeridianGivesAzimuthWithoutTurn) {
    // At J2000.0 noon the sidereal angle is 280.46063232421875 + longitude: choose the longitude
    // so that it is exactly 270 degrees, and an object at 18 h stands on the meridian.
    const double lon = 270.0 - 280.46063232421875;
    const DateTime t = D(2000, 1, 1, 12);
    const AzAltHa south = Global::GetAzAltHa(lon, 40, 18, 20, t);
    EXPECT_FLOAT_EQ(south.ha, 0.0f);
    EXPECT_NEAR(south.alt, 70.0f, 1e-4);
    EXPECT_NEAR(south.az, 180.0f, 1e-3);
    const AzAltHa north = Global::GetAzAltHa(lon, 40, 18, 60, t);
    EXPECT_NEAR(north.alt, 70.0f, 1e-4);
    EXPECT_FALSE(std::isnan(north.az));
    EXPECT_NEAR(north.az, 0.0f, 1e-2);
}

// The sidereal rate is the single-precision value of 360.98564736629 degrees a day, as given:
// it drifts from the true rate by 9.4e-6 degrees a day, so the tolerance grows with the days
// from J2000 (about 5 arcminutes in 2026).
TEST(GlobalSky, AgreesWithErfaWithinTheFloatRateDrift) {
    struct Case {
        double lon, lat, raH, decD;
        DateTime t;
    } cases[] = {
        {116.38, 39.9, 6.752, -16.716, D(2000, 3, 30, 14, 0)},    // Sirius from Beijing
        {-70.4, -24.6, 18.6156, 38.7837, D(2001, 6, 21, 3, 30)},  // Vega from the Atacama
        {0.0, 51.48, 2.5303, 89.2641, D(2000, 1, 1, 22, 15)},     // Polaris from Greenwich
        {151.2, -33.9, 14.66, -60.83, D(1999, 9, 9, 9, 9)},       // Alpha Centauri from Sydney
        {116.38, 39.9, 6.752, -16.716, D(2026, 12, 30, 14, 0)},
    };
    for (const auto& c : cases) {
        const double days = std::fabs((c.t - D(2000, 1, 1, 12)).TotalDays());
        const double tol = 1.0 / 60 + 9.4e-6 * days;  // degrees
        const AzAltHa got = Global::GetAzAltHa(c.lon, c.lat, c.raH, c.decD, c.t);
        // Reference: ERFA's sidereal time and hour-angle conversion (UT1 taken as UTC).
        double d1, d2;
        eraDtf2d("UTC", c.t.Year(), c.t.Month(), c.t.Day(), c.t.Hour(), c.t.Minute(), c.t.Second(), &d1, &d2);
        const double gmst = eraGmst06(d1, d2, d1, d2);
        const double ha = eraAnp(gmst + c.lon * ERFA_DD2R - c.raH * 15 * ERFA_DD2R);
        double az, el;
        eraHd2ae(ha, c.decD * ERFA_DD2R, c.lat * ERFA_DD2R, &az, &el);
        EXPECT_NEAR(got.alt, el * ERFA_DR2D, tol);
        double dAz = std::fmod(std::fabs(got.az - az * ERFA_DR2D), 360.0);
        dAz = std::min(dAz, 360 - dAz) * std::cos(el);
        EXPECT_LT(dAz, tol);
        double dHa = std::fmod(std::fabs(got.ha - ha * ERFA_DR2D), 360.0);
        EXPECT_LT(std::min(dHa, 360 - dHa), tol);
    }
}

TEST(GlobalSky, RotationFromForwardAndUp) {
    const glm::quat q = Global::RotationFromForwardAndUp({0, 0, 1}, {0, 1, 0});
    EXPECT_NEAR(std::fabs(q.w), 1.0f, 1e-6);
    const glm::quat r = Global::RotationFromForwardAndUp({1, 0, 0}, {0, 1, 0});
    const glm::vec3 f = r * glm::vec3(0, 0, 1);
    EXPECT_NEAR(f.x, 1.0f, 1e-6);
    EXPECT_NEAR(Global::Remap(5, 0, 10, 100, 200), 150.0f, 1e-5);
    EXPECT_NEAR(Global::Remap(20, 0, 10, 100, 200), 300.0f, 1e-5);  // not limited
}

TEST(GlobalDay, FirstFlagPerDayFollowsTheLocalDay) {
    apptest::TempPrefs prefs;
    {
        apptest::ScopedTz tz("CST-8");                    // UTC+8
        apptest::FixedClock clock(D(2026, 3, 1, 15, 0));  // 23:00 local on 1 March
        EXPECT_FALSE(Global::FirstFlagPerDay());
        EXPECT_TRUE(Global::FirstFlagPerDay());
        clock.Set(D(2026, 3, 1, 16, 30));  // 00:30 local on 2 March
        EXPECT_FALSE(Global::FirstFlagPerDay());
        EXPECT_TRUE(Global::FirstFlagPerDay());
        EXPECT_EQ(engine::Prefs::GetString("2026|3|2"), "1");
    }
    {
        apptest::ScopedTz tz("UTC0");  // the same moment is still 1 March in UTC
        apptest::FixedClock clock(D(2026, 3, 1, 16, 30));
        EXPECT_TRUE(Global::FirstFlagPerDay());
    }
}

TEST(GlobalPlace, LatLonDefaultsAndTruncation) {
    apptest::TempPrefs prefs;
    EXPECT_EQ(Global::GetLat(), 39);
    EXPECT_EQ(Global::GetLon(), 116);
    engine::Prefs::SetFloat("latitude", -33.87f);
    engine::Prefs::SetFloat("longitude", -0.9f);
    EXPECT_EQ(Global::GetLat(), -33);
    EXPECT_EQ(Global::GetLon(), 0);
}

// A damaged place (not finite, or off the globe) never reaches the int conversion: the default
// place stands in for both halves, with one log line naming the file per damaged place.
TEST(GlobalPlace, DamagedStoredPlaceGivesTheDefaultPlaceAndOneLine) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float lat, lon;
        int wantLat, wantLon;
    } cases[] = {
        {nan, 10, 39, 116},     {10, inf, 39, 116},      {-inf, 10, 39, 116},  {90.5f, 10, 39, 116},
        {10, -180.5f, 39, 116}, {3e38f, 3e38f, 39, 116}, {-90, 180, -90, 180}, {90, -180, 90, -180},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lat << ", " << c.lon);
        apptest::TempPrefs prefs;
        engine::Prefs::SetFloat("latitude", c.lat);
        engine::Prefs::SetFloat("longitude", c.lon);
        engine::LogCapture log;
        EXPECT_EQ(Global::GetLat(), c.wantLat);
        EXPECT_EQ(Global::GetLon(), c.wantLon);
        EXPECT_EQ(Global::GetLat(), c.wantLat);
        const bool damaged = c.wantLat == 39;
        EXPECT_EQ(log.Count("prefs.json"), damaged ? 1 : 0);
    }
}

}  // namespace
