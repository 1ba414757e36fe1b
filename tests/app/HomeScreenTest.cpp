// The home screen, layer panel, angle marks and eyepiece simulator, whole app headless: each
// control tapped where it is drawn, the layer state and the screen checked, a screenshot per
// state written under the test's working folder ("home-screens/").
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/AppScene.h"
#include "app/VorelEntry.h"
#include "app/base/Global.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/host/RecordingHost.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/Material.h"
#include "engine/task/Task.h"
#include "engine/testing/App.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "net/DlgSetting.h"
#include "net/DlgVIP.h"
#include "sky/MeshGrid.h"
#include "sky/SkyAtmosphereManager.h"
#include "sky/StarManager.h"
#include "ui/home/Dlg3DView.h"
#include "ui/home/DlgHomeNew.h"
#include "ui/home/DlgLayer.h"
#include "ui/home/DlgMenu.h"
#include "ui/home/DlgPopWindow.h"
#include "ui/home/DlgRuler.h"
#include "ui/home/DlgRuler2.h"
#include "ui/home/DlgTimePanel.h"
#include "ui/info/DlgSerch.h"
#include "ui/info/DlgStarInfo.h"
#include "view/CompassManager.h"
#include "view/DlgBG.h"
#include "view/DlgCompass.h"
#include "view/DlgMask.h"
#include "view/InputManager.h"

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Grid = MeshGrid::GridStatus;

struct HomeRun {
    explicit HomeRun(int width = 540, int height = 960) {
        engine::Prefs::Close();
        DlgHomeNew::hooks = {};
        engine::testing::AppOptions o;
        o.width = width;
        o.height = height;
        o.clock = "2025-01-01T14:00:00Z";  // night in Beijing
        app = std::make_unique<engine::testing::App>(o, AppScene::Hooks(host));
    }
    ~HomeRun() {
        app.reset();
        DlgHomeNew::hooks = {};
        engine::Prefs::Close();
    }
    bool Start() {
        if (!app->ok() || !apptest::StartUp(*app, 300)) return false;
        // The ground and atmosphere defaults follow the Sun's first placing.
        return app->StepUntil([] { return DlgHomeNew::Instance().defaultLandscapeApplied; }, 700);
    }
    // The centre of a dialog's element on the screen (pixels, origin bottom left).
    glm::vec2 At(const DlgBaseCore& dlg, const char* path) const {
        engine::Transform* t = dlg.UIAsset ? dlg.UIAsset->transform()->Find(path) : nullptr;
        EXPECT_NE(t, nullptr) << path;
        auto* rt = t ? engine::ui::RectOf(t) : nullptr;
        if (!rt) return {0, 0};
        const auto c = rt->GetWorldCorners();
        return glm::vec2(c[0] + c[2]) * 0.5f;
    }
    void Tap(const DlgBaseCore& dlg, const char* path) {
        app->Click(At(dlg, path));
        app->Step();
    }
    void Shot(const std::string& name) {
        fs::create_directories("home-screens");
        app->SaveScreenshot("home-screens/" + name + ".png");
    }
    static bool Active(const DlgBaseCore& dlg, const char* path) {
        engine::Transform* t = dlg.UIAsset ? dlg.UIAsset->transform()->Find(path) : nullptr;
        return t && t->gameObject()->activeInHierarchy();
    }
    static std::string TextOf(const DlgBaseCore& dlg, const char* path) {
        engine::Transform* t = dlg.UIAsset ? dlg.UIAsset->transform()->Find(path) : nullptr;
        auto* text = t ? t->gameObject()->GetComponent<engine::ui::Text>() : nullptr;
        return text ? text->text : "<none>";
    }
    static engine::ui::Image* Image(const DlgBaseCore& dlg, const char* path) {
        engine::Transform* t = dlg.UIAsset ? dlg.UIAsset->transform()->Find(path) : nullptr;
        return t ? t->gameObject()->GetComponent<engine::ui::Image>() : nullptr;
    }
    static engine::ui::Rect RectAt(const DlgBaseCore& dlg, const char* path) {
        engine::Transform* t = dlg.UIAsset ? dlg.UIAsset->transform()->Find(path) : nullptr;
        auto* rt = t ? engine::ui::RectOf(t) : nullptr;
        EXPECT_NE(rt, nullptr) << path;
        return rt ? rt->WorldRect() : engine::ui::Rect{};
    }
    static glm::vec4 ColorOf(const DlgBaseCore& dlg, const char* path) {
        engine::Transform* t = dlg.UIAsset ? dlg.UIAsset->transform()->Find(path) : nullptr;
        auto* img = t ? t->gameObject()->GetComponent<engine::ui::Image>() : nullptr;
        return img ? img->color : glm::vec4(-1);
    }
    static float GroundAlpha() {
        auto* m = SkyAtmosphereManager::Instance().material360.get();
        return m ? m->GetFloat("_Alpha") : -1;
    }

    std::shared_ptr<engine::RecordingHost> host = std::make_shared<engine::RecordingHost>();
    std::unique_ptr<engine::testing::App> app;
};

// Mean colour of a block of the last frame.
glm::vec4 Mean(const engine::testing::App& app, int x0, int y0, int x1, int y1) {
    glm::vec4 sum(0);
    int n = 0;
    for (int y = y0; y < y1; y += 4)
        for (int x = x0; x < x1; x += 4) {
            sum += app.ReadPixel(x, y).ToColor();
            ++n;
        }
    return n ? sum / float(n) : sum;
}

TEST(HomeScreen, EveryLayerButtonTappedWhereItIsDrawn) {
    HomeRun run;
    ASSERT_TRUE(run.Start());
    auto& home = DlgHomeNew::Instance();
    auto& grid = MeshGrid::Instance();
    const glm::vec4 on(1), off(0.5f);

    // The defaults of a run.
    EXPECT_TRUE(home.bTips);
    EXPECT_TRUE(home.bConstellation);
    EXPECT_EQ(home.lineType, 0);
    EXPECT_FALSE(home.bRed);
    EXPECT_TRUE(home.bLandscape && home.landscapeActive && home.bAtmosphere && home.RotationGalaxyState);
    EXPECT_FLOAT_EQ(HomeRun::GroundAlpha(), 1);
    EXPECT_EQ(grid.MeshStatus, Grid::Hide);
    EXPECT_EQ(HomeRun::TextOf(home, "BottomUp/Ceil4/Line/Text"), "网格");
    EXPECT_TRUE(HomeRun::Active(home, "Bottom"));
    EXPECT_FALSE(HomeRun::Active(home, "BottomUp"));
    run.Shot("home");

    // The layers button swaps the main bar for the layer row.
    run.Tap(home, "Bottom/Ceil3/Visible");
    EXPECT_FALSE(HomeRun::Active(home, "Bottom"));
    ASSERT_TRUE(HomeRun::Active(home, "BottomUp"));

    // The grid cycle: horizontal, equatorial, none.
    struct Step {
        int lineType;
        Grid status;
        const char* label;
        glm::vec4 colour;
        const char* shot;
    } cycle[] = {{1, Grid::HorizonCoordinate, "水平网格", on, "grid-horizontal"},
                 {2, Grid::EquatorialCoordinate, "赤道网格", on, "grid-equatorial"},
                 {0, Grid::Hide, "网格", off, nullptr}};
    for (const Step& s : cycle) {
        run.Tap(home, "BottomUp/Ceil4/Line");
        run.app->Step(2);
        EXPECT_EQ(home.lineType, s.lineType);
        EXPECT_EQ(grid.MeshStatus, s.status) << s.label;
        EXPECT_EQ(HomeRun::TextOf(home, "BottomUp/Ceil4/Line/Text"), s.label);
        EXPECT_EQ(HomeRun::ColorOf(home, "BottomUp/Ceil4/Line"), s.colour) << s.label;
        ASSERT_NE(grid.Root(), nullptr);
        EXPECT_EQ(grid.Root()->activeSelf(), s.status != Grid::Hide);
        if (s.shot) run.Shot(s.shot);
    }

    // Name labels off and on.
    run.Tap(home, "BottomUp/Ceil6/Tips");
    EXPECT_FALSE(home.bTips);
    EXPECT_EQ(HomeRun::ColorOf(home, "BottomUp/Ceil6/Tips"), off);
    run.app->Step(2);
    run.Shot("labels-off");
    run.Tap(home, "BottomUp/Ceil6/Tips");
    EXPECT_TRUE(home.bTips);

    // Red mode: the mask lies over the whole screen, above every dialog.
    const glm::vec4 before = Mean(*run.app, 100, 400, 440, 700);
    run.Tap(home, "BottomUp/Ceil3/Red");
    run.app->Step(2);
    EXPECT_TRUE(home.bRed);
    EXPECT_TRUE(DlgMask::Instance().IsVisible());
    const glm::vec4 red = Mean(*run.app, 100, 400, 440, 700);
    EXPECT_GT(red.r - red.g, 0.2f);
    EXPECT_GT(red.r, before.r + 0.2f);
    run.Shot("red-mode");
    run.Tap(home, "BottomUp/Ceil3/Red");
    EXPECT_FALSE(DlgMask::Instance().IsVisible());

    // Landscape off: the ground is gone, and zooming does not bring it back.
    run.Tap(home, "BottomUp/Ceil2/Landscape");
    EXPECT_FALSE(home.bLandscape);
    EXPECT_FALSE(home.landscapeActive);
    EXPECT_FLOAT_EQ(HomeRun::GroundAlpha(), 0);
    InputManager::Instance().SetView(30);
    run.app->Step(3);
    EXPECT_FLOAT_EQ(HomeRun::GroundAlpha(), 0);
    run.Shot("landscape-off");
    run.Tap(home, "BottomUp/Ceil2/Landscape");
    EXPECT_FLOAT_EQ(HomeRun::GroundAlpha(), 1);
    // With the landscape on, the ground fades between 10° and 5°.
    InputManager::Instance().SetView(7.5f);
    run.app->Step(3);
    EXPECT_NEAR(HomeRun::GroundAlpha(), 0.5f, 1e-4);
    InputManager::Instance().SetView(50);
    run.app->Step(3);

    // Constellations off: pictures and lines hidden, their name labels left alone.
    engine::GameObject* lines = home.m_CLineOjbect.get();
    ASSERT_NE(lines, nullptr);
    run.Tap(home, "BottomUp/Ceil5/Constellation");
    EXPECT_FALSE(home.bConstellation);
    EXPECT_FALSE(lines->activeSelf());
    home.OpenConstellation();
    EXPECT_TRUE(home.bConstellation);
    EXPECT_TRUE(lines->activeSelf());

    // Atmosphere off: the star field only, the sphere stays shown.
    run.Tap(home, "BottomUp/Ceil1/Atmosphere");
    EXPECT_FALSE(home.bAtmosphere);
    EXPECT_FALSE(home.RotationGalaxyState);
    EXPECT_TRUE(SkyAtmosphereManager::isMilkyWay);
    ASSERT_TRUE(home.m_AtmosphereObject);
    EXPECT_TRUE(home.m_AtmosphereObject->activeSelf());
    run.Tap(home, "BottomUp/Ceil1/Atmosphere");
    EXPECT_FALSE(SkyAtmosphereManager::isMilkyWay);

    // Close the row.
    run.Tap(home, "BottomUp/Ceil7/Tips");
    EXPECT_TRUE(HomeRun::Active(home, "Bottom"));
    EXPECT_FALSE(HomeRun::Active(home, "BottomUp"));

    // Grid show/hide shows the kind last shown (equatorial), then hides it; the label stays.
    run.Tap(home, "Bottom/Ceil5/Display");
    EXPECT_EQ(grid.MeshStatus, Grid::EquatorialCoordinate);
    run.Tap(home, "Bottom/Ceil5/Display");
    EXPECT_EQ(grid.MeshStatus, Grid::Hide);
    EXPECT_EQ(home.lineType, 0);

    // Settings, and the own-star page when there is no own star.
    run.Tap(home, "Bottom/Ceil1/Setting");
    EXPECT_TRUE(DlgSetting::Instance().IsVisible());
    DlgSetting::Instance().SetVisible(false);
    ASSERT_EQ(StarManager::Instance().myStar, nullptr);
    run.Tap(home, "Bottom/Ceil6/MyStar");
    EXPECT_TRUE(DlgVIP::Instance().IsVisible());
    DlgVIP::Instance().SetVisible(false);
    run.app->Step();
    EXPECT_EQ(run.app->frameCount() > 0, true);
}

bool Inside(const engine::ui::Rect& inner, const engine::ui::Rect& outer) {
    return inner.xMin() >= outer.xMin() && inner.xMax() <= outer.xMax() && inner.yMin() >= outer.yMin() &&
           inner.yMax() <= outer.yMax();
}
bool Overlap(const engine::ui::Rect& a, const engine::ui::Rect& b) {
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

// The compass dial lies in the main bar's empty centre cell at every window shape, so the dial
// takes the taps at the bottom centre and each bar button those where it is drawn; the layer row
// hides the dial while it is up. The time strip covers the time panel's compact bar.
TEST(HomeScreen, TheDialOwnsTheBarsEmptyCentreCell) {
    HomeRun run;
    ASSERT_TRUE(run.Start());
    auto& home = DlgHomeNew::Instance();
    auto& dial = DlgCompass::Instance();
    ASSERT_TRUE(dial.Prepared);
    engine::Prefs::SetInt("clickCompass", 1);  // the location asked before: the dial acts at once
    const char* bar[] = {"Bottom/Ceil1/Setting", "Bottom/Ceil2/Serch",   "Bottom/Ceil3/Visible",
                         "Bottom/Ceil4/Field",   "Bottom/Ceil5/Display", "Bottom/Ceil6/MyStar"};
    struct Size {
        int width, height;
    } sizes[] = {{540, 960}, {600, 960}, {800, 600}, {720, 720}, {1080, 1920}};
    for (const Size& size : sizes) {
        run.app->Resize(size.width, size.height);
        run.app->Step(2);
        const std::string at = fmt::format("{}x{}", size.width, size.height);
        const engine::ui::Rect face = HomeRun::RectAt(dial, "Rotation/Bg");
        const engine::ui::Rect empty = HomeRun::RectAt(home, "Bottom/Empty");
        EXPECT_TRUE(Inside(face, empty)) << at;
        EXPECT_NEAR(face.center().x, size.width / 2.0f, 0.5f) << at;
        EXPECT_NEAR(empty.center().x, size.width / 2.0f, 0.5f) << at;
        // One time strip is seen: the home screen's lies over the time panel's compact bar.
        EXPECT_TRUE(
            Inside(HomeRun::RectAt(DlgTimePanel::Instance(), "DefaultTime"), HomeRun::RectAt(home, "Time")))
            << at;
        for (const char* button : bar) {
            EXPECT_FALSE(Overlap(HomeRun::RectAt(home, button), empty)) << at << " " << button;
            EXPECT_TRUE(Inside(HomeRun::RectAt(home, button), HomeRun::RectAt(home, "Bottom")))
                << at << " " << button;
        }
    }
    run.app->Resize(540, 960);
    run.app->Step(2);

    // A tap on the dial reaches the dial: its prompt, and no bar button ran.
    ASSERT_TRUE(dial.m_ImageBG);
    run.Tap(dial, "Rotation/Bg");
    run.app->Step(2);
    EXPECT_TRUE(dial.m_compassReady);
    EXPECT_TRUE(dial.m_ImageBG->activeSelf());
    EXPECT_TRUE(HomeRun::Active(home, "Bottom"));
    EXPECT_FALSE(DlgRuler2::Instance().GetRuleActive());
    run.Tap(dial, "Rotation/Bg");
    run.app->Step(2);
    EXPECT_TRUE(CompassManager::Instance().CompassState);
    dial.SetCompassActive(false);

    // The layer row: the dial hidden, so the row's centre cell takes its taps; closing it brings
    // the dial back.
    run.Tap(home, "Bottom/Ceil3/Visible");
    ASSERT_TRUE(HomeRun::Active(home, "BottomUp"));
    EXPECT_FALSE(HomeRun::Active(dial, "Rotation"));
    run.Tap(home, "BottomUp/Ceil4/Line");
    EXPECT_EQ(home.lineType, 1);
    run.Tap(home, "BottomUp/Ceil7/Tips");
    EXPECT_TRUE(HomeRun::Active(home, "Bottom"));
    EXPECT_TRUE(HomeRun::Active(dial, "Rotation"));

    // After the calibration panel, which lies over everything, the dial is in front again and
    // the home screen back in its place: under the layer panel, whose tools lie over the AR button.
    const int homePlace = home.UIAsset->transform()->GetSiblingIndex();
    home.ShowCalibration();
    run.app->Step(2);
    run.Tap(home, "CalibrationPanel/Return");
    EXPECT_FALSE(home.GetCalibrationActive());
    run.Tap(dial, "Rotation/Bg");
    run.app->Step(2);
    EXPECT_TRUE(dial.m_compassReady);
    run.Tap(dial, "Rotation/Bg");
    run.app->Step(2);
    dial.SetCompassActive(false);
    EXPECT_EQ(home.UIAsset->transform()->GetSiblingIndex(), homePlace);
    auto& layer = DlgLayer::Instance();
    run.Tap(layer, "LayerButton");
    ASSERT_TRUE(layer.PanelOpen());
    DlgStarInfo::Instance().SetAudioActive(true, "木星是太阳系最大的行星");
    auto& view3d = Dlg3DView::Instance();
    view3d.ShowTips(true);
    run.app->Step();
    ASSERT_TRUE(home.GetAudioPanelActive());
    run.Tap(layer, "Rect/Tools");
    EXPECT_EQ(layer.toolsType, 1);
    EXPECT_FALSE(DlgPopWindow::Instance().PromptShown());
    run.Tap(layer, "Rect/Tools");
    run.Tap(layer, "Rect/Tools");
    EXPECT_EQ(layer.toolsType, 0);
}

TEST(HomeScreen, CompassAndArGoThroughTheirHooks) {
    HomeRun run;
    ASSERT_TRUE(run.Start());
    auto& home = DlgHomeNew::Instance();

    // The compass button switches the attitude mode through the compass panel, its picture
    // saying which way.
    auto* picture = run.Image(home, "BottomRight/Compass");
    ASSERT_NE(picture, nullptr);
    run.Tap(home, "BottomRight/Compass");
    EXPECT_TRUE(CompassManager::Instance().CompassState);
    EXPECT_TRUE(DlgCompass::Instance().m_compassState);
    EXPECT_EQ(picture->sprite, home.m_compassState2.get());
    run.Tap(home, "BottomRight/Compass");
    EXPECT_FALSE(CompassManager::Instance().CompassState);
    EXPECT_FALSE(DlgCompass::Instance().m_compassState);
    EXPECT_EQ(picture->sprite, home.m_compassState1.get());

    bool compass = false;
    DlgHomeNew::hooks.compassState = [&] { return compass; };
    DlgHomeNew::hooks.setCompassActive = [&](bool on) { compass = on; };
    run.Tap(home, "BottomRight/Compass");
    EXPECT_TRUE(compass);
    run.Tap(home, "BottomRight/Compass");
    EXPECT_FALSE(compass);

    // First AR tap: the permission prompt, nothing entered yet.
    ASSERT_EQ(engine::Prefs::GetInt("clickHide", 0), 0);
    run.Tap(home, "BottomRight/Hide");
    run.app->Step(2);
    ASSERT_TRUE(DlgPopWindow::Instance().PromptShown());
    EXPECT_FALSE(home.isCamOpen);

    // Its OK with the camera refused: the preferences are stored, the mode is not entered.
    engine::CompletionSource<bool> permission;
    int asked = 0, watchdogs = 0, screens = 0;
    DlgHomeNew::hooks.requestCameraPermission = [&] {
        ++asked;
        return permission.task();
    };
    DlgHomeNew::hooks.waitOpenCamera = [&] { ++watchdogs; };
    DlgHomeNew::hooks.showARScreen = [&] { ++screens; };
    run.Tap(DlgPopWindow::Instance(), "BG2/OK");
    EXPECT_EQ(engine::Prefs::GetInt("clickHide", 0), 1);
    EXPECT_EQ(engine::Prefs::GetInt("clickCompass", 0), 1);
    permission.TrySetResult(false);
    run.app->Step(2);
    EXPECT_FALSE(home.isCamOpen);
    EXPECT_EQ(screens, 0);
    EXPECT_TRUE(HomeRun::Active(home, "Bottom"));

    // Granted, with two quick taps before the answer: entered once, the camera flag on.
    permission = {};
    run.app->Step(2);
    if (DlgPopWindow::Instance().IsVisible()) DlgPopWindow::Instance().SetVisible(false);
    asked = 0;
    run.Tap(home, "BottomRight/Hide");
    run.Tap(home, "BottomRight/Hide");
    EXPECT_EQ(asked, 1);
    permission.TrySetResult(true);
    run.app->Step(2);
    EXPECT_TRUE(home.isCamOpen);
    EXPECT_EQ(watchdogs, 1);
    EXPECT_EQ(screens, 1);
    EXPECT_TRUE(compass);
    EXPECT_NEAR(InputManager::Instance().GetView(), 40, 1e-3);
    EXPECT_FALSE(HomeRun::Active(home, "Bottom"));
    EXPECT_FALSE(HomeRun::Active(home, "BottomRight"));
    EXPECT_TRUE(HomeRun::Active(home, "Time"));
    // A tap while the mode is on leaves it on.
    home.OnClickHide2();
    run.app->Step(2);
    EXPECT_TRUE(home.isCamOpen);
    home.ShowOnlyTimePanel(false);
    EXPECT_TRUE(HomeRun::Active(home, "Bottom"));
}

TEST(HomeScreen, EyepieceZoomsToTheTrueFieldAndDrawsItsCircle) {
    HomeRun run;
    ASSERT_TRUE(run.Start());
    auto& home = DlgHomeNew::Instance();
    auto& eye = DlgRuler2::Instance();
    engine::Camera* cam = Global::GetCamera();
    ASSERT_NE(cam, nullptr);

    // The drawn radius of the finder circle against the radius of half the true field, pixels.
    auto radii = [&] {
        const glm::vec3 up = cam->WorldToScreenPoint(eye.m_telradUp->position());
        const glm::vec3 down = cam->WorldToScreenPoint(eye.m_telradDown->position());
        const float drawn = std::fabs(up.y - down.y) / 2;
        const float f = eye.TrueField();
        const float h = float(run.app->height());
        const float expected =
            h / 2 * std::tan(glm::radians(f / 2)) / std::tan(glm::radians(cam->fieldOfView / 2));
        return std::pair{drawn, expected};
    };

    run.Tap(home, "Bottom/Ceil4/Field");
    run.app->Step(30);
    ASSERT_TRUE(eye.m_State);
    EXPECT_TRUE(HomeRun::Active(eye, "Rect"));
    EXPECT_NEAR(eye.TrueField(), 50.0f * 10 / 700, 1e-5);
    EXPECT_NEAR(InputManager::Instance().GetView(), 5 * 50.0f * 10 / 700, 1e-3);
    ASSERT_TRUE(eye.m_telrad && eye.m_telrad->gameObject()->activeInHierarchy());
    auto [drawn, expected] = radii();
    EXPECT_NEAR(drawn, expected, 2.0f);
    EXPECT_TRUE(std::isfinite(eye.ratioScale) && eye.ratioScale > 0);
    run.Shot("eyepiece");

    // One cell down each wheel, dragged with the mouse: the field follows the formula.
    struct Move {
        const char* wheel;
        float item1, item2, item3;
    } moves[] = {{"Rect/ScrollView1", 51, 10, 700},
                 {"Rect/ScrollView2", 51, 11, 700},
                 {"Rect/ScrollView3", 51, 11, 800}};
    for (const Move& m : moves) {
        const glm::vec2 c = run.At(eye, m.wheel);
        auto* rt = engine::ui::RectOf(eye.UIAsset->transform()->Find(m.wheel));
        const auto corners = rt->GetWorldCorners();
        const float cell = (corners[1].y - corners[0].y) * 0.2f;  // one cell: a fifth of the wheel
        // The cell below the selected one, tapped, comes to the middle.
        run.app->Click({c.x, c.y - cell});
        run.app->Step(40);
        EXPECT_FLOAT_EQ(eye.m_Value.Item1, m.item1) << m.wheel;
        EXPECT_FLOAT_EQ(eye.m_Value.Item2, m.item2) << m.wheel;
        EXPECT_FLOAT_EQ(eye.m_Value.Item3, m.item3) << m.wheel;
        const float f = m.item1 * m.item2 / m.item3;
        EXPECT_NEAR(eye.TrueField(), f, 1e-4);
        EXPECT_NEAR(InputManager::Instance().GetView(), 5 * f, 1e-3);
        auto [d, e] = radii();
        EXPECT_NEAR(d, e, 2.0f) << m.wheel;
    }

    // The wheels lie over the layer panel's button: a tap there is the first wheel's.
    const float apparent = eye.m_Value.Item1;
    run.Tap(DlgLayer::Instance(), "LayerButton");
    run.app->Step(40);
    EXPECT_FALSE(DlgLayer::Instance().PanelOpen());
    EXPECT_NE(eye.m_Value.Item1, apparent);

    // A tap on the sky hides only the wheels; the button switches the circle off, the zoom stays.
    run.app->Click({270, 500});
    run.app->Step();
    EXPECT_FALSE(HomeRun::Active(eye, "Rect"));
    EXPECT_TRUE(eye.m_telrad->gameObject()->activeSelf());
    // The tap may have picked a star: its page closes first.
    if (DlgStarInfo::Instance().IsVisible()) DlgStarInfo::Instance().OnClickExit();
    run.app->Step();
    const float zoom = InputManager::Instance().GetView();
    run.Tap(eye, "Button");
    EXPECT_FALSE(eye.m_State);
    EXPECT_FALSE(eye.m_telrad->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(InputManager::Instance().GetView(), zoom);
}

TEST(HomeScreen, EyepieceCircleStaysRightAfterAResize) {
    HomeRun run(540, 960);
    ASSERT_TRUE(run.Start());
    auto& eye = DlgRuler2::Instance();
    eye.OnClickButton();
    run.app->Step(2);
    run.app->Resize(800, 600);
    run.app->Step(3);
    eye.SetFov();
    run.app->Step(2);
    engine::Camera* cam = Global::GetCamera();
    const glm::vec3 up = cam->WorldToScreenPoint(eye.m_telradUp->position());
    const glm::vec3 down = cam->WorldToScreenPoint(eye.m_telradDown->position());
    const float h = float(run.app->height());
    ASSERT_EQ(h, 600);
    const float expected =
        h / 2 * std::tan(glm::radians(eye.TrueField() / 2)) / std::tan(glm::radians(cam->fieldOfView / 2));
    EXPECT_NEAR(std::fabs(up.y - down.y) / 2, expected, 2.0f);
    EXPECT_TRUE(std::isfinite(eye.ratioScale));
}

TEST(HomeScreen, LayerPanelToolsDriveTheAngleMarks) {
    HomeRun run;
    ASSERT_TRUE(run.Start());
    auto& layer = DlgLayer::Instance();
    auto& ruler = DlgRuler::Instance();
    auto& home = DlgHomeNew::Instance();
    ASSERT_TRUE(layer.IsVisible());

    // Opened by its button; its toggles work the home screen's state.
    run.Tap(layer, "LayerButton");
    ASSERT_TRUE(layer.PanelOpen());
    DlgStarInfo::Instance().SetAudioActive(true, "木星是太阳系最大的行星");
    auto& view3d = Dlg3DView::Instance();
    view3d.ShowTips(true);
    run.app->Step();
    ASSERT_TRUE(home.GetAudioPanelActive());
    EXPECT_FALSE(DlgRuler2::Instance().IsVisible());
    run.Tap(layer, "Rect/Tips");
    EXPECT_FALSE(home.bTips);
    EXPECT_EQ(HomeRun::ColorOf(layer, "Rect/Tips"), glm::vec4(0.5f));
    EXPECT_EQ(HomeRun::ColorOf(home, "BottomUp/Ceil6/Tips"), glm::vec4(0.5f));
    run.Tap(layer, "Rect/Line");
    EXPECT_EQ(home.lineType, 1);
    EXPECT_EQ(HomeRun::TextOf(layer, "Rect/Line/Label"), "水平网格");
    EXPECT_EQ(HomeRun::TextOf(home, "BottomUp/Ceil4/Line/Text"), "水平网格");

    // The tool cycle: angle marks, finder circle, none.
    run.Tap(layer, "Rect/Tools");
    EXPECT_EQ(HomeRun::TextOf(layer, "Rect/Tools/Label"), "天文尺");
    ASSERT_TRUE(ruler.ruleActive);
    run.app->Step(2);
    run.Shot("angle-marks");

    // Each mark reads twice its angle from the centre, after a zoom and after a resize.
    auto check = [&](const char* when) {
        engine::Camera* cam = Global::GetCamera();
        const glm::vec3 centre = cam->transform()->position();
        const float w = float(run.app->width()), h = float(run.app->height());
        const glm::vec3 cdir = cam->ScreenPointToRay({w / 2, h / 2}).direction;
        for (int n = 1; n <= 3; ++n) {
            const std::string aim = "Root/Aim" + std::to_string(n), tips = "Root/Tips" + std::to_string(n);
            const glm::vec2 p = run.At(ruler, aim.c_str());
            const glm::vec3 adir = cam->ScreenPointToRay(p).direction;
            const float truth = glm::degrees(std::acos(std::clamp(
                                    glm::dot(glm::normalize(cdir), glm::normalize(adir)), -1.0f, 1.0f))) *
                                2;
            // The text: degrees, minutes, seconds.
            const std::string text = HomeRun::TextOf(ruler, tips.c_str());
            int d = 0, m = 0, s = 0;
            ASSERT_EQ(std::sscanf(text.c_str(), "%d° %d' %d\"", &d, &m, &s), 3) << text;
            const float shown = d + m / 60.0f + s / 3600.0f;
            EXPECT_NEAR(shown, truth, 0.1f) << when << " " << aim << " " << text;
        }
        (void)centre;
    };
    // Each mark is drawn in its colour (#FFD166) whatever the window: a square picture squeezed
    // into the marks drew them faint, and in a wide window not at all.
    auto drawn = [&](const char* when) {
        const engine::Image shot = run.app->ReadPixels();
        for (int n = 1; n <= 3; ++n) {
            const std::string aim = "Root/Aim" + std::to_string(n);
            const engine::ui::Rect r = HomeRun::RectAt(ruler, aim.c_str());
            int marked = 0;
            for (int y = std::max(0, int(r.y)); y < std::min(shot.height, int(std::ceil(r.y + r.height)));
                 ++y) {
                int row = 0;
                for (int x = std::max(0, int(r.x)); x < std::min(shot.width, int(std::ceil(r.x + r.width)));
                     ++x) {
                    const auto* p = shot.Pixel(x, y);
                    row += p[0] > 150 && p[1] > 120 && p[2] < 110;
                }
                marked = std::max(marked, row);
            }
            EXPECT_GT(marked, r.width / 3) << when << " " << aim;
        }
    };
    check("at start");
    drawn("at start");
    InputManager::Instance().SetView(12);
    run.app->Step(3);
    check("after zoom");
    const struct {
        int width, height;
    } sizes[] = {{1280, 720}, {1920, 1080}, {720, 720}};  // the square one last, for the sky tap below
    for (const auto& size : sizes) {
        const std::string when = fmt::format("at {}x{}", size.width, size.height);
        run.app->Resize(size.width, size.height);
        run.app->Step(4);
        ASSERT_EQ(run.app->width(), size.width);
        ASSERT_EQ(run.app->height(), size.height);
        check(when.c_str());
        drawn(when.c_str());
    }

    run.Tap(layer, "Rect/Tools");
    EXPECT_FALSE(ruler.ruleActive);
    EXPECT_TRUE(DlgRuler2::Instance().Telrad()->gameObject()->activeSelf());
    run.Tap(layer, "Rect/Tools");
    EXPECT_FALSE(DlgRuler2::Instance().Telrad()->gameObject()->activeSelf());
    EXPECT_EQ(HomeRun::TextOf(layer, "Rect/Tools/Label"), "测量工具");

    // A tap on the sky closes the panel and brings the eyepiece back.
    run.app->Click({360, 500});
    run.app->Step();
    EXPECT_FALSE(layer.PanelOpen());
    EXPECT_TRUE(DlgRuler2::Instance().IsVisible());
}

TEST(HomeScreen, CalibrationFollowsTheHeadingSource) {
    HomeRun run;
    ASSERT_TRUE(run.Start());
    auto& home = DlgHomeNew::Instance();
    float heading = 10;
    int sensors = 0;
    DlgHomeNew::hooks.magneticHeading = [&]() -> std::optional<float> { return heading; };
    DlgHomeNew::hooks.startSensors = [&] { ++sensors; };
    // Opened from the settings page before the location is granted: the location tip lies over
    // the panel, and its body must not take the taps meant for the panel's return button.
    DlgBG::Instance().SetShowPermission1();
    home.ShowCalibration();
    run.app->Step(2);
    ASSERT_TRUE(home.GetCalibrationActive());
    ASSERT_TRUE(DlgBG::Instance().PermissionTipShown());
    EXPECT_EQ(sensors, 1);
    // Turning gathers accuracy: low, medium, high.
    for (int i = 0; i < 400 && home.GetAccuracyTips() != "高"; ++i) {
        heading = std::fmod(heading + 8, 360.0f);
        run.app->Step();
    }
    run.app->Step();
    EXPECT_EQ(HomeRun::TextOf(home, "CalibrationPanel/Tips3"), "高");
    run.Shot("calibration");
    // Closed by its return button, opened again: accuracy from nothing, one loop only.
    run.Tap(home, "CalibrationPanel/Return");
    EXPECT_FALSE(home.GetCalibrationActive());
    EXPECT_FALSE(home.m_calibrationState);
    run.app->Step(2);
    home.ShowCalibration();
    home.ShowCalibration();
    run.app->Step(2);
    EXPECT_EQ(HomeRun::TextOf(home, "CalibrationPanel/Tips3"), "低");
    heading = 20;
    run.app->Step(60);
    EXPECT_EQ(HomeRun::TextOf(home, "CalibrationPanel/TipsAngle"), "20°");
    const float gathered = home.m_Accuracy;
    run.app->Step(10);  // held still: nothing more gathered
    EXPECT_NEAR(home.m_Accuracy, gathered, 0.5f);
    // Just short of north reads north.
    heading = 359.8f;
    run.app->Step(60);
    EXPECT_EQ(HomeRun::TextOf(home, "CalibrationPanel/TipsAngle"), "0°");
    home.OnHideCalibration();

    // The audio panel: one line, play and pause swap.
    home.SetAudioPanel(true, "第一行\n第二行\r");
    run.app->Step();
    EXPECT_TRUE(home.GetAudioPanelActive());
    EXPECT_EQ(HomeRun::TextOf(home, "Audio/Content/Ceil/Text"), "第一行第二行");
    EXPECT_TRUE(HomeRun::Active(home, "Audio/Start"));
    EXPECT_FALSE(HomeRun::Active(home, "Audio/Pause"));
    // The host reports the sentence it reads: the panel follows it.
    ASSERT_TRUE(VorelEntry::Instance);
    VorelEntry::Instance->settingTips("第三句\n");
    EXPECT_EQ(HomeRun::TextOf(home, "Audio/Content/Ceil/Text"), "第三句");
    int played = 0;
    DlgHomeNew::hooks.audioStart = [&] { ++played; };
    run.Tap(home, "Audio/Start");
    EXPECT_EQ(played, 1);
    home.SetAudioPlayOrPause(true);
    EXPECT_TRUE(HomeRun::Active(home, "Audio/Pause"));
    EXPECT_FALSE(HomeRun::Active(home, "Audio/Start"));
    run.Shot("audio");
}

// The audio panel is the information page's: its buttons reach the host's reading through the
// page, and the page's play state shows on the panel. Search hides and brings back the time strip.
TEST(HomeScreen, TheAudioPanelAndTheTimeStripFollowTheInformationScreens) {
    HomeRun run;
    ASSERT_TRUE(run.Start());
    auto& home = DlgHomeNew::Instance();
    auto& info = DlgStarInfo::Instance();
    info.SetAudioActive(true, "天狼星\n是最亮的恒星");
    run.app->Step();
    ASSERT_TRUE(home.GetAudioPanelActive());
    EXPECT_EQ(HomeRun::TextOf(home, "Audio/Content/Ceil/Text"), "天狼星是最亮的恒星");
    EXPECT_TRUE(HomeRun::Active(home, "Audio/Start"));
    struct Press {
        const char* button;
        const char* hostCall;
        bool pauseShown;
    } presses[] = {{"Audio/Start", "playVoice", true},
                   {"Audio/Pause", "pauseVoice", false},
                   {"Audio/Start", "continueVoice", true}};
    for (const Press& p : presses) {
        const size_t before = run.host->CountOf(p.hostCall);
        run.Tap(home, p.button);
        EXPECT_EQ(run.host->CountOf(p.hostCall), before + 1) << p.button << " " << p.hostCall;
        EXPECT_EQ(HomeRun::Active(home, "Audio/Pause"), p.pauseShown) << p.hostCall;
        EXPECT_NE(HomeRun::Active(home, "Audio/Start"), p.pauseShown) << p.hostCall;
    }
    run.Tap(home, "Audio/CloseButton");
    EXPECT_EQ(run.host->CountOf("stopVoice"), 1u);
    EXPECT_FALSE(home.GetAudioPanelActive());

    // Search closes the time editor (whose closing shows the time strip again) and shows the
    // strip when it closes.
    run.Tap(home, "Time");
    run.app->Step(2);
    ASSERT_FALSE(DlgTimePanel::Instance().StateDefault);
    EXPECT_FALSE(HomeRun::Active(home, "Time"));
    run.Tap(home, "Bottom/Ceil2/Serch");
    run.app->Step(2);
    EXPECT_TRUE(DlgTimePanel::Instance().StateDefault);
    home.ShowTimePanelActive(false);
    DlgSerch::Instance().ClosePanel();
    run.app->Step();
    EXPECT_TRUE(HomeRun::Active(home, "Time"));
}

// Panels that open over the home screen leave the controls beside them free, at every window
// shape: nothing is drawn over another control or takes its taps.
TEST(HomeScreen, OpenPanelsLeaveTheControlsBesideThemFree) {
    HomeRun run;
    ASSERT_TRUE(run.Start());
    auto& serch = DlgSerch::Instance();
    auto& home = DlgHomeNew::Instance();
    auto& layer = DlgLayer::Instance();
    // Panels that lie over home-screen buttons hide them: the eyepiece wheels and the compass
    // calibration are opaque.
    auto& ruler2 = DlgRuler2::Instance();
    ruler2.OnClickButton();
    home.ShowCalibration();
    run.app->Step(2);
    for (const auto& [dlg, path] :
         {std::pair<const DlgBaseCore*, const char*>{&ruler2, "Rect"}, {&home, "CalibrationPanel/BG"}}) {
        ASSERT_TRUE(HomeRun::Active(*dlg, path)) << path;
        EXPECT_EQ(HomeRun::ColorOf(*dlg, path).a, 1.0f) << path;
    }
    ruler2.OnClickButton();
    engine::ui::PointerEventData skyTap;
    ruler2.OnClickReturn(skyTap);
    home.OnHideCalibration();
    run.app->Step();

    DlgBG::Instance().SetShowPermission1();
    run.Tap(layer, "LayerButton");
    ASSERT_TRUE(layer.PanelOpen());
    DlgStarInfo::Instance().SetAudioActive(true, "木星是太阳系最大的行星");
    auto& view3d = Dlg3DView::Instance();
    view3d.ShowTips(true);
    run.app->Step();
    ASSERT_TRUE(home.GetAudioPanelActive());
    engine::Transform* canvas = home.GetCanvas();
    ASSERT_NE(canvas, nullptr);
    const auto onCanvas = [canvas](const char* path) {
        engine::Transform* t = canvas->Find(path);
        auto* rt = t ? engine::ui::RectOf(t) : nullptr;
        EXPECT_NE(rt, nullptr) << path;
        return rt ? rt->WorldRect() : engine::ui::Rect{};
    };
    struct Pair {
        const char* what;
        std::function<engine::ui::Rect()> panel, control;
    } pairs[] = {
        {"location tip, search button", [&] { return onCanvas("TipsRect/Root"); },
         [&] { return HomeRun::RectAt(serch, "SerchButton"); }},
        {"location tip, encyclopedia button", [&] { return onCanvas("TipsRect/Root"); },
         [&] { return HomeRun::RectAt(serch, "BookButton"); }},
        {"layer panel, compass button", [&] { return HomeRun::RectAt(layer, "Rect"); },
         [&] { return HomeRun::RectAt(home, "BottomRight/Compass"); }},
        {"layer panel, AR button", [&] { return HomeRun::RectAt(layer, "Rect"); },
         [&] { return HomeRun::RectAt(home, "BottomRight/Hide"); }},
        {"audio panel, compass label", [&] { return HomeRun::RectAt(home, "Audio"); },
         [&] { return HomeRun::RectAt(home, "BottomRight/Compass/Text"); }},
        {"audio panel, AR button", [&] { return HomeRun::RectAt(home, "Audio"); },
         [&] { return HomeRun::RectAt(home, "BottomRight/Hide"); }},
        {"3D-view button, audio panel", [&] { return HomeRun::RectAt(view3d, "Tips"); },
         [&] { return HomeRun::RectAt(home, "Audio"); }},
    };
    // The side menu's panels lie over the time strip in a narrow window: each header hides it whole
    // (a wide window leaves room for both; in a square one the opaque header hides a part cleanly).
    auto& menu = DlgMenu::Instance();
    struct Cover {
        std::function<void()> open;
        const char* header;
    } covers[] = {{[&] { menu.ShowMenuPanel(); }, "MenuPanel/Up"},
                  {[&] { menu.ShowPositionState(); }, "PositionPanel/Up"},
                  {[&] { menu.ShowHelpState(); }, "HelpPanel/Up"}};
    struct Size {
        int width, height;
    } sizes[] = {{540, 960}, {600, 960}, {720, 720}, {1080, 1920}, {1280, 720}};
    for (const Size& size : sizes) {
        run.app->Resize(size.width, size.height);
        run.app->Step(2);
        for (const Cover& c : covers) {
            c.open();
            run.app->Step();
            const engine::ui::Rect time = HomeRun::RectAt(home, "Time"),
                                   header = HomeRun::RectAt(menu, c.header);
            EXPECT_TRUE(Inside(time, header) || !Overlap(time, header) || size.width == size.height)
                << size.width << "x" << size.height << " " << c.header;
            EXPECT_EQ(HomeRun::ColorOf(menu, c.header).a, 1.0f) << c.header;
        }
        menu.SetDefaultState();
        run.app->Step();
        // The audio panel holds the longest introduction of the tables whole.
        DlgStarInfo::Instance().SetAudioActive(
            true,
            "柱五[角宿]是半人马座的一颗恒星，又名 Bidelman's Helium Variable Star。视星等 4.41，距离地球约 "
            "418.1 光年，绝对星等 -1.13，光谱类型 B2。");
        run.app->Step();
        engine::Transform* introT = home.UIAsset->transform()->Find("Audio/Content/Ceil/Text");
        ASSERT_NE(introT, nullptr);
        auto* intro = introT->gameObject()->GetComponent<engine::ui::Text>();
        ASSERT_NE(intro, nullptr);
        EXPECT_LE(intro->preferredHeight(), engine::ui::RectOf(introT)->rect().height)
            << size.width << "x" << size.height;
        for (const Pair& p : pairs)
            EXPECT_FALSE(Overlap(p.panel(), p.control()))
                << size.width << "x" << size.height << " " << p.what;
    }
}

// The time editor is taller than the room between the search column and the layer button: it
// lies over both, opaque, taking the taps where they meet.
TEST(HomeScreen, TheTimeEditorLiesOverTheButtonsBesideIt) {
    HomeRun run;
    ASSERT_TRUE(run.Start());
    auto& panel = DlgTimePanel::Instance();
    run.Tap(DlgHomeNew::Instance(), "Time");
    ASSERT_TRUE(HomeRun::Active(panel, "RectImage"));
    run.Shot("time-editor");
    const engine::ui::Rect editor = HomeRun::RectAt(panel, "RectImage");
    EXPECT_EQ(HomeRun::ColorOf(panel, "RectImage").a, 1.0f) << "the buttons show through";
    for (const auto& [dlg, path] :
         {std::pair<const DlgBaseCore*, const char*>{&DlgSerch::Instance(), "BookButton"},
          {&DlgLayer::Instance(), "LayerButton"}}) {
        const engine::ui::Rect button = HomeRun::RectAt(*dlg, path);
        ASSERT_TRUE(Overlap(editor, button)) << path << " is beside the editor: nothing to check";
        const glm::vec2 mn = glm::max(editor.min(), button.min()), mx = glm::min(editor.max(), button.max());
        const auto hits = engine::ui::RaycastAll((mn + mx) * 0.5f);
        ASSERT_FALSE(hits.empty()) << path;
        EXPECT_TRUE(hits[0].gameObject->transform()->IsChildOf(panel.UIAsset->transform()))
            << path << " lies over the editor";
    }
    // Closed, the panel's compact bar is under the home screen's time strip again.
    run.Tap(panel, "RectImage/CloseButton");
    ASSERT_FALSE(HomeRun::Active(panel, "RectImage"));
    const auto hits = engine::ui::RaycastAll(HomeRun::RectAt(panel, "DefaultTime").center());
    ASSERT_FALSE(hits.empty());
    EXPECT_TRUE(hits[0].gameObject->transform()->IsChildOf(DlgHomeNew::Instance().UIAsset->transform()))
        << "the compact bar lies over the time strip";
}

// No Sun is ever placed (a sky without its solar system): the defaults come all the same.
TEST(HomeScreen, DefaultLandscapeDoesNotWaitForEverForTheSun) {
    HomeRun run;
    DlgHomeNew::sunPlaced = [] { return false; };
    struct Restore {
        ~Restore() { DlgHomeNew::sunPlaced = nullptr; }
    } restore;
    ASSERT_TRUE(run.app->ok());
    ASSERT_TRUE(apptest::StartUp(*run.app, 300));
    EXPECT_FALSE(DlgHomeNew::Instance().defaultLandscapeApplied);
    auto& home = DlgHomeNew::Instance();
    EXPECT_TRUE(
        run.app->StepUntil([&] { return home.defaultLandscapeApplied; }, DlgHomeNew::kSunWaitFrames + 60));
    EXPECT_TRUE(home.bLandscape && home.landscapeActive && home.bAtmosphere);
}

}  // namespace
