// The observer's place from the location service: the degree texts, and the whole app moving
// the observer when a fix comes (or saying why none came).
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "ViewAppRun.h"

#include "app/AppScene.h"
#include "app/ClientMain.h"
#include "app/VorelEntry.h"
#include "astro/UtilsAstro.h"
#include "data/DataManager.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Transform.h"
#include "engine/device/Location.h"
#include "engine/host/HostBridge.h"
#include "engine/host/RecordingHost.h"
#include "engine/player/Player.h"
#include "engine/testing/App.h"
#include "sky/StarManager.h"
#include "support/TablesDir.h"
#include "ui/home/DlgLoading.h"
#include "view/AutoPositionManager.h"

namespace {

using APM = AutoPositionManager;

TEST(DegreeTexts, PartsAndTheirWayBack) {
    // The parts carry no sign: -10.1 gives 10 whole degrees, 0.1 × 60 = 6 minutes and 0 seconds,
    // so the hemisphere has to be told separately.
    EXPECT_EQ(APM::LgetValid(-10.1f), (std::vector<std::string>{"10", "6", "0"}));
    // A value that is not finite gives no parts and an empty text, not digits.
    EXPECT_TRUE(APM::LgetValid(std::nanf("")).empty());
    EXPECT_EQ(APM::GetLatitudeValue(std::nanf("")), "");
    EXPECT_EQ(APM::GetLongitudeValue(INFINITY), "");
    // The way back is degrees + minutes / 60 + seconds / 3600: 39 + 54/60 = 39.9, and 116 + 22/60
    // + 48/3600 = 116.38.
    EXPECT_DOUBLE_EQ(*APM::TimeToValue("39", "54", "0"), 39.9);
    EXPECT_DOUBLE_EQ(*APM::TimeToValue("116", "22", "48"), 116.38);
    // One unreadable or empty part refuses the whole value; "5x" is not taken as 5.
    EXPECT_FALSE(APM::TimeToValue("39", "5x", "0"));
    EXPECT_FALSE(APM::TimeToValue("", "0", "0"));
}

// A service that starts after `startFrames` polls and reports `fix` (or never starts).
class FakeLocation : public engine::device::LocationSource {
public:
    FakeLocation(engine::device::LocationFix fix, int startFrames, bool everStarts = true)
        : fix_(fix), left_(startFrames), everStarts_(everStarts) {}
    void Start() override {
        started_ = true;
        ++starts;
    }
    void Stop() override {
        started_ = false;
        ++stops;
    }
    // Each call while starting uses up one poll, and LastFix() comes through here too, so the
    // count is of calls, not frames: with 3, three calls answer Starting and the fourth Running.
    // Start() does not refill it.
    Status State() const override {
        if (!started_) return Status::Stopped;
        if (!everStarts_ || left_ > 0) {
            --left_;
            return Status::Starting;
        }
        return Status::Running;
    }
    std::optional<engine::device::LocationFix> LastFix() const override {
        return State() == Status::Running ? std::optional(fix_) : std::nullopt;
    }
    // Empty, so a reason that a test finds in noFixReason while this source is installed was not
    // worded here.
    std::string FailureReason() const override { return {}; }
    int starts = 0, stops = 0;

private:
    engine::device::LocationFix fix_;
    // Mutable because the countdown runs inside the const State().
    mutable int left_;
    bool everStarts_;
    bool started_ = false;
};

using AppRun = ViewAppRun;

// Altitude in degrees of the celestial pole as the star sphere is turned now: the latitude.
double PoleAltitude() {
    const auto& root = StarManager::Instance().StarsParentsTrans;
    // The sphere's rotation carries the initial axis to where the pole stands now. With y up, the
    // arcsine of the unit vector's y is its altitude; for a southern observer the pole is below
    // the horizon and the result is negative.
    const glm::vec3 pole = glm::normalize(root->rotation() * UtilsAstro::m_InitEarthAxis);
    return glm::degrees(std::asin(double(pole.y)));
}

TEST(ObserverLocation, AFixTurnsTheSkyToTheNewPlaceWithinOneFrame) {
    AppRun run;
    ASSERT_TRUE(run.app->ok());
    auto fake = std::make_unique<FakeLocation>(engine::device::LocationFix{-33.8688, 151.2093}, 3);
    // Ownership moves into SetLocation, so this plain pointer is kept for reading the start and
    // stop counters. It may be used only while that source stays installed.
    FakeLocation* source = fake.get();
    engine::device::SetLocation(std::move(fake));
    ASSERT_TRUE(run.StartUp());
    auto& apm = AutoPositionManager::Instance();
    EXPECT_FALSE(apm.DataState);  // no permission yet: no service asked
    EXPECT_EQ(source->starts, 0);
    EXPECT_NEAR(PoleAltitude(), 39.9, 0.6);  // the stored (default) place

    engine::HostBridge::Default().Invoke("getLocationPermissionSuccess", "");
    int frames = 0;
    // The cap of 20 frames makes a fix that does not come fail at the assertion below instead of
    // hanging the run.
    while (!apm.DataState && frames < 20) {
        run.app->Step();
        ++frames;
    }
    ASSERT_TRUE(apm.DataState);
    // One more frame lets the sky follow the place just taken; the pole must have moved by the end
    // of it.
    run.app->Step();
    // The pole stands at the new latitude (precession since J2000 moves it by about 0.35°).
    EXPECT_NEAR(PoleAltitude(), -33.8688, 0.6);
    EXPECT_NEAR(UtilsAstro::Latitude(), -33.8688f, 1e-4);
    EXPECT_NEAR(UtilsAstro::Longitude(), 151.2093f, 1e-4);
    EXPECT_NEAR(engine::Prefs::GetFloat("latitude"), -33.8688f, 1e-4);  // stored as a fix is
    EXPECT_EQ(source->stops, 1);  // the service runs only while the fix is taken
    // Seconds are cut, not rounded: 0.8688 × 60 = 52.128 minutes, and 0.128 × 60 = 7.68 is written
    // as 7. The minus sign becomes the S.
    EXPECT_TRUE(run.log.Contains("Location fix: 33°52'7\" S 151°12'33\" E"));
    EXPECT_TRUE(apm.noFixReason.empty());
}

TEST(ObserverLocation, WithoutAServiceTheLogSaysWhyNoFixCame) {
    AppRun run;
    ASSERT_TRUE(run.app->ok());
    ASSERT_TRUE(run.StartUp());
    engine::HostBridge::Default().Invoke("getLocationPermissionSuccess", "");
    run.app->Step(3);
    auto& apm = AutoPositionManager::Instance();
    EXPECT_FALSE(apm.DataState);
    EXPECT_NE(apm.noFixReason.find("--lat"), std::string::npos) << apm.noFixReason;
    EXPECT_TRUE(run.log.Contains("No location fix"));
    EXPECT_NEAR(UtilsAstro::Latitude(), 39.9f, 1e-4);
}

TEST(ObserverLocation, AServiceThatNeverRunsIsGivenUpAfterTheLimit) {
    AppRun run;
    ASSERT_TRUE(run.app->ok());
    // The source stays at Starting however often it is polled. Its fix of 10, 10 differs from the
    // default place, so the latitude check at the end would show it if it were taken.
    auto fake = std::make_unique<FakeLocation>(engine::device::LocationFix{10, 10}, 0, false);
    FakeLocation* source = fake.get();
    engine::device::SetLocation(std::move(fake));
    auto& apm = AutoPositionManager::Instance();
    apm.serviceWaitSeconds = 0.5;
    ASSERT_TRUE(run.StartUp());
    engine::HostBridge::Default().Invoke("getLocationPermissionSuccess", "");
    // At 60 frames a second, 20 frames are about 0.33 s, inside the 0.5 s limit; the 25 that
    // follow bring the wait to 0.75 s, past it.
    run.app->Step(20);
    EXPECT_TRUE(apm.noFixReason.empty());  // still within the limit
    run.app->Step(25);
    // Put back because the manager is reached through Instance(), and a later test in the same
    // process could otherwise inherit the short limit.
    apm.serviceWaitSeconds = 30.0;
    EXPECT_FALSE(apm.DataState);
    EXPECT_NE(apm.noFixReason.find("did not start within"), std::string::npos) << apm.noFixReason;
    EXPECT_EQ(source->stops, 1);
    EXPECT_NEAR(UtilsAstro::Latitude(), 39.9f, 1e-4);
}

TEST(ObserverLocation, TheCommandLinePlaceIsTheDesktopsService) {
    const char* argv[] = {"orvanta", "--lat", "51.5", "--lon", "-0.12"};
    int code = -1;
    const auto o = engine::ParsePlayerOptions(5, const_cast<char**>(argv), code);
    ASSERT_TRUE(o);
    EXPECT_DOUBLE_EQ(*o->latitude, 51.5);
    EXPECT_DOUBLE_EQ(*o->longitude, -0.12);
    // A latitude without a longitude is no place, so the options are refused as a whole.
    const char* alone[] = {"orvanta", "--lat", "51.5"};
    EXPECT_FALSE(engine::ParsePlayerOptions(3, const_cast<char**>(alone), code));
    EXPECT_NE(code, 0);
    // Latitude ends at 90°, so 91 is refused even though the longitude is valid.
    const char* far[] = {"orvanta", "--lat", "91", "--lon", "0"};
    EXPECT_FALSE(engine::ParsePlayerOptions(5, const_cast<char**>(far), code));
}

}  // namespace
