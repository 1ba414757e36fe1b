// The device camera's back-ends and permission, the picture's fit on the screen, and the camera
// watchdog when the camera cannot open.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "ViewAppRun.h"
#include "engine/device/Camera.h"
#include "engine/render/Image.h"
#include "ui/home/DlgHomeNew.h"
#include "view/CompassManager.h"
#include "view/DlgBG.h"

namespace {

namespace fs = std::filesystem;
using engine::device::CameraPermission;
using engine::device::SetCamera;

struct CameraReset {
    ~CameraReset() { SetCamera(nullptr); }
};

TEST(Camera, TheTestPatternHasItsBarsAndABandThatTravels) {
    using P = engine::device::PatternCameraSource;
    EXPECT_EQ(P::BarColor(0.01f), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_EQ(P::BarColor(0.5f), (std::array<std::uint8_t, 4>{255, 0, 255, 255}));
    EXPECT_EQ(P::BarColor(0.99f), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
    const engine::Image a = P::Frame(160, 100, 0.0), b = P::Frame(160, 100, 1.0);
    ASSERT_EQ(a.width, 160);
    ASSERT_EQ(a.height, 100);
    // At t = 0 the band is at the top, half-way down one second later; elsewhere the bars.
    auto grey = [](const engine::Image& img, int y) {
        return img.Pixel(20, y)[0] == 128 && img.Pixel(20, y)[2] == 128;
    };
    EXPECT_TRUE(grey(a, 99));
    EXPECT_FALSE(grey(a, 49));
    EXPECT_TRUE(grey(b, 49));
    EXPECT_FALSE(grey(b, 99));
    EXPECT_EQ(a.Pixel(100, 30)[0], 255);  // magenta at 100 / 160
    EXPECT_EQ(a.Pixel(100, 30)[1], 0);
}

// The permission is the camera itself: granted when the chosen camera exists and opens.
TEST(Camera, ThePermissionIsGrantedOnlyWhenTheCameraOpens) {
    CameraReset reset;
    const engine::testing::TempDir dir("orvanta-camera");
    const std::string picture = dir / "still.png";
    engine::Image img;
    img.width = 4;
    img.height = 2;
    img.rgba.assign(4 * 2 * 4, 200);
    ASSERT_TRUE(engine::WritePngFile(img, picture));
    const std::string damaged = dir / "damaged.png";
    std::ofstream(damaged) << "not a picture";

    struct Case {
        const char* what;
        std::unique_ptr<engine::device::CameraSource> source;
        bool granted;
        const char* why;
    };
    Case cases[] = {
        {"pattern", std::make_unique<engine::device::PatternCameraSource>(), true, ""},
        {"still", std::make_unique<engine::device::StillCameraSource>(picture), true, ""},
        {"damaged still", std::make_unique<engine::device::StillCameraSource>(damaged), false,
         "cannot be read"},
        {"none", std::make_unique<engine::device::NoCameraSource>(), false, "no camera"},
        {"missing node", std::make_unique<engine::device::V4l2CameraSource>("/dev/video-not-here"), false,
         "no such camera"},
        {"not a camera", std::make_unique<engine::device::V4l2CameraSource>("/dev/null"), false, "/dev/null"},
    };
    for (auto& c : cases) {
        SetCamera(std::move(c.source));
        std::string why;
        EXPECT_EQ(CameraPermission(&why), c.granted) << c.what;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
    }

    // The still picture plays as a texture of its size.
    SetCamera(std::make_unique<engine::device::StillCameraSource>(picture));
    engine::WebCamTexture tex(picture, 960, 540);
    ASSERT_TRUE(tex.Play());
    EXPECT_TRUE(tex.isPlaying());
    EXPECT_EQ(tex.width(), 4);
    EXPECT_EQ(tex.height(), 2);
    tex.Stop();
    EXPECT_FALSE(tex.isPlaying());
}

TEST(Camera, TheCommandLineChoosesTheSource) {
    CameraReset reset;
    const std::pair<const char*, const char*> specs[] = {
        {"pattern", "test pattern"},  {"none", "none"}, {"v4l2", "V4L2"}, {"/dev/video7", "V4L2"},
        {"sky.jpg", "still picture"},
    };
    for (const auto& [spec, name] : specs) {
        ASSERT_TRUE(engine::device::SetCameraFromOptions(spec)) << spec;
        EXPECT_STREQ(engine::device::Camera()->Name(), name) << spec;
    }
    // Auto: a webcam where the machine has one, else the pattern.
    ASSERT_TRUE(engine::device::SetCameraFromOptions("auto"));
    EXPECT_STREQ(engine::device::Camera()->Name(),
                 engine::device::V4l2CameraSource::AnyPresent() ? "V4L2" : "test pattern");
    engine::LogCapture log;
    EXPECT_FALSE(engine::device::SetCameraFromOptions("webcam please"));
    EXPECT_EQ(log.Count("not a camera"), 1);
}

TEST(Camera, TheBestResolutionIsTheFirstListed) {
    engine::device::CameraInfo webcam{"/dev/video0", false, {{1280, 720}, {640, 480}}};
    EXPECT_EQ(CompassManager::SelectBestResolution(webcam), glm::ivec2(1280, 720));
}

// The picture covers the screen with its proportions kept, turned pictures with their sides
// swapped.
TEST(Camera, ThePictureCoversTheScreenKeepingItsProportions) {
    struct Case {
        glm::vec2 texture;
        float rotation;
        glm::vec2 canvas, size;
    };
    const Case cases[] = {
        {{640, 480}, 0, {1080, 1920}, {2560, 1920}},          // landscape webcam, portrait screen
        {{640, 480}, 90, {1080, 1920}, {1920, 1440}},         // turned: 1440 wide, 1920 high on screen
        {{1920, 1080}, 270, {1080, 2340}, {2340, 1316.25f}},  // a phone's picture, turned back
        {{1080, 1920}, 0, {1080, 1920}, {1080, 1920}},        // same shape: exact
        {{0, 0}, 0, {1080, 1920}, {1080, 1920}},              // no frame yet: the screen
    };
    for (const auto& c : cases) {
        const glm::vec2 s = DlgBG::CoverSize(c.texture, c.rotation, c.canvas);
        EXPECT_NEAR(s.x, c.size.x, 0.5f) << c.texture.x << "x" << c.texture.y << " " << c.rotation;
        EXPECT_NEAR(s.y, c.size.y, 0.5f) << c.texture.x << "x" << c.texture.y << " " << c.rotation;
    }
}

// A camera that cannot open is a refused permission: the watchdog tries once, leaves no picture,
// shows the AR tip once and ends; closing the camera that never opened is safe.
TEST(CameraWatchdog, ARefusedCameraIsAskedOnceAndLeavesNothingShown) {
    CameraReset reset;
    ViewAppRun run;
    ASSERT_TRUE(run.app->ok());
    ASSERT_TRUE(run.StartUp());
    const engine::testing::TempDir dir("orvanta-camera");
    const std::string damaged = dir / "damaged.jpg";
    std::ofstream(damaged) << "not a picture";
    // Listed but failing as it starts, and no camera at all.
    for (auto* source :
         {static_cast<engine::device::CameraSource*>(new engine::device::StillCameraSource(damaged)),
          static_cast<engine::device::CameraSource*>(new engine::device::NoCameraSource())}) {
        SetCamera(std::unique_ptr<engine::device::CameraSource>(source));
        auto& compass = CompassManager::Instance();
        auto& bg = DlgBG::Instance();
        bg.SetHidePermission();
        const int warnings = run.log.Count("AR camera: ");
        DlgHomeNew::Instance().isCamOpen = true;
        compass.WaitOpenCamera();
        run.app->Step(90);  // three half-second periods
        EXPECT_FALSE(compass.WatchdogRunning());
        EXPECT_EQ(run.log.Count("AR camera: ") - warnings, 1);
        EXPECT_FALSE(CompassManager::CameraState);
        EXPECT_FALSE(compass.camTexture);
        EXPECT_FALSE(bg.GetCamImgActive());
        EXPECT_TRUE(bg.PermissionTipShown());
        compass.CloseCamera();
        compass.CloseCamera();
        EXPECT_FALSE(CompassManager::CameraState);
        DlgHomeNew::Instance().isCamOpen = false;
    }

    // With a camera the watchdog keeps it open while the flag is set and ends when it is cleared.
    SetCamera(std::make_unique<engine::device::PatternCameraSource>());
    auto& compass = CompassManager::Instance();
    DlgHomeNew::Instance().isCamOpen = true;
    compass.WaitOpenCamera();
    run.app->Step(40);
    EXPECT_TRUE(compass.WatchdogRunning());
    EXPECT_TRUE(CompassManager::CameraState);
    EXPECT_TRUE(DlgBG::Instance().GetCamImgActive());
    DlgHomeNew::Instance().isCamOpen = false;
    run.app->Step(2);
    EXPECT_FALSE(compass.WatchdogRunning());
    compass.CloseCamera();
    EXPECT_FALSE(DlgBG::Instance().GetCamImgActive());
    EXPECT_FALSE(CompassManager::CameraState);
}

}  // namespace
