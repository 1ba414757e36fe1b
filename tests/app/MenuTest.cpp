// The side menu through the mouse: its panels, the observer's place on the position panel, the
// about page, the back key; and the degree texts of the place.
#include <cmath>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/core/Log.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "net/DlgVIP.h"
#include "net/DlgWeb.h"
#include "ui/home/DlgMenu.h"
#include "view/AutoPositionManager.h"

namespace {

TEST(PlaceTexts, DegreesMinutesAndSecondsOfSevenDigits) {
    struct Case {
        float value;
        const char *lon, *lat;
    } cases[] = {
        {116.38f, "116°22'48\" E", "116°22'48\" N"},
        {39.9f, "39°54'0\" E", "39°54'0\" N"},  // 39.9f is 39.900002: seven digits give 54'0"
        {10.1f, "10°6'0\" E", "10°6'0\" N"},
        {0.005f, "0°0'18\" E", "0°0'18\" N"},
        {0.0f, "0°0'0\" E", "0°0'0\" N"},  // 0 is neither west nor south
        {-0.0f, "0°0'0\" E", "0°0'0\" N"},
        {180.0f, "180°0'0\" E", "180°0'0\" N"},
        {-0.5f, "0°30'0\" W", "0°30'0\" S"},
        {-33.87f, "33°52'12\" W", "33°52'12\" S"},
        {NAN, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AutoPositionManager::GetLongitudeValue(c.value), c.lon) << c.value;
        EXPECT_EQ(AutoPositionManager::GetLatitudeValue(c.value), c.lat) << c.value;
    }
    EXPECT_EQ(AutoPositionManager::ChangeValue(116.38f), "116|22|48");
}

struct MenuRun : apptest::AppRun {
    DlgMenu& menu = DlgMenu::Instance();
    engine::Transform* Node(std::string_view path) const {
        return menu.UIAsset ? menu.UIAsset->transform()->Find(path) : nullptr;
    }
    bool Click(std::string_view path) { return apptest::ClickOn(*app, Node(path)); }
    bool Shown(std::string_view path) const {
        auto* t = Node(path);
        return t && t->gameObject()->activeInHierarchy();
    }
};

TEST(SideMenu, PanelsThroughTheMouse) {
    MenuRun run;
    ASSERT_TRUE(run.app->ok());
    ASSERT_TRUE(apptest::StartUp(*run.app));
    ASSERT_TRUE(run.menu.Prepared);
    EXPECT_TRUE(run.Shown("MenuButton"));
    EXPECT_FALSE(run.Shown("MenuPanel"));

    ASSERT_TRUE(run.Click("MenuButton"));
    EXPECT_TRUE(run.Shown("MenuPanel"));
    EXPECT_FALSE(run.Shown("MenuButton"));

    // Position: the stored place (Beijing) as texts and as a point on the world map.
    ASSERT_TRUE(run.Click("MenuPanel/Down/Position/Button"));
    EXPECT_TRUE(run.Shown("PositionPanel"));
    EXPECT_FALSE(run.Shown("MenuPanel"));
    EXPECT_TRUE(run.menu.GetPositionActive());
    EXPECT_EQ(run.menu.m_PositionPanel_Down_Longitude_Value_Text->text, "116°22'48\" E");
    EXPECT_EQ(run.menu.m_PositionPanel_Down_Latitude_Value_Text->text, "39°54'0\" N");
    EXPECT_FALSE(run.menu.m_PositionPanel_Down_AutoPisition_Toggle_Toggle->isOn()) << "no location fix";
    auto* map = engine::ui::RectOf(run.Node("PositionPanel/Down/Earth"));
    auto* point = engine::ui::RectOf(run.Node("PositionPanel/Down/Earth/Point"));
    const glm::vec2 size = map->rect().size();
    EXPECT_NEAR(point->anchoredPosition().x, 116.38f / 180 * size.x / 2, 0.01f);
    EXPECT_NEAR(point->anchoredPosition().y, 39.9f / 90 * size.y / 2, 0.01f);
    // The map's edges: 180° east on the right edge, 90° south on the bottom one.
    run.menu.SetPointPosition(180, -90);
    EXPECT_NEAR(point->anchoredPosition().x, size.x / 2, 0.01f);
    EXPECT_NEAR(point->anchoredPosition().y, -size.y / 2, 0.01f);
    run.menu.SetPointPosition(0, 0);
    EXPECT_EQ(point->anchoredPosition(), glm::vec2(0));

    // Its back button returns to the open menu, not to the closed one.
    ASSERT_TRUE(run.Click("PositionPanel/Up/ReturnButton"));
    EXPECT_TRUE(run.Shown("MenuPanel"));
    EXPECT_FALSE(run.Shown("PositionPanel"));
    ASSERT_TRUE(run.Click("MenuPanel/Down/Help/Button"));
    EXPECT_TRUE(run.Shown("HelpPanel"));
    ASSERT_TRUE(run.Click("HelpPanel/Up/ReturnButton"));
    EXPECT_TRUE(run.Shown("MenuPanel"));

    // About opens the about page (its address from the server's settings) in the web-page
    // dialog and leaves the menu as it is.
    DlgVIP::Instance().aboutUsUrl = "https://example.invalid/about";
    engine::LogCapture log;
    ASSERT_TRUE(run.Click("MenuPanel/Down/About/Button"));
    EXPECT_TRUE(log.Contains("openurl"));
    EXPECT_TRUE(log.Contains("OpenURL: </color>https://example.invalid/about"));
    EXPECT_TRUE(DlgWeb::Instance().IsVisible());
    EXPECT_TRUE(run.Shown("MenuPanel"));
    EXPECT_FALSE(run.Shown("AboutPanel"));
    DlgWeb::Instance().SetVisible(false);

    // The close button leaves the menu button alone.
    ASSERT_TRUE(run.Click("MenuPanel/Up/CloseButton"));
    EXPECT_TRUE(run.Shown("MenuButton"));
    EXPECT_FALSE(run.Shown("MenuPanel"));

    // The back key with the position panel open closes only that panel.
    ASSERT_TRUE(run.Click("MenuButton"));
    ASSERT_TRUE(run.Click("MenuPanel/Down/Position/Button"));
    run.app->PressKey(engine::KeyCode::Escape);
    EXPECT_FALSE(run.Shown("PositionPanel"));
    EXPECT_FALSE(run.Shown("MenuButton"));
    EXPECT_EQ(run.host->CountOf("goHome"), 0u);

    // Exit asks the platform to end the app.
    int quit = 0;
    DlgMenu::hooks.quit = [&] { ++quit; };
    run.menu.ShowMenuPanel();
    ASSERT_TRUE(run.Click("MenuPanel/Down/Exit/Button"));
    EXPECT_EQ(quit, 1);
    DlgMenu::hooks.quit = nullptr;
}

}  // namespace
