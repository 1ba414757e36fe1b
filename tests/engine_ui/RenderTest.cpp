#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Camera.h"
#include "engine/testing/App.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UITemplates.h"

#include <cstring>
#include <filesystem>

using namespace engine;
using namespace engine::ui;

namespace {

constexpr int kW = 540, kH = 960;  // half the reference resolution: canvas scale 0.5

class UiRender : public ::testing::Test {
protected:
    void SetUp() override {
        engine::testing::AppOptions o;
        o.width = kW;
        o.height = kH;
        o.resourcesDir = ORVANTA_RESOURCES_DIR;
        AppHooks hooks;
        hooks.registerTypes = [](Player& p) { UISystem::Install(p); };
        app = std::make_unique<engine::testing::App>(o, hooks);
        ASSERT_TRUE(app->ok());
        auto folders = Resources::folders();
        folders.push_back(std::string(ORVANTA_TEST_DIR) + "/fixtures");
        Resources::SetFolders(folders);
        auto* canvasTemplate = Resources::Load<GameObject>("UI/TestCanvas/TestCanvas");
        ASSERT_NE(canvasTemplate, nullptr);
        canvas = Instantiate(canvasTemplate);
    }
    void TearDown() override {
        app.reset();
        UISystem::Reset();
    }
    // Centre of an element on the screen, in pixels.
    glm::ivec2 Centre(GameObject* root, const char* path) {
        Transform* t = root->transform()->Find(path);
        EXPECT_NE(t, nullptr) << path;
        const Rect r = RectOf(t)->WorldRect();
        return {static_cast<int>(r.center().x), static_cast<int>(r.center().y)};
    }
    // A pixel of the last frame read once by Snap (reading the frame per pixel is slow on a software driver).
    engine::testing::Pixel Px(int x, int y) const {
        if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) return {};
        const uint8_t* p = frame.Pixel(x, y);
        return {p[0], p[1], p[2], p[3]};
    }
    void Snap() { frame = app->ReadPixels(); }
    std::unique_ptr<engine::testing::App> app;
    GameObject* canvas = nullptr;
    engine::Image frame;
};

TEST_F(UiRender, TemplateWithTextImageToggleAndSliderDrawsWhereTheLayoutPutsThem) {
    auto* tmpl = Resources::Load<GameObject>("UI/TestPanel/TestPanel");
    ASSERT_NE(tmpl, nullptr);
    GameObject* panel = Instantiate(tmpl, canvas->transform(), false);
    app->Step(2);
    const std::string out = std::filesystem::temp_directory_path() / "orvanta_ui_render.png";
    ASSERT_TRUE(app->SaveScreenshot(out));
    std::printf("screenshot: %s\n", out.c_str());
    Snap();

    // The panel: 900 x 1100 units centred, 450 x 550 pixels.
    const Rect pr = RectOf(panel)->WorldRect();
    EXPECT_NEAR(pr.width, 450, 0.5);
    EXPECT_NEAR(pr.x, 45, 0.5);
    const auto panelColour = Px(static_cast<int>(pr.x + 30), static_cast<int>(pr.center().y - 60));
    EXPECT_NEAR(panelColour.b, 0x2B * 0xE0 / 255.0, 6);  // the dark translucent panel over black

    // The icon is a gold disc at the top left.
    const glm::ivec2 icon = Centre(panel, "Icon");
    EXPECT_TRUE(Px(icon.x, icon.y).Near({0xF2, 0xC1, 0x4E, 255}, 4));
    EXPECT_NEAR(icon.x, pr.x + (60 + 120) * 0.5f, 1);

    // The toggle is on: its check mark's stroke shows the mark's colour somewhere in its middle.
    const Rect check = RectOf(panel->transform()->Find("Toggle/Checkmark"))->WorldRect();
    int markPixels = 0;
    for (int y = static_cast<int>(check.yMin()); y < static_cast<int>(check.yMax()); ++y)
        for (int x = static_cast<int>(check.xMin()); x < static_cast<int>(check.xMax()); ++x)
            markPixels += Px(x, y).Near({0x5E, 0xE6, 0xD0, 255}, 8);
    EXPECT_GT(markPixels, 100);

    // The slider at 0.25: blue fill up to a quarter of its length, then the track colour.
    const Rect slider = RectOf(panel->transform()->Find("Slider"))->WorldRect();
    const int sy = static_cast<int>(slider.center().y);
    EXPECT_TRUE(Px(static_cast<int>(slider.x + slider.width * 0.12f), sy).Near({0x3D, 0x8B, 0xFF, 255}, 4));
    EXPECT_TRUE(Px(static_cast<int>(slider.x + slider.width * 0.6f), sy).Near({0x2E, 0x3A, 0x55, 255}, 4));
    const glm::ivec2 handle = Centre(panel, "Slider/Handle Slide Area/Handle");
    EXPECT_NEAR(handle.x, slider.x + slider.width * 0.25f, 1);

    // The title's glyphs are drawn inside its rectangle: bright pixels there, and the row above it dark.
    const Rect title = RectOf(panel->transform()->Find("Title"))->WorldRect();
    int bright = 0;
    for (int y = static_cast<int>(title.yMin()); y < static_cast<int>(title.yMax()); ++y)
        for (int x = static_cast<int>(title.xMin()); x < static_cast<int>(title.xMax()); ++x)
            bright += Px(x, y).r > 200;
    EXPECT_GT(bright, 300);
    int brightAbove = 0;
    for (int x = static_cast<int>(title.xMin()); x < static_cast<int>(title.xMax()); ++x)
        brightAbove += Px(x, static_cast<int>(title.yMax()) + 4).r > 200;
    EXPECT_EQ(brightAbove, 0);
    // Text and images share batches: a handful of draw calls for the whole panel.
    EXPECT_LE(UISystem::LastDrawCalls(), 8);

    // A tap on the toggle turns it off, and the mark disappears.
    const glm::ivec2 toggle = Centre(panel, "Toggle");
    app->Click({toggle.x, toggle.y});
    app->Step(1);
    Snap();
    auto* t = panel->transform()->Find("Toggle")->gameObject()->GetComponent<Toggle>();
    EXPECT_FALSE(t->isOn());
    const glm::ivec2 c = Centre(panel, "Toggle/Checkmark");
    EXPECT_FALSE(Px(c.x, c.y).Near({0x5E, 0xE6, 0xD0, 255}, 8));
}

// Transparent full-screen veils (a clear image, an image under a hidden group) cost no drawing:
// the frame's pixels and quads are those without them, and a tap on the veil still hits it.
TEST_F(UiRender, TransparentImagesDrawNothingAndStillCatchTaps) {
    auto* tmpl = Resources::Load<GameObject>("UI/TestPanel/TestPanel");
    ASSERT_NE(tmpl, nullptr);
    Instantiate(tmpl, canvas->transform(), false);
    app->Step(2);
    Snap();
    const engine::Image without = frame;
    const int quadsWithout = UISystem::LastQuads();

    const auto veil = [&](const char* name, glm::vec4 colour, float groupAlpha) {
        GameObject* go = GameObject::Create(name, canvas->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        go->AddComponent<engine::ui::Image>()->color = colour;
        if (groupAlpha < 1) go->AddComponent<CanvasGroup>()->alpha = groupAlpha;
        return go;
    };
    veil("Clear", {1, 1, 1, 0}, 1);
    GameObject* hidden = veil("Hidden", {1, 0, 0, 1}, 0);
    app->Step(2);
    Snap();
    EXPECT_EQ(UISystem::LastQuads(), quadsWithout);
    ASSERT_EQ(frame.width, without.width);
    ASSERT_EQ(frame.height, without.height);
    int differing = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            differing += std::memcmp(frame.Pixel(x, y), without.Pixel(x, y), 4) != 0;
    EXPECT_EQ(differing, 0);
    const auto hits = RaycastAll({kW / 2.0f, kH / 2.0f});
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front().gameObject, hidden) << "the topmost veil is hit first";

    // Made visible, the veil is drawn again.
    hidden->GetComponent<CanvasGroup>()->alpha = 1;
    app->Step(2);
    EXPECT_GT(UISystem::LastQuads(), quadsWithout);
}

TEST_F(UiRender, ACameraCanvasDrawsAfterItsCameraClearsAndBelowTheOverlays) {
    auto* camGo = GameObject::Create("Main Camera");
    auto* cam = camGo->AddComponent<Camera>();
    cam->backgroundColor = {0, 0, 1, 1};
    // The camera picture's canvas: a red picture over the left half.
    GameObject* bg = Instantiate(Resources::Load<GameObject>("UI/TestCanvas/TestCanvas"));
    auto* bgCanvas = bg->GetComponent<Canvas>();
    bgCanvas->renderMode = Canvas::RenderMode::ScreenSpaceCamera;
    bgCanvas->SetWorldCamera(cam);
    GameObject* pic = GameObject::Create("Picture", bg->transform());
    pic->AddComponent<RectTransform>()->SetLayout({0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    pic->AddComponent<engine::ui::Image>()->color = {1, 0, 0, 1};
    // An overlay control over the bottom quarter.
    GameObject* bar = GameObject::Create("Bar", canvas->transform());
    bar->AddComponent<RectTransform>()->SetLayout({0, 0}, {1, 0.25f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    bar->AddComponent<engine::ui::Image>()->color = {0, 1, 0, 1};
    app->Step(2);
    Snap();
    EXPECT_TRUE(Px(100, 700).Near({255, 0, 0, 255}, 2));  // picture over the cleared sky
    EXPECT_TRUE(Px(400, 700).Near({0, 0, 255, 255}, 2));  // the camera's clear
    EXPECT_TRUE(Px(100, 100).Near({0, 255, 0, 255}, 2));  // overlays above the picture
    // A camera rendering into a texture of another size gets the picture scaled to it.
    auto* rt = NewObject<RenderTexture>(kW / 2, kH / 2);
    cam->targetTexture = rt;
    cam->Render();
    const engine::Image small = rt->ReadPixels();
    ASSERT_EQ(small.width, kW / 2);
    EXPECT_EQ(small.Pixel(50, 350)[0], 255);   // left half red
    EXPECT_EQ(small.Pixel(200, 350)[2], 255);  // right half the clear colour
    cam->targetTexture = nullptr;
    // Without its camera the picture is drawn as an overlay (still there).
    bgCanvas->SetWorldCamera(nullptr);
    app->Step(1);
    Snap();
    EXPECT_TRUE(Px(100, 700).Near({255, 0, 0, 255}, 2));
}

TEST_F(UiRender, TypedTextReachesTheFocusedFieldThroughThePlayersInput) {
    GameObject* f = GameObject::Create("Field", canvas->transform());
    f->AddComponent<RectTransform>()->SetLayout({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {800, 120});
    f->AddComponent<engine::ui::Image>()->color = {0.2f, 0.2f, 0.3f, 1};
    GameObject* tg = GameObject::Create("Text", f->transform());
    tg->AddComponent<RectTransform>()->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20});
    auto* text = tg->AddComponent<Text>();
    text->fontSize = 60;
    auto* field = f->AddComponent<InputField>();
    field->textComponent = text;
    std::vector<std::string> ended, changes;
    field->onEndEdit.Add([&](const std::string& s) { ended.push_back(s); });
    field->onValueChanged.Add([&](const std::string& s) { changes.push_back(s); });
    app->Step(1);
    app->Click({kW / 2.0f, kH / 2.0f});
    EXPECT_TRUE(field->isFocused());
    app->TypeText("天狼星");
    app->Step(1);
    EXPECT_EQ(field->text(), "天狼星");
    app->PressKey(KeyCode::Backspace);
    EXPECT_EQ(field->text(), "天狼");
    app->PressKey(KeyCode::Return);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"天狼"}));
    EXPECT_EQ(changes, (std::vector<std::string>{"天狼星", "天狼"}));
    EXPECT_EQ(text->text, "天狼");
}

TEST_F(UiRender, PlainAndPicturedImagesKeepTheirOwnTexturesInABatch) {
    // A plain colour, then a picture, then text, then a plain colour again: each keeps its look.
    auto add = [&](const char* name, glm::vec2 aMin, glm::vec2 aMax, glm::vec4 colour, const char* sprite) {
        GameObject* g = GameObject::Create(name, canvas->transform());
        g->AddComponent<RectTransform>()->SetLayout(aMin, aMax, {0.5f, 0.5f}, {0, 0}, {0, 0});
        auto* im = g->AddComponent<engine::ui::Image>();
        im->color = colour;
        if (sprite) im->sprite = LoadSprite(sprite);
        return g;
    };
    add("Back", {0, 0}, {1, 1}, {0.1f, 0.2f, 0.4f, 1}, nullptr);
    add("Disc", {0.25f, 0.25f}, {0.75f, 0.5f}, {1, 1, 0, 1}, "UI/Theme/Circle");
    GameObject* label = GameObject::Create("Label", canvas->transform());
    label->AddComponent<RectTransform>()->SetLayout({0, 0.8f}, {1, 0.9f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    label->AddComponent<Text>()->text = "星";
    add("Strip", {0, 0}, {1, 0.1f}, {0, 1, 0, 1}, nullptr);
    app->Step(2);
    Snap();
    EXPECT_TRUE(Px(10, 500).Near({26, 51, 102, 255}, 2));  // the plain background is uniform
    EXPECT_TRUE(Px(100, 800).Near({26, 51, 102, 255}, 2));
    EXPECT_TRUE(Px(270, 360).Near({255, 255, 0, 255}, 2));  // the disc's middle
    EXPECT_TRUE(Px(140, 245).Near({26, 51, 102, 255}, 2));  // outside the disc, inside its rectangle
    EXPECT_TRUE(Px(270, 40).Near({0, 255, 0, 255}, 2));     // the last plain strip
}

TEST_F(UiRender, MissingOrMalformedTemplatesGiveALogLineAndNoObject) {
    LogCapture log;
    EXPECT_EQ(Resources::Load<GameObject>("UI/Nothing/Nothing"), nullptr);
    EXPECT_EQ(Resources::Load<GameObject>("UI/Broken/Broken"), nullptr);
    EXPECT_TRUE(log.Contains("Broken"));
    app->Step(1);  // the frame goes on
}

}  // namespace
