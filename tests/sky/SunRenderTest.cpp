// The solar system and the sky drawn headless: bodies where the reference ephemeris puts them,
// the Moon's lit fraction and side, and the colours of day, twilight and night.
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "SunScene.h"
#include "astro/CelestialCoordinates.h"
#include "engine/core/Transform.h"
#include "sky/SkyScene.h"

namespace {
using suntest::SunScene;
using suntest::Utc;

struct Row {
    std::string name, utc;
    float lat = 0, lon = 0;
    double alt = 0, az = 0, extra = 0;
};

std::vector<std::vector<std::string>> ReadCsv(const std::string& file) {
    std::ifstream in(std::string(ORVANTA_SOURCE_DIR) + "/tests/astro/fixtures/" + file);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream ss(line);
        std::string c;
        while (std::getline(ss, c, ',')) cells.push_back(c);
        rows.push_back(cells);
    }
    return rows;
}

// Luminance-weighted centre of the bright pixels within `radius` of (cx, cy); count in `n`.
glm::vec2 Centroid(const engine::Image& img, int cx, int cy, int radius, float threshold, int& n) {
    glm::dvec2 sum(0);
    double w = 0;
    n = 0;
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x) {
            if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > radius * radius) continue;
            const uint8_t* p = img.Pixel(x, y);
            const float lum = (0.3f * p[0] + 0.5f * p[1] + 0.2f * p[2]) / 255.0f;
            if (lum < threshold) continue;
            sum += glm::dvec2(x, y) * double(lum);
            w += lum;
            ++n;
        }
    return w > 0 ? glm::vec2(sum / w) + glm::vec2(0.5f) : glm::vec2(-1000);  // pixel centres
}

TEST_F(SunScene, BodiesAreDrawnWhereTheReferenceEphemerisPutsThem) {
    const std::vector<std::pair<std::string, float>> moments = {{"2025-01-01T00:00:00.000000Z", 39.9f},
                                                                {"2019-09-23T15:00:00.000000Z", -33.87f}};
    const auto rows = ReadCsv("bodies.csv");
    int checked = 0;
    for (const auto& [utc, lat] : moments) {
        std::vector<std::vector<std::string>> here;
        for (const auto& r : rows)
            if (r[1] == utc && std::stof(r[2]) == lat) here.push_back(r);
        ASSERT_EQ(here.size(), 10u) << utc;
        At(Utc(utc), lat, std::stof(here[0][3]));
        SetAtmosphere(false);
        for (const auto& r : here) {
            SCOPED_TRACE(r[0] + " " + utc);
            Aim(std::stod(r[4]), std::stod(r[5]), 10.0f);
            // The whole disc lit, so that the phase does not move the centre of the light.
            MoonPhaseManager::Instance()._moonPhase = 0.5f;
            MoonPhaseManager::Instance().UpdateMoonAngle();
            app->Step();
            // A planet's point has the wide faint glow of a star of its magnitude: all of it.
            const bool disc = r[0] == "SUN" || r[0] == "MOON";
            int n = 0;
            const glm::vec2 c =
                Centroid(app->ReadPixels(), kW / 2, kH / 2, disc ? 14 : 40, disc ? 0.2f : 0.05f, n);
            if (r[0] == "PLUTO") {
                EXPECT_EQ(n, 0) << "magnitude 14 is far below what the sky shows";
                continue;
            }
            EXPECT_GT(n, 3);
            // 96 pixels per degree. Drawn where the scene puts the body (the astronomy
            // library's place) within a pixel and a half...
            const auto* body = SunSystemManager::Instance().Find(*PlanetNameFromString(r[0]));
            const glm::vec3 placed = camera->WorldToScreenPoint(body->gameObject->transform()->position());
            EXPECT_LT(glm::distance(c, glm::vec2(placed)), 1.5f) << c.x << "," << c.y;
            // ...and within 5 pixels (3 arcminutes) of the independent reference.
            EXPECT_LT(glm::distance(c, glm::vec2(kW / 2.0f, kH / 2.0f)), 5.0f) << c.x << "," << c.y;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 18);
}

// At a wide view the planets shine as the catalogue stars of their magnitudes do: Venus before
// Jupiter, Jupiter well before Saturn (of the first magnitude); Pluto (14) is not seen.
TEST_F(SunScene, PlanetsShineByTheirMagnitudes) {
    const DateTime t = Utc("2025-01-01T10:00:00Z");  // dusk in Beijing
    At(t, 39.9f, 116.38f);
    SetAtmosphere(false);
    const auto spot = [&](PlanetName p) {
        PlanetPosData d;
        const glm::vec3 h = SunSystemManager::BodyHorizontal(p, t, d);
        EXPECT_GT(h.x, 3) << PlanetNameToString(p) << " is below the horizon";
        Aim(h.x, h.y, 60);
        app->Step();
        int n = 0;
        Centroid(app->ReadPixels(), kW / 2, kH / 2, 40, 0.2f, n);
        return n;
    };
    const int venus = spot(PlanetName::VENUS), jupiter = spot(PlanetName::JUPITER),
              saturn = spot(PlanetName::SATURN), pluto = spot(PlanetName::PLUTO);
    EXPECT_GT(venus, jupiter);
    EXPECT_GT(jupiter, 2 * saturn);
    EXPECT_GT(saturn, 3);
    EXPECT_EQ(pluto, 0);
}

TEST_F(SunScene, MoonShowsItsLitFractionOnTheSunsSide) {
    int checked = 0;
    for (const auto& r : ReadCsv("moon.csv")) {
        const double fraction = std::stod(r[3]);
        if (r[1] != "39.9" || fraction < 0.15 || fraction > 0.85) continue;
        SCOPED_TRACE(r[0] + " fraction " + r[3]);
        At(Utc(r[0]), 39.9f, 116.38f);
        SetAtmosphere(false);
        auto& sun = SunSystemManager::Instance();
        PlanetPosData d;
        const glm::vec3 h = SunSystemManager::BodyHorizontal(PlanetName::MOON, Utc(r[0]), d);
        Aim(h.x, h.y, 1.5f);
        app->Step();
        const glm::vec3 centre = camera->WorldToScreenPoint(sun.moonPosition);
        const float worldR = 0.5f * sun.moon->gameObject->transform()->lossyScale().x;
        const glm::vec3 edge =
            camera->WorldToScreenPoint(sun.moonPosition + camera->transform()->up() * worldR);
        const float radius = glm::distance(glm::vec2(centre), glm::vec2(edge));
        ASSERT_GT(radius, 60.0f);
        int lit = 0;
        const glm::vec2 litCentre =
            Centroid(app->ReadPixels(), int(centre.x), int(centre.y), int(radius), 0.25f, lit);
        const double measured = lit / (M_PI * radius * radius);
        EXPECT_NEAR(measured, fraction, 0.06);
        Snapshot("moon-" + r[0].substr(0, 10));
        // The lit side faces the Sun as seen on the screen.
        const glm::vec3 toSun = sun.sunPosition - sun.moonPosition;
        const glm::vec2 sunDir = glm::normalize(glm::vec2(glm::dot(toSun, camera->transform()->right()),
                                                          glm::dot(toSun, camera->transform()->up())));
        const glm::vec2 litDir = glm::normalize(litCentre - glm::vec2(centre));
        EXPECT_GT(glm::dot(sunDir, litDir), std::cos(glm::radians(15.0f))) << litDir.x << "," << litDir.y;
        ++checked;
    }
    EXPECT_GE(checked, 4);
}

// Sun altitude (degrees) at Beijing for a UTC time.
double SunAltitude(DateTime utc) {
    PlanetPosData d;
    return CelestialCoordinates::CalculateHorizontalCoordinatesPlanets(116.38, 39.9, PlanetName::SUN, utc, d)
        .x;
}

TEST_F(SunScene, DayTwilightAndNightSkiesDiffer) {
    struct Case {
        const char* what;
        DateTime utc;
    };
    // The first minute after sunset on the longest day with the Sun 4 degrees down.
    DateTime dusk = Utc("2025-06-21T11:00:00Z");
    while (SunAltitude(dusk) > -4.0) dusk = dusk + TimeSpan::FromMinutes(1);
    const Case noon{"noon", Utc("2025-06-21T04:10:00Z")};
    const Case night{"midnight", Utc("2025-06-21T16:10:00Z")};

    At(noon.utc, 39.9f, 116.38f);
    Aim(45, 0, 60);  // the northern sky, away from the Sun
    app->Step();
    const glm::vec3 day = Color(kW / 2, kH / 2);
    EXPECT_GT(day.b, 0.45f);
    EXPECT_GT(day.b, day.r + 0.15f);
    EXPECT_GT(day.b, day.g);
    // The CPU twin (the ground's horizon colour comes from it) agrees with the drawn sky.
    const glm::vec3 twin = SkyAtmosphereManager::Instance().SkyColor(camera->transform()->forward());
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(day[k], twin[k], 0.02f) << k;
    Snapshot("noon");
    // Below the horizon lies the ground, not sky.
    Aim(0, 0, 60);
    app->Step();
    const glm::vec3 ground = Color(kW / 2, kH / 8);
    EXPECT_LT(ground.b, 0.3f);
    EXPECT_LT(ground.b, day.b * 0.6f);

    At(night.utc, 39.9f, 116.38f);
    Aim(45, 0, 60);
    app->Step();
    const glm::vec3 dark = Color(kW / 2, kH / 2);
    EXPECT_LT(glm::max(dark.r, glm::max(dark.g, dark.b)), 0.08f);
    Snapshot("midnight");

    At(dusk, 39.9f, 116.38f);
    PlanetPosData d;
    const glm::vec3 sunH = SunSystemManager::BodyHorizontal(PlanetName::SUN, dusk, d);
    Aim(12, sunH.y, 60);
    app->Step();
    Snapshot("dusk");
    const glm::vec3 lowTowardSun = Color(kW / 2, kH / 2 - 130);  // about 4 degrees above the horizon
    const glm::vec3 high = Color(kW / 2, kH - 10);               // about 40 degrees up
    const auto lum = [](glm::vec3 c) { return 0.3f * c.r + 0.5f * c.g + 0.2f * c.b; };
    EXPECT_GT(lum(lowTowardSun), lum(dark) + 0.05f);
    EXPECT_LT(lum(lowTowardSun), lum(day) * 0.75f);
    EXPECT_GT(lowTowardSun.r, lowTowardSun.b);  // warm on the Sun's side
    EXPECT_GT(high.b, high.r);                  // still blue higher up
}

TEST_F(SunScene, MilkyWayLiesAlongTheGalaxy) {
    // A winter night in Sydney with the galactic centre high.
    At(Utc("2025-07-01T12:00:00Z"), -33.87f, 151.21f);
    const auto look = [&](double raHours, double decDeg) {
        const glm::vec3 p = glm::normalize(skyscene::ScenePositionNow(raHours, decDeg));
        const double alt = glm::degrees(std::asin(p.y)), az = glm::degrees(std::atan2(p.x, p.z));
        EXPECT_GT(alt, 20.0);
        Aim(alt, az < 0 ? az + 360 : az, 20);
        app->Step();
        return Color(kW / 2, kH / 2);
    };
    const glm::vec3 centre = look(17.76, -29.0);  // Sagittarius
    Snapshot("milkyway-centre");
    const glm::vec3 away = look(21.0, -55.0);  // Indus, 40 degrees off the plane
    EXPECT_GT(centre.g, away.g + 0.05f);
    EXPECT_LT(glm::max(away.r, glm::max(away.g, away.b)), 0.08f);
}

// Not a check: a few views for a person to look at (ORVANTA_SUN_SHOTS, ORVANTA_ART_DIR).
TEST_F(SunScene, Views) {
    if (!std::getenv("ORVANTA_SUN_SHOTS"))
        GTEST_SKIP() << "set ORVANTA_SUN_SHOTS to a folder to get the views";
    // A moonlit summer night: the Milky Way through Cygnus and Sagittarius, the Moon low.
    At(Utc("2025-08-01T16:30:00Z"), 39.9f, 116.38f);
    Aim(35, 160, 90);
    app->Step();
    Snapshot("view-night-south");
    At(Utc("2025-08-01T16:30:00Z"), 39.9f, 116.38f);
    Aim(80, 0, 110);
    app->Step();
    Snapshot("view-night-zenith");
    // Afternoon with the Moon up; then the Moon and Jupiter zoomed.
    const DateTime t = Utc("2025-08-01T08:30:00Z");
    At(t, 39.9f, 116.38f);
    PlanetPosData d;
    glm::vec3 h = SunSystemManager::BodyHorizontal(PlanetName::MOON, t, d);
    Aim(h.x + 10, h.y, 60);
    app->Step();
    Snapshot("view-day-moon");
    Aim(h.x, h.y, 1.2f);
    SunSystemManager::Instance().sunLerpMin = 1;
    SunSystemManager::Instance().ChangeHD();
    SunSystemManager::Instance().UpdatePlanetTexture();
    app->Step();
    Snapshot("view-moon-zoom");
    h = SunSystemManager::BodyHorizontal(PlanetName::JUPITER, t, d);
    SetAtmosphere(false);
    Aim(h.x, h.y, 0.9f);
    app->Step();
    Snapshot("view-jupiter-zoom");
    h = SunSystemManager::BodyHorizontal(PlanetName::SUN, t, d);
    SetAtmosphere(true);
    SunSystemManager::Instance().sunLerpMin = 0;  // daylight: the glaring Sun
    Aim(h.x + 5, h.y, 60);
    app->Step();
    Snapshot("view-day-sun");
}

}  // namespace
