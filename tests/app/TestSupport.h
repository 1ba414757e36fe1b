#pragma once
// Helpers shared by the app's tests: a fixed clock, a temporary preference store, a time zone,
// start-up of the whole app.

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "app/AppScene.h"
#include "app/ClientMain.h"
#include "app/base/Global.h"
#include "astro/DateTime.h"
#include "engine/core/Prefs.h"
#include "engine/host/RecordingHost.h"
#include "engine/testing/App.h"
#include "engine/ui/RectTransform.h"
#include "support/UiPoints.h"
#include "ui/home/DlgLoading.h"

namespace apptest {

// Preferences in a fresh temporary file for the life of the object.
class TempPrefs {
public:
    TempPrefs() { engine::Prefs::Open(dir() / "prefs.json"); }
    ~TempPrefs() { engine::Prefs::Close(); }
    std::filesystem::path dir() const { return dir_.path(); }

private:
    engine::testing::TempDir dir_{"orvanta-app-test"};
};

// Start-up has run to its end: the client is ready and the loading screen has gone.
inline bool StartedUp() {
    return ClientMain::Instance().initSucceed && !DlgLoading::Instance().IsVisible();
}

// Steps the app until start-up has run to its end, at most `limit` frames.
inline bool StartUp(engine::testing::App& app, int limit = 200) {
    for (int i = 0; i < limit; ++i) {
        if (StartedUp()) return true;
        app.Step();
    }
    return false;
}

// The machine zone switched for the life of the object.
class ScopedTz {
public:
    explicit ScopedTz(const char* tz) {
        if (const char* old = std::getenv("TZ")) {
            had_ = true;
            old_ = old;
        }
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~ScopedTz() {
        if (had_)
            ::setenv("TZ", old_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    bool had_ = false;
    std::string old_;
};

// The app's clock fixed at a UTC moment for the life of the object.
class FixedClock {
public:
    explicit FixedClock(DateTime utc) : now_(utc) {
        Global::SetClock([this] { return now_; });
    }
    ~FixedClock() { Global::SetClock(nullptr); }
    void Set(DateTime utc) { now_ = utc; }

private:
    DateTime now_;
};

// The whole app in the harness with a recording host, from a fresh preference store.
struct AppRun {
    explicit AppRun(const std::string& clock = "2025-01-01T12:00:00Z", int fps = 60) {
        engine::Prefs::Close();
        engine::testing::AppOptions options;
        options.fps = fps;
        options.clock = clock;
        app = std::make_unique<engine::testing::App>(options, AppScene::Hooks(host));
    }
    explicit AppRun(const engine::testing::AppOptions& options) {
        engine::Prefs::Close();
        app = std::make_unique<engine::testing::App>(options, AppScene::Hooks(host));
    }
    ~AppRun() {
        app.reset();
        engine::Prefs::Close();
    }
    std::shared_ptr<engine::RecordingHost> host = std::make_shared<engine::RecordingHost>();
    std::unique_ptr<engine::testing::App> app;
};

// The test account. Every app test that logs in or fills a delivery record uses these, and no log
// line of any test may hold one of them (SecretLogScan.cpp scans every test's log).
namespace account {
inline constexpr const char* kPhone = "13912345678";
inline constexpr const char* kCode = "572913";
inline constexpr const char* kName = "张三丰";
inline constexpr const char* kAddress = "北京市朝阳区望京街88号";
inline constexpr const char* kSecrets[] = {kPhone, kCode, kName, kAddress};
}  // namespace account

using testsupport::ScreenCentre;

// A mouse click on the centre of a UI element that is shown; false when it is not.
inline bool ClickOn(engine::testing::App& app, const engine::Transform* t) {
    if (!t || !t->gameObject()->activeInHierarchy()) return false;
    app.Click(ScreenCentre(t));
    return true;
}

inline DateTime D(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return DateTime::Make(y, mo, d, h, mi, s, ms);
}

}  // namespace apptest
