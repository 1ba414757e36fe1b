// The 3D view of a body in the whole app, through the mouse: offered when the view is zoomed in
// on the body, drawn from its map as a lit disc of the map's colour, turned by a drag and zoomed by
// the wheel within its bounds, and every dialog and the field of view back after closing.
#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>
#include <glm/gtc/constants.hpp>

#include "TestSupport.h"
#include "astro/UtilsAstro.h"
#include "engine/core/Paths.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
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

// The view opens as the observer sees the body: the face turned to the observer (for the Moon the
// map's centre, its near side) faces the camera, the pole stands at the angle to the line of
// sight that it has in the sky, and on the screen where the sky shows it (north up or down).
TEST(View3D, TheBodyOpensAsTheObserverSeesIt) {
    apptest::AppRun run("2025-01-13T14:00:00Z");  // Jupiter, Saturn and the full Moon up at Beijing
    ASSERT_TRUE(run.app->ok());
    ASSERT_TRUE(apptest::StartUp(*run.app));
    auto& view = Dlg3DView::Instance();
    auto& sun = SunSystemManager::Instance();
    auto& cam = Dlg3DViewManager::Instance();
    const glm::vec3 zenith = glm::normalize(UtilsAstro::AltAz2Position(90, 0));
    const struct {
        PlanetName body;
        float poleRa, poleDec;  // J2000, degrees
    } bodies[] = {{PlanetName::JUPITER, 268.06f, 64.50f},
                  {PlanetName::SATURN, 40.59f, 83.54f},
                  {PlanetName::MOON, 269.99f, 66.54f}};
    for (const auto& b : bodies) {
        SCOPED_TRACE(PlanetNameToString(b.body));
        const PlanetObject* po = sun.Find(b.body);
        ASSERT_TRUE(po && po->gameObject);
        const glm::vec3 toBody = glm::normalize(po->gameObject->transform()->position());
        // The pole in the sky, from its right ascension and declination.
        const glm::vec3 A = UtilsAstro::EarthAxis, F = UtilsAstro::EarthForward;
        const float ra = glm::radians(b.poleRa), dec = glm::radians(b.poleDec);
        const glm::vec3 pole = glm::normalize(
            std::cos(dec) * (std::cos(ra) * F + std::sin(ra) * glm::cross(F, A)) + std::sin(dec) * A);
        ASSERT_NEAR(UtilsAstro::GetRaDec(pole).x * 15, b.poleRa, 0.1f);
        view.currentSelectPlanet = b.body;
        view.OnClick3DView();
        ASSERT_TRUE(Dlg3DView::Is3DViewVisible);
        ASSERT_TRUE(view.body_);
        const glm::quat rot = view.body_->transform()->rotation();
        const glm::vec3 forward = cam.rotation_lerp * glm::vec3(0, 0, 1),
                        up = cam.rotation_lerp * glm::vec3(0, 1, 0);
        // The sphere's point under the camera: the map's centre meridian (u = 0.5).
        const glm::vec3 local = glm::inverse(rot) * -forward;
        EXPECT_NEAR(std::abs(std::atan2(local.x, local.z)), glm::pi<float>(), glm::radians(1.0f));
        // The pole's angle to the line of sight, and its side of the screen's middle line.
        const glm::vec3 pole3d = rot * glm::vec3(0, 1, 0);
        EXPECT_NEAR(glm::degrees(std::acos(glm::dot(pole3d, forward))),
                    glm::degrees(std::acos(glm::dot(pole, toBody))), 1.0f);
        const glm::vec3 skyUp = glm::normalize(zenith - glm::dot(zenith, toBody) * toBody);
        const glm::vec3 skyRight = glm::cross(skyUp, toBody);
        const glm::vec3 camRight = glm::cross(up, forward);
        EXPECT_NEAR(std::atan2(glm::dot(pole3d, camRight), glm::dot(pole3d, up)),
                    std::atan2(glm::dot(pole, skyRight), glm::dot(pole, skyUp)), glm::radians(1.0f));
        // Not mirrored: on the screen (x to the camera's right, y up) the map's east (u growing)
        // lies a quarter turn clockwise from its north, as on a body seen from outside.
        auto* filter = view.body_->GetComponent<engine::MeshFilter>();
        ASSERT_TRUE(filter && filter->sharedMesh());
        const engine::Mesh& mesh = *filter->sharedMesh();
        const auto nearest = [&mesh](glm::vec2 uv) {
            size_t best = 0;
            for (size_t i = 0; i < mesh.uv().size(); ++i)
                if (glm::distance(mesh.uv()[i], uv) < glm::distance(mesh.uv()[best], uv)) best = i;
            return mesh.vertices()[best];
        };
        const glm::vec3 east = rot * (nearest({0.55f, 0.5f}) - nearest({0.45f, 0.5f})),
                        north = rot * (nearest({0.5f, 0.55f}) - nearest({0.5f, 0.45f}));
        const glm::vec3 screenX = cam.rotation_lerp * glm::vec3(1, 0, 0);
        const glm::vec2 e(glm::dot(east, screenX), glm::dot(east, up)),
            n(glm::dot(north, screenX), glm::dot(north, up));
        EXPECT_LT((n.x * e.y - n.y * e.x) / (glm::length(n) * glm::length(e)), -0.9f);
        view.RestoreState();
        run.app->Step();
    }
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
