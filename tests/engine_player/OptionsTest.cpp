// Command line, device clock and whole runs of the player.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/player/Application.h"
#include "engine/player/DeviceClock.h"
#include "engine/player/Player.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/testing/App.h"

namespace {

// Presents a list of strings as the argc and argv of a main function. The pointers lead into the
// strings of `args`, so neither these nor the object may be copied or changed while argv is in
// use: a copy would still point into its source.
struct Argv {
    explicit Argv(std::vector<std::string> a) : args(std::move(a)) {
        // By reference, since pointers into a loop copy would dangle after each round.
        for (auto& s : args) ptrs.push_back(s.data());
    }
    int argc() { return static_cast<int>(ptrs.size()); }
    char** argv() { return ptrs.data(); }
    std::vector<std::string> args;
    std::vector<char*> ptrs;
};

TEST(PlayerOptions, DefaultsAndEveryOption) {
    // Starts at -1 so that the 0 checked below must have been written by the parser.
    int code = -1;
    Argv none({"orvanta"});
    auto d = engine::ParsePlayerOptions(none.argc(), none.argv(), code);
    ASSERT_TRUE(d);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(d->width, 540);
    EXPECT_EQ(d->height, 960);
    EXPECT_FALSE(d->headless);
    EXPECT_EQ(d->frames, 0);
    // With no options the player runs on real time.
    EXPECT_FALSE(d->fixedTimeStep());

    Argv all({"orvanta",
              "--width",
              "1080",
              "--height",
              "1920",
              "--headless",
              "--frames",
              "60",
              "--screenshot",
              "o.png",
              "--data-dir",
              "/d",
              "--assets-dir",
              "/a",
              "--resources-dir",
              "/r",
              "--server",
              "http://127.0.0.1:9",
              "--params",
              "app_channel=x&versioncode=3",
              "--clock",
              "2025-01-01T12:00:00Z",
              "--fps",
              "240",
              "--script",
              "steps.txt"});
    auto o = engine::ParsePlayerOptions(all.argc(), all.argv(), code);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->width, 1080);
    EXPECT_EQ(o->height, 1920);
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->frames, 60);
    EXPECT_EQ(o->screenshot, "o.png");
    EXPECT_EQ(o->dataDir, "/d");
    EXPECT_EQ(o->assetsDir, "/a");
    EXPECT_EQ(o->resourcesDir, "/r");
    EXPECT_EQ(o->server, "http://127.0.0.1:9");
    EXPECT_EQ(o->params, "app_channel=x&versioncode=3");
    EXPECT_EQ(o->fps, 240);
    EXPECT_EQ(o->script, "steps.txt");
    ASSERT_TRUE(o->clockUnixSeconds);
    // The clock text is converted to Unix seconds during parsing, so a malformed time is rejected
    // before the run, as the next test shows.
    EXPECT_DOUBLE_EQ(*o->clockUnixSeconds, 1735732800.0);
}

// An empty result means that the player must not start, and `code` is then the exit code: 0 for
// help, nonzero for bad input.
TEST(PlayerOptions, HelpAndBadInputEndTheRun) {
    struct Case {
        std::vector<std::string> args;
        int code;
    } cases[] = {
        {{"orvanta", "--help"}, 0},
        {{"orvanta", "--frames", "many"}, 2},
        {{"orvanta", "--clock", "yesterday"}, 2},
        {{"orvanta", "--width", "0"}, 2},
        {{"orvanta", "--no-such-option"}, 2},
    };
    for (auto& c : cases) {
        Argv a(c.args);
        int code = -1;
        // Both streams are captured and joined, so the test does not depend on which one the help
        // text or the message goes to.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(engine::ParsePlayerOptions(a.argc(), a.argv(), code)) << c.args[1];
        const std::string out =
            testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        // Any nonzero code is folded to 2 before comparing, so the 2 in the table stands for "some
        // error"; the real value is only printed on failure.
        EXPECT_EQ(code == 0 ? 0 : 2, c.code) << c.args[1] << ": " << code;
        if (c.code == 0) EXPECT_NE(out.find("--screenshot"), std::string::npos);
    }
}

// An offset is subtracted to reach UTC: 20:00+08:00 is 12:00 and 11:30-00:30 is also 12:00. A date
// alone means midnight, 43200 s before noon. February 29 is accepted in 2024 but not in 2025, and
// hour 24, a one-digit offset or trailing text are refused.
TEST(DeviceClock, ParsesIso8601InUtc) {
    struct Case {
        const char* text;
        std::optional<double> unix;
    } cases[] = {
        {"2025-01-01T12:00:00Z", 1735732800.0},
        {"2025-01-01T12:00:00", 1735732800.0},  // no zone: UTC
        {"2025-01-01 12:00:00", 1735732800.0},
        {"2025-01-01T20:00:00+08:00", 1735732800.0},
        {"2025-01-01T11:30:00-00:30", 1735732800.0},
        {"2025-01-01T12:00:00.250Z", 1735732800.25},
        {"2025-01-01T12:00Z", 1735732800.0},
        {"2025-01-01", 1735689600.0},
        {"1970-01-01T00:00:00Z", 0.0},
        {"2024-02-29T00:00:00Z", 1709164800.0},
        {"2025-02-29T00:00:00Z", std::nullopt},
        {"2025-13-01", std::nullopt},
        {"2025-01-01T24:00:00Z", std::nullopt},
        {"2025-01-01T12:00:00+8", std::nullopt},
        {"2025-01-01T12:00:00Zjunk", std::nullopt},
        {"", std::nullopt},
        {"now", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = engine::DeviceClock::ParseIso8601(c.text);
        // Compares presence first, so the values are dereferenced only when both exist.
        ASSERT_EQ(got.has_value(), c.unix.has_value()) << c.text;
        if (got) EXPECT_NEAR(*got, *c.unix, 1e-6) << c.text;
    }
}

TEST(PlayerRun, HeadlessFramesWriteTheScreenshot) {
    engine::testing::TempDir dir("orvanta-player-run");
    const std::string shot = dir / "out.png";
    Argv a({"orvanta", "--headless", "--frames", "60", "--screenshot", shot, "--width", "90", "--height",
            "160", "--data-dir", dir / "data", "--resources-dir", ORVANTA_RESOURCES_DIR, "--clock",
            "2025-01-01T12:00:00Z"});
    long long frames = 0;
    double clockAtEnd = 0;
    engine::AppHooks hooks;
    hooks.createScene = [](engine::Player&) {
        auto* cam = engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
        // Fills the picture with a colour whose three channels all differ, so swapped channels
        // would show up in the pixel check.
        cam->backgroundColor = {0, 0.5f, 1, 1};
    };
    // RunPlayer creates the player itself, so this hook is where the test can still read its frame
    // count and clock before the run is over.
    hooks.shutdown = [&](engine::Player& p) {
        frames = p.framesRun();
        clockAtEnd = engine::DeviceClock::UnixSecondsUtc();
    };
    EXPECT_EQ(engine::RunPlayer(a.argc(), a.argv(), hooks), 0);
    EXPECT_EQ(frames, 60);
    // 60 fixed steps of 1/60 s: exactly one second of device time.
    EXPECT_NEAR(clockAtEnd, 1735732800.0 + 1.0, 1e-6);
    // Loaded only after RunPlayer has returned, when the screenshot must be complete on disk.
    auto img = engine::LoadImageFile(shot);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 90);
    EXPECT_EQ(img->height, 160);
    const std::uint8_t* p = img->Pixel(45, 80);
    EXPECT_EQ(p[0], 0);
    // Half of 255 is 127.5, which may be rounded either way, hence the tolerance of 1.
    EXPECT_NEAR(p[1], 128, 1);
    EXPECT_EQ(p[2], 255);
}

TEST(PlayerRun, QuitEndsTheRunAfterTheFrame) {
    engine::PlayerOptions o;
    o.headless = true;
    o.width = 32;
    o.height = 32;
    o.resourcesDir = ORVANTA_RESOURCES_DIR;
    engine::testing::TempDir dir("orvanta-player-quit");
    o.dataDir = dir.path();
    engine::AppHooks hooks;
    hooks.afterInput = [](engine::Player& p) {
        // framesRun() counts finished frames, so 4 means that the fifth is in progress. Quit lets
        // it finish, which gives the 5 expected below.
        if (p.framesRun() == 4) engine::Application::Quit();
    };
    engine::Player player(o, hooks);
    player.Run();
    EXPECT_EQ(player.framesRun(), 5);
    EXPECT_TRUE(engine::Application::isHeadless());
    // Run leaves the player standing, so its state can be read above; shutting down is a separate
    // call.
    player.Shutdown();
}

}  // namespace
