// The version check: versions compared as numbers part by part ("2.10" after "2.9"); the prompt
// of the whole app against the loopback server, and no prompt for any failed answer.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "ApiServer.h"
#include "TestSupport.h"
#include "engine/ui/Graphic.h"
#include "net/DlgUpdate.h"

namespace {

// The first test calls the comparison directly on a table of pairs. The second gives each kind of
// reply its own server and app run, steps frames until the version request has reached the server,
// lets the answer be handled, and then reads the dialog's state.
TEST(VersionCheck, NewerByNumberedParts) {
    // A missing part counts as zero, so "2.5" against "2.5.0" is not newer. A trailing newline is
    // accepted, while an empty or malformed version gives false.
    struct Case {
        const char *server, *app;
        bool newer;
    } cases[] = {
        {"2.5", "2.4", true},   {"2.5", "2.5", false},  {"2.5", "2.6", false},    {"2.10", "2.9", true},
        {"2.9", "2.10", false}, {"2.5.1", "2.5", true}, {"2.5", "2.5.0", false},  {"3", "2.9", true},
        {"2.5\n", "2.4", true}, {"", "2.4", false},     {"2,5", "2.4", false},    {"2..5", "2.4", false},
        {"v2.5", "2.4", false}, {"2.5", "", false},     {"<html>", "1.0", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DlgUpdate::IsNewer(c.server, c.app), c.newer) << c.server << " " << c.app;
}

TEST(VersionCheck, PromptOnlyForANewerPublishedVersion) {
    struct Case {
        const char* what;
        apptest::Reply reply;
        bool prompt;
    } cases[] = {
        {"newer", {200, "99.0"}, true},
        {"same", {200, DlgUpdate::appVersion}, false},
        {"HTTP 500", apptest::Reply::Http500(), false},
        {"garbage", apptest::Reply::Garbage(), false},
        {"empty body", apptest::Reply::Empty(), false},
        {"dropped connection", apptest::Reply::Drop("99.0.0.0.0.0"), false},
    };
    for (const auto& c : cases) {
        // Declared before the app run, so it is destroyed after it and outlives the app that talks
        // to it.
        apptest::ApiServer server;
        server.SetReply("/static/orvanta/version", c.reply);
        engine::testing::AppOptions o;
        o.server = server.Base();
        apptest::AppRun run(o);
        ASSERT_TRUE(apptest::StartUp(*run.app)) << c.what;
        auto& dlg = DlgUpdate::Instance();
        // Up to 1000 rounds of at least 2 ms each, ending early once the request is counted.
        for (int i = 0; i < 1000 && server.CountOf("/static/orvanta/version") == 0; ++i) {
            run.app->Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // A counted request is not yet a handled answer. These 30 frames, at least 150 ms, give a
        // wrong prompt time to appear; without them the no-prompt cases could pass too early.
        for (int i = 0; i < 30; ++i) {
            run.app->Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(dlg.m_Active) << c.what;
        EXPECT_EQ(dlg.m_Active->activeInHierarchy(), c.prompt) << c.what;
        if (!c.prompt) continue;
        EXPECT_EQ(dlg.m_Active_Tips_Text->text, DlgUpdate::kTips);
        // "No" closes the prompt by the mouse.
        ASSERT_TRUE(apptest::ClickOn(*run.app, dlg.UIAsset->transform()->Find("Active/No")));
        EXPECT_FALSE(dlg.m_Active->activeSelf());
    }
}

}  // namespace
