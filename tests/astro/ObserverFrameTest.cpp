// The observer frame: place, sky time, the turning star sphere, conversions, rise/set texts, the Moon.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <glm/gtc/quaternion.hpp>

#include "astro/CelestialCoordinates.h"
#include "astro/HourAngleCalculator.h"
#include "astro/ScreenToSky.h"
#include "astro/UtilsAstro.h"
#include "support/LogSinkCapture.h"
#include "tests/astro/Fixtures.h"

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

// Sets TZ for the scope of a test and restores it.
class ScopedTz {
public:
    explicit ScopedTz(const char* tz) {
        // The old value is copied before setenv can invalidate it. An unset TZ leaves m_old empty,
        // so the destructor removes the variable again rather than leaving an empty one, which the
        // C library treats differently.
        if (const char* old = std::getenv("TZ")) m_old = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTz() {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> m_old;
};

struct Place {
    float lat, lon;
};

// Puts the observer at p through the same path as a stored place: the hook answers "latitude" with
// the latitude and any other key with the longitude. The hooks must be set before Init, which
// reads them. UtilsAstro keeps its state in statics shared by the tests, so a test that depends on
// the place or time has to set it first.
void InitAt(Place p, DateTime utc) {
    AstroHooks h;
    h.LoadFloat = [p](const std::string& key) -> std::optional<float> {
        return key == "latitude" ? p.lat : p.lon;
    };
    UtilsAstro::SetHooks(h);
    UtilsAstro::Init(777, utc);
}

// Uses cross and dot products in double: the tests below resolve 0.1′, which acos of a float dot
// product near 1 can't.
double AngleDeg(glm::vec3 a, glm::vec3 b) {
    const glm::dvec3 x = glm::normalize(glm::dvec3(a)), y = glm::normalize(glm::dvec3(b));
    return std::atan2(glm::length(glm::cross(x, y)), glm::dot(x, y)) / kDeg;
}

// Gives the scene position of a star, with right ascension in hours and declination in degrees.
// Note the order: CelestialCoordinates takes longitude first, while Place and SetLatLon have
// latitude first.
glm::vec3 StarPos(double raH, double decDeg, Place p, DateTime t) {
    const glm::vec2 h =
        CelestialCoordinates::CalculateHorizontalCoordinatesStar(p.lon, p.lat, raH, decDeg, t);
    return UtilsAstro::AltAz2Position(h.x, h.y);
}

// Right ascension in hours and declination in degrees. Two entries lie within about a degree of
// the celestial poles, where right ascension and azimuth are most sensitive, and the last is the
// origin of both coordinates.
const double kStars[][2] = {{6.7525, -16.716}, {2.530, 89.264},    {6.399, -52.696},    {18.6156, 38.7837},
                            {14.261, 19.1825}, {12.4433, -63.099}, {21.1467, -88.9565}, {0.0, 0.0}};

const DateTime kT0 = DateTime::Make(2025, 3, 14, 13, 37, 0);

}  // namespace

struct RotationCase {
    Place start;
    double hours;
    Place now;
};

// Lays the stars out once for the start place and time, then turns them with the one quaternion
// and compares each with a position computed afresh for the new place and time. This proves that
// the layout needn't be rebuilt when time passes or the observer moves.
TEST(ObserverFrame, StarSphereFollowsSiderealTimeEverywhere) {
    const RotationCase cases[] = {
        {{39.9f, 116.38f}, 1, {39.9f, 116.38f}},      // the default place, an hour on
        {{-33.87f, 151.21f}, 1, {-33.87f, 151.21f}},  // south of the equator
        {{0.0f, -78.5f}, 1, {0.0f, -78.5f}},          // on it
        {{-77.85f, 166.67f}, 6, {-77.85f, 166.67f}},
        {{78.22f, 15.65f}, 24, {78.22f, 15.65f}},
        {{39.9f, 116.38f}, 0, {31.23f, 121.47f}},   // Beijing -> Shanghai
        {{-33.87f, 151.21f}, 3, {39.9f, 116.38f}},  // across the equator, later
        {{39.9f, 116.38f}, 24 * 30, {64.15f, -21.94f}},
    };
    for (const auto& c : cases) {
        InitAt(c.start, kT0);
        std::vector<glm::vec3> laidOut;
        // Laid out at m_StartTime because the rotation is counted from that moment; another time
        // here would show up as a constant error.
        for (const auto& s : kStars) laidOut.push_back(StarPos(s[0], s[1], c.start, UtilsAstro::m_StartTime));
        // Called only for a real move, so the cases that stay put test the turning by time alone.
        if (c.now.lat != c.start.lat || c.now.lon != c.start.lon) UtilsAstro::SetLatLon(c.now.lat, c.now.lon);
        const DateTime t = kT0 + TimeSpan::FromHours(c.hours);
        // An empty second argument means no time travel: the sky takes t as it is.
        UtilsAstro::Step(t, std::nullopt);
        double worst = 0;
        for (size_t i = 0; i < laidOut.size(); ++i) {
            const glm::vec3 turned = UtilsAstro::EarchQuaternion * laidOut[i];
            worst = std::max(worst, AngleDeg(turned, StarPos(kStars[i][0], kStars[i][1], c.now, t)));
        }
        // Only the drift of the aberration (≈ 0.2′ a month) separates the turned sphere from a fresh layout.
        EXPECT_LT(worst * 60, c.hours > 48 ? 0.5 : 0.1)
            << "start " << c.start.lat << " hours " << c.hours << " now " << c.now.lat;
    }
}

TEST(ObserverFrame, DefaultPlaceAndStoredPlace) {
    // Without a LoadFloat hook there is no stored place to read, so Init has to fall back to the
    // default one.
    UtilsAstro::SetHooks({});
    UtilsAstro::Init(777, kT0);
    EXPECT_FLOAT_EQ(UtilsAstro::Latitude(), 39.9f);
    EXPECT_FLOAT_EQ(UtilsAstro::Longitude(), 116.38f);
    EXPECT_FLOAT_EQ(UtilsAstro::Radius, 777.0f);

    std::map<std::string, float> saved;
    std::vector<std::pair<float, float>> told;
    AstroHooks h;
    h.SaveFloat = [&](const std::string& k, float v) { saved[k] = v; };
    h.PlaceChanged = [&](float a, float b) { told.emplace_back(a, b); };
    UtilsAstro::SetHooks(h);
    UtilsAstro::Init(777, kT0);
    // Init itself announces the place once, so a listener knows it before any SetLatLon.
    ASSERT_EQ(told.size(), 1u);
    // Right after a change to the start place the offset rotation is the identity.
    UtilsAstro::SetLatLon(39.9f, 116.38f);
    const glm::quat q = UtilsAstro::m_OffsetQuaternion;
    // q and -q are the same rotation, so w may be 1 or -1 for the identity.
    EXPECT_NEAR(std::fabs(q.w), 1.0, 1e-6);
    UtilsAstro::SetLatLon(-12.5f, 130.8f);
    // Saved under the same key that InitAt answers, which is how a place survives to the next
    // Init.
    EXPECT_FLOAT_EQ(saved["latitude"], -12.5f);
    EXPECT_FLOAT_EQ(saved["longitude"], 130.8f);
    EXPECT_EQ(told.back(), std::make_pair(-12.5f, 130.8f));
    // The earth axis points to the pole's altitude (the latitude) in the north or south.
    const glm::vec2 axis = UtilsAstro::Position2AltAz(UtilsAstro::EarthAxis * UtilsAstro::Radius);
    EXPECT_NEAR(axis.x, -12.5, 0.5);  // south of the equator the north pole stands below the horizon
    // The azimuth of due north may come out as 0 or just under 360; remainder folds both to near
    // 0.
    EXPECT_NEAR(std::remainder(axis.y, 360.0f), 0.0, 1.0);
}

TEST(ObserverFrame, TimeTravelUsesTheMachineZone) {
    InitAt({39.9f, 116.38f}, kT0);
    {
        ScopedTz tz("Asia/Shanghai");
        // The second argument is a wall-clock time in the machine's zone: 20:00 in Shanghai
        // (UTC+8) becomes 12:00 UTC. The conversion happens inside Step, so the ScopedTz must
        // still be alive here.
        UtilsAstro::Step(kT0, DateTime::Make(2025, 1, 1, 20, 0, 0));
        EXPECT_EQ(UtilsAstro::_Time, DateTime::Make(2025, 1, 1, 12, 0, 0));
    }
    {
        ScopedTz tz("America/New_York");  // daylight saving in July: UTC−4
        UtilsAstro::Step(kT0, DateTime::Make(2025, 7, 1, 20, 0, 0));
        EXPECT_EQ(UtilsAstro::_Time, DateTime::Make(2025, 7, 2, 0, 0, 0));
    }
    // Leaving time travel takes the sky straight back to the real time passed in.
    UtilsAstro::Step(kT0, std::nullopt);
    EXPECT_EQ(UtilsAstro::_Time, kT0);
    UtilsAstro::_TimeOffset = TimeSpan::FromHours(5);
    EXPECT_EQ(UtilsAstro::SkyTime(), kT0 + TimeSpan::FromHours(5));
    // The offset is static and would carry over into later tests.
    UtilsAstro::_TimeOffset = {};
}

TEST(ObserverFrame, SceneConversions) {
    LogSinkCapture log;
    InitAt({39.9f, 116.38f}, kT0);
    const float R = UtilsAstro::Radius;
    // The tolerance is a thousandth of the radius, 0.777 units.
    auto near = [](glm::vec3 a, glm::vec3 b) { return glm::length(a - b) < 1e-3f * 777; };
    // These three fix the scene's axes: z points north, x east and y up, with azimuth counted from
    // north through east.
    EXPECT_TRUE(near(UtilsAstro::AltAz2Position(0, 0), {0, 0, R}));
    EXPECT_TRUE(near(UtilsAstro::AltAz2Position(0, 90), {R, 0, 0}));
    EXPECT_TRUE(near(UtilsAstro::AltAz2Position(90, 123), {0, R, 0}));
    // An altitude above 90 is clamped, not carried over the zenith: 100 becomes 90. There the
    // azimuth no longer matters, so -30 and 330 meet in one point.
    EXPECT_TRUE(near(UtilsAstro::AltAz2Position(100, -30), UtilsAstro::AltAz2Position(90, 330)));
    // A NaN altitude yields the north point of the horizon and a log line, so no NaN reaches the
    // scene.
    EXPECT_TRUE(near(UtilsAstro::AltAz2Position(NAN, 10), {0, 0, R}));
    ASSERT_FALSE(log.lines.empty());
    // rfind with position 0 tests for a prefix; the values that follow are left open.
    EXPECT_EQ(log.lines.back().rfind("AltAz2Position received invalid parameters: alt=", 0), 0u);
    for (float h : {-90.0f, -45.0f, 0.0f, 30.0f, 89.0f})
        for (float A : {0.0f, 45.0f, 180.0f, 270.0f, 359.5f}) {
            const glm::vec2 r = UtilsAstro::Position2AltAz(UtilsAstro::AltAz2Position(h, A));
            EXPECT_NEAR(r.x, h, 1e-3);
            // Straight down, at -90, each azimuth gives the same point, so it can't be recovered
            // and isn't compared. Remainder treats 359.5 and -0.5 as equal.
            if (std::fabs(h) < 89.5f) EXPECT_NEAR(std::remainder(r.y - A, 360.0f), 0.0f, 1e-3);
        }
    const glm::vec2 f = UtilsAstro::GetRaDec(UtilsAstro::EarthForward);
    // Right ascension is in hours, so it wraps at 24: 23.99999 counts as near 0.
    EXPECT_NEAR(std::remainder(f.x, 24.0f), 0.0f, 1e-4);
    EXPECT_NEAR(f.y, 0.0f, 1e-3);
    EXPECT_NEAR(UtilsAstro::GetRaDec(UtilsAstro::EarthAxis).y, 90.0f, 1e-2);
    // A J2000 point and back through the scene.
    const glm::vec2 ad = UtilsAstro::RaDec2AltAz(6.7525f, -16.716f, {});
    const glm::vec2 rd = UtilsAstro::AltAz2Radec(ad.x, ad.y);
    EXPECT_NEAR(rd.x, 6.7525, 1e-3);
    EXPECT_NEAR(rd.y, -16.716, 1e-2);
    EXPECT_NEAR(UtilsAstro::FieldOfView(2, 1), 90.0f, 1e-4);
    // At 0.5 the first round gives the midpoints (1, 1, 0) and (3, 1, 0), the second their
    // midpoint (2, 1, 0).
    EXPECT_EQ(UtilsAstro::DeCasteljauAlgorithm({{0, 0, 0}, {2, 2, 0}, {4, 0, 0}}, 0.5f), glm::vec3(2, 1, 0));
    // A point at hour angle 90° (west of the meridian) has an azimuth between 180 and 360.
    const double lst = CelestialCoordinates::LocalSiderealDegrees(kT0, 116.38);
    // Hour angle is sidereal time minus right ascension, so a right ascension of lst - 90 degrees,
    // divided by 15 for hours, puts the point at 90°.
    const glm::vec2 west =
        CelestialCoordinates::CalculateHorizontalCoordinatesStar(116.38, 39.9, (lst - 90) / 15, 10, kT0);
    EXPECT_GT(west.y, 180.0f);
    EXPECT_LT(west.y, 360.0f);
}

TEST(ObserverFrame, ScreenToSkyInvertsTheStarConversion) {
    InitAt({-33.87f, 151.21f}, kT0);
    for (const auto& s : kStars) {
        const Place p{-33.87f, 151.21f};
        const glm::vec2 h =
            CelestialCoordinates::CalculateHorizontalCoordinatesStar(p.lon, p.lat, s[0], s[1], kT0);
        double ra, dec;
        // Latitude comes before longitude here, the reverse of the forward call above.
        ScreenToSky::CalculateEquatorialCoordinates(h.x, h.y, p.lat, p.lon, kT0, ra, dec);
        // Aberration (≤ 20″) is not undone.
        EXPECT_NEAR(dec, s[1], 0.01);
        // Near a pole a small shift on the sky is a large change in right ascension, so the limit
        // grows by 1/cos(dec): about 0.022° at -63.1. Beyond 85° the comparison is left out and
        // declination alone is checked.
        if (std::fabs(s[1]) < 85)
            EXPECT_NEAR(std::remainder((ra - s[0]) * 15, 360.0), 0.0, 0.01 / std::cos(s[1] * kDeg));
        // The second argument is the far point minus the ray's start at (0, 0, -10), so the ray
        // aims exactly at the star's point. At such distances the start's offset of 10 units
        // vanishes within the tolerance.
        const glm::dvec2 viaRay = ScreenToSky::RayToRaDec(
            {0, 0, -10}, glm::dvec3(UtilsAstro::AltAz2Position(h.x, h.y)) * 1e6 + glm::dvec3(0, 0, 10), 1e9,
            p.lat, p.lon, kT0);
        EXPECT_NEAR(viaRay.y, dec, 1e-3);
    }
}

TEST(ObserverFrame, FiniteAtZenithPolesAndMeridian) {
    // At the poles cos(lat) is 0, and for the stars at ±90 cos(dec) is 0, so a formula that
    // divides by either would yield NaN or infinity. A star in the zenith also has no azimuth of
    // its own.
    for (float lat : {90.0f, -90.0f, 0.0f}) {
        InitAt({lat, 0.0f}, kT0);
        for (const auto& s : {std::pair{0.0, 90.0}, std::pair{0.0, -90.0}, std::pair{12.0, 0.0}}) {
            const glm::vec2 h =
                CelestialCoordinates::CalculateHorizontalCoordinatesStar(0, lat, s.first, s.second, kT0);
            EXPECT_TRUE(std::isfinite(h.x) && std::isfinite(h.y));
            const auto texts = UtilsAstro::GetIntersectionTime(UtilsAstro::AltAz2Position(h.x, h.y));
            // Even a star that never crosses the horizon must get both texts.
            EXPECT_FALSE(texts.first.empty());
            EXPECT_FALSE(texts.second.empty());
        }
        PlanetPosData pd;
        const glm::vec3 sun =
            CelestialCoordinates::CalculateHorizontalCoordinatesPlanets(0, lat, PlanetName::SUN, kT0, pd);
        EXPECT_TRUE(std::isfinite(sun.x) && std::isfinite(sun.y) && std::isfinite(pd.ha));
    }
}

TEST(ObserverFrame, StarRiseAndSetAgainstReference) {
    const auto rows = fixtures::ReadCsv("riseset.csv");
    const std::map<std::string, std::pair<double, double>> stars = {
        {"SIRIUS", {6.7525, -16.716}}, {"VEGA", {18.6156, 38.7837}}, {"CANOPUS", {6.399, -52.696}}};
    double worst = 0;
    int n = 0;
    for (const auto& r : rows) {
        auto it = stars.find(r.s("name"));
        // The table also may name bodies that aren't in the map above; they are passed over.
        if (it == stars.end()) continue;
        const Place p{float(r.d("lat")), float(r.d("lon"))};
        const DateTime t = r.t("utc");
        // Place and sky time have to match the row before NextRiseSet, which is given only a scene
        // position and takes the rest from the shared state.
        InitAt(p, t);
        const glm::vec3 pos = StarPos(it->second.first, it->second.second, p, t);
        DateTime rise, set;
        // False means that the star never crosses the horizon at this latitude; rise and set count
        // only when it is true.
        const bool crosses = UtilsAstro::NextRiseSet(pos, rise, set);
        if (r.s("rise").empty() && r.s("set").empty()) {
            // No event in the next day: it stays up or down (or the event falls just past 24 h).
            if (crosses) EXPECT_GT(std::min((rise - t).TotalHours(), (set - t).TotalHours()), 23.9);
            continue;
        }
        ASSERT_TRUE(crosses) << r.s("name") << " " << r.s("utc");
        if (!r.s("rise").empty())
            worst = std::max(worst, std::fabs((rise - r.t("rise")).TotalMinutes())), ++n;
        // The comma joins the count to the comparison under the one if, so n counts just the
        // events that were compared.
        if (!r.s("set").empty()) worst = std::max(worst, std::fabs((set - r.t("set")).TotalMinutes())), ++n;
    }
    std::printf("stars: rise/set worst %.3f min over %d events\n", worst, n);
    // Without this an unreadable table would pass: no rows leave worst at 0.
    EXPECT_GT(n, 100);
    EXPECT_LE(worst, 2.0);
}

TEST(ObserverFrame, RiseAndSetTexts) {
    // The texts show local times, so the zone is fixed to make them independent of the machine.
    ScopedTz tz("Asia/Shanghai");
    InitAt({39.9f, 116.38f}, kT0);
    // At latitude 39.9 a star stays up when its declination is above 90 - 39.9 = 50.1 and stays
    // down when it is below -50.1. The two near-polar stars, at 89.264 and -88.9565, lie well
    // beyond these limits.
    const auto polaris = UtilsAstro::GetIntersectionTime(StarPos(2.530, 89.264, {39.9f, 116.38f}, kT0));
    EXPECT_EQ(polaris.first, "当前可见");
    EXPECT_EQ(polaris.second, "全天可见");
    const auto sigmaOct = UtilsAstro::GetIntersectionTime(StarPos(21.1467, -88.9565, {39.9f, 116.38f}, kT0));
    EXPECT_EQ(sigmaOct.first, "当前不可见");
    EXPECT_EQ(sigmaOct.second, "全天不可见");
    // The pair (-1, -1) stands for no crossing of the horizon.
    EXPECT_EQ(UtilsAstro::GetIntersectionPoint(StarPos(2.530, 89.264, {39.9f, 116.38f}, kT0)),
              std::make_pair(-1, -1));

    // Sirius: the text lists the next change first, with local times.
    const glm::vec3 sirius = StarPos(6.7525, -16.716, {39.9f, 116.38f}, kT0);
    DateTime rise, set;
    ASSERT_TRUE(UtilsAstro::NextRiseSet(sirius, rise, set));
    const auto texts = UtilsAstro::GetIntersectionTime(sirius);
    const std::string risePart = "升起：" + DateTime::UtcToLocal(rise).ToString("MM-dd HH:mm") + "   ";
    const std::string setPart = "落下：" + DateTime::UtcToLocal(set).ToString("MM-dd HH:mm") + "   ";
    // A visible star sets before it rises again, so its setting comes first; a hidden one is the
    // other way round. Both parts end in three blanks, the last one included.
    EXPECT_EQ(texts.second, texts.first == "当前可见" ? setPart + risePart : risePart + setPart);

    // Planets: two changes in time order, separated by three blanks.
    UtilsAstro::_Time = DateTime::Make(2025, 6, 1, 0, 0, 0);
    const auto sun = UtilsAstro::GetPlantsIntersectionTime(PlanetName::SUN);
    const auto changes = UtilsAstro::CheckVisibilityChanges(UtilsAstro::_Time, PlanetName::SUN);
    // ASSERT rather than EXPECT, since the next lines index the first two changes.
    ASSERT_GE(changes.size(), 2u);
    EXPECT_LT(changes[0].Time, changes[1].Time);
    auto text = [](const UtilsAstro::VisibleChange& c) {
        return std::string(c.IsVisible ? "升起：" : "落下：") +
               DateTime::UtcToLocal(c.Time).ToString("MM-dd HH:mm");
    };
    // Unlike the star text, nothing follows the second change, and further changes aren't listed.
    EXPECT_EQ(sun.second, text(changes[0]) + "   " + text(changes[1]));
    // The midnight sun: no change within a day.
    UtilsAstro::m_Latitude = 78.22f;
    UtilsAstro::m_Longitude = 15.65f;
    // On 1 June the Sun's declination is about 22°, above 90 - 78.22 = 11.78, so it doesn't set
    // there.
    const auto polarDay = UtilsAstro::GetPlantsIntersectionTime(PlanetName::SUN);
    EXPECT_EQ(polarDay.first, "当前可见");
    EXPECT_EQ(polarDay.second, "全天可见");
}

TEST(ObserverFrame, ARiseAndSetWithinAnHourAreBothFound) {
    // At the edge of the polar night the Sun only grazes the horizon: walk north until its day is
    // shorter than an hour, and check that both its rise and its set are reported.
    const DateTime t = DateTime::Make(2025, 1, 1, 0, 0, 0);
    // Place is written straight into the statics, because CheckVisibilityChanges takes only a time
    // and a body.
    UtilsAstro::m_Longitude = 0.0f;
    bool found = false;
    // The day shrinks quickly near the limit, so the walk uses steps of 0.005° of latitude, about
    // half a kilometre. A search that only samples the altitude hourly could find the Sun down at
    // both ends of such a day and miss both changes.
    for (float lat = 67.5f; lat < 68.5f && !found; lat += 0.005f) {
        UtilsAstro::m_Latitude = lat;
        const auto c = UtilsAstro::CheckVisibilityChanges(t, PlanetName::SUN);
        // The order matters as well: the rise first, then the set, with nothing else that day.
        if (c.size() == 2 && c[0].IsVisible && !c[1].IsVisible && (c[1].Time - c[0].Time).TotalMinutes() < 60)
            found = true;
    }
    EXPECT_TRUE(found);
}

TEST(ObserverFrame, MoonPhaseAndTimes) {
    // With the zone at UTC, local and UTC times coincide and compare directly with the table.
    ScopedTz tz("UTC");
    const auto rows = fixtures::ReadCsv("moon.csv");
    double worstFrac = 0, worstMin = 0;
    int n = 0;
    for (const auto& r : rows) {
        // MoonCoordinate takes latitude before longitude, unlike CelestialCoordinates.
        MoonCoordinate m(r.d("lat"), r.d("lon"), r.t("utc"));
        worstFrac = std::max(worstFrac, std::fabs(m.GetMoonIllumination().fraction - r.d("fraction")));
        const auto rise = m.MoonRise(), set = m.MoonSet();
        // An absent event must be absent on both sides. The Moon rises some 50 minutes later each
        // day, so a day without a moonrise or a moonset is normal.
        EXPECT_EQ(rise.has_value(), !r.s("rise").empty()) << r.s("utc") << " " << r.s("lat");
        EXPECT_EQ(set.has_value(), !r.s("set").empty()) << r.s("utc") << " " << r.s("lat");
        // Both sides are tested again because EXPECT_EQ lets the test go on after a mismatch, and
        // neither an empty optional nor an empty cell can be read.
        if (rise && !r.s("rise").empty())
            worstMin = std::max(worstMin, std::fabs((*rise - r.t("rise")).TotalMinutes())), ++n;
        if (set && !r.s("set").empty())
            worstMin = std::max(worstMin, std::fabs((*set - r.t("set")).TotalMinutes())), ++n;
    }
    std::printf("moon: fraction worst %.4f, rise/set worst %.2f min over %d\n", worstFrac, worstMin, n);
    EXPECT_LE(worstFrac, 0.01);  // ours is seen from the place: up to a degree of lunar parallax
    EXPECT_LE(worstMin, 5.0);

    // cycle is the fraction of the lunation, 0 at new moon and 0.5 at full; -1 marks a date
    // between the quarters, where only the phase's name is checked.
    struct Named {
        DateTime t;
        MoonPhase phase;
        double cycle;
    };
    const Named named[] = {
        {DateTime::Make(2025, 1, 13, 22, 27), MoonPhase::FullMoon, 0.5},
        {DateTime::Make(2025, 1, 29, 12, 36), MoonPhase::NewMoon, 0.0},
        {DateTime::Make(2025, 1, 6, 23, 56), MoonPhase::FirstQuarter, 0.25},
        {DateTime::Make(2025, 1, 21, 20, 31), MoonPhase::LastQuarter, 0.75},
        {DateTime::Make(2025, 1, 10, 0, 0), MoonPhase::WaxingGibbous, -1},
        {DateTime::Make(2025, 1, 25, 0, 0), MoonPhase::WaningCrescent, -1},
    };
    for (const auto& c : named) {
        MoonCoordinate m(39.9, 116.38, c.t);
        EXPECT_EQ(m.GetMoonPhase(), c.phase) << c.t.ToString();
        // The fraction wraps at 1: just before new moon it may be 0.998, which remainder turns
        // into -0.002, close to 0.
        if (c.cycle >= 0)
            EXPECT_NEAR(std::remainder(m.GetMoonIllumination().phase - c.cycle, 1.0), 0.0, 0.01);
    }
    InitAt({39.9f, 116.38f}, DateTime::Make(2025, 1, 13, 22, 27));
    // Init already fills MoonPhaseData for the time it is given, with no Step needed.
    EXPECT_EQ(UtilsAstro::MoonPhaseData.name, "满月");
    EXPECT_NEAR(UtilsAstro::GetMoonIllum(DateTime::Make(2025, 1, 29, 12, 36)).fraction, 0.0, 0.01);
    // GetMoonIllum isn't a pure query: it moves the shared m_coordinate to the date asked for.
    EXPECT_EQ(UtilsAstro::m_coordinate.Date(), DateTime::Make(2025, 1, 29, 12, 36));
}

TEST(HourAngle, Helpers) {
    // Longitude adds an hour per 15° and the sum wraps into 0 to 24: 23 + 2 = 25 gives 1, and 0.5
    // - 2 = -1.5 gives 22.5.
    EXPECT_DOUBLE_EQ(HourAngleCalculator::LocalSiderealTime(23, 30), 1.0);
    EXPECT_DOUBLE_EQ(HourAngleCalculator::LocalSiderealTime(0.5, -30), 22.5);
    EXPECT_DOUBLE_EQ(HourAngleCalculator::JulianDate(DateTime::Make(2000, 1, 1, 12)), 2451545.0);
    // Mean sidereal time at J2000.0: 18h 41m 50.548s.
    EXPECT_NEAR(HourAngleCalculator::GreenwichSiderealTime(2451545.0), 18.697374558, 1e-8);
    const double ha =
        HourAngleCalculator::CalculateHourAngle(18.697374558, DateTime::Make(2000, 1, 1, 12), 0, 0);
    // The right ascension equals the sidereal time at longitude 0, so the hour angle is 0, or just
    // under 24 through rounding.
    EXPECT_NEAR(std::remainder(ha, 24.0), 0.0, 1e-6);
}

// A damaged stored place (not finite, off the globe) is not taken silently: the default place
// stands in for both halves, with one log line; the edges of the globe are places like others.
TEST(ObserverPlace, DamagedStoredPlaceGivesTheDefaultPlaceWithOneLine) {
    const float nan = std::nanf(""), inf = INFINITY;
    const struct {
        Place stored;
        Place taken;
    } cases[] = {
        {{nan, 10}, {39.9f, 116.38f}},    {{10, inf}, {39.9f, 116.38f}}, {{95, 10}, {39.9f, 116.38f}},
        {{10, -1e30f}, {39.9f, 116.38f}}, {{-90, 180}, {-90, 180}},      {{31.2f, -121.5f}, {31.2f, -121.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.stored.lat << ", " << c.stored.lon);
        // Must exist before InitAt, since the line is written while Init reads the stored place.
        LogSinkCapture log;
        InitAt(c.stored, kT0);
        // Compared exactly: a valid place has to pass through unchanged, down to the last bit.
        EXPECT_EQ(UtilsAstro::m_Latitude, c.taken.lat);
        EXPECT_EQ(UtilsAstro::m_Longitude, c.taken.lon);
        // Damage is inferred from the default latitude standing in for another one. A new case
        // that stores 39.9 with a bad longitude would be taken for undamaged here. NaN differs
        // from 39.9, so it counts.
        const bool damaged = c.taken.lat == 39.9f && c.stored.lat != 39.9f;
        size_t lines = 0;
        // Adds 1 for each line that mentions the stored place; other log lines don't disturb the
        // count.
        for (const auto& l : log.lines) lines += l.find("stored place") != std::string::npos;
        EXPECT_EQ(lines, damaged ? 1u : 0u);
    }
}
