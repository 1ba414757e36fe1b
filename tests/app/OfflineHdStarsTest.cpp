// When the system settings cannot come (no server, a failed request) the star field must not
// wait for them.
#include <gtest/gtest.h>

#include "app/AppScene.h"
#include "app/ClientMain.h"
#include "app/base/LoginURL.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/host/RecordingHost.h"
#include "engine/testing/App.h"
#include "net/DlgVIP.h"
#include "sky/HdStarManager.h"
#include "sky/StarManager.h"

namespace {

// Runs the whole app frame by frame against a recording host and judges start-up by captured log
// lines and by state in singletons and statics. The log capture is made before the app, so lines
// written during construction count too. Each run closes the preferences before building the app
// and again after destroying it, so that no open store passes from one run to the next.
TEST(OfflineStart, HdStarsAreUpWithinAFewFramesOfInitSucceed) {
    struct Case {
        const char* what;
        std::string server;
    };
    // The first case has no address to ask; the second has one, on the loopback, where the
    // connection is expected to fail.
    for (const Case& c : {Case{"no server address", ""}, Case{"connection refused", "http://127.0.0.1:9"}}) {
        SCOPED_TRACE(c.what);
        engine::LogCapture log;
        engine::Prefs::Close();
        engine::testing::AppOptions o;  // the packaged tables
        o.server = c.server;
        auto app = std::make_unique<engine::testing::App>(
            o, AppScene::Hooks(std::make_shared<engine::RecordingHost>()));
        ASSERT_TRUE(app->ok()) << "no GL context";
        // The cap turns a start-up that hangs into a failed assertion below instead of an endless
        // loop.
        for (int frames = 0; !ClientMain::Instance().initSucceed && frames < 300; ++frames) app->Step();
        ASSERT_TRUE(ClientMain::Instance().initSucceed);
        int after = 0;
        // The log is read before each step, so a line already written during start-up leaves
        // `after` at 0; one written in the tenth step still passes.
        for (; !log.Contains("HD stars placed on the") && after < 10; ++after) app->Step();
        EXPECT_TRUE(log.Contains("HD stars placed on the")) << "HD stars not up 10 frames after initSucceed";
        EXPECT_GT(C_StarPositionCalculator::Instance().StarCount(), 100000);
        EXPECT_FALSE(LoginURL::starSystemFailure.empty());
        EXPECT_EQ(DlgVIP::gpuState, 0);
        EXPECT_EQ(log.Count("the device is taken as not blocked"), 1);
        app.reset();
        engine::Prefs::Close();
    }
}

TEST(OfflineStart, UserStarStepEndsAtOnceWithoutASource) {
    engine::LogCapture log;
    engine::Prefs::Close();
    engine::testing::AppOptions o;  // no server address
    auto app =
        std::make_unique<engine::testing::App>(o, AppScene::Hooks(std::make_shared<engine::RecordingHost>()));
    ASSERT_TRUE(app->ok()) << "no GL context";
    int frames = 0;
    for (; !log.Contains("初始化用户星星-完成") && frames < 400; ++frames) app->Step();
    // Offline is a normal way to run: one line says so, no error.
    EXPECT_TRUE(log.Contains("User-named stars: no server address is set (offline)"));
    EXPECT_FALSE(log.Contains("获取星星数据失败"));
    EXPECT_TRUE(StarManager::UserStarFinish);
    EXPECT_FALSE(log.Contains("User-named stars: not finished")) << "the step waited for its limit";
    // Stricter than the loop: a line first logged in the 400th step ends it with `frames` at 400,
    // which fails here.
    EXPECT_LT(frames, 400);
    app.reset();
    engine::Prefs::Close();
}

}  // namespace
