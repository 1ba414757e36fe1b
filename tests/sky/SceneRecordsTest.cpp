// Label state of the scene records (no label service: the records keep the flags as the
// service would) and the "say it once" handling of missing resources.
#include "SkySceneFixture.h"
#include "engine/core/Log.h"
#include "sky/ScreenToRADecConverter.h"
#include "sky/SkyScene.h"

namespace skytest {

TEST_F(SkyScene, EntryThenExitInOneFrameEndsWithoutLabel) {
    StarObject* so = StarManager::Instance().Stars[20];
    so->isShowTips = false;
    so->Entry();
    so->Exit();
    EXPECT_FALSE(so->isShowTips);  // both wait for the end of this frame's update stage
    app->Step(1);
    EXPECT_FALSE(so->isShowTips);  // requested, then cleared, in the order started
    so->Entry();
    app->Step(1);
    EXPECT_TRUE(so->isShowTips);
    so->Exit();
    app->Step(1);
    EXPECT_FALSE(so->isShowTips);
}

TEST_F(SkyScene, AMarkedStarKeepsLabelAndMarker) {
    StarObject* so = StarManager::Instance().Stars[21];
    so->EntrySign();
    app->Step(1);
    EXPECT_TRUE(so->isSelected);
    EXPECT_TRUE(so->isShowSign);
    EXPECT_TRUE(so->isShowTips);
    so->Exit();
    app->Step(1);
    so->Entry();
    app->Step(1);
    EXPECT_TRUE(so->isShowTips);
    EXPECT_TRUE(so->isShowSign);
    so->ExitSign();
    EXPECT_FALSE(so->isShowSign);
    EXPECT_FALSE(so->isSelected);
    EXPECT_TRUE(so->isShowTips);  // ExitSign leaves the label
    so->DestroySign();            // no marker: only the flag
    EXPECT_FALSE(so->isShowSign);
    so->DestoryTips();
    EXPECT_FALSE(so->isShowTips);
}

TEST_F(SkyScene, MissingTemplatesAndShadersAreLoggedOnce) {
    engine::LogCapture log;
    EXPECT_EQ(skyscene::LoadTemplate("Models/NoSuchModel"), nullptr);
    EXPECT_EQ(skyscene::NewMaterial("sky/NoSuchShader"), nullptr);
    const int afterFirst = log.Count("NoSuchModel") + log.Count("NoSuchShader");
    EXPECT_GE(log.Count("Resources/Models/NoSuchModel"), 1);
    EXPECT_GE(log.Count("Shaders/sky/NoSuchShader"), 1);
    EXPECT_EQ(skyscene::LoadTemplate("Models/NoSuchModel"), nullptr);
    EXPECT_EQ(skyscene::NewMaterial("sky/NoSuchShader"), nullptr);
    EXPECT_EQ(log.Count("NoSuchModel") + log.Count("NoSuchShader"), afterFirst);  // nothing new
}

TEST_F(SkyScene, ConstellationNearestToAPoint) {
    auto& cl = ConstellationLine::Instance();
    ConstellationObject* co = cl.Stars[10];
    const auto name = cl.GetConstellationNameByPos(StarManager::Instance().GetPosByVec(co->pos));
    ASSERT_TRUE(name);
    EXPECT_EQ(*name, co->name);
    // Selecting the same constellation again changes nothing.
    auto& click = ConstellationClick::Instance();
    int shown = 0;
    click.showInfo = [&](ConstellationObject*) { ++shown; };
    click.EntryConstellation(co);
    click.EntryConstellation(co);
    EXPECT_EQ(shown, 1);
    click.ExitConstellation();
    EXPECT_EQ(click.currentSelectConstellation, nullptr);
    click.showInfo = nullptr;
}

}  // namespace skytest

namespace skytest {

// One sky time: with time travel on, a star placed now lands where the turned star sphere
// shows the catalogue star of the same coordinates.
TEST_F(SkyScene, StarsPlacedLaterMeetTheTurnedSphere) {
    auto& sm = StarManager::Instance();
    StarObject* ref = sm.Stars[5];
    const DateTime travel = DateTime::UtcToLocal(*DeviceNow().AddHours(5));
    SkyClock::Step(DeviceNow(), travel);
    StarObject* added = sm.InstantiateStarAdd(4242, ref->ra, ref->dec, "later", "", 3, false, "");
    ASSERT_TRUE(added);
    EXPECT_LT(skymath::AngleDeg(added->trans->position(), ref->trans->position()) * 3600.0f, 5.0f);
    EXPECT_GT(skymath::AngleDeg(ref->trans->position(), ref->pos), 10.0f);  // the sphere did turn
    sm.RemoveAddStars();
    SkyClock::Step(DeviceNow(), std::nullopt);
    app->Step(1);
}

}  // namespace skytest

namespace skytest {

TEST_F(SkyScene, ScreenPointToSkyCoordinates) {
    // Vega in the middle of the screen (placed for the present sky time, the tests' clock has
    // moved on from the reference moment) gives back its catalogue coordinates; outside
    // developer mode nothing is copied.
    InputManager::Instance().SetLookAt(skyscene::ScenePositionNow(18.6156, 38.7837), true);
    InputManager::Instance().SetView(30);
    app->Step(1);
    double ra = 0, dec = 0;
    ASSERT_TRUE(ScreenToRADecConverter::Instance().ScreenToRaDec({kWidth / 2.0f, kHeight / 2.0f}, ra, dec));
    EXPECT_NEAR(ra, 18.6156, 1.0 / 60 / 15 * 2);  // 2 arcmin of RA
    EXPECT_NEAR(dec, 38.7837, 2.0 / 60);
    engine::LogCapture log;
    ScreenToRADecConverter::developerMode = false;
    ScreenToRADecConverter::Instance().ConvertScreenToRADec({10, 10});
    EXPECT_FALSE(log.Contains("ScreenPos"));
    InputManager::Instance().SetView(50);
}

}  // namespace skytest
