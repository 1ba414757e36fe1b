// Without a server the system settings never come: the star field must not wait for them.
#include <gtest/gtest.h>

#include "app/AppScene.h"
#include "app/ClientMain.h"
#include "app/LoginURL.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/host/RecordingHost.h"
#include "engine/testing/App.h"
#include "net/DlgVIP.h"
#include "sky/HdStarManager.h"

namespace {

TEST(OfflineStart, HdStarsAreUpWithinAFewFramesOfInitSucceed) {
    engine::LogCapture log;
    engine::Prefs::Close();
    engine::testing::AppOptions o;  // the packaged tables, no server address
    auto app = std::make_unique<engine::testing::App>(o, AppScene::Hooks(std::make_shared<engine::RecordingHost>()));
    ASSERT_TRUE(app->ok()) << "no GL context";
    int frames = 0;
    while (!ClientMain::Instance().initSucceed && frames < 300) {
        app->Step();
        ++frames;
    }
    ASSERT_TRUE(ClientMain::Instance().initSucceed);
    EXPECT_FALSE(LoginURL::starSystemFailure.empty());
    EXPECT_EQ(DlgVIP::gpuState, 0);
    int after = 0;
    while (C_StarPositionCalculator::Instance().StarCount() == 0 && after < 10) {
        app->Step();
        ++after;
    }
    EXPECT_GT(C_StarPositionCalculator::Instance().StarCount(), 100000) << "HD stars not up " << after << " frames after initSucceed";
    int said = 0;
    for (const auto& l : log.lines()) said += l.text.find("the device is taken as not blocked") != std::string::npos;
    EXPECT_EQ(said, 1);
    app.reset();
    engine::Prefs::Close();
}

}  // namespace
