// The data the build ships, checked as the app will read it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "data/CelestialIniParser.h"
#include "data/DataAssets.h"
#include "data/DataManager.h"
#include "data/GameTables.h"
#include "data/HdStarDataReader.h"
#include "support/LogSinkCapture.h"

namespace {

const std::filesystem::path kAssets = ORVANTA_ASSETS_DIR;

// Loads the shipped tables once for the whole suite, as the managers are singletons. The tests
// only read them, so their order does not matter.
struct Shipped : ::testing::Test {
    static void SetUpTestSuite() {
        // Must exist before Init runs, or the log line checked below would be missed.
        LogSinkCapture log;
        const auto r = DataManager::Instance().Init(kAssets / "csv.byte");
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_EQ(r.tablesLoaded, 8);
        ASSERT_TRUE(log.Contains("read csv finish"));
    }
    // Empties the shared managers so that later suites do not see the shipped rows.
    static void TearDownTestSuite() { DataManager::Instance().ResetAll(); }
};

// Checks that the ids picked out by get lie in lo..hi, both ends included, and that none repeats.
// It uses EXPECT, so a bad table reports all its wrong ids in one run.
template <typename Rows, typename Get>
void ExpectUniqueIn(const Rows& rows, Get get, int lo, int hi, const char* what) {
    std::set<int> seen;
    for (const auto& r : rows) {
        const int id = get(*r);
        EXPECT_GE(id, lo) << what;
        EXPECT_LE(id, hi) << what;
        EXPECT_TRUE(seen.insert(id).second) << what << " repeats id " << id;
    }
}

}  // namespace

TEST_F(Shipped, NamedStars) {
    const auto& m = Game::DataConstellationManager::Instance();
    // The ids run from 1 to 9762 but the count may be lower, so gaps in the numbering are allowed.
    EXPECT_GT(m.Count(), 8500);
    EXPECT_LT(m.Count(), 9763);
    ExpectUniqueIn(
        m.Rows(), [](const auto& r) { return r.Uuid; }, 1, 9762, "star uuid");
    int named = 0, withHd = 0;
    for (const auto& r : m.Rows()) {
        EXPECT_GE(r->RA, 0.0f);
        EXPECT_LT(r->RA, 24.0f);  // hours
        EXPECT_LE(std::abs(r->DEC), 90.0f);
        EXPECT_LE(r->ApparentMagnitude, 6.5f);
        EXPECT_GE(r->Distance, 0.0f);
        EXPECT_FALSE(r->Spectrum.empty());
        named += !r->FixedName.empty();
        withHd += !r->HDID.empty();
        // A star needs a name or an HD number, or there would be nothing to call it by.
        EXPECT_TRUE(!r->FixedName.empty() || !r->HDID.empty()) << "star " << r->Uuid << " would be nameless";
    }
    EXPECT_GT(named, 2000);
    // Fewer than 20 stars may lack an HD number.
    EXPECT_GT(withHd, m.Count() - 20);

    const auto polaris = m.GetDataByFixedName("北极星");
    // The lookup can come back empty, so the test stops here before using the row.
    ASSERT_TRUE(polaris);
    EXPECT_EQ(polaris->HDID, "8890");
    EXPECT_NEAR(polaris->RA, 2.53, 0.01);
    EXPECT_NEAR(polaris->DEC, 89.26, 0.01);
    const auto south = m.GetDataByFixedName("南极星");
    ASSERT_TRUE(south);
    EXPECT_EQ(south->HDID, "177482");
    EXPECT_LT(south->DEC, -88.9f);
    const auto sirius = m.GetDataByFixedName("天狼星");
    ASSERT_TRUE(sirius);
    EXPECT_NEAR(sirius->Distance, 8.6, 0.2);  // light-years
    EXPECT_EQ(sirius->Spectrum.substr(0, 1), "A");
    // The list lookup would return more than one row if the name were repeated.
    EXPECT_EQ(m.GetDataListByFixedName("北极星").size(), 1u);
}

TEST_F(Shipped, Constellations) {
    const auto& names = Game::DataConstellationNameManager::Instance();
    const auto& lines = Game::DataConstellationLineManager::Instance();
    ASSERT_EQ(names.Count(), 88);
    ExpectUniqueIn(
        names.Rows(), [](const auto& r) { return r.Uuid; }, 100001, 1000099, "constellation uuid");
    // With exactly 88 rows, unique IDs within 1..88 mean that every ID is used once.
    ExpectUniqueIn(
        names.Rows(), [](const auto& r) { return r.ID; }, 1, 88, "constellation ID");
    EXPECT_EQ(names.GetDataByID(59)->EN, "Ophiuchus");
    EXPECT_EQ(names.GetDataByID(59)->CH, "蛇夫座");
    int withArt = 0;
    for (const auto& r : names.Rows()) {
        EXPECT_FALSE(r->CH.empty());
        EXPECT_FALSE(r->EN.empty());
        EXPECT_FALSE(r->JP.empty());
        EXPECT_FALSE(r->Tips.empty());
        EXPECT_GE(r->RA, 0.0f);
        // Right ascension is in degrees here, up to 360, while the star table above uses hours up
        // to 24.
        EXPECT_LT(r->RA, 360.0f);
        EXPECT_FALSE(lines.GetDataListById(r->ID).empty()) << r->EN << " has no lines";
        // Three constellations have no picture, 88 - 85, and skip the checks on it.
        if (r->FileName.empty()) continue;
        ++withArt;
        // The reverse lookup must give this same row, so two rows can't share a file name.
        EXPECT_EQ(names.GetDataByFileName(r->FileName), r);
        for (const auto* l : {&r->TextureSize, &r->TexturePos1, &r->TexturePos2, &r->TexturePos3})
            EXPECT_EQ(l->size(), 2u) << r->FileName;
        // Three texture points pair with three sky positions, and each of them needs two
        // coordinates.
        for (const auto* l : {&r->RaDec1, &r->RaDec2, &r->RaDec3}) EXPECT_EQ(l->size(), 2u) << r->FileName;
        for (int k = 0; k < 2; ++k) {
            EXPECT_GE(r->TexturePos1[k], 0);
            EXPECT_LE(r->TexturePos1[k], r->TextureSize[k]);
        }
    }
    EXPECT_EQ(withArt, 85);
    EXPECT_EQ(lines.Count(), 743);
    bool raBeyond24 = false;
    for (const auto& l : lines.Rows()) {
        EXPECT_GE(l->RA, 0.0f);
        EXPECT_LT(l->RA, 360.0f);
        // One value above 24 is enough to rule out hours, so the flag is gathered over all lines
        // and tested once at the end.
        raBeyond24 |= l->RA > 24.0f || l->RA_2 > 24.0f;
        // Each line refers to its constellation by ID, and that ID must exist in the name table.
        EXPECT_NE(names.GetDataByID(l->Id), nullptr);
    }
    EXPECT_TRUE(raBeyond24);  // degrees, not hours
}

TEST_F(Shipped, NebulaeSunSystemAndConfig) {
    const auto& neb = Game::DataNebulaManager::Instance();
    EXPECT_EQ(neb.Count(), 555);
    // 80001 to 80555 is exactly 555 ids, so with 555 rows there is no gap.
    ExpectUniqueIn(
        neb.Rows(), [](const auto& r) { return r.Id; }, 80001, 80555, "nebula id");
    for (const auto& r : neb.Rows()) {
        EXPECT_TRUE(r->ImageURL.ends_with(".png"));
        // ASSERT, because the corners are indexed below and a short list would be read past its
        // end.
        for (const auto* c : {&r->RD1, &r->RD2, &r->RD3, &r->RD4}) ASSERT_EQ(c->size(), 2u);
    }
    const auto m42 = neb.GetDataByImageURL("m42.png");
    ASSERT_TRUE(m42);
    EXPECT_EQ(m42->Name, "猎户座星云");
    // The mean of the four corners is the centre: 83.8 degrees, or about 5.59 hours.
    EXPECT_NEAR((m42->RD1[0] + m42->RD2[0] + m42->RD3[0] + m42->RD4[0]) / 4, 83.8, 1.0);  // degrees

    const auto& sun = Game::DataSunSystemManager::Instance();
    ASSERT_EQ(sun.Count(), 10);
    // The order matters: the position in this list gives the expected Uuid, from 90001 for the
    // first body to 90010 for the last.
    const char* bodies[] = {"日", "水星", "金星", "火星", "木星", "土星", "天王星", "海王星", "冥王星", "月"};
    for (int i = 0; i < 10; ++i) {
        const auto row = sun.GetDataByName(bodies[i]);
        ASSERT_TRUE(row) << bodies[i];
        EXPECT_EQ(row->Uuid, 90001 + i);
        EXPECT_FALSE(row->Tips.empty());
    }
    const auto config = Game::DataConfigManager::Instance().GetDataBySettingID(1);
    ASSERT_TRUE(config);
    for (const auto* t :
         {&config->StarInfo, &config->CometInfo, &config->AsteroidInfo, &config->Satellite_gps})
        EXPECT_FALSE(t->empty());
    // These two tables are expected to hold no rows after the load.
    EXPECT_EQ(Game::DataHdStarManager::Instance().Count(), 0);
    EXPECT_EQ(Game::DataStarLevelManager::Instance().Count(), 0);
}

// Every star, constellation and body has an encyclopedia id, its own Uuid: one id space, so no
// two objects share a page.
TEST_F(Shipped, EncyclopediaIdsAreTheObjectsOwn) {
    // Shared by the three calls below, so an id used in two different tables is caught as well as
    // a repeat within one.
    std::set<int> seen;
    // Generic, because each table has its own row type; DATAID and Uuid are all it needs.
    auto check = [&](const auto& rows, const char* what) {
        for (const auto& r : rows) {
            EXPECT_EQ(r->DATAID, r->Uuid) << what;
            EXPECT_GT(r->DATAID, 0) << what;
            EXPECT_TRUE(seen.insert(r->DATAID).second) << what << " repeats id " << r->DATAID;
        }
    };
    check(Game::DataConstellationManager::Instance().Rows(), "star");
    check(Game::DataConstellationNameManager::Instance().Rows(), "constellation");
    check(Game::DataSunSystemManager::Instance().Rows(), "body");
    EXPECT_EQ(Game::DataConstellationManager::Instance().GetDataByFixedName("天狼星")->DATAID, 1);
}

TEST(ShippedCatalogue, HipData) {
    LogSinkCapture log;
    DataAssets::SetFolder(kAssets);
    const auto* stars = HdStarDataReader::ReadData(0);
    ASSERT_NE(stars, nullptr);
    EXPECT_EQ(stars->size(), 118216u);
    EXPECT_TRUE(log.Contains("读取 118216 颗星星 (stride=0)"));
    std::set<int32_t> ids;
    for (const auto& s : *stars) {
        // ASSERT inside the loop stops at the first bad star instead of printing up to 118216
        // failures.
        ASSERT_TRUE(ids.insert(s.id).second);
        ASSERT_GE(s.ra, 0.0f);
        ASSERT_LT(s.ra, 24.0f);
        // NaN would pass unnoticed through the comparisons above, so the colour value is tested
        // for it directly.
        ASSERT_FALSE(std::isnan(s.bv));
    }
    const auto polaris =
        std::find_if(stars->begin(), stars->end(), [](const auto& s) { return s.id == 11767; });
    // Guards the dereference below in case the id is not in the catalogue.
    ASSERT_NE(polaris, stars->end());
    EXPECT_NEAR(polaris->ra, 2.5303, 1e-3);
    EXPECT_NEAR(polaris->apparentMagnitude, 1.97, 0.01);
    // Comes after the last use of the stars pointer, since the reader drops its data here.
    HdStarDataReader::Clear();
    DataAssets::SetFolder({});
}

TEST(ShippedIni, PlanetsMoonsCometsAsteroids) {
    DataAssets::SetFolder(kAssets);
    const auto major = CelestialIniParser::Parse("ssystem_major.ini");
    // Upper case, to match the names after conversion. Pluto is in the set and Earth is not, which
    // gives the eight expected below.
    const std::set<std::string> planetNames = {"MERCURY", "VENUS",  "MARS",    "JUPITER",
                                               "SATURN",  "URANUS", "NEPTUNE", "PLUTO"};
    int planets = 0, moons = 0;
    // Filled from both files, so a moon can't share an id with a comet or an asteroid.
    std::set<int> ids;
    for (const auto& s : major) {
        const std::string type = s.GetString("type", "");
        // A moon is checked by its parent and anything else by its own name, so a moon of Mars
        // passes as "MARS".
        std::string upper = s.GetString(type == "moon" ? "parent" : "name", "");
        // The inner cast matters because toupper is undefined for negative char values.
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_TRUE(planetNames.count(upper)) << s.SectionName;
        EXPECT_FALSE(s.GetString("name", "").empty());
        // Julian dates above 2.4e6 fall after 1858. A missing key gives the default 0 and fails.
        EXPECT_GT(s.GetDouble("orbit_Epoch", 0), 2.4e6);
        EXPECT_NE(s.GetFloat("orbit_Period", 0), 0.0f);  // negative for retrograde moons
        if (type == "planet") ++planets;
        if (type == "moon") {
            ++moons;
            EXPECT_TRUE(ids.insert(s.GetInt("id", 0)).second);
            // A missing id reads as 0, so it fails this bound.
            EXPECT_GE(s.GetInt("id", 0), 50000);
            EXPECT_LE(s.GetInt("id", 0), 50082);
            EXPECT_EQ(s.GetString("coord_func", "").find("special"), std::string::npos);
        }
    }
    EXPECT_EQ(planets, 8);
    EXPECT_GT(moons, 30);

    const auto minor = CelestialIniParser::Parse("ssystem_minor.ini");
    int comets = 0, asteroids = 0;
    for (const auto& s : minor) {
        const int id = s.GetInt("id", 0);
        EXPECT_TRUE(ids.insert(id).second) << id;
        EXPECT_FALSE(s.GetString("name", "").empty());
        if (s.GetString("type", "") == "comet") {
            ++comets;
            EXPECT_GE(id, 60000);
            EXPECT_LE(id, 60055);
            EXPECT_GT(s.GetDouble("orbit_TimeAtPericenter", 0), 2.4e6);
            EXPECT_GT(s.GetFloat("orbit_PericenterDistance", 0), 0.0f);
        } else {
            // Whatever is not typed as a comet lands here and must fit the asteroid id range and
            // orbit keys.
            ++asteroids;
            EXPECT_GE(id, 70000);
            EXPECT_LE(id, 70370);
            EXPECT_GT(s.GetDouble("orbit_Epoch", 0), 2.4e6);
            EXPECT_GT(s.GetFloat("orbit_SemiMajorAxis", 0), 0.5f);
        }
    }
    EXPECT_GE(comets, 40);
    EXPECT_GE(asteroids, 300);
    // The section name is the lookup key; the display name is a separate property.
    const auto* halley = minor.Find("1P/Halley");
    ASSERT_NE(halley, nullptr);
    EXPECT_EQ(halley->GetString("name", ""), "哈雷彗星");
    // The tolerance of 1e-6 days is under a tenth of a second, which only the double getter can
    // meet.
    EXPECT_NEAR(halley->GetDouble("orbit_TimeAtPericenter", 0), 2446467.395317, 1e-6);
    DataAssets::SetFolder({});
}
