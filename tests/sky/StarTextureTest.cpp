// Special-star pictures dress existing objects (a catalogue star, a named star, a nebula, a
// body, a satellite) and one restore gives back every record as it was, with no growth of
// the engine's objects over many rounds.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/base/Global.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "sky/NebulaManager.h"
#include "sky/SatelliteManager.h"
#include "sky/StarManager.h"
#include "sky/StarTextureManager.h"
#include "sky/SunSystemManager.h"
#include "support/SkyHarness.h"

namespace {

// A special-star entry as the dressing reads it.
VipStarItem Entry(int starId, std::string starName, std::string starDesc, int dataId) {
    VipStarItem v;
    v.starId = starId;
    v.starName = std::move(starName);
    v.starDesc = std::move(starDesc);
    v.dataId = dataId;
    return v;
}

engine::MeshRenderer* RendererOf(engine::GameObject* go) {
    // Gives null for a null object as well as for one without a renderer, while the callers here
    // dereference the result at once.
    return go ? go->GetComponentInChildren<engine::MeshRenderer>(true) : nullptr;
}

// What a restore must give back.
struct Snapshot {
    // The pointers are compared by address and never followed, so equality means the very same
    // material or texture object, not one that looks alike. Both vectors compare in order, so
    // Take() must always fill them in the same sequence.
    std::vector<std::string> texts;
    std::vector<const void*> refs;
    bool operator==(const Snapshot&) const = default;
};

class StarTextures : public ::testing::Test {
protected:
    void SetUp() override {
        skyharness::Options o;
        o.assetsDir = ORVANTA_ASSETS_DIR;
        o.resourcesDir = ORVANTA_RESOURCES_DIR;
        app = skyharness::Start(o, [] {
            // An empty function stands in for fetching the user's stars, so the only user star the
            // tests count on is the one added by hand below.
            StarManager::Instance().hooks.fetchUserStars = [] {};
            StarManager::stepLimitSeconds = 0.5;
        });
        ASSERT_TRUE(app->ok() && o.ok);
        SunSystemManager::Instance().Start();
        SunSystemManager::Instance().PlaceBodies(skyharness::DeviceNow());
        // Puts id 50005 among the stars, so the tests can dress a user's star beside the catalogue
        // star 10 and the satellite 110002.
        StarManager::Instance().InstantiateStarAdd(50005, 5.5f, 10, "我的星", "说明", 4, false, "猎户座");
        // Satellites at their element sets' time.
        std::ifstream f(std::string(ORVANTA_TEST_DIR) + "/fixtures/satellite_answer.json");
        std::stringstream text;
        text << f.rdbuf();
        // The clock is held at this moment only while the satellites are read and created. It then
        // goes back to the harness's device time, on which the frames and the tests run.
        Global::SetClock([] { return DateTime::Make(2018, 1, 21, 14, 0, 0); });
        auto& sm = SatelliteManager::Instance();
        sm.InitializeSatelliteData(text.str());
        sm.CreateSatelliteObjects();
        Global::SetClock([] { return skyharness::DeviceNow(); });
        app->Step(2);
        // Two different pictures are needed: star 10 gets both in turn, and only a different
        // second one shows which entry won.
        picture = engine::Resources::Load<engine::Texture2D>("StarPicBlackBG/habo");
        other = engine::Resources::Load<engine::Texture2D>("StarPicBlackBG/kjz");
        ASSERT_TRUE(picture && other);
    }
    StarObject* Star(int id) { return StarTextureManager::Instance().FindStarInCollections(id); }
    NebulaObject* Nebula(int id) {
        // Searches by the record's uuid, not by the map's key, and gives null when no nebula has
        // that id.
        for (auto& [k, n] : NebulaManager::Instance().nebulas)
            if (n->uuid == id) return n;
        return nullptr;
    }
    PlanetObject* Body(int id) {
        for (auto* p : SunSystemManager::Instance().planets)
            if (p->uuid == id) return p;
        return nullptr;
    }
    // Follows its lookups without checking them, so each id listed here must exist; the first test
    // asserts that before its first call. An object added here needs the same check there.
    Snapshot Take() {
        Snapshot s;
        for (int id : {10, 50005, 110002}) {
            StarObject* so = StarTextureManager::Instance().FindStarInCollections(id);
            auto* r = RendererOf(so->trans->gameObject());
            // Joins the three fields an entry can change into one text, such as "特别的星|一段说明|42" for
            // star 10 once dressed, so a failed restore of any of them shows up.
            s.texts.push_back(so->name + "|" + so->starDesc + "|" + std::to_string(so->dataId));
            s.refs.push_back(r->sharedMaterial());
            // Records whether the renderer holds its own material instance as well as which
            // material it has, so a restore that brings back the look but not the ownership still
            // fails.
            s.texts.push_back(r->ownsMaterialInstance() ? "own" : "shared");
        }
        // For nebulae and bodies the texture inside the material is recorded, not the material
        // itself. The property is "_Texture" for a nebula but "_MainTexture" for a body.
        for (int id : {80040, 80001})
            s.refs.push_back(
                RendererOf(Nebula(id)->trans->gameObject())->sharedMaterial()->GetTexture("_Texture"));
        s.refs.push_back(
            RendererOf(Body(90005)->gameObject.get())->sharedMaterial()->GetTexture("_MainTexture"));
        return s;
    }
    // One round of entries as the special-star data brings them.
    void ApplyAll() {
        auto& tm = StarTextureManager::Instance();
        EXPECT_TRUE(tm.ApplyTextureToStar(10, picture, Entry(10, "特别的星", "一段说明", 42)));
        // The second entry has an empty name, an empty text and page id 0. These leave the first
        // entry's values in place, so star 10 ends with 42 and "特别的星" but with the second picture.
        // A restore must go back past both entries, not just to the state between them.
        EXPECT_TRUE(tm.ApplyTextureToStar(10, other, Entry(10, "", "", 0)));  // a second entry for it
        EXPECT_TRUE(tm.ApplyTextureToStar(50005, picture, Entry(50005, "新名", "", 7)));
        EXPECT_TRUE(tm.ApplyTextureToStar(80040, picture, Entry(80040, "x", "", 0)));
        // A nebula has nothing to change without a picture, so the call reports false; a star
        // without one can still be renamed and reports true.
        EXPECT_FALSE(tm.ApplyTextureToStar(80001, nullptr, Entry(80001, "", "", 0)));
        EXPECT_TRUE(tm.ApplyTextureToStar(90005, picture, Entry(90005, "", "", 0)));
        EXPECT_TRUE(tm.ApplyTextureToStar(110002, other, Entry(110002, "空间站", "", 9)));
    }
    std::unique_ptr<engine::testing::App> app;
    engine::Texture2D *picture = nullptr, *other = nullptr;
};

TEST_F(StarTextures, EntriesDressObjectsAndOneRestoreUndoesEverything) {
    auto& tm = StarTextureManager::Instance();
    ASSERT_TRUE(Star(10) && Star(50005) && Star(110002) && Nebula(80040) && Nebula(80001) && Body(90005));
    const Snapshot before = Take();
    ApplyAll();
    StarObject* betelgeuse = Star(10);
    EXPECT_EQ(betelgeuse->name, "特别的星");
    EXPECT_EQ(betelgeuse->dataId, 42);
    auto* r = RendererOf(betelgeuse->trans->gameObject());
    EXPECT_EQ(r->sharedMaterial()->shader()->name(), "Unlit/StarShader5_BlackBG");
    EXPECT_EQ(r->sharedMaterial()->renderQueue, StarTextureManager::kPictureQueue);
    EXPECT_EQ(r->sharedMaterial()->GetTexture("_MainTex"), other) << "the later entry's picture";
    EXPECT_EQ(RendererOf(Nebula(80040)->trans->gameObject())->sharedMaterial()->GetTexture("_Texture"),
              picture);
    EXPECT_EQ(Star(110002)->name, "空间站");
    // Shows that the snapshot notices the dressing. Without this, the equality after the restore
    // could hold simply because nothing had been recorded that changes.
    EXPECT_NE(Take(), before);
    tm.RestoreAllChanges();
    EXPECT_EQ(Take(), before) << "names, page ids, materials and textures as before the first entry";
    EXPECT_EQ(tm.CreatedMaterialCount(), 0);

    // Rounds with frames between them (the fades write through the renderers' materials).
    app->Step(1);
    ApplyAll();
    app->Step(1);
    tm.RestoreAllChanges();
    app->Step(1);
    // The count is taken after a full round with frames, so objects made once on first use belong
    // to the baseline. A single object left behind per round would then show as 100 too many.
    const int owned = engine::Scene::ownedCount();
    for (int round = 0; round < 100; ++round) {
        ApplyAll();
        // The alpha is written once while the pictures are on and, with another value, once after
        // the restore. Such writes must neither leave instances behind nor keep a renderer from
        // returning to its earlier material.
        SatelliteManager::Instance().SetBlackBGAlpha(0.8f);  // as the sky's fade does each frame
        app->Step(1);
        tm.RestoreAllChanges();
        SatelliteManager::Instance().SetBlackBGAlpha(0.9f);
        app->Step(1);
    }
    EXPECT_EQ(Take(), before);
    EXPECT_EQ(engine::Scene::ownedCount(), owned) << "materials grew over 100 rounds";
}

TEST_F(StarTextures, RangesAndEntriesWithoutPictures) {
    auto& tm = StarTextureManager::Instance();
    // Tests both sides of each border: 9762 is the last id accepted before a gap, and 90001 the
    // first after 90000, which is not accepted.
    EXPECT_TRUE(tm.IsIdInKnownRange(9762));
    EXPECT_FALSE(tm.IsIdInKnownRange(9763));
    EXPECT_FALSE(tm.IsIdInKnownRange(90000));
    EXPECT_TRUE(tm.IsIdInKnownRange(90001));
    EXPECT_TRUE(tm.IsIdInKnownRange(110005)) << "a satellite's uuid";
    EXPECT_FALSE(tm.ApplyTextureToStar(9763, picture, VipStarItem{}));
    EXPECT_FALSE(tm.ApplyTextureToStar(90000, picture, VipStarItem{}));
    // The two tests agree on the processor's own range: neither takes it.
    for (int id : {100001, 100045, 100089})
        EXPECT_EQ(tm.IsIdInKnownRange(id), tm.ApplyTextureToStar(id, picture, VipStarItem{})) << id;

    // Without a picture a star is renamed and its page changed, its look kept.
    StarObject* so = Star(10);
    auto* r = RendererOf(so->trans->gameObject());
    engine::Material* look = r->sharedMaterial();
    // A copy of the text, not a reference, because the record's name is about to be overwritten
    // and must be compared after the restore.
    const std::string name = so->name;
    EXPECT_TRUE(tm.ApplyTextureToStar(10, nullptr, Entry(10, "改名", "", 5)));
    EXPECT_EQ(so->name, "改名");
    EXPECT_EQ(so->dataId, 5);
    EXPECT_EQ(r->sharedMaterial(), look);
    // ... and a nebula stays as it was.
    auto* nr = RendererOf(Nebula(80040)->trans->gameObject());
    engine::Texture* own = nr->sharedMaterial()->GetTexture("_Texture");
    tm.ApplyTextureToStar(80040, nullptr, VipStarItem{});
    EXPECT_EQ(nr->sharedMaterial()->GetTexture("_Texture"), own);
    tm.RestoreAllChanges();
    // A rename without a picture must be recorded for the restore as well, although no material
    // was changed for it.
    EXPECT_EQ(so->name, name);
}

}  // namespace
