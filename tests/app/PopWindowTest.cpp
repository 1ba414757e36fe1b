// The pop-up queue in the whole app, through the mouse: order, the interval after each close
// (on the harness's stepped clock), actions, the service page, and a permission prompt between.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "net/DlgVIP.h"
#include "ui/home/DlgPopWindow.h"

namespace {

struct PopRun : apptest::AppRun {
    DlgPopWindow& pop = DlgPopWindow::Instance();
    bool Click(std::string_view path) {
        return pop.UIAsset && apptest::ClickOn(*app, pop.UIAsset->transform()->Find(path));
    }
    std::string Shown() const { return pop.Current() ? pop.Current()->Tips : std::string(); }
    // Steps until a queued message is on screen; the real time it appeared, or -1.
    double StepUntilShown(int maxFrames = 600) {
        return app->StepUntil([&] { return pop.Current().has_value(); }, maxFrames)
                   ? engine::Time::realtimeSinceStartup()
                   : -1;
    }
};

TEST(PopWindow, QueuedInOrderEachAnIntervalAfterTheLastClose) {
    PopRun run;
    ASSERT_TRUE(run.app->ok());
    ASSERT_TRUE(apptest::StartUp(*run.app));
    // The interval is the class's setting, 5 s unless changed; a shorter one keeps this quick.
    EXPECT_FLOAT_EQ(DlgPopWindow::PopupInterval(), 5.0f);
    DlgPopWindow::SetPopupInterval(1.0f);
    std::vector<std::string> ran;
    for (const char* t : {"one", "two", "three"})
        DlgPopWindow::ShowPop(t, std::string("OK ") + t, [&ran, t] { ran.push_back(t); });
    EXPECT_EQ(DlgPopWindow::QueuedCount(), 3u);

    ASSERT_GT(run.StepUntilShown(3), 0) << "the first one at once";
    EXPECT_EQ(run.Shown(), "one");
    EXPECT_EQ(run.pop.m_BG_OK_Text_Text->text, "OK one");
    EXPECT_TRUE(run.pop.m_BG->activeSelf());
    EXPECT_FALSE(run.pop.m_BG2->activeSelf());
    EXPECT_FALSE(run.pop.m_TransBG->activeSelf());
    run.app->Step(100);  // however long it stays open
    EXPECT_EQ(run.Shown(), "one");

    ASSERT_TRUE(run.Click("BG/OK"));
    EXPECT_EQ(ran, std::vector<std::string>{"one"});
    const double closedOne = DlgPopWindow::LastPopupCloseTime();
    const double shownTwo = run.StepUntilShown();
    EXPECT_EQ(run.Shown(), "two");
    EXPECT_GE(shownTwo - closedOne, 1.0);
    EXPECT_LT(shownTwo - closedOne, 1.0 + 2.0 / 60);

    // Cancel runs no action, but restarts the interval as OK does.
    ASSERT_TRUE(run.Click("BG/Cancel"));
    const double closedTwo = DlgPopWindow::LastPopupCloseTime();
    const double shownThree = run.StepUntilShown();
    EXPECT_EQ(run.Shown(), "three");
    EXPECT_GE(shownThree - closedTwo, 1.0);
    EXPECT_LT(shownThree - closedTwo, 1.0 + 2.0 / 60);
    ASSERT_TRUE(run.Click("BG/OK"));
    EXPECT_EQ(ran, (std::vector<std::string>{"one", "three"}));
    EXPECT_FALSE(run.pop.IsVisible());
    EXPECT_EQ(DlgPopWindow::QueuedCount(), 0u);

    // The queue has a limit; what is beyond it is refused with a log line.
    engine::LogCapture log;
    for (int i = 0; i < int(DlgPopWindow::kQueueLimit) + 5; ++i)
        DlgPopWindow::ShowPop("flood", "OK", nullptr);
    EXPECT_EQ(DlgPopWindow::QueuedCount(), DlgPopWindow::kQueueLimit);
    EXPECT_EQ(log.Count("Pop-up queue full"), 5);
}

TEST(PopWindow, APromptOverAQueuedMessagePutsItBack) {
    PopRun run;
    ASSERT_TRUE(run.app->ok());
    ASSERT_TRUE(apptest::StartUp(*run.app));
    int granted = 0, confirmed = 0;
    DlgPopWindow::hooks.compassPermissionGranted = [&] { ++granted; };
    DlgPopWindow::ShowPop("queued", "OK", [&] { ++confirmed; });
    DlgPopWindow::ShowPop("next", "OK", nullptr);
    DlgPopWindow::SetPopupInterval(1.0f);
    ASSERT_GT(run.StepUntilShown(3), 0);
    const double before = DlgPopWindow::LastPopupCloseTime();

    run.pop.ShowPop3();
    EXPECT_TRUE(run.pop.PromptShown());
    EXPECT_FALSE(run.pop.m_BG->activeSelf());
    EXPECT_FALSE(run.pop.Current());
    EXPECT_EQ(DlgPopWindow::QueuedCount(), 2u);  // back at the head, before "next"
    run.app->Step(120);                          // the queue waits while the prompt is open
    EXPECT_TRUE(run.pop.PromptShown());
    EXPECT_FALSE(run.pop.Current());

    ASSERT_TRUE(run.Click("BG2/OK"));
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(DlgPopWindow::LastPopupCloseTime(), before);  // a prompt does not count
    ASSERT_GT(run.StepUntilShown(3), 0) << "shown again at once, the interval having passed";
    EXPECT_EQ(run.Shown(), "queued");
    ASSERT_TRUE(run.Click("BG/OK"));
    EXPECT_EQ(confirmed, 1);
    DlgPopWindow::hooks.compassPermissionGranted = nullptr;

    // The back key closes a message without its action and without restarting the interval.
    const double lastClose = DlgPopWindow::LastPopupCloseTime();
    ASSERT_GT(run.StepUntilShown(), 0);
    EXPECT_EQ(run.Shown(), "next");
    run.app->PressKey(engine::KeyCode::Escape);
    EXPECT_FALSE(run.pop.IsVisible());
    EXPECT_EQ(DlgPopWindow::LastPopupCloseTime(), lastClose);
    EXPECT_EQ(confirmed, 1);

    // While the service page is shown, messages wait.
    DlgVIP::Instance().SetVisible(true);
    DlgPopWindow::ShowPop("after", "OK", nullptr);
    run.app->Step(120);
    EXPECT_FALSE(run.pop.Current());
    DlgVIP::Instance().SetVisible(false);
    ASSERT_GT(run.StepUntilShown(3), 0);
    EXPECT_EQ(run.Shown(), "after");
}

TEST(PopWindow, FixedPromptsAndUpdateMessages) {
    PopRun run;
    ASSERT_TRUE(run.app->ok());
    ASSERT_TRUE(apptest::StartUp(*run.app));
    // The location prompt of the permission tip: both buttons store the answer and ask the host.
    for (const char* button : {"BG2/OK", "BG2/Cancel"}) {
        engine::Prefs::SetInt("clickCompass", 0);
        run.host->Clear();
        run.pop.ShowPop4();
        run.app->Step(1);
        ASSERT_TRUE(run.Click(button)) << button;
        EXPECT_FALSE(run.pop.IsVisible());
        EXPECT_EQ(engine::Prefs::GetInt("clickCompass", 0), 1) << button;
        EXPECT_EQ(run.host->CountOf("clickGetLocationPermissionButton"), 1u) << button;
    }
    // Each update message is queued once per run; the settings page is hidden at once.
    int hidden = 0;
    DlgPopWindow::hooks.hideSettings = [&] { ++hidden; };
    run.pop.ShowAddStar_Normal(nullptr);
    run.pop.ShowAddStar_Normal(nullptr);
    run.pop.ShowAddStar_Vip(nullptr);
    EXPECT_EQ(DlgPopWindow::QueuedCount(), 2u);
    EXPECT_EQ(hidden, 2);
    DlgPopWindow::hooks.hideSettings = nullptr;
    ASSERT_GT(run.StepUntilShown(3), 0);
    EXPECT_EQ(run.Shown(), "检测到新的星星数据，点击下方安装进行更新！");
    EXPECT_EQ(run.pop.m_BG_OK_Text_Text->text, "安装");
}

}  // namespace
