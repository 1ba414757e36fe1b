// The solar system's, the Moon phase's, the minor bodies' and the atmosphere's rules, on the
// real scene objects but without looking at pixels.
#include <cmath>

#include "SunScene.h"
#include "app/ClientMain.h"
#include "astro/CelestialCoordinates.h"
#include "data/CelestialIniParser.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "sky/CelestialManager.h"
#include "sky/HdStarManager.h"
#include "sky/NaturalSatelliteManager.h"
#include "sky/SkyScene.h"
#include "sky/StarManager.h"

namespace {
using suntest::SunScene;
using suntest::UseStarTemplates;
using suntest::Utc;

engine::Material* MaterialOf(const PlanetObject* po) {
    // Looks for the renderer on the body's own object, not on its children, and follows it
    // unchecked, so it suits only bodies that have one there.
    return po->gameObject->GetComponent<engine::MeshRenderer>()->sharedMaterial();
}

float AngleBetween(glm::vec3 a, glm::vec3 b) {
    const glm::dvec3 x = glm::normalize(glm::dvec3(a)), y = glm::normalize(glm::dvec3(b));
    // Uses atan2 of the cross and dot products, in doubles, because the tests ask for very small
    // angles. An arc cosine in floats can't tell angles below about 0.02 degrees from zero, far
    // coarser than the 0.001 used below. A zero vector gives NaN, which fails the comparisons.
    return static_cast<float>(glm::degrees(std::atan2(glm::length(glm::cross(x, y)), glm::dot(x, y))));
}

TEST_F(SunScene, BodiesFollowTheSkyTimeNotTheTimeHandedIn) {
    const DateTime t = Utc("2025-03-01T12:00:00Z");
    At(t, 39.9f, 116.38f);
    auto& sun = SunSystemManager::Instance();
    ASSERT_EQ(sun.planets.size(), 10u);
    EXPECT_EQ(sun.planets.front()->name, PlanetName::SUN);
    EXPECT_EQ(sun.planets.back()->name, PlanetName::MOON);
    // A local time six hours off (a panel taken as a fixed zone) does not move the bodies.
    sun.TimeUpdate(Global::GetNow() + TimeSpan::FromHours(6));
    for (PlanetObject* po : sun.planets) {
        PlanetPosData d;
        // BodyHorizontal returns altitude and azimuth and fills d on the way, so one call gives
        // both the expected direction and the altitude compared below.
        const glm::vec3 h = SunSystemManager::BodyHorizontal(po->name, t, d);
        EXPECT_LT(AngleBetween(po->gameObject->transform()->position(),
                               SunSystemManager::GetPlanetsGamePositionFromAltAz(h.x, h.y)),
                  1e-3f)
            << PlanetNameToString(po->name);
        EXPECT_NEAR(po->data.alt, d.alt, 1e-9);
        // The bodies stand on a sphere 25 units outside the stars' radius, whatever their real
        // distances.
        EXPECT_NEAR(glm::length(po->gameObject->transform()->position()), Global::SphereRadius + 25, 1e-2);
    }
    // The altitude chart's offset (and the information page's own time) moves them with the stars.
    UtilsAstro::_TimeOffset = TimeSpan::FromHours(2);
    sun.TimeUpdate(Global::GetNow());
    PlanetPosData d;
    SunSystemManager::BodyHorizontal(PlanetName::JUPITER, t + TimeSpan::FromHours(2), d);
    EXPECT_NEAR(sun.Find(PlanetName::JUPITER)->data.az, d.az, 1e-9);
    UtilsAstro::_TimeOffset = TimeSpan{};
    // Each body faces away from the observer; the light is a thousandth of the Sun's place, aimed home.
    for (PlanetObject* po : sun.planets) {
        const auto* tr = po->gameObject->transform();
        EXPECT_LT(AngleBetween(tr->forward(), tr->position()), 0.01f);
    }
    const auto* light = sun.DirectLight->transform();
    EXPECT_NEAR(glm::distance(light->position(), sun.sunPosition * 0.001f), 0.0f, 1e-4f);
    EXPECT_LT(AngleBetween(light->forward(), -sun.sunPosition), 0.01f);
    // Exact equality is meant: the star manager's hook must hand on the light's current direction,
    // not a value worked out separately.
    EXPECT_EQ(StarManager::Instance().hooks.lightForward(), light->forward());
}

TEST_F(SunScene, ZoomBlendsAndFadesFollowTheFieldOfView) {
    At(Utc("2025-03-01T12:00:00Z"), 39.9f, 116.38f);
    auto& sun = SunSystemManager::Instance();
    struct Case {
        float fov, sunLerpMin, planetLerp, sunMoonLerp;
    };
    // The planets' blend falls from 1 at 5 degrees of view to 0 at 10 and is held at 1 below 5.
    // The Sun and the Moon take the larger of that blend and sunLerpMin: at 7.5 degrees the blend
    // is 0.5, so a minimum of 0.8 gives 0.8 while 0.2 gives 0.5.
    for (const Case& c : {Case{5, 0.3f, 1, 1}, Case{4, 0.3f, 1, 1}, Case{10, 0.3f, 0, 0.3f},
                          Case{30, 0.0f, 0, 0}, Case{7.5f, 0.8f, 0.5f, 0.8f}, Case{7.5f, 0.2f, 0.5f, 0.5f}}) {
        SCOPED_TRACE(c.fov);
        camera->fieldOfView = c.fov;
        sun.sunLerpMin = c.sunLerpMin;
        sun.UpdatePlanetTexture();
        for (PlanetObject* po : sun.planets) {
            const bool sm = po->name == PlanetName::SUN || po->name == PlanetName::MOON;
            EXPECT_NEAR(MaterialOf(po)->GetFloat("_Lerp"), sm ? c.sunMoonLerp : c.planetLerp, 1e-5f);
            // The blend and the fade are separate: at these views, from 4 to 30 degrees, a body is
            // fully opaque.
            EXPECT_EQ(MaterialOf(po)->GetFloat("_Alpha"), 1.0f);
        }
    }
    // A planet shows from 0.2 degrees of view on and is gone at a sixth of a degree; the Sun
    // and the Moon at 1.4 and seven sixths.
    struct Fade {
        float fov, planet, sunMoon;
    };
    // The Sun and the Moon fade at seven times the planets' view angles: 0.2 × 7 = 1.4 and 1/6 × 7
    // = 7/6. The rows take the two ends of each range, where the fade must be exactly 1 or 0.
    for (const Fade& f : {Fade{0.2f, 1, 0}, Fade{1.0f / 6, 0, 0}, Fade{1.4f, 1, 1}, Fade{7.0f / 6, 1, 0}}) {
        camera->fieldOfView = f.fov;
        sun.UpdatePlanetTexture();
        EXPECT_NEAR(sun.Find(PlanetName::MARS)->alpha, f.planet, 1e-4f) << f.fov;
        EXPECT_NEAR(sun.Find(PlanetName::MOON)->alpha, f.sunMoon, 1e-4f) << f.fov;
    }
    // The Milky Way switch's Sun blend and the Moon's soft or sharp mask.
    camera->fieldOfView = 45;
    sun.sunLerpMin = 0.1f;
    sun.SetUpdateTexture();
    EXPECT_NEAR(MaterialOf(sun.Find(PlanetName::SUN))->GetFloat("_Lerp"), 0.5f, 1e-5f);
    sun.ShowOnlySunMoon();
    EXPECT_EQ(MaterialOf(sun.moon)->GetTexture("_MainTexture2"), sun.circle128_soft.get());
    sun.ShowAll();
    EXPECT_EQ(MaterialOf(sun.moon)->GetTexture("_MainTexture2"), sun.circle128.get());
    // Hiding must leave the Moon's place and its mask alone. The mask is still the sharp one that
    // ShowAll set, so the last check would notice a change to the soft one.
    const glm::vec3 before = sun.moon->gameObject->transform()->position();
    sun.HideAll();
    EXPECT_EQ(sun.moon->gameObject->transform()->position(), before);
    EXPECT_EQ(MaterialOf(sun.moon)->GetTexture("_MainTexture2"), sun.circle128.get());
}

TEST_F(SunScene, TheTablesRowsAndThePicturesReachTheBodies) {
    At(Utc("2025-03-01T12:00:00Z"), 39.9f, 116.38f);
    auto& sun = SunSystemManager::Instance();
    EXPECT_EQ(sun.Find(PlanetName::SUN)->uuid, 90001);
    EXPECT_EQ(sun.moon->uuid, 90010);
    EXPECT_EQ(sun.moon->name_ch, "月");
    EXPECT_FLOAT_EQ(sun.moon->clickRect, 2.3e-5f);
    // No pictures in this run: the small set is applied as "none" and the flag follows.
    StarManager::ChangeLDFinish = false;
    sun.ChangeLD();
    EXPECT_TRUE(StarManager::ChangeLDFinish);
    // The expected flag is read from the set of small pictures, so the check holds for a body with
    // a picture as well as for one without.
    for (PlanetObject* po : sun.planets)
        EXPECT_EQ(MaterialOf(po)->GetFloat("_HasTexture"), sun.m_LD.count(po->name) ? 1.0f : 0.0f);
}

TEST(MoonPhase, AnglesAndClamps) {
    // The phase is kept within 0.03 and 0.97, so it never reaches either end; a value between
    // them, such as 0.4, passes unchanged.
    EXPECT_FLOAT_EQ(MoonPhaseManager::ClampPhase(0.0), 0.03f);
    EXPECT_FLOAT_EQ(MoonPhaseManager::ClampPhase(1.0), 0.97f);
    EXPECT_FLOAT_EQ(MoonPhaseManager::ClampPhase(0.4), 0.4f);
    // A camera exactly at the Moon: zero vectors, angle 0 (and 180 below half phase).
    const glm::vec3 moon(0, 100, 700);
    // With the camera at the Moon there is no direction towards it, and the angle must come out as
    // exactly 0 rather than NaN. Below half phase 180 is added, so 0.3 gives 180.
    EXPECT_EQ(MoonPhaseManager::AngleOffset(moon, {500, 0, 0}, moon, {0, 1, 0}, 0.7f), 0.0f);
    EXPECT_EQ(MoonPhaseManager::AngleOffset(moon, {500, 0, 0}, moon, {0, 1, 0}, 0.3f), 180.0f);
    EXPECT_EQ(MoonPhaseManager::AngleInPlane({0, 0, 0}, {1, 0, 0}, {0, 0, 1}), 0.0f);
    // Measured from the camera's left (up x towards-camera) round through up: the Sun above
    // the Moon on the screen gives 90, below it 270, to the right 180.
    const glm::vec3 m(0, 0, 700), up(0, 1, 0);
    // The camera stands at the origin looking along +z at a Moon 700 away, so offsets of the Sun
    // in x and y are directly right and up on the screen.
    EXPECT_NEAR(MoonPhaseManager::AngleOffset(m, {0, 300, 700}, {0, 0, 0}, up, 0.7f), 90.0f, 1e-3f);
    EXPECT_NEAR(MoonPhaseManager::AngleOffset(m, {0, -300, 700}, {0, 0, 0}, up, 0.7f), 270.0f, 1e-3f);
    EXPECT_NEAR(MoonPhaseManager::AngleOffset(m, {300, 0, 700}, {0, 0, 0}, up, 0.7f), 180.0f, 1e-3f);
    // The same Sun to the right gives 180, and a phase of 0.2 adds 180 more. The result is 360 and
    // is not brought back to 0, so code that uses it must accept the full turn.
    EXPECT_NEAR(MoonPhaseManager::AngleOffset(m, {300, 0, 700}, {0, 0, 0}, up, 0.2f), 360.0f, 1e-3f);
}

TEST(MinorBodies, SizesFromTheMagnitude) {
    struct Case {
        const char* type;
        float magnitude, scale;
        float font;
    };
    // The size magnitude is limited before it is mapped. Asteroids stop at 8, so 8 and 15 both
    // give 1 − 0.8 × 13/25 = 0.584, and -7 is raised to -5 for full size. Moons use 12 whatever
    // their own magnitude: 1 − 0.8 × 17/25 = 0.456.
    for (const Case& c :
         {Case{"asteroid", -7, 1, 80}, Case{"comet", -5, 1, 80}, Case{"asteroid", 8, 0.584f, 59},
          Case{"asteroid", 15, 0.584f, 59}, Case{"moon", -3, 0.456f, 53}, Case{"moon", 30, 0.456f, 53}}) {
        const float m = CelestialManager::SizeMagnitude(c.type, c.magnitude);
        EXPECT_NEAR(Global::Remap(m, -5, 20, 1, 0.2f), c.scale, 1e-5f) << c.type << c.magnitude;
        // The font shrinks over the same range: 80 − 40 × 13/25 = 59.2 becomes 59 and 80 − 40 ×
        // 17/25 = 52.8 becomes 53. The min holds the font at 40 or more for magnitudes above 20.
        EXPECT_EQ(engine::Mathf::RoundToEven(80.0f - 40.0f * std::min((m + 5.0f) / 25.0f, 1.0f)), c.font);
    }
}

TEST_F(SunScene, MinorBodiesFollowTheSkyTime) {
    const DateTime t = Utc("2025-03-01T12:00:00Z");
    At(t, 39.9f, 116.38f);
    UseStarTemplates();
    auto& stars = StarManager::Instance();
    auto& minor = CelestialManager::Instance();
    minor.Init();
    ASSERT_GT(minor.bodies().size(), 300u);
    // Each minor body is also entered in the star manager's list, and at this point that list
    // holds nothing else.
    EXPECT_EQ(stars.Stars.size(), minor.bodies().size());
    const auto& halley = *std::find_if(minor.bodies().begin(), minor.bodies().end(),
                                       [](const auto& b) { return b.record->uuid == 60000; });
    EXPECT_EQ(halley.record->starType, "comet");
    EXPECT_FLOAT_EQ(halley.record->magnitude, 5.5f + 5);
    // A copy of the place before the jump, needed because the later check that Halley has moved
    // reads the same transform again.
    const glm::vec3 first = halley.record->trans->position();

    // Sixty days on: after the observer frame's next steps every body stands at its new place.
    const DateTime later = t + TimeSpan::FromDays(60);
    // A jump of sixty days is too large to spread out, so this one step must move the bodies
    // together; the loop below checks each one.
    SkyClock::Step(later, std::nullopt);
    for (const auto& b : minor.bodies()) {
        glm::vec3 expected;
        PlanetPosData d;
        ASSERT_TRUE(CelestialManager::BodyPosition(b.section, later, expected, d));
        ASSERT_LT(AngleBetween(b.record->trans->position(), expected), 0.01f) << b.record->name;
    }
    EXPECT_GT(AngleBetween(first, halley.record->trans->position()), 0.1f);
    // A slow drift is spread over frames: ten minutes later a round of 48 bodies a frame.
    SkyClock::Step(later + TimeSpan::FromMinutes(11), std::nullopt);
    glm::vec3 expected;
    PlanetPosData d;
    CelestialManager::BodyPosition(minor.bodies()[60].section, later + TimeSpan::FromMinutes(11), expected,
                                   d);
    // Body 60 lies beyond the first round of 48, covering indexes 0 to 47, so after one step it
    // must still be away from its new place. The second round reaches it, and the ten further
    // steps at the same time leave ample room.
    EXPECT_GT(AngleBetween(minor.bodies()[60].record->trans->position(), expected), 0.0f);
    for (int i = 0; i < 10; ++i) SkyClock::Step(later + TimeSpan::FromMinutes(11), std::nullopt);
    EXPECT_LT(AngleBetween(minor.bodies()[60].record->trans->position(), expected), 0.01f);
    // Drops the subscriptions to the shared clock, so that a step in a later test does not call
    // into the bodies made here.
    SkyClock::MainUpdate.Clear();
}

TEST_F(SunScene, MinorBodyPicturesOnABlackBackground) {
    UseStarTemplates();
    auto& minor = CelestialManager::Instance();
    // Builds the smallest record that GetStarPrefab needs. Only the picture name differs, so
    // differences in the result come from that name.
    auto section = [](const char* texMap) {
        CelestialObject co("Test");
        co.AddProperty("name", "Test");
        co.AddProperty("type", "asteroid");
        co.AddProperty("tex_map", texMap);
        return co;
    };
    // The manager outlives a single test and its list may already hold renderers, so growth is
    // measured from here and not from zero.
    const std::size_t before = minor.blackBG_meshRenderers.size();
    // The picture name is what stands before the first dot.
    for (const char* texMap : {"habo.png", "jd.small.png"}) {
        auto [go, picture] = minor.GetStarPrefab(section(texMap));
        ASSERT_NE(go, nullptr) << texMap;
        auto* r = go->GetComponentInChildren<engine::MeshRenderer>(true);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->sharedMaterial()->shader()->name(), "Unlit/StarShader5_BlackBG");
        EXPECT_EQ(r->sharedMaterial()->GetTexture("_MainTex"),
                  engine::Resources::Load<engine::Texture2D>("StarPicBlackBG/" + picture));
        // "jd.small.png" gives "jd": the cut is at the first dot, not at the extension, so a dot
        // inside a picture's name would shorten it.
        EXPECT_EQ(picture, std::string(texMap).substr(0, std::string(texMap).find('.')));
    }
    ASSERT_EQ(minor.blackBG_meshRenderers.size(), before + 2);
    minor.SetBlackBGAlpha(0.25f);
    minor.SetStarYCheck(true);
    minor.SetBlueMask(0.5f);
    // The last renderer belongs to the body made last. The three setters run over the manager's
    // list, so its material must carry all three values.
    engine::Material* m = minor.blackBG_meshRenderers.back()->sharedMaterial();
    EXPECT_FLOAT_EQ(m->GetFloat("_Alpha"), 0.25f);
    EXPECT_FLOAT_EQ(m->GetFloat("_EnableYCheck"), 1.0f);
    EXPECT_FLOAT_EQ(m->GetFloat("_BlueMask"), 0.5f);
    // A missing picture: logged, no body.
    engine::LogCapture log;
    EXPECT_EQ(minor.GetStarPrefab(section("nowhere.png")).first, nullptr);
    EXPECT_TRUE(log.Contains("tex_map not found: nowhere.png"));
}

TEST_F(SunScene, WeatherIsDecidedOncePerDayAndTheSkyStateFollows) {
    At(Utc("2025-03-01T04:00:00Z"), 39.9f, 116.38f);
    auto& sky = SkyAtmosphereManager::Instance();
    std::vector<std::pair<SkyState, bool>> states;
    // Each call is recorded rather than just the last, so the test can tell no call from a
    // repeated one.
    sky.hooks.setSkyState = [&](SkyState s, bool f) { states.emplace_back(s, f); };
    sky.hooks.serverWeather = [] { return 2; };
    sky.currentDate = Global::GetNow();
    // Across midnight on the present day: the server's profile again; another date: profile 1.
    sky.TimeUpdate(Global::GetNow());
    EXPECT_TRUE(states.empty());
    sky.updateDate = Global::GetNow();
    // Setting the stored day back by one makes the next update look like the first after midnight.
    // With updateDate on the same day as now, the weather comes from the server's hook, whose
    // answer 2 becomes the profile and is not clear.
    sky.currentDate = Global::GetNow() - TimeSpan::FromDays(1);
    sky.TimeUpdate(Global::GetNow());
    EXPECT_EQ(sky.skyWeatherController.profileIndex, 2);
    EXPECT_FALSE(sky.isClear);
    sky.TimeUpdate(Global::GetNow() + TimeSpan::FromDays(3));
    EXPECT_EQ(sky.skyWeatherController.profileIndex, 1);
    EXPECT_TRUE(sky.isClear);
    // currentIsSun stays false without callers, so every weather change gives AllShow unforced.
    for (auto& [s, f] : states) {
        EXPECT_EQ(s, SkyState::AllShow);
        EXPECT_FALSE(f);
    }
    // Emptied first, so that the count of one below belongs to SetEmissionBasedOnIsSun alone.
    states.clear();
    sky.SetEmissionBasedOnIsSun(true);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0], std::make_pair(SkyState::SunMoon, true));
    // Volume: repeated values do nothing; 0 gives 0.8 and 1 gives 0.
    sky.SoundChange(0);
    EXPECT_FLOAT_EQ(sky.audioVolume, 0.8f);
    sky.SoundChange(1);
    EXPECT_FLOAT_EQ(sky.audioVolume, 0.0f);
    // The volume is changed behind the method's back. The repeated 1 would set it to 0 if it were
    // applied, so the 0.5 that stays shows that the repeat was skipped.
    sky.audioVolume = 0.5f;
    sky.SoundChange(1);
    EXPECT_FLOAT_EQ(sky.audioVolume, 0.5f);
    // The AR screen hidden: the Sun's elevation changes nothing.
    float mask = -1;
    sky.hooks.arCameraVisible = [] { return false; };
    sky.hooks.setBlueMaskRoot = [&](float v) { mask = v; };
    sky.UpdateSunEle(0.0f, 0);
    EXPECT_EQ(mask, -1);
    sky.hooks.arCameraVisible = [] { return true; };
    sky.UpdateSunEle(-0.05f, 0);
    EXPECT_FLOAT_EQ(mask, 0.5f);
    // The recording hooks refer to local variables of this test and must be gone before it ends.
    // The sky state then gets a function that does nothing, so a later report still has something
    // to call.
    sky.hooks = {};
    sky.hooks.setSkyState = [](SkyState, bool) {};
}

TEST(SkyModel, DaylightTwilightAndNightColours) {
    const auto at = [](float altDeg, glm::vec3 dir) {
        // The Sun is placed in the plane of y and z: 60 degrees of altitude gives (0, 0.87, 0.5).
        // It is therefore always towards +z, which is why the two dusk directions below differ
        // only in the sign of z.
        const float a = glm::radians(altDeg);
        return skymodel::Evaluate(skymodel::Coefficients({0, std::sin(a), std::cos(a)}, skymodel::Profile(1)),
                                  dir);
    };
    const glm::vec3 zenith(0, 1, 0);
    const glm::vec3 noon = at(60, zenith), dusk = at(-5, zenith), night = at(-30, zenith);
    EXPECT_GT(noon.b, noon.r + 0.2f);
    EXPECT_GT(noon.b, 0.6f);
    // At 30 degrees below the horizon no sunlight is left in the zenith, so the result must be the
    // night colour itself and not merely something dark.
    EXPECT_LT(glm::length(night - skymodel::kNightColor), 1e-6f);
    EXPECT_GT(dusk.b, night.b);
    EXPECT_LT(dusk.b, noon.b * 0.5f);
    // Low over the Sun's side at dusk the sky is warm, opposite it is not.
    const glm::vec3 sunSide = at(-3, glm::normalize(glm::vec3(0, 0.05f, 1)));
    const glm::vec3 opposite = at(-3, glm::normalize(glm::vec3(0, 0.05f, -1)));
    EXPECT_GT(sunSide.r, sunSide.b);
    EXPECT_GT(sunSide.r, opposite.r);
    // An overcast profile is greyer than the clear one.
    const auto grey =
        skymodel::Evaluate(skymodel::Coefficients({0, 0.8f, 0.6f}, skymodel::Profile(2)), zenith);
    // Greyness is measured as the gap between blue and red. The overcast Sun stands at about 53
    // degrees, near enough to the clear sky's 60 for the two gaps to be compared.
    EXPECT_LT(grey.b - grey.r, noon.b - noon.r);
}

}  // namespace

namespace {
using suntest::SunScene;
using suntest::UseStarTemplates;
using suntest::Utc;

double SeparationDeg(glm::vec3 a, glm::vec3 b) {
    // Works in doubles and also returns one, so very small separations are not rounded before they
    // are compared with limits of a few hundredths of a degree or less.
    const glm::dvec3 x = glm::normalize(glm::dvec3(a)), y = glm::normalize(glm::dvec3(b));
    return glm::degrees(std::atan2(glm::length(glm::cross(x, y)), glm::dot(x, y)));
}

TEST_F(SunScene, TheGroundIsHandedToTheHdStarsToDrawOverThem) {
    At(Utc("2025-03-01T12:00:00Z"), 39.9f, 116.38f);
    const auto& ground = C_StarPositionCalculator::Instance().groundRenderer;
    ASSERT_TRUE(ground);
    // Checked on its own, because two null pointers would also pass the comparison below.
    ASSERT_NE(SkyAtmosphereManager::Instance().Ground.get(), nullptr);
    EXPECT_EQ(ground(), SkyAtmosphereManager::Instance().Ground.get());
}

TEST_F(SunScene, PlanetsMoonsStandBesideTheirPlanets) {
    const DateTime t = Utc("2025-03-01T12:00:00Z");
    At(t, 39.9f, 116.38f);
    UseStarTemplates();
    auto& moons = NaturalSatelliteManager::Instance();
    // The manager is shared between tests, so its objects and their data are emptied together.
    // Moons from an earlier run would otherwise upset the counts, or point to records that have no
    // data.
    moons.moonObjects.clear();
    moons.moonDataDict.clear();
    moons.InitSatellites();
    EXPECT_GE(moons.planetDataDict.size(), 8u);  // Mercury .. Neptune
    EXPECT_EQ(moons.planetDataDict.count(PlanetName::JUPITER), 1u);
    EXPECT_GE(moons.moonObjects.size(), 30u);
    int jovian = 0;
    for (StarObject* so : moons.moonObjects) {
        const auto& d = moons.moonDataDict.at(so);
        PlanetPosData parent;
        const glm::vec3 h = SunSystemManager::BodyHorizontal(d.parentPlanetName, t, parent);
        const glm::vec3 planet = SunSystemManager::GetPlanetsGamePositionFromAltAz(h.x, h.y);
        // No farther from the planet than its orbit's largest angle, seen from here.
        const double maxDeg =
            glm::degrees(d.semiMajorAxis * (1 + d.eccentricity) / 149597870.7 / parent.distance);
        // The margin of 5 percent and 0.02 degrees covers rounding and the small-angle formula.
        // For that orbit the limit becomes about 0.054 degrees, still close beside the planet.
        EXPECT_LT(SeparationDeg(so->trans->position(), planet), maxDeg * 1.05 + 0.02) << so->name;
        EXPECT_EQ(so->starType, "moon");
        EXPECT_NEAR(so->scale, 0.456f, 1e-5f);
        jovian += d.parentPlanetName == PlanetName::JUPITER;
    }
    EXPECT_EQ(jovian, 11);
}

TEST(NaturalSatellites, AParentPlacedAtAnotherMomentIsNotServedForTheCachedOne) {
    auto& moons = NaturalSatelliteManager::Instance();
    const DateTime cached = Utc("2025-03-01T12:00:00Z"), other = Utc("2025-06-01T12:00:00Z");
    auto io = [&](DateTime t) {  // Io's orbit, km and degrees
        PlanetPosData p;
        return moons.CalculateSatellitePosition(116.38, 39.9, PlanetName::JUPITER, 421700, 0.0041, 0.05,
                                                43.977, 84.129, 342.021, 1.769138, 2451545.0, t, p, 1.0);
    };
    // The cache belongs to a shared manager, so it is emptied before the test, to start from a
    // known moment, and again at the end.
    moons.planetPosCache.clear();
    moons.UpdatePlanetPositionCache(cached);
    const glm::vec3 before = io(cached);
    // This call asks for another moment while the cache holds the first one. It must neither use
    // the cached planet for its own result nor leave its own planet behind under the first moment,
    // or the third call would differ from the first.
    io(other);
    const glm::vec3 after = io(cached);
    EXPECT_NEAR(after.x, before.x, 1e-4f);
    EXPECT_NEAR(after.y, before.y, 1e-4f);
    moons.planetPosCache.clear();
}

TEST(SunSceneMissing, WithoutTemplatesShadersOrPicturesTheBodiesStillMove) {
    const auto empty = std::filesystem::temp_directory_path() / "orvanta-sun-empty";
    std::filesystem::create_directories(empty);
    engine::testing::AppOptions o;
    // The resources folder exists but is empty, so shaders, pictures and templates can't be found
    // there while the App itself still starts.
    o.resourcesDir = empty.string();
    engine::testing::App app(o);
    ASSERT_TRUE(app.ok());
    auto& sun = SunSystemManager::Instance();
    sun.showLabelDialog = [] {};
    sun.addLabel = [](PlanetObject*) {};
    SkyAtmosphereManager::Instance().hooks.setSkyState = [](SkyState, bool) {};
    const DateTime t = Utc("2025-03-01T12:00:00Z");
    // The sky time must be set before Start, since the bodies are placed from it.
    UtilsAstro::Init(Global::SphereRadius, t);
    sun.Start();
    ASSERT_EQ(sun.planets.size(), 10u);
    for (PlanetObject* po : sun.planets) EXPECT_TRUE(po->gameObject) << PlanetNameToString(po->name);
    SkyClock::Step(t + TimeSpan::FromHours(3), std::nullopt);
    sun.TimeUpdate(Global::GetNow());
    sun.UpdatePlanetTexture();
    // Asks for the large pictures although there are none, and two frames follow. The position
    // check at the end shows that the bodies still stand where the sky time puts them.
    sun.ChangeHD();
    app.Step(2);
    PlanetPosData d;
    const glm::vec3 h = SunSystemManager::BodyHorizontal(PlanetName::MARS, t + TimeSpan::FromHours(3), d);
    EXPECT_LT(SeparationDeg(sun.Find(PlanetName::MARS)->gameObject->transform()->position(),
                            SunSystemManager::GetPlanetsGamePositionFromAltAz(h.x, h.y)),
              1e-3);
}
}  // namespace
