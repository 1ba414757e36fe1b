// The 3D view of a body in the whole app, through the mouse: offered when the view is zoomed in
// on the body, drawn from its map as a lit disc of the map's colour, turned by a drag and zoomed by
// the wheel within its bounds, and every dialog and the field of view back after closing.
#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/core/Paths.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "sky/Dlg3DViewManager.h"
#include "sky/SunSystemManager.h"
#include "ui/home/Dlg3DView.h"
#include "ui/home/DlgMenu.h"
#include "ui/home/DlgTimePanel.h"
#include "view/InputManager.h"

namespace {

glm::vec3 MeanColour(const engine::Image& img, int x0, int y0, int x1, int y1) {
    glm::dvec3 sum(0);
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const auto* p = img.Pixel(x, y);
            sum += glm::dvec3(p[0], p[1], p[2]) / 255.0;
            ++n;
        }
    return n ? glm::vec3(sum / double(n)) : glm::vec3(0);
}

// The map's own mean colour over its middle band (where the view's centre lands).
std::optional<glm::vec3> MapColour(const std::string& name) {
    const auto file = engine::Paths::AssetsDir() / "art" / "starTex" / (name + ".png");
    const auto img = engine::LoadImageFile(file.string());
    if (!img) return std::nullopt;
    return MeanColour(*img, 0, img->height / 4, img->width, img->height * 3 / 4);
}

float Cosine(glm::vec3 a, glm::vec3 b) {
    return glm::dot(a, b) / (glm::length(a) * glm::length(b) + 1e-9f);
}

TEST(View3D, BodiesDrawnLitTurnedZoomedAndEverythingBackAfter) {
    apptest::AppRun run("2013-05-20T04:40:00Z");  // the Moon 70 % lit, seen from Beijing
    ASSERT_TRUE(run.app->ok());
    ASSERT_TRUE(apptest::StartUp(*run.app));
    auto& view = Dlg3DView::Instance();
    auto& input = InputManager::Instance();
    auto& sun = SunSystemManager::Instance();
    ASSERT_TRUE(view.Prepared);
    const struct {
        PlanetName body;
        const char* map;
        float fov;
    } bodies[] = {
        {PlanetName::JUPITER, "木星", 4}, {PlanetName::SATURN, "土星", 4}, {PlanetName::MOON, "月", 15}};
    int drawn = 0;
    for (const auto& b : bodies) {
        SCOPED_TRACE(PlanetNameToString(b.body));
        // Zoomed in on the body: the hint offers it.
        const PlanetObject* po = sun.Find(b.body);
        ASSERT_TRUE(po && po->gameObject);
        input.SetView(b.fov);
        input.SetLookAt(po->gameObject->transform()->position(), true);
        ASSERT_TRUE(run.app->StepUntil([&] { return view.m_Tips && view.m_Tips->activeInHierarchy(); }, 120));
        EXPECT_EQ(view.currentSelectPlanet, b.body);
        const bool menuShown = DlgMenu::Instance().IsVisible(),
                   timeShown = DlgTimePanel::Instance().IsVisible();
        ASSERT_TRUE(menuShown && timeShown);

        ASSERT_TRUE(apptest::ClickOn(*run.app, view.m_Tips->transform()));
        ASSERT_TRUE(Dlg3DView::Is3DViewVisible);
        EXPECT_FALSE(DlgMenu::Instance().IsVisible());
        EXPECT_FALSE(DlgTimePanel::Instance().IsVisible());
        EXPECT_TRUE(view.m_Image->activeInHierarchy());
        run.app->Step(30);

        const auto colour = MapColour(b.map);
        if (colour) {
            const engine::Image shot = run.app->ReadPixels();
            const int cx = shot.width / 2, cy = shot.height / 2;
            // The brightest patch of the disc (its lit side; the Moon's centre lies near its
            // terminator at this phase).
            glm::vec3 lit(0);
            for (int y = cy - 80; y <= cy + 64; y += 8)
                for (int x = cx - 80; x <= cx + 64; x += 8) {
                    const glm::vec3 c = MeanColour(shot, x, y, x + 16, y + 16);
                    if (c.r + c.g + c.b > lit.r + lit.g + lit.b) lit = c;
                }
            const glm::vec3 corner = MeanColour(shot, 0, 0, 20, 20);
            // A lit disc on black, of the map's colour.
            EXPECT_GT(lit.r + lit.g + lit.b, 0.7f * (colour->r + colour->g + colour->b))
                << lit.r << " " << lit.g << " " << lit.b;
            EXPECT_LT(corner.r + corner.g + corner.b, 0.1f);
            EXPECT_GT(Cosine(lit, *colour), 0.98f) << lit.r << " " << lit.g << " " << lit.b << " vs "
                                                   << colour->r << " " << colour->g << " " << colour->b;
            ++drawn;
        }

        // A drag turns the camera; the wheel zooms within [2, 20].
        auto& cam = Dlg3DViewManager::Instance();
        const float turnBefore = cam.rotationX;
        run.app->Drag({200, 480}, {340, 480}, 5);
        EXPECT_GT(std::abs(cam.rotationX - turnBefore), 10.0f);
        run.app->MouseMove({270, 480});
        for (int i = 0; i < 8; ++i) {
            run.app->Wheel(3);
            run.app->Step(1);
        }
        EXPECT_FLOAT_EQ(cam.distance, cam.minDistance);
        for (int i = 0; i < 8; ++i) {
            run.app->Wheel(-3);
            run.app->Step(1);
        }
        EXPECT_FLOAT_EQ(cam.distance, cam.maxDistance);
        cam.distance = 10;

        // Closed with its button: every dialog shown before is back, the field of view 60.
        ASSERT_TRUE(apptest::ClickOn(*run.app, view.m_Image->transform()));
        EXPECT_FALSE(Dlg3DView::Is3DViewVisible);
        EXPECT_TRUE(DlgMenu::Instance().IsVisible());
        EXPECT_TRUE(DlgTimePanel::Instance().IsVisible());
        EXPECT_FLOAT_EQ(input.GetView(), 60);
        EXPECT_FALSE(view.m_Image->activeSelf());
        ASSERT_TRUE(Global::GetCameraRoot());
        EXPECT_TRUE(Global::GetCameraRoot()->gameObject()->activeSelf());
        // A second closing finds no record and changes nothing but the flag and the view.
        view.RestoreState();
        EXPECT_TRUE(DlgMenu::Instance().IsVisible());
    }
    if (drawn == 0) GTEST_SKIP() << "no planet maps in this build (tools/art/fetch_art.sh)";
}

TEST(View3D, OfferLimits) {
    struct Case {
        PlanetName body;
        float angle, fov;
    } cases[] = {{PlanetName::SUN, 5, 20},
                 {PlanetName::MOON, 5, 20},
                 {PlanetName::MARS, 1.5f, 5},
                 {PlanetName::SATURN, 1.5f, 5}};
    for (const auto& c : cases) {
        float a = 0, f = 0;
        Dlg3DView::OfferLimits(c.body, a, f);
        EXPECT_EQ(a, c.angle);
        EXPECT_EQ(f, c.fov);
    }
}

}  // namespace
