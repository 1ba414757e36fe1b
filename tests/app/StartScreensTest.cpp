// The developer test panel (only with "debug" 1), the loading screen's user-named-star step on
// every path, and the agreement dialog reached from the side menu's help.
#include <stdexcept>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "net/DlgVIP.h"
#include "net/DlgWeb.h"
#include "sky/StarManager.h"
#include "ui/home/DlgAgreement.h"
#include "ui/home/DlgLoading.h"
#include "ui/home/DlgMenu.h"
#include "ui/home/DlgTest.h"

namespace {

// The path is looked up from the dialog's own root. A dialog whose UIAsset is not there yet gives
// false, so the caller's assert fails instead of dereferencing null.
bool ClickIn(engine::testing::App& app, const DlgBaseCore& dlg, std::string_view path) {
    return dlg.UIAsset && apptest::ClickOn(app, dlg.UIAsset->transform()->Find(path));
}

TEST(TestPanel, ShownOnlyForDebugOne) {
    {
        // The inner scope destroys this run before the second one is built, so the two start-ups
        // never overlap.
        apptest::AppRun run;
        ASSERT_TRUE(run.app->ok());
        ASSERT_TRUE(apptest::StartUp(*run.app));
        EXPECT_FALSE(DlgTest::Instance().Prepared);
        EXPECT_FALSE(DlgTest::Instance().IsVisible());
    }
    apptest::AppRun run;
    // Written before StartUp, so the value is already in place when start-up decides whether to
    // show the panel.
    engine::Prefs::SetInt("debug", 1);
    ASSERT_TRUE(run.app->ok());
    ASSERT_TRUE(apptest::StartUp(*run.app));
    auto& panel = DlgTest::Instance();
    ASSERT_TRUE(panel.IsVisible());
    // Slider 1 at 0.5 writes 15 to both star materials; slider 3 at 0.25 writes 2.5.
    ASSERT_TRUE(panel.m_Sliders[0] && panel.m_Sliders[2]);
    // Going through 0.4 makes the step to 0.5 a real change of value wherever the slider started.
    panel.m_Sliders[0]->SetValue(0.4f);
    panel.m_Sliders[0]->SetValue(0.5f);
    panel.m_Sliders[2]->SetValue(0.25f);
    EXPECT_EQ(panel.m_SliderTexts[0]->text, "缩放：15");
    EXPECT_EQ(panel.m_SliderTexts[2]->text, "对比度：2.5");
    if (auto* m = StarManager::Instance().starMaterial.get()) {
        EXPECT_FLOAT_EQ(m->GetFloat("_Scale"), 15.0f);
        EXPECT_FLOAT_EQ(m->GetFloat("_ContrastStrength"), 2.5f);
    }
    // Empties the label first, because the exact comparison below leaves no room for text from
    // start-up. Each added tip then brings its own line break.
    panel.SetTips("");
    panel.SetTipsAdd("a");
    panel.SetTipsAdd("b");
    EXPECT_EQ(panel.m_Label_Text->text, "a\nb\n");
    // The host's focus message on its button.
    panel.SetClickButtonTips("focus");
    EXPECT_EQ(panel.m_TestButton1_Label_Text->text, "focus");
    // Hide and show every catalogue star with the mouse.
    auto& stars = StarManager::Instance().Stars;
    // Guards the front() calls below, which are undefined on an empty list. The first star stands
    // in for the whole catalogue.
    ASSERT_FALSE(stars.empty());
    ASSERT_TRUE(ClickIn(*run.app, panel, "Panel/TestButton"));
    EXPECT_FALSE(stars.front()->trans->gameObject()->activeSelf());
    ASSERT_TRUE(ClickIn(*run.app, panel, "Panel/TestButton2"));
    EXPECT_TRUE(stars.front()->trans->gameObject()->activeSelf());
}

TEST(LoadingScreen, UserStarStepFinishesOnEveryPath) {
    apptest::AppRun run;
    ASSERT_TRUE(run.app->ok());
    ASSERT_TRUE(apptest::StartUp(*run.app));
    auto& loading = DlgLoading::Instance();
    loading.SetVisible(true);
    loading.SetProgress(1);
    ASSERT_TRUE(loading.m_Scrollbar_Scrollbar);
    EXPECT_FLOAT_EQ(loading.m_Scrollbar_Scrollbar->size(), 1.0f);
    loading.SetVisible(false);

    auto& stars = StarManager::Instance();
    // Baseline for both count checks; they hold only if start-up itself has left no user stars in
    // the list.
    const size_t before = stars.Stars.size();
    struct Case {
        const char* what;
        std::function<std::optional<UserStarRoot>()> answer;
        size_t placed;
        const char* logged;
    } cases[] = {
        {"no data", [] { return std::nullopt; }, 0, "获取星星数据失败"},
        {"an answer without data", [] { return UserStarRoot{}; }, 0, "缺少 data"},
        {"a failing source", []() -> std::optional<UserStarRoot> { throw std::runtime_error("broken"); }, 0,
         "broken"},
        {"two stars",
         [] {
             UserStarRoot r;
             r.data.emplace();
             r.data->allStar = {{5000001, 5.5, 20, 4, "猎户座", "甲", "one"},
                                {5000002, 6.0, -10, 5, "天鹅座", "乙", "two"}};
             return std::optional<UserStarRoot>(r);
         },
         2, "自定义星星数量：2"},
        {"an empty list",
         [] {
             // Here data is set but its list is empty, which is a valid answer of zero stars. In
             // the case without data the optional itself stays unset, and a different message is
             // logged.
             UserStarRoot r;
             r.data.emplace();
             return std::optional<UserStarRoot>(r);
         },
         0, "自定义星星数量：0"},
    };
    // The order matters: the two stars raise the count to before + 2, and the empty list after
    // them has to bring it back to before for the check that follows the loop.
    for (const auto& c : cases) {
        engine::LogCapture log;
        // Reset for each case, otherwise a true left by start-up or by the previous case would
        // satisfy the check.
        StarManager::UserStarFinish = false;
        // The lambda owns a copy of the answer, but a coroutine reads captures from the lambda
        // object, not from its own frame. The hook must therefore stay in place until the task has
        // resumed, which is why it is replaced only after the steps below.
        DlgLoading::hooks.getStarData = [answer = c.answer]() -> engine::Task<std::optional<UserStarRoot>> {
            // Suspends once, so the answer or the exception reaches GetNetStar on a later frame
            // and not during the call.
            co_await engine::NextFrame();
            co_return answer();
        };
        // Nothing awaits this task; the three steps below are what carry it to its end.
        loading.GetNetStar().Forget();
        run.app->Step(3);
        EXPECT_TRUE(StarManager::UserStarFinish) << c.what;
        EXPECT_TRUE(log.Contains(c.logged)) << c.what;
        if (std::string(c.what) == "two stars") EXPECT_EQ(stars.Stars.size(), before + c.placed);
    }
    // Each list replaces the stars placed before.
    EXPECT_EQ(stars.Stars.size(), before);
    // The hook is static and outlives this test, so it is cleared to keep the last case's answer
    // out of later ones.
    DlgLoading::hooks.getStarData = nullptr;
}

TEST(Agreement, LinksOpenTheirOwnPagesAcceptStoresAndDeclineQuits) {
    apptest::AppRun run;
    ASSERT_TRUE(run.app->ok());
    ASSERT_TRUE(apptest::StartUp(*run.app));
    // Two different addresses, so the log shows which page each button opened even though one
    // capture covers both clicks.
    DlgVIP::Instance().userAgreementUrl = "https://example.invalid/user";
    DlgVIP::Instance().privateAgreementUrl = "https://example.invalid/privacy";
    auto& menu = DlgMenu::Instance();
    auto& agreement = DlgAgreement::Instance();
    EXPECT_EQ(DlgAgreement::GetShowAgreement(), 1);
    // Reached as a user reaches it: menu, help, the agreement's button.
    ASSERT_TRUE(ClickIn(*run.app, menu, "MenuButton"));
    ASSERT_TRUE(ClickIn(*run.app, menu, "MenuPanel/Down/Help/Button"));
    ASSERT_TRUE(ClickIn(*run.app, menu, "HelpPanel/Down/Agreement"));
    ASSERT_TRUE(agreement.GetActive());

    engine::LogCapture log;
    ASSERT_TRUE(ClickIn(*run.app, agreement, "Rect/Button1"));
    EXPECT_TRUE(log.Contains("OpenURL: </color>https://example.invalid/user"));
    ASSERT_TRUE(agreement.m_Mask);
    // Following a link raises the mask, and the test lowers it by hand before it presses Button2
    // and Button3.
    EXPECT_TRUE(agreement.m_Mask->activeSelf());
    DlgWeb::Instance().SetVisible(false);  // the page opened over it
    agreement.m_Mask->SetActive(false);
    ASSERT_TRUE(ClickIn(*run.app, agreement, "Rect/Button2"));
    EXPECT_TRUE(log.Contains("OpenURL: </color>https://example.invalid/privacy"));
    DlgWeb::Instance().SetVisible(false);

    // Declining ends the app and stores nothing.
    int quit = 0;
    // Counts the request in place of a real quit, so the test can go on to the accept button. The
    // lambda refers to the local counter and must be removed before the test returns.
    DlgAgreement::hooks.quit = [&] { ++quit; };
    agreement.m_Mask->SetActive(false);
    ASSERT_TRUE(ClickIn(*run.app, agreement, "Rect/Button3"));
    EXPECT_EQ(quit, 1);
    EXPECT_EQ(DlgAgreement::GetShowAgreement(), 1);
    DlgAgreement::hooks.quit = nullptr;
    // Accepting hides the dialog, then stores 0; on a hidden dialog the mask stays as it is.
    ASSERT_TRUE(ClickIn(*run.app, agreement, "Rect/Button4"));
    EXPECT_FALSE(agreement.GetActive());
    EXPECT_EQ(DlgAgreement::GetShowAgreement(), 0);
    agreement.ShowMask(true);
    EXPECT_FALSE(agreement.m_Mask->activeSelf());
}

}  // namespace
