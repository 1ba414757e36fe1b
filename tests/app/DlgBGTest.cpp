// The sky background lies behind every other dialog: a tap on a name label over the sky reaches
// the label, and only taps on bare sky reach the background.
#include <memory>

#include <gtest/gtest.h>

#include "app/AppScene.h"
#include "app/ClientMain.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/host/RecordingHost.h"
#include "engine/testing/App.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "ui/home/DlgLoading.h"
#include "ui/home/DlgStarTips.h"
#include "view/DlgBG.h"

#include "TestSupport.h"

TEST(DlgBGOrder, NameLabelsOverTheSkyTakeTheirTaps) {
    engine::Prefs::Close();
    auto host = std::make_shared<engine::RecordingHost>();
    engine::testing::AppOptions options;
    options.clock = "2026-12-30T15:00:00Z";
    auto app = std::make_unique<engine::testing::App>(options, AppScene::Hooks(host));
    ASSERT_TRUE(app->StepUntil(apptest::StartedUp, 300));
    app->Step(30);  // the look-at loop labels the stars in front

    ASSERT_TRUE(DlgStarTips::Instance().UIAsset);
    ASSERT_TRUE(DlgBG::Instance().UIAsset);
    int labelsHit = 0;
    for (auto* g : DlgStarTips::Instance().UIAsset->GetComponentsInChildren<engine::ui::Graphic>()) {
        if (!g->raycastTarget || !g->gameObject()->activeInHierarchy()) continue;
        auto* rt = engine::ui::RectOf(g->gameObject());
        if (!rt) continue;
        const auto r = rt->WorldRect();
        const glm::vec2 centre(r.x + r.width / 2, r.y + r.height / 2);
        const auto hits = engine::ui::RaycastAll(centre);
        ASSERT_FALSE(hits.empty());
        EXPECT_NE(hits.front().gameObject->name, "BG") << "a label at " << centre.x << "," << centre.y;
        ++labelsHit;
    }
    EXPECT_GT(labelsHit, 0) << "no label to tap in the first view";
    app.reset();
    engine::Prefs::Close();
}
