// Constellation name labels and their line animation, driven through the look-at loop of the
// whole app: the lines grow when the view turns onto a constellation and shrink when it turns away.
#include <algorithm>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "app/AppScene.h"
#include "app/ClientMain.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/host/RecordingHost.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/testing/App.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "sky/ConstellationLine.h"
#include "sky/LookAtManager.h"
#include "ui/frame/UIEventListener.h"
#include "ui/home/DlgLoading.h"
#include "ui/home/DlgStarTips.h"
#include "ui/home/StarTipsManager.h"
#include "view/InputManager.h"

#include "TestSupport.h"

namespace {

constexpr int kFps = 60;
// Frames of the 0.5 s animation plus a few for the look-at refresh and the last step.
constexpr int kAnimationFrames = int(DlgStarTips::kLineSeconds * kFps) + 5;

struct TipsRun {
    TipsRun() {
        engine::Prefs::Close();
        engine::testing::AppOptions options;
        options.fps = kFps;
        options.clock = "2026-12-30T15:00:00Z";
        app = std::make_unique<engine::testing::App>(options, AppScene::Hooks(host));
    }
    ~TipsRun() {
        app.reset();
        engine::Prefs::Close();
    }
    bool StartUp(int limit = 200) { return apptest::StartUp(*app, limit); }
    bool InFront(ConstellationObject* co) const {
        const auto& cur = LookAtManager::Instance().CurConstellations;
        return std::find(cur.begin(), cur.end(), co) != cur.end();
    }
    void LookAt(glm::vec3 world) { InputManager::Instance().SetLookAt(world, true); }
    // Turns the view onto the constellation and steps until the look-at loop has let it in.
    bool Enter(ConstellationObject* co) {
        LookAt(co->position->position());
        return app->StepUntil([&] { return InFront(co); }, 10);
    }
    // Turns the view a quarter turn away and steps until the loop has let it out.
    bool Leave(ConstellationObject* co) {
        const glm::vec3 p = co->position->position();
        LookAt({p.z, p.y, -p.x});
        return app->StepUntil([&] { return !InFront(co); }, 10);
    }

    engine::LogCapture log;
    std::shared_ptr<engine::RecordingHost> host = std::make_shared<engine::RecordingHost>();
    std::unique_ptr<engine::testing::App> app;
};

// A constellation with lines well above the horizon, one with a picture when there is one.
ConstellationObject* PickConstellation() {
    ConstellationObject* pick = nullptr;
    for (ConstellationObject* co : ConstellationLine::Instance().Stars) {
        if (co->line.empty() || !co->position) continue;
        const glm::vec3 p = co->position->position();
        if (p.y < 0.3f * glm::length(p)) continue;
        if (!pick || (co->texMeshRender && !pick->texMeshRender)) pick = co;
    }
    return pick;
}

glm::vec3 SecondPoint(const ConstellationLineCell& cell) {
    return cell.gameObject->GetComponent<engine::LineRenderer>()->GetPosition(1);
}

// How far along its line each line's second point stands (0 at the first star, 1 at the second).
std::vector<float> Growth(const ConstellationObject* co) {
    std::vector<float> g;
    for (const auto& cell : co->line) {
        const float len2 = glm::dot(cell.forward, cell.forward);
        g.push_back(len2 > 0 ? glm::dot(SecondPoint(cell) - cell.pos, cell.forward) / len2 : 1.0f);
    }
    return g;
}

bool AllLines(const ConstellationObject* co, bool active) {
    return std::all_of(co->line.begin(), co->line.end(),
                       [&](const ConstellationLineCell& c) { return c.gameObject->activeSelf() == active; });
}

void ExpectGrowth(const ConstellationObject* co, float expected, float tol, const char* when) {
    for (float g : Growth(co)) EXPECT_NEAR(g, expected, tol) << when;
}

// Labels now showing a name.
int NameLabels(const std::string& name) {
    int n = 0;
    engine::Transform* root = DlgStarTips::Instance().Find("StarsRoot");
    if (!root) return 0;
    for (auto* t : root->gameObject()->GetComponentsInChildren<engine::ui::Text>(false))
        if (t->text == name) ++n;
    return n;
}

TEST(ConstellationTips, LinesGrowOnEntryAndGoOffOnExitWithTheLabelFollowing) {
    TipsRun run;
    ASSERT_TRUE(run.app->ok());
    ASSERT_TRUE(run.StartUp());
    ConstellationObject* co = PickConstellation();
    if (!co) GTEST_SKIP() << "no packaged constellation tables in this build";
    ExpectGrowth(co, 0, 1e-4f, "before entry");

    ASSERT_TRUE(run.Enter(co));
    EXPECT_TRUE(co->isShowTips);
    EXPECT_TRUE(AllLines(co, true));
    ASSERT_TRUE(co->ui);
    EXPECT_EQ(co->ui->text, co->name);
    EXPECT_EQ(co->ui->fontSize, 42);
    const glm::vec4 colour = co->ui->color;
    EXPECT_GT(colour.g, colour.r);  // the constellation colour, not the star labels' grey

    run.app->Step(kAnimationFrames / 3);
    for (float g : Growth(co)) {
        EXPECT_GT(g, 0.05f);
        EXPECT_LT(g, 0.95f);
    }
    if (co->texMeshRender) {
        EXPECT_TRUE(co->texMeshRender->gameObject()->activeSelf());
        EXPECT_GE(co->texMeshRender->material()->GetFloat("_Alpha"), 1.0f);
    }
    run.app->Step(kAnimationFrames);
    ExpectGrowth(co, 1, 1e-4f, "grown");
    if (co->texMeshRender) {
        EXPECT_NEAR(co->texMeshRender->material()->GetFloat("_Alpha"), 1.0f, 1e-4f);  // an opacity: at most 1
    }

    // The label stands where the placement rule puts it over its target, frame after frame.
    engine::GameObject* label = co->ui->gameObject();
    engine::Transform* target = co->textureTransform ? co->textureTransform.get() : co->position.get();
    engine::GameObject* probe = engine::Instantiate(label, label->transform()->parent(), false);
    auto anchored = [](engine::GameObject* go) {
        return dynamic_cast<engine::ui::RectTransform*>(go->transform())->anchoredPosition();
    };
    for (int turn = 0; turn < 2; ++turn) {
        StarTipsManager::Instance().SetTipsPosition(target, probe, 90);
        EXPECT_TRUE(label->activeSelf());
        EXPECT_NEAR(anchored(label).x, anchored(probe).x, 0.5f) << turn;
        EXPECT_NEAR(anchored(label).y, anchored(probe).y, 0.5f) << turn;
        // A little turn of the view: the constellation stays in front, its label moves with it.
        run.LookAt(co->position->position() +
                   glm::vec3(0.03f, 0.02f, 0) * glm::length(co->position->position()));
        run.app->Step(2);
        ASSERT_TRUE(run.InFront(co));
    }
    engine::Destroy(probe);

    // Hiding the group hides the label, whose routine goes on placing it.
    auto& tips = DlgStarTips::Instance();
    EXPECT_EQ(label->transform()->parent()->gameObject()->name, "ConstellationParent");
    tips.SetStarActive(false);
    run.app->Step(2);
    EXPECT_FALSE(label->activeInHierarchy());
    EXPECT_TRUE(co->ui);
    tips.SetConstellationActive(true);
    run.app->Step(1);
    EXPECT_TRUE(label->activeInHierarchy());
    tips.SetStarActive(true);

    // A tap on the label selects the constellation.
    ConstellationClick::Instance().ExitConstellation();
    EXPECT_TRUE(co->ui->raycastTarget);
    engine::ui::PointerEventData tap;
    UIEventListener::Get(co->ui->gameObject())->OnPointerClick(tap);
    EXPECT_EQ(ConstellationClick::Instance().currentSelectConstellation, co);
    ConstellationClick::Instance().ExitConstellation();

    ASSERT_TRUE(run.Leave(co));
    EXPECT_FALSE(co->isShowTips);
    run.app->Step(2);
    EXPECT_FALSE(co->ui) << "the label goes with the flag";
    EXPECT_TRUE(AllLines(co, true)) << "still shrinking";
    run.app->Step(kAnimationFrames);
    EXPECT_TRUE(AllLines(co, false));
    ExpectGrowth(co, 0, 1e-4f, "shrunk");
    if (co->texMeshRender) {
        EXPECT_FALSE(co->texMeshRender->gameObject()->activeSelf());
    }
    EXPECT_EQ(NameLabels(co->name), 0);
}

TEST(ConstellationTips, EntryDuringExitCancelsTheShrinkAndRemovalDuringGrowthJumpsToFull) {
    TipsRun run;
    ASSERT_TRUE(run.app->ok());
    ASSERT_TRUE(run.StartUp());
    ConstellationObject* co = PickConstellation();
    if (!co) GTEST_SKIP() << "no packaged constellation tables in this build";

    ASSERT_TRUE(run.Enter(co));
    run.app->Step(kAnimationFrames);
    ASSERT_TRUE(run.Leave(co));
    run.app->Step(kAnimationFrames / 3);
    const float mid = Growth(co).front();
    EXPECT_GT(mid, 0.05f);
    EXPECT_LT(mid, 0.95f);

    ASSERT_TRUE(run.Enter(co));  // back while the lines shrink: they grow again from nothing
    run.app->Step(1);
    for (float g : Growth(co)) EXPECT_LT(g, mid);
    run.app->Step(kAnimationFrames);
    EXPECT_TRUE(AllLines(co, true)) << "the cancelled shrink must not switch them off at its end";
    ExpectGrowth(co, 1, 1e-4f, "grown again");
    EXPECT_EQ(NameLabels(co->name), 1);
    EXPECT_TRUE(co->ui && co->ui->gameObject()->activeSelf());

    // Leave in the middle of a growth: the label goes at once, the lines jump to full and shrink.
    ASSERT_TRUE(run.Leave(co));
    run.app->Step(kAnimationFrames);
    ASSERT_TRUE(run.Enter(co));
    run.app->Step(kAnimationFrames / 4);
    ASSERT_TRUE(run.Leave(co));
    run.app->Step(1);
    EXPECT_GT(Growth(co).front(), 0.9f);
    EXPECT_EQ(NameLabels(co->name), 0);
    run.app->Step(kAnimationFrames);
    EXPECT_TRUE(AllLines(co, false));
    EXPECT_EQ(run.log.Count("Unhandled exception"), 0);
}

// The picture's visibility and strength by animation value, and the exit's switching off of lines.
TEST(ConstellationTips, StepByValue) {
    TipsRun run;
    ASSERT_TRUE(run.app->ok());
    ASSERT_TRUE(run.StartUp());
    ConstellationObject* co = nullptr;
    for (ConstellationObject* c : ConstellationLine::Instance().Stars)
        if (c->texMeshRender && !c->line.empty() && !run.InFront(c)) co = c;
    if (!co) GTEST_SKIP() << "no constellation pictures installed in this build";
    struct Case {
        float v;
        bool exiting;
        bool picture;
        float alpha;
        bool lines;
    } cases[] = {
        {0.005f, false, false, -1, true}, {0.011f, false, true, 0.055f, true},
        {0.2f, false, true, 1, true},     {1, false, true, 1, true},  // "_Alpha" stays in [0, 1]
        {0.5f, true, true, 1, true},      {0.1f, true, true, 0.5f, true},
        {0.009f, true, false, -1, false},
    };
    for (const auto& c : cases) {
        for (auto& cell : co->line) cell.gameObject->SetActive(true);
        co->texMeshRender->material()->SetFloat("_Alpha", -1);
        DlgStarTips::StepConstellationLines(co, c.v, c.exiting);
        EXPECT_EQ(co->texMeshRender->gameObject()->activeSelf(), c.picture) << c.v;
        EXPECT_NEAR(co->texMeshRender->material()->GetFloat("_Alpha"), c.alpha, 1e-5f) << c.v;
        EXPECT_TRUE(AllLines(co, c.lines)) << c.v;
        ExpectGrowth(co, c.v, 1e-4f, "step");
    }
    DlgStarTips::StepConstellationLines(co, 0, true);
}

TEST(StarTips, StarLabelAndMarkerComeAFrameLaterAndGoWithTheirFlags) {
    TipsRun run;
    ASSERT_TRUE(run.app->ok());
    ASSERT_TRUE(run.StartUp());
    run.app->Step(3);
    auto& look = LookAtManager::Instance();
    StarObject* star = nullptr;
    for (StarObject* s : look.CurStars)
        if (s->isShowTips && s->trans && NameLabels(s->name) == 1) star = s;
    if (!star) GTEST_SKIP() << "no packaged star tables in this build";
    auto& tips = DlgStarTips::Instance();

    tips.RemoveStarName(star);
    run.app->Step(1);
    EXPECT_EQ(NameLabels(star->name), 0);
    tips.AddStarName(star);
    EXPECT_TRUE(star->isShowTips);
    EXPECT_EQ(NameLabels(star->name), 0) << "made hidden";
    run.app->Step(1);
    EXPECT_EQ(NameLabels(star->name), 1);

    tips.ShowStarTips(star);
    ASSERT_TRUE(star->sign);
    engine::GameObject* probe =
        engine::Instantiate(star->sign.get(), star->sign->transform()->parent(), false);
    run.app->Step(1);
    StarTipsManager::Instance().SetTipsPosition(star->trans.get(), probe, 0);
    auto anchored = [](engine::GameObject* go) {
        return dynamic_cast<engine::ui::RectTransform*>(go->transform())->anchoredPosition();
    };
    EXPECT_NEAR(anchored(star->sign.get()).x, anchored(probe).x, 0.5f);
    EXPECT_NEAR(anchored(star->sign.get()).y, anchored(probe).y, 0.5f);
    engine::Destroy(probe);
    star->isShowSign = false;
    run.app->Step(1);
    EXPECT_FALSE(star->sign);

    // Never two labels or markers for one object: added again while shown, or removed and
    // added again before its routine saw the flag cleared.
    tips.AddStarName(star);
    tips.AddStarName(star);
    run.app->Step(1);
    EXPECT_EQ(NameLabels(star->name), 1);
    tips.RemoveStarName(star);
    tips.AddStarName(star);
    run.app->Step(2);
    EXPECT_EQ(NameLabels(star->name), 1);
    EXPECT_TRUE(star->isShowTips);
    const int before = tips.LabelCount();
    tips.ShowStarTips(star);
    tips.ShowStarTips(star);
    run.app->Step(1);
    EXPECT_EQ(tips.LabelCount(), before + 1);
    star->DestroySign();
    run.app->Step(1);
    EXPECT_EQ(run.log.Count("Unhandled exception"), 0);
}

}  // namespace
