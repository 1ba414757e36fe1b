// Touch picking at a fixed clock and place: a tap on a planet, a catalogue star, a nebula and
// (zoomed in) a high-definition star picks exactly that object, marks it and opens its page.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/base/Global.h"
#include "data/HdStarDataReader.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "sky/ClickStar.h"
#include "sky/NebulaManager.h"
#include "sky/SkyLinks.h"
#include "sky/SkyMath.h"
#include "sky/StarManager.h"
#include "sky/SunSystemManager.h"
#include "support/SkyHarness.h"

namespace {

constexpr int kW = 540, kH = 960;

// What the page and the host were asked to do.
struct Calls {
    // Entries are appended in call order, so comparing the whole vector checks that the right page
    // opened and also that no second page did.
    std::vector<std::string> page;  // "planet:<name>", "star:<name>", "hip:<name>", "nebula:<name>"
    int closes = 0, viewCount = 0, searchCloses = 0;
    // Assigning a fresh value brings back the default member initialisers, so a counter added
    // later is reset here with no extra line.
    void Clear() { *this = {}; }
};
// The hooks are set once for the whole suite and capture nothing, which is why they write to an
// object at namespace scope.
Calls calls;

// All tests of the suite share one running app. SetUp clears marks and recorded calls, but the
// camera keeps the view of the previous test, so a test that taps must aim the view first.
class ClickStarScene : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        skyharness::Options o;
        o.width = kW;
        o.height = kH;
        // 21:00 in Beijing on New Year's Day: Orion in the south-east, Jupiter high in Taurus.
        o.clock = "2025-01-01T13:00:00Z";
        o.assetsDir = ORVANTA_ASSETS_DIR;
        o.resourcesDir = ORVANTA_RESOURCES_DIR;
        // The same moment as `o.clock` in another form. PlaceBodies below reads this one, so the
        // two have to be changed together.
        skyharness::pinnedSkyTime = DateTime::Make(2025, 1, 1, 13, 0, 0);
        app = skyharness::Start(o, [] {
                  StarManager::Instance().hooks.fetchUserStars = [] {};
                  StarManager::stepLimitSeconds = 0.5;
                  auto& h = ClickStar::Instance().hooks;
                  h.showPlanet = [](PlanetObject* p) { calls.page.push_back("planet:" + p->name_ch); };
                  h.showStar = [](StarObject* s) { calls.page.push_back("star:" + s->name); };
                  h.showStarHip = [](StarObject* s) { calls.page.push_back("hip:" + s->name); };
                  h.showNebula = [](NebulaObject* n) { calls.page.push_back("nebula:" + n->name); };
                  h.closePage = [] { ++calls.closes; };
                  h.viewStarCount = [] { ++calls.viewCount; };
                  SkyLinks::closeSearchPanel = [] { ++calls.searchCloses; };
              }).release();
        // `o` dies with this function, so the flag is copied out for SetUp to check before each
        // test.
        ok = o.ok;
        auto& sun = SunSystemManager::Instance();
        sun.Start();
        // The bodies are placed before the two frames run, so the first test already finds them
        // where the pinned moment puts them.
        sun.PlaceBodies(*skyharness::pinnedSkyTime);
        ClickStar::Instance().Start();
        app->Step(2);
    }
    static void TearDownTestSuite() {
        delete app;
        app = nullptr;
    }

protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use `app` without
        // checking it again. The pointer is tested first because ok() is called through it.
        ASSERT_TRUE(app && app->ok()) << "no GL context";
        ASSERT_TRUE(ok) << "csv.byte not built";
        // The reset comes before Clear because it may itself reach the hooks. In the other order,
        // a closePage call made by it would start the test with `closes` at 1.
        ClickStar::Instance().ResetStateAll();
        calls.Clear();
    }
    static engine::Camera* Cam() { return engine::Camera::main(); }
    // Centres the view on a scene direction with a field of view, and lets a frame pass.
    static void LookAt(glm::vec3 dir, float fov) {
        InputManager::Instance().SetLookAt(dir, true);
        InputManager::Instance().SetView(fov);
        app->Step(2);
        NebulaManager::Instance().SetNebulaAlphaByView(fov);
    }
    // Projects with the camera as it stands now, so a pixel taken before a turn or a zoom no
    // longer belongs to the object. Call it again after each LookAt or SetView.
    static glm::vec2 ScreenOf(glm::vec3 w) { return glm::vec2(Cam()->WorldToScreenPoint(w)); }
    // Hands the event straight to OnClick instead of going through pointer input. No frame has to
    // pass, and the results can be checked on the next line.
    static void Tap(glm::vec2 p, bool dragging = false) {
        engine::ui::PointerEventData e;
        e.position = p;
        e.dragging = dragging;
        ClickStar::Instance().OnClick(e);
    }
    static StarObject* StarNamed(const std::string& name) {
        for (StarObject* s : StarManager::Instance().Stars)
            if (s->name == name) return s;
        return nullptr;
    }
    static NebulaObject* NebulaWithUuid(int uuid) {
        for (auto& [k, n] : NebulaManager::Instance().nebulas)
            if (n->uuid == uuid) return n;
        return nullptr;
    }
    // A star's present scene direction.
    static glm::vec3 Where(const StarObject* s) { return s->trans->position(); }
    // Angle (degrees) from `dir` to the nearest catalogue star.
    static double NearestStarDeg(glm::vec3 dir) {
        // 180 degrees is the largest angle two directions can have, so an empty catalogue reads as
        // "no star near".
        double best = 180;
        for (StarObject* s : StarManager::Instance().Stars)
            best = std::min(best, double(skymath::AngleDeg(dir, Where(s))));
        return best;
    }

    // An owning raw pointer: SetUpTestSuite releases the started app into it and TearDownTestSuite
    // deletes it.
    static inline engine::testing::App* app = nullptr;
    static inline bool ok = false;
};

// The three picks build on each other. Each later one must also take away the mark left by the one
// before, so their order matters.
TEST_F(ClickStarScene, TapsPickExactlyTheObjectUnderThem) {
    auto& click = ClickStar::Instance();

    // Betelgeuse, a little off the screen centre.
    StarObject* betelgeuse = StarNamed("参宿四");
    ASSERT_NE(betelgeuse, nullptr);
    LookAt(Where(betelgeuse) + glm::vec3(8, 5, 0), 30);
    Tap(ScreenOf(Where(betelgeuse)) + glm::vec2(1, -1));
    EXPECT_EQ(calls.page, std::vector<std::string>{"star:参宿四"});
    EXPECT_TRUE(betelgeuse->isShowSign);
    EXPECT_EQ(click.curStarSign, betelgeuse);
    EXPECT_EQ(calls.viewCount, 1);
    EXPECT_EQ(calls.searchCloses, 1);

    // Jupiter, tapped beside its disc: its bonus widens the tap.
    PlanetObject* jupiter = SunSystemManager::Instance().Find(PlanetName::JUPITER);
    ASSERT_NE(jupiter, nullptr);
    const glm::vec3 jp = jupiter->gameObject->transform()->position();
    ASSERT_GT(jp.y, 0) << "Jupiter below the horizon at the test's moment";
    calls.Clear();
    LookAt(jp, 30);
    // The offset (4, 3) puts the tap 5 pixels from the centre of the planet.
    Tap(ScreenOf(jp) + glm::vec2(4, 3));
    EXPECT_EQ(calls.page, std::vector<std::string>{"planet:木星"});
    EXPECT_TRUE(jupiter->isShowSign);
    EXPECT_FALSE(betelgeuse->isShowSign) << "the earlier pick's mark stays";
    EXPECT_EQ(click.curPlanet, jupiter);
    EXPECT_EQ(calls.viewCount, 1);

    // The Orion Nebula at 5 degrees, on a part of the picture with no star close by.
    NebulaObject* m42 = NebulaWithUuid(80040);
    // Asserted, not expected, because the lines below dereference the pointer.
    ASSERT_NE(m42, nullptr);
    const glm::vec3 centre = StarManager::Instance().GetPosByVec(m42->pos);
    LookAt(centre, 5);
    ASSERT_TRUE(m42->trans->gameObject()->activeSelf());
    // A negative x means "nothing found yet". It keeps both loops running, and the assertion after
    // them fails if it is still there.
    glm::vec2 spot(-1);
    // Tries rings of radius 0, 4, ... 36 pixels around the centre, twelve directions on each. For
    // example r = 8 and a = 90 give the offset (0, 8). The first spot that passes is kept, so it
    // lies as near the centre as the stars allow.
    for (int r = 0; r < 40 && spot.x < 0; r += 4)
        for (int a = 0; a < 360 && spot.x < 0; a += 30) {
            const glm::vec2 p = ScreenOf(centre) + float(r) * glm::vec2(std::cos(glm::radians(float(a))),
                                                                        std::sin(glm::radians(float(a))));
            const glm::vec3 w = Cam()->ScreenToWorldPoint(glm::vec3(p, 1477));
            // The lookup works in the catalogue's unrotated frame, so the scene point is turned
            // back with the inverse rotation first. The star it returns goes through
            // GetCurrentStarPosition, which brings it into the scene again for the angle.
            const auto hd = HdStarDataReader::GetStarData(
                glm::vec3(glm::inverse(StarManager::Instance().rotationMatrix) * glm::vec4(w, 1)));
            const double hdDeg =
                hd ? skymath::AngleDeg(w, StarManager::Instance().GetCurrentStarPosition(hd->position)) : 180;
            // Both limits must hold. A nearest catalogue star at 0.3 degrees with no
            // high-definition star found (180) passes, while one at 0.2 degrees rejects the spot,
            // since that star could take the tap from the nebula.
            if (NearestStarDeg(w) > 0.25 && hdDeg > 0.1) spot = p;
        }
    ASSERT_GE(spot.x, 0) << "no star-free spot on the nebula";
    calls.Clear();
    Tap(spot);
    EXPECT_EQ(calls.page, std::vector<std::string>{"nebula:猎户座星云"});
    EXPECT_EQ(click.curNebula, m42);
    ASSERT_TRUE(m42->cricleMR);
    EXPECT_TRUE(m42->cricleMR->gameObject()->activeSelf());
    EXPECT_FALSE(jupiter->isShowSign);
    EXPECT_EQ(calls.viewCount, 1);
}

TEST_F(ClickStarScene, BelowTenDegreesAHighDefinitionStarIsPickedAndAimed) {
    // A faint catalogue star of the high-definition set, well away from the named stars.
    const auto& hd = HdStarDataReader::starData;
    // Guards the search below: with the set not loaded, the failure shows here and not as a
    // missing target.
    ASSERT_GT(hd.size(), 100000u);
    auto& stars = StarManager::Instance();
    // Points into `starData`, so that container must stay unchanged while the test uses the
    // target.
    const HdStarDataReader::HdStarData* target = nullptr;
    for (const auto& s : hd) {
        // The cheap magnitude test goes first because NearestStarDeg walks the whole catalogue for
        // each star that gets that far.
        if (s.apparentMagnitude < 7.5f || s.apparentMagnitude > 8.5f) continue;
        const glm::vec3 p = stars.GetCurrentStarPosition(s.position);
        // Keeps to stars well above the horizon plane (y = 0) and at least half a degree from any
        // catalogue star, so that none of those can take the tap.
        if (p.y < 300 || NearestStarDeg(p) < 0.5) continue;
        target = &s;
        break;
    }
    ASSERT_NE(target, nullptr);
    const glm::vec3 p = stars.GetCurrentStarPosition(target->position);
    LookAt(p + glm::vec3(2, 1, 0), 5);
    Tap(ScreenOf(p) + glm::vec2(1, 0));
    // The hook puts its own prefix before the star's name, so an id of 1234 would be recorded as
    // "hip:HIP 1234".
    const std::string name = "HIP " + std::to_string(target->id);
    EXPECT_EQ(calls.page, std::vector<std::string>{"hip:" + name});
    StarObject* picked = ClickStarOther::Instance().picked();
    ASSERT_NE(picked, nullptr);
    EXPECT_TRUE(picked->isHip);
    EXPECT_EQ(ClickStar::Instance().curStarSign, picked);
    ASSERT_TRUE(ClickStarOther::Instance().currentAim);
    EXPECT_LT(glm::distance(ClickStarOther::Instance().currentAim->transform()->position(), p), 0.05f);
    EXPECT_EQ(calls.viewCount, 0) << "no statistics for a high-definition star";

    // At 10 degrees the same tap picks nothing and the marker goes.
    calls.Clear();
    // Exactly 10 is used because the limit is exclusive: high-definition stars are picked only
    // below it. The zoom moves the star on screen, so the tap position is computed anew.
    LookAt(p + glm::vec3(2, 1, 0), 10);
    Tap(ScreenOf(p) + glm::vec2(1, 0));
    EXPECT_TRUE(calls.page.empty());
    EXPECT_FALSE(ClickStarOther::Instance().currentAim);
}

TEST_F(ClickStarScene, DragsWideViewsAndMarkedOrHiddenObjectsPickNothing) {
    StarObject* betelgeuse = StarNamed("参宿四");
    ASSERT_NE(betelgeuse, nullptr);
    LookAt(Where(betelgeuse), 30);
    const glm::vec2 at = ScreenOf(Where(betelgeuse));

    Tap(at, /*dragging=*/true);
    EXPECT_TRUE(calls.page.empty());
    EXPECT_EQ(calls.searchCloses, 0) << "a drag is not a tap";

    // Only the field of view changes here. The camera still points at the star, so the width of
    // the view alone must stop the pick.
    InputManager::Instance().SetView(110);
    app->Step(1);
    Tap(ScreenOf(Where(betelgeuse)));
    EXPECT_TRUE(calls.page.empty());
    EXPECT_FALSE(betelgeuse->isShowSign);
    EXPECT_EQ(calls.searchCloses, 1) << "the search panel closes at a wide view too";

    // A star that shows its sign already (marked by another screen) is passed over.
    LookAt(Where(betelgeuse), 30);
    // Set directly and not through ClickStar, which therefore does not hold this star as its
    // current pick. For the same reason the test takes the mark off again itself: the star
    // outlives the test.
    betelgeuse->isShowSign = true;
    Tap(ScreenOf(Where(betelgeuse)));
    EXPECT_TRUE(calls.page.empty());
    betelgeuse->isShowSign = false;

    // A nebula whose picture is off (wide view) is never picked, and nothing is counted.
    NebulaObject* m42 = NebulaWithUuid(80040);
    ASSERT_NE(m42, nullptr);
    LookAt(StarManager::Instance().GetPosByVec(m42->pos), 30);
    ASSERT_FALSE(m42->trans->gameObject()->activeSelf());
    calls.Clear();
    const glm::vec3 off = StarManager::Instance().GetPosByVec(m42->pos);
    // With a star within 0.2 degrees of the centre, the tap could rightly pick that star, so the
    // checks run only when there is none.
    if (NearestStarDeg(off) > 0.2) {
        Tap(ScreenOf(off));
        EXPECT_TRUE(calls.page.empty());
        EXPECT_EQ(calls.viewCount, 0);
    }
}

TEST_F(ClickStarScene, ResetsClearEveryMark) {
    auto& click = ClickStar::Instance();
    StarObject* betelgeuse = StarNamed("参宿四");
    PlanetObject* jupiter = SunSystemManager::Instance().Find(PlanetName::JUPITER);
    ASSERT_TRUE(betelgeuse && jupiter);
    // Unlike a tap, these direct calls leave the other kind's mark alone, which gives the resets
    // below two marks to tell apart.
    click.ShowStarPanel(betelgeuse);
    click.ShowPlanetPanel(jupiter);
    EXPECT_TRUE(betelgeuse->isShowSign && jupiter->isShowSign);

    click.ResetState_Planet();
    EXPECT_FALSE(jupiter->isShowSign);
    EXPECT_TRUE(betelgeuse->isShowSign);

    // Marked again so that both kinds are showing when the wider reset runs.
    click.ShowPlanetPanel(jupiter);
    click.ResetStartAll_OnActiveFalse();
    EXPECT_FALSE(jupiter->isShowSign || betelgeuse->isShowSign);
    EXPECT_EQ(calls.closes, 0) << "the page stays open";

    click.ShowStarPanelImmediately(betelgeuse);
    // Only the last entry is compared, because the panel calls above may have recorded pages too.
    EXPECT_EQ(calls.page.back(), "star:参宿四");
    click.Cancel();
    EXPECT_FALSE(betelgeuse->isShowSign);
    click.ResetStateAll();
    // Counts every close since SetUp, so the resets and the Cancel above must not add one of their
    // own to this total.
    EXPECT_EQ(calls.closes, 1);
}

}  // namespace
