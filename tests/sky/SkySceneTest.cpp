// The sky layers drawn headless at a fixed clock and place, checked against the reference
// places of the astronomy fixtures (PyEphem) through the camera's projection.
#include <algorithm>
#include <cmath>

#include "SkySceneFixture.h"
#include "data/GameTables.h"
#include "data/HdStarDataReader.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "sky/HdStarManager.h"
#include "sky/SkyScene.h"

namespace skytest {
namespace {
// 2025-01-01T00:00:00Z, latitude 39.9, longitude 116.38 (tests/astro/fixtures/stars.csv).
struct RefStar {
    const char* name;
    double alt, az;
};
const RefStar kAboveHorizon[] = {
    {"Polaris", 39.281511, 359.874116}, {"Vega", 42.937086, 70.259561}, {"Arcturus", 68.996440, 188.126878}};

void ExpectStarsAtReference(engine::testing::App* app, const char* layer) {
    for (const auto& s : kAboveHorizon) {
        // Off-centre on purpose: the projection, not the aim, is under test.
        SkyScene_Look(s.alt + 6, s.az - 7, 40);
        const glm::vec3 dir = skymath::AltAzToScene(s.alt, s.az, 777);
        ASSERT_TRUE(SkyScene_InView(dir)) << s.name;
        const glm::vec2 want = SkyScene_ScreenOf(dir);
        glm::vec2 got;
        const int v = SkyScene_Brightest(want, 8, &got);
        EXPECT_GT(v, 300) << layer << ": no star drawn near " << s.name;
        EXPECT_LE(glm::distance(want, got), 3.0f) << layer << ": " << s.name << " drawn at " << got.x << ","
                                                  << got.y << " expected " << want.x << "," << want.y;
    }
}
}  // namespace

TEST_F(SkyScene, CatalogueAndHdStarsStandWhereTheReferenceSays) {
    ASSERT_TRUE(C_StarPositionCalculator::Instance().StarCount() > 100000) << "HD stars not set up";
    // The reference moment, whatever the frames before have moved the clock to.
    skyharness::pinnedSkyTime = DateTime::Make(2025, 1, 1, 0, 0, 0);
    ExpectStarsAtReference(app, "all layers");
    // Each layer on its own.
    StarManager::Instance().StarsParentsTrans2->gameObject()->SetActive(false);
    ExpectStarsAtReference(app, "HD stars");
    StarManager::Instance().StarsParentsTrans2->gameObject()->SetActive(true);
    C_StarPositionCalculator::Instance().SetDrawn(false);
    ExpectStarsAtReference(app, "catalogue stars");
    C_StarPositionCalculator::Instance().SetDrawn(true);
    skyharness::pinnedSkyTime.reset();
}

TEST_F(SkyScene, ConstellationLinesJoinTheirStars) {
    auto& cl = ConstellationLine::Instance();
    ASSERT_GT(cl.Stars.size(), 80u);
    for (auto* co : cl.Stars) co->ShowFigure(true);
    Look(45, 60, 60);
    int checked = 0, found = 0;
    for (auto* co : cl.Stars)
        for (const auto& cell : co->line) {
            const glm::vec3 a = skyscene::ScenePositionNow(cell.ra / 15.0, cell.dec);
            const glm::vec3 b = StarManager::Instance().GetPosByVec(cell.to);
            if (!InView(a) || !InView(b)) continue;
            const glm::vec2 pa = ScreenOf(a), pb = ScreenOf(b);
            if (glm::distance(pa, pb) < 60) continue;
            ++checked;
            const glm::vec2 mid = (pa + pb) * 0.5f;
            bool hit = false;
            for (int dy = -2; dy <= 2 && !hit; ++dy)
                for (int dx = -2; dx <= 2 && !hit; ++dx) {
                    const auto px = app->ReadPixel(int(mid.x) + dx, int(mid.y) + dy);
                    hit = px.b > 60 && px.b > px.r + 15;
                }
            found += hit;
        }
    for (auto* co : cl.Stars) co->ShowFigure(false);
    EXPECT_GE(checked, 5);
    EXPECT_GE(found, checked * 9 / 10) << found << " of " << checked << " lines drawn at their stars";
}

TEST_F(SkyScene, GridLevelsFollowTheZoomAndTheEquatorialGridTheSky) {
    auto& g = MeshGrid::Instance();
    ASSERT_TRUE(g.Root());
    EXPECT_FALSE(g.Root()->activeSelf());  // hidden after start
    g.SetStatus(MeshGrid::GridStatus::HorizonCoordinate);
    struct Z {
        float view;
        int levels;
    };
    for (const Z z : {Z{60, 1}, Z{25, 2}, Z{12, 3}, Z{5, 4}, Z{30, 1}}) {
        Look(10, 0, z.view);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(g.Level(i)->activeSelf(), i < z.levels) << "view " << z.view << " lv" << i + 1;
    }
    // The horizon line (altitude 0) is drawn at the horizon.
    Look(10, 0, 60);
    const glm::vec2 horizon = ScreenOf(skymath::AltAzToScene(0, 10, 776));
    const auto px = app->ReadPixel(int(horizon.x), int(horizon.y));
    EXPECT_GT(int(px.b), 40) << "no grid line at the horizon";

    g.SetStatus(MeshGrid::GridStatus::EquatorialCoordinate);
    app->Step(1);
    const glm::vec3 poleNow = StarManager::Instance().GetPosByVec(UtilsAstro::m_InitEarthAxis);
    EXPECT_LT(skymath::AngleDeg(g.Root()->transform()->up(), poleNow), 0.01f);
    // An hour of sky time later the grid still stands on the sky (it turns with it).
    const glm::vec3 meridianBefore = g.Root()->transform()->right();
    SkyClock::Step(*DeviceNow().AddHours(1), std::nullopt);
    g.Update();
    const float turned = skymath::AngleDeg(meridianBefore, g.Root()->transform()->right());
    EXPECT_NEAR(turned, 15.0f, 1.5f);
    EXPECT_LT(skymath::AngleDeg(g.Root()->transform()->up(),
                                StarManager::Instance().GetPosByVec(UtilsAstro::m_InitEarthAxis)),
              0.01f);
    SkyClock::Step(DeviceNow(), std::nullopt);
    g.SetStatus(MeshGrid::GridStatus::Hide);
    EXPECT_EQ(g.GetPreStatus(), MeshGrid::GridStatus::EquatorialCoordinate);
    app->Step(1);
}

TEST_F(SkyScene, NebulaeAppearBelowTenDegrees) {
    auto& nm = NebulaManager::Instance();
    ASSERT_FALSE(nm.nebulas.empty());
    NebulaObject* no = nm.nebulas.front().second;
    const glm::vec3 dir = StarManager::Instance().GetPosByVec(no->pos);
    InputManager::Instance().SetLookAt(dir, true);
    for (float view : {60.0f, 10.0f, 7.5f, 4.0f}) {
        InputManager::Instance().SetView(view);
        nm.SetNebulaAlphaByView(view);
        app->Step(1);
        const bool on = no->trans->gameObject()->activeSelf();
        EXPECT_EQ(on, view < 10.0f) << "view " << view;
        EXPECT_FLOAT_EQ(nm.curAlpha, NebulaManager::AlphaByView(view));
    }
    nm.SetNebulaAlphaByView(50);
    InputManager::Instance().SetView(50);
}

}  // namespace skytest

namespace skytest {

TEST_F(SkyScene, StartChainGoesOnWhenAStepNeverFinishes) {
    // The user-star fetch of the fixture never sets its flag; the chain waits its limit
    // (0.5 s here), logs, and reaches the satellites and its end.
    app->Step(60);
    EXPECT_FALSE(StarManager::UserStarFinish);
    EXPECT_TRUE(StarManager::Instance().chainFinished);
}

TEST_F(SkyScene, StartChainStepEndsAtOnceWhenItsSourceFailed) {
    // Offline the satellite request fails at once: the step must not wait out its limit.
    struct Case {
        bool flag;
        std::string failure;
        bool doneAtOnce;
        const char* line;  // the one warning, or none
    };
    const Case cases[] = {
        {true, "", true, nullptr},
        {true, "late failure", true, nullptr},
        {false, "no server address is set", true, "Satellites: not loaded (no server address is set)"},
        {false, "", false, "Satellites: not finished after 0 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure + (c.flag ? " flag" : " no flag"));
        engine::LogCapture log;
        const std::string failure = c.failure;
        auto t = StarManager::WaitStep(c.flag, 0.0, "Satellites", [&failure] { return failure; });
        EXPECT_EQ(t.IsCompleted(), c.doneAtOnce);
        app->Step(2);
        EXPECT_TRUE(t.IsCompleted());
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), c.line ? 1 : 0);
        if (c.line) {
            EXPECT_TRUE(log.Contains(c.line));
        }
    }
}

TEST_F(SkyScene, StarFieldRecords) {
    auto& sm = StarManager::Instance();
    const auto& rows = Game::DataConstellationManager::Instance().Rows();
    // One record per catalogue row (the minor bodies are appended to the same list).
    size_t catalogue = 0;
    for (auto* so : sm.Stars) catalogue += so->data != nullptr;
    ASSERT_EQ(catalogue, rows.size());
    for (size_t i = 1; i < sm.Stars.size(); ++i)
        ASSERT_LE(sm.Stars[i - 1]->magnitude, sm.Stars[i]->magnitude);
    for (const auto& row : rows)
        if (row->FixedName.empty()) {
            bool named = false;
            for (auto* so : sm.Stars) named |= so->data == row.get() && so->name == "HD " + row->HDID;
            EXPECT_TRUE(named) << row->HDID;
            break;
        }
    // A drawn star stands at its catalogue place: the record, its object and GetCurrentStarPosition agree.
    StarObject* bright = sm.Stars.front();
    EXPECT_LT(skymath::AngleDeg(bright->trans->position(), bright->GetCurrentStarPosition()), 0.001f);
    EXPECT_LT(skymath::AngleDeg(bright->trans->position(), sm.GetPosByRaDec(bright->ra, bright->dec)), 0.01f);
    // User stars: an id that is not a number gives uuid 0; RemoveAddStars keeps the own star.
    StarObject* u = sm.InstantiateStar(5.5f, 20, 4, "mine", "x12", nullptr, true, "d", true, "Ori");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->uuid, 0);
    StarObject* own = sm.InstantiateStarAdd(77, 6.0f, 21, "own", "", 5, true, "");
    sm.myStarAdd = own;
    sm.RemoveAddStars();
    EXPECT_TRUE(sm.StarsAdd.empty());
    EXPECT_FALSE(u->trans);
    EXPECT_TRUE(own->trans);
    EXPECT_NE(std::find(sm.Stars.begin(), sm.Stars.end(), own), sm.Stars.end());
    EXPECT_EQ(std::find(sm.Stars.begin(), sm.Stars.end(), u), sm.Stars.end());
    sm.myStarAdd = nullptr;
}

TEST_F(SkyScene, HdStarGpuPassEqualsCpuTwin) {
    auto& hd = HdStarManager::Instance();
    // The start-up's lists are gone once the stars are placed: the catalogue's records remain.
    EXPECT_TRUE(HdStarDataReader::ra_dec.empty() && HdStarDataReader::list_position.empty());
    ASSERT_GE(HdStarDataReader::starData.size(), 20000u);
    std::vector<glm::vec2> raDec;
    std::vector<float> mag, bv;
    for (size_t i = 0; i < 20000; ++i) {
        const auto& s = HdStarDataReader::starData[i];
        raDec.emplace_back(s.ra, s.dec);
        mag.push_back(s.apparentMagnitude);
        bv.push_back(s.bv);
    }
    const HdStarTriple gpu = hd.CalculateStarPositions(raDec, mag, bv);
    ASSERT_TRUE(hd.lastRunOnGpu) << "compute shaders are available here";
    hd.forceCpu = true;
    const HdStarTriple cpu = hd.CalculateStarPositions(raDec, mag, bv);
    hd.forceCpu = false;
    ASSERT_EQ(gpu.positions.size(), cpu.positions.size());
    float worst = 0;
    for (size_t i = 0; i < gpu.positions.size(); ++i)
        worst = std::max(worst, glm::distance(gpu.positions[i], cpu.positions[i]));
    // Within float rounding of a 777 radius (1e-3 units is 0.3 milli-arcseconds).
    EXPECT_LT(worst, 1e-3f);
    EXPECT_EQ(gpu.sizes, cpu.sizes);
}

}  // namespace skytest

namespace skytest {

// Centres across 0h: averaged on the circle, so a figure at RA 23h-1h keeps its centre near
// 0h instead of landing 180 degrees away at 12h.
TEST_F(SkyScene, CentresAcrossZeroHoursStayOnTheirFigure) {
    int straddling = 0;
    auto& cl = ConstellationLine::Instance();
    const auto& rows = Game::DataConstellationNameManager::Instance().Rows();
    for (size_t i = 0; i < rows.size() && i < cl.Stars.size(); ++i) {
        const auto& r = *rows[i];
        if (r.ID == 59 || r.ID == 74 || r.ID == 75 || r.RaDec1.size() != 2 || r.RaDec2.size() != 2 ||
            r.RaDec3.size() != 2)
            continue;
        const float ras[3] = {r.RaDec1[0], r.RaDec2[0], r.RaDec3[0]};
        const bool high = *std::max_element(ras, ras + 3) > 300, low = *std::min_element(ras, ras + 3) < 60;
        if (!(high && low)) continue;
        ++straddling;
        const double raHours = cl.Stars[i]->ra;
        EXPECT_TRUE(raHours < 4 || raHours > 20) << r.EN << " centre at " << raHours << " h";
    }
    for (const auto& [key, no] : NebulaManager::Instance().nebulas) {
        (void)key;
        EXPECT_GE(no->ra, 0.0f);
        EXPECT_LT(no->ra, 24.0f);
    }
    EXPECT_GT(straddling, 0) << "no constellation across 0h in the table";
}

}  // namespace skytest
