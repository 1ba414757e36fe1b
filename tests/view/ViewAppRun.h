#pragma once
// The whole app headless for the view's tests, with a recording host; the device sources a test
// installs are taken away with it.
#include <memory>

#include "app/AppScene.h"
#include "app/ClientMain.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/device/Attitude.h"
#include "engine/device/Location.h"
#include "engine/host/RecordingHost.h"
#include "engine/testing/App.h"
#include "support/TablesDir.h"
#include "ui/home/DlgLoading.h"

struct ViewAppRun {
    ViewAppRun() {
        engine::Prefs::Close();
        engine::testing::AppOptions o;
        o.assetsDir = testsupport::TablesDir().string();
        app = std::make_unique<engine::testing::App>(o, AppScene::Hooks(host));
    }
    ~ViewAppRun() {
        app.reset();
        engine::Prefs::Close();
        engine::device::SetLocation(nullptr);
        engine::device::SetAttitude(nullptr);
    }
    // Steps until start-up has run to its end.
    bool StartUp() {
        return app->StepUntil(
            [] { return ClientMain::Instance().initSucceed && !DlgLoading::Instance().IsVisible(); }, 300);
    }
    engine::LogCapture log;
    std::shared_ptr<engine::RecordingHost> host = std::make_shared<engine::RecordingHost>();
    std::unique_ptr<engine::testing::App> app;
};
