// Where a label goes over its object, case by case, in the whole app: shown in front and on the
// screen, hidden behind the view, off the screen or (by the ground rule) under the horizon.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "sky/SkyMath.h"
#include "ui/home/DlgHomeNew.h"
#include "ui/home/DlgStarTips.h"
#include "ui/home/StarTipsManager.h"
#include "view/InputManager.h"

namespace {

TEST(TipsPlacement, CaseTable) {
    apptest::AppRun run("2026-12-30T15:00:00Z");
    ASSERT_TRUE(run.app->ok());
    ASSERT_TRUE(apptest::StartUp(*run.app));
    auto& tips = DlgStarTips::Instance();
    engine::Transform* parent = tips.Find("StarParent");
    engine::Transform* tpl = tips.Find("Label");
    ASSERT_TRUE(parent && tpl);
    engine::GameObject* label = engine::Instantiate(tpl->gameObject(), parent, false);
    engine::GameObject* target = engine::GameObject::Create("Target");
    auto& input = InputManager::Instance();
    const float r = 800;
    auto at = [&](double alt, double az) { return skymath::AltAzToScene(alt, az, r); };
    struct Case {
        const char* what;
        double lookAlt, lookAz, alt, az;
        float fov;
        bool hideBottom;
        bool shown;
    } cases[] = {
        {"in front", 30, 180, 31, 181, 60, false, true},
        {"straight behind", 30, 180, -30, 0, 60, false, false},
        {"off the screen to the side", 30, 180, 30, 250, 60, false, false},
        {"under the horizon, ground shown, wide view", 0, 180, -3, 180, 60, false, false},
        {"under the horizon, ground shown, 8 degrees", 0, 180, -1, 180, 8, false, true},
        {"under the horizon, AR rule, 8 degrees", 0, 180, -1, 180, 8, true, false},
        {"above the horizon, AR rule", 0, 180, 1, 180, 8, true, true},
    };
    for (const auto& c : cases) {
        input.SetView(c.fov);
        input.SetLookAt(at(c.lookAlt, c.lookAz), true);
        run.app->Step(40);  // the view eased to its field
        DlgStarTips::IsHideBottomForce = c.hideBottom;
        target->transform()->SetPosition(at(c.alt, c.az));
        label->SetActive(!c.shown);
        StarTipsManager::Instance().SetTipsPosition(target->transform(), label, 90);
        EXPECT_EQ(label->activeSelf(), c.shown) << c.what;
    }
    DlgStarTips::IsHideBottomForce = false;

    // A marker (height 0) sits on its object's point; a name label 90 units above it.
    input.SetView(60);
    input.SetLookAt(at(30, 180), true);
    run.app->Step(40);
    target->transform()->SetPosition(at(31, 181));
    auto* rt = engine::ui::RectOf(label);
    StarTipsManager::Instance().SetTipsPosition(target->transform(), label, 0);
    const glm::vec2 point = rt->anchoredPosition();
    StarTipsManager::Instance().SetTipsPosition(target->transform(), label, 90);
    EXPECT_NEAR(rt->anchoredPosition().x - point.x, 0, 0.5f);
    EXPECT_NEAR(rt->anchoredPosition().y - point.y, 90, 0.5f);
    // A missing target leaves the label as it is.
    label->SetActive(false);
    StarTipsManager::Instance().SetTipsPosition(nullptr, label, 90);
    EXPECT_FALSE(label->activeSelf());
    engine::Destroy(label);
    engine::Destroy(target);
}

}  // namespace
