// The AR screen, whole app headless over the test-pattern camera: entered by the home screen's
// AR button, the pattern drawn behind the sky, the toggles switching the horizon check, the
// daylight tint and the constellations, photographs written as PNG files, and the way back.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "ViewAppRun.h"
#include "app/base/AppEntry.h"
#include "app/base/Global.h"
#include "engine/core/Paths.h"
#include "engine/device/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "sky/SceneRecords.h"
#include "sky/SkyAtmosphereManager.h"
#include "sky/SunSystemManager.h"
#include "support/UiPoints.h"
#include "ui/home/DlgHomeNew.h"
#include "ui/home/DlgLayer.h"
#include "ui/home/DlgPopWindow.h"
#include "ui/home/DlgRuler2.h"
#include "ui/home/DlgStarTips.h"
#include "view/CompassManager.h"
#include "view/DlgBG.h"
#include "view/DlgCloseCamera.h"
#include "view/DlgCompass.h"
#include "view/InputManager.h"
#include "view/PhotoCapture.h"

namespace {

namespace fs = std::filesystem;

struct ARRun : ViewAppRun {
    ARRun() {
        ::setenv("TZ", "Asia/Shanghai", 1);
        ::tzset();
    }
    ~ARRun() {
        engine::device::SetCamera(nullptr);
        DlgHomeNew::hooks = {};
        ::unsetenv("TZ");
        ::tzset();
    }
    bool Start() {
        DlgHomeNew::hooks = {};
        if (!app->ok() || !StartUp()) return false;
        return app->StepUntil([] { return DlgHomeNew::Instance().defaultLandscapeApplied; }, 700);
    }
    static glm::vec2 At(const DlgBaseCore& dlg, const char* path) {
        engine::Transform* t = dlg.UIAsset ? dlg.UIAsset->transform()->Find(path) : nullptr;
        EXPECT_NE(t, nullptr) << path;
        return testsupport::ScreenCentre(t);
    }
    void Tap(const DlgBaseCore& dlg, const char* path) {
        app->Click(At(dlg, path));
        app->Step();
    }
};

// The colour of the test pattern at a screen column, as the picture covers the screen.
// `picture` is the camera texture's size in pixels.
std::array<std::uint8_t, 4> PatternAt(float x, float screenWidth, glm::vec2 picture) {
    auto* canvas = engine::ui::RectOf(DlgBG::Instance().UIAsset.get());
    const glm::vec2 units(canvas->rect().width, canvas->rect().height);
    const glm::vec2 size = DlgBG::CoverSize(picture, 0, units);
    const float cx = x / screenWidth * units.x;
    return engine::device::PatternCameraSource::BarColor(0.5f + (cx - units.x / 2) / size.x);
}

// The share of sampled pixels in the middle of the picture that show the pattern there.
template <class ReadPixel>
float PatternShare(ReadPixel read, int width, int height, glm::vec2 picture) {
    int hits = 0, n = 0;
    for (int y = height * 2 / 5; y < height * 3 / 5; y += 12)
        for (int x = 10; x < width - 10; x += 13) {
            const auto want = PatternAt(x + 0.5f, float(width), picture);
            const engine::testing::Pixel p = read(x, y);
            auto near = [&](int r, int g, int b) {
                return std::abs(p.r - r) < 40 && std::abs(p.g - g) < 40 && std::abs(p.b - b) < 40;
            };
            // The bar there, or the grey band that travels over it.
            hits += near(want[0], want[1], want[2]) || near(128, 128, 128);
            ++n;
        }
    return n ? float(hits) / n : 0;
}

engine::Material* PlanetMaterial(PlanetName name) {
    for (PlanetObject* po : SunSystemManager::Instance().planets)
        if (po && po->name == name && po->gameObject)
            if (auto* r = po->gameObject->GetComponentInChildren<engine::Renderer>(true))
                return r->sharedMaterial();
    return nullptr;
}

float YCheck() {
    return AppEntry::Current->starMaterial->GetFloat("_EnableYCheck");
}

TEST(ARScreen, TheHomeButtonOpensItOverTheCameraAndItsButtonsAct) {
    ARRun run;
    ASSERT_TRUE(run.Start());
    engine::device::SetCamera(std::make_unique<engine::device::PatternCameraSource>());
    engine::Prefs::SetInt("clickHide", 1);  // the permission prompt was answered once
    auto& home = DlgHomeNew::Instance();
    auto& ar = DlgCloseCamera::Instance();
    const int w = run.app->width(), h = run.app->height();
    auto screen = [&](int x, int y) { return run.app->ReadPixel(x, y); };

    run.Tap(home, "BottomRight/Hide");
    ASSERT_TRUE(run.app->StepUntil([&] { return ar.IsVisible(); }, 60));
    run.app->Step(10);
    EXPECT_TRUE(home.isCamOpen);
    EXPECT_TRUE(CompassManager::CameraState);
    EXPECT_TRUE(CompassManager::Instance().WatchdogRunning());
    EXPECT_TRUE(DlgBG::Instance().GetCamImgActive());
    EXPECT_FALSE(DlgBG::Instance().PermissionTipShown());
    // The dial in its AR place, drawn over the bar.
    auto* dial = engine::ui::RectOf(DlgCompass::Instance().m_Rotation.get());
    EXPECT_EQ(dial->anchoredPosition(), glm::vec2(68.5f, 127));
    EXPECT_FLOAT_EQ(dial->localScale().x, 0.27f);
    const auto& siblings = DlgCompass::Instance().UIAsset->transform()->parent()->children();
    EXPECT_EQ(siblings.back(), DlgCompass::Instance().UIAsset->transform());
    // The pattern behind the sky.
    engine::WebCamTexture* cam = CompassManager::Instance().camTexture.get();
    ASSERT_NE(cam, nullptr);
    const glm::vec2 picture(cam->width(), cam->height());
    EXPECT_GT(PatternShare(screen, w, h, picture), 0.8f);
    run.app->SaveScreenshot("ar-screen.png");

    // Horizon check: on every sky material and the labels, off again.
    EXPECT_EQ(YCheck(), 0.0f);
    run.Tap(ar, "Bottom/Ceil3/Horizon");
    EXPECT_TRUE(ar.bIsHorizon);
    EXPECT_EQ(YCheck(), 1.0f);
    EXPECT_EQ(AppEntry::Current->constellationLineMaterial->GetFloat("_EnableYCheck"), 1.0f);
    EXPECT_EQ(PlanetMaterial(PlanetName::MARS)->GetFloat("_EnableYCheck"), 1.0f);
    EXPECT_TRUE(DlgStarTips::IsHideBottomForce);
    EXPECT_EQ(ar.m_Bottom_Ceil3_Horizon_Image->color, glm::vec4(1));

    // The daylight tint follows the Sun's height while the toggle is on; the Sun is never tinted.
    SkyAtmosphereManager::Instance().UpdateSunEle(-0.05f, 0);
    EXPECT_FLOAT_EQ(PlanetMaterial(PlanetName::MARS)->GetFloat("_BlueMask"), 0.5f);
    EXPECT_FLOAT_EQ(PlanetMaterial(PlanetName::MOON)->GetFloat("_BackgroundBlend"), 0.5f);
    EXPECT_EQ(PlanetMaterial(PlanetName::SUN)->GetFloat("_BlueMask"), 0.0f);
    run.Tap(ar, "Bottom/Ceil5/Mask");
    EXPECT_FALSE(ar.bIsMask);
    EXPECT_FALSE(ar.m_Bottom_Ceil5_Mask_Mask1->activeSelf());
    EXPECT_TRUE(ar.m_Bottom_Ceil5_Mask_Mask2->activeSelf());
    ar.SetBlueMaskRoot(0.8f);
    EXPECT_EQ(PlanetMaterial(PlanetName::MARS)->GetFloat("_BlueMask"), 0.0f);
    EXPECT_EQ(PlanetMaterial(PlanetName::MOON)->GetFloat("_BackgroundBlend"), 0.0f);
    run.Tap(ar, "Bottom/Ceil5/Mask");
    EXPECT_TRUE(ar.bIsMask);

    // Constellations and labels through the home screen, the toggles painted after it.
    const bool constellations = home.bConstellation;
    run.Tap(ar, "Bottom/Ceil1/Constellation");
    EXPECT_NE(home.bConstellation, constellations);
    EXPECT_EQ(ar.m_Bottom_Ceil1_Constellation_Image->color, glm::vec4(home.bConstellation ? 1.0f : 0.5f));
    const bool tips = home.bTips;
    run.Tap(ar, "Bottom/Ceil2/Tips");
    EXPECT_NE(home.bTips, tips);
    EXPECT_EQ(ar.m_Bottom_Ceil2_Tips_Text_Text->color, glm::vec4(home.bTips ? 1.0f : 0.5f));
    run.Tap(ar, "Bottom/Ceil1/Constellation");
    run.Tap(ar, "Bottom/Ceil2/Tips");

    // A photograph: the view of the main camera at the screen's size, named by the local time.
    const fs::path folder = engine::Paths::DataDir();
    const std::string before = PhotoCapture::FileName(Global::GetNow());
    run.Tap(ar, "BottomRight/Photo");
    const std::string after = PhotoCapture::FileName(Global::GetNow());
    std::vector<fs::path> photos;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().starts_with("MyStarPhoto_")) photos.push_back(e.path());
    ASSERT_EQ(photos.size(), 1u);
    const std::string name = photos[0].filename().string();
    EXPECT_TRUE(name == before || name == after) << name;
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(MyStarPhoto_2025010[12]_\d{6}\.png)"))) << name;
    std::string why;
    const auto photo = engine::LoadImageFile(photos[0].string(), &why);
    ASSERT_TRUE(photo) << why;
    fs::copy_file(photos[0], "ar-photo.png", fs::copy_options::overwrite_existing);
    EXPECT_EQ(photo->width, w);
    EXPECT_EQ(photo->height, h);
    const auto fromPhoto = [&](int x, int y) {
        const std::uint8_t* p = photo->Pixel(x, y);
        return engine::testing::Pixel{p[0], p[1], p[2], p[3]};
    };
    EXPECT_GT(PatternShare(fromPhoto, w, h, picture), 0.8f);

    // Two in the same second are both kept.
    const auto first = ar.OnClickPhoto();
    const auto second = ar.OnClickPhoto();
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_TRUE(fs::exists(*first));
    EXPECT_TRUE(fs::exists(*second));

    // A photograph that cannot be written is told to the user and logged.
    const engine::testing::TempDir blocked("orvanta-photo");
    const fs::path notAFolder = fs::path(blocked.path()) / "file";
    { std::ofstream(notAFolder) << "x"; }
    engine::Paths::SetDataDir(notAFolder / "data");
    EXPECT_FALSE(ar.OnClickPhoto());
    engine::Paths::SetDataDir(folder);
    EXPECT_EQ(run.log.Count("[DlgCloseCamera] 照片未保存"), 1);
    ASSERT_TRUE(run.app->StepUntil([] { return DlgPopWindow::Instance().Current().has_value(); }, 400));
    EXPECT_EQ(DlgPopWindow::Instance().Current()->Tips, "照片保存失败，请检查存储空间后再试。");
    DlgPopWindow::Instance().OnClickButton();
    run.app->Step();

    // Closing: the camera and the picture go, the horizon check is off, the dial goes back.
    run.Tap(ar, "BottomRight/Hide");
    run.app->Step(3);
    EXPECT_FALSE(ar.IsVisible());
    EXPECT_FALSE(home.isCamOpen);
    EXPECT_FALSE(CompassManager::CameraState);
    EXPECT_FALSE(CompassManager::Instance().WatchdogRunning());
    EXPECT_FALSE(DlgBG::Instance().GetCamImgActive());
    EXPECT_EQ(YCheck(), 0.0f);
    EXPECT_FALSE(DlgStarTips::IsHideBottomForce);
    EXPECT_FALSE(ar.bIsHorizon);
    EXPECT_EQ(dial->anchoredPosition(), glm::vec2(0, 128.5f));
    EXPECT_LT(PatternShare(screen, w, h, picture), 0.2f);
}

// The horizon check keeps what lies below the horizon from being drawn: looking down with the
// ground off, the stars there are seen with the check off and none with it on.
TEST(ARScreen, TheHorizonCheckHidesTheSkyBelowTheHorizon) {
    ARRun run;
    ASSERT_TRUE(run.Start());
    DlgHomeNew::Instance().SetLandscapeActive(false);
    InputManager::Instance().SetLookAt(glm::vec3(0, -0.6f, -0.8f), true);
    run.app->Step(30);
    ASSERT_LT(Global::GetCameraRoot()->forward().y, -0.4f);
    const int w = run.app->width(), h = run.app->height();
    auto bright = [&] {
        const engine::Image frame = run.app->ReadPixels();
        int n = 0;
        for (int y = h / 5; y < h * 4 / 5; y += 2)
            for (int x = w / 5; x < w * 4 / 5; x += 2) {
                const std::uint8_t* p = frame.Pixel(x, y);
                n += p[0] + p[1] + p[2] > 240;
            }
        return n;
    };
    const int shown = bright();
    DlgCloseCamera::SetStarYCheck(true);
    run.app->Step(2);
    const int hidden = bright();
    DlgCloseCamera::SetStarYCheck(false);
    run.app->Step(2);
    EXPECT_GT(shown, 20);
    EXPECT_LE(hidden, shown / 20);
    EXPECT_GT(bright(), shown / 2);
}

// Without a camera the AR button asks, is refused and shows the AR permission tip; the AR
// screen does not open.
TEST(ARScreen, WithoutACameraThePermissionTipShows) {
    ARRun run;
    ASSERT_TRUE(run.Start());
    engine::device::SetCamera(std::make_unique<engine::device::NoCameraSource>());
    engine::Prefs::SetInt("clickHide", 1);
    run.Tap(DlgHomeNew::Instance(), "BottomRight/Hide");
    run.app->Step(5);
    EXPECT_FALSE(DlgCloseCamera::Instance().IsVisible());
    EXPECT_FALSE(DlgHomeNew::Instance().isCamOpen);
    EXPECT_TRUE(DlgBG::Instance().PermissionTipShown());
    EXPECT_EQ(run.log.Count("Camera permission refused: the device has no camera"), 1);
    // Drawn over the home screen (under the pop-up that says the same), saying what is missing.
    const auto& dialogs = DlgHomeNew::Instance().UIAsset->transform()->parent()->children();
    auto place = [&](const std::string& name) {
        return std::find_if(dialogs.begin(), dialogs.end(),
                            [&](engine::Transform* t) { return t->gameObject()->name == name; }) -
               dialogs.begin();
    };
    ASSERT_LT(place("TipsRect"), std::ssize(dialogs));
    EXPECT_GT(place("TipsRect"), place("DlgHomeNew"));
    engine::Transform* tip = dialogs[size_t(place("TipsRect"))];
    auto* text = tip->Find("Root/Tips")->gameObject()->GetComponent<engine::ui::Text>();
    EXPECT_EQ(text->text, "授权开启“位置”、“相机”权限，才能使用AR实时星空功能！");
    run.app->SaveScreenshot("ar-refused.png");
}

// The layer panel's and the eyepiece's own buttons give way to the AR screen as the home
// screen's do: hidden while it is up, whatever else is tapped meanwhile, and back when it closes.
TEST(ARScreen, TheOtherDialogsButtonsAreHiddenWhileItIsUp) {
    ARRun run;
    ASSERT_TRUE(run.Start());
    engine::device::SetCamera(std::make_unique<engine::device::PatternCameraSource>());
    engine::Prefs::SetInt("clickHide", 1);
    auto& layer = DlgLayer::Instance();
    auto& eyepiece = DlgRuler2::Instance();
    auto shown = [](const DlgBaseCore& dlg, const char* path) {
        engine::Transform* t = dlg.UIAsset ? dlg.UIAsset->transform()->Find(path) : nullptr;
        return t && t->gameObject()->activeInHierarchy();
    };
    ASSERT_TRUE(shown(layer, "LayerButton"));
    ASSERT_TRUE(shown(eyepiece, "Button"));
    const glm::vec2 layerButton = run.At(layer, "LayerButton");
    // The layer panel is open when the AR screen is entered: it closes with it.
    layer.OnClickLayer();
    ASSERT_TRUE(layer.PanelOpen());
    ASSERT_FALSE(eyepiece.IsVisible());
    DlgHomeNew::Instance().OnClickHide2();
    ASSERT_TRUE(run.app->StepUntil([] { return DlgCloseCamera::Instance().IsVisible(); }, 60));
    run.app->Step(3);
    EXPECT_FALSE(layer.PanelOpen());
    EXPECT_FALSE(shown(layer, "LayerButton"));
    EXPECT_FALSE(shown(eyepiece, "Button"));
    EXPECT_FALSE(shown(eyepiece, "Rect"));

    // A tap on the sky, and one where the layer button was, bring neither back.
    run.app->Click({run.app->width() / 2.0f, run.app->height() / 3.0f});
    run.app->Step(2);
    run.app->Click(layerButton);
    run.app->Step(2);
    EXPECT_FALSE(layer.PanelOpen());
    EXPECT_FALSE(shown(layer, "LayerButton"));
    EXPECT_FALSE(shown(eyepiece, "Button"));

    run.Tap(DlgCloseCamera::Instance(), "BottomRight/Hide");
    run.app->Step(3);
    EXPECT_TRUE(shown(layer, "LayerButton"));
    EXPECT_TRUE(shown(eyepiece, "Button"));
    EXPECT_FALSE(shown(eyepiece, "Rect"));
    run.Tap(layer, "LayerButton");
    EXPECT_TRUE(layer.PanelOpen());
}

}  // namespace
