// The settings page and its SMS login through the mouse, against the loopback server: the
// checks, one request per tap, the account stored and cleared, the own star in the sky and on its
// page with the favourites and the special stars, all gone again at the log-out, the server's
// failures told to the user, and no secret of the account in the log.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "ApiServer.h"
#include "TestSupport.h"
#include "app/base/LoginURL.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "net/DlgSetting.h"
#include "net/DlgVIP.h"
#include "net/DlgWeb.h"
#include "net/VipStarData.h"
#include "sky/SkyMath.h"
#include "sky/StarManager.h"
#include "sky/VipStarDataProcessor.h"
#include "ui/home/DlgHomeNew.h"
#include "ui/home/DlgMenu.h"
#include "ui/home/DlgPopWindow.h"
#include "ui/info/DlgCollect.h"
#include "ui/info/DlgStarInfo.h"

namespace {

using apptest::account::kAddress;
using apptest::account::kCode;
using apptest::account::kName;
using apptest::account::kPhone;

TEST(PhoneCheck, ElevenAsciiDigitsOfAMainlandMobile) {
    struct Case {
        const char* number;
        bool ok;
    } cases[] = {
        {"13912345678", true},
        {"19000000000", true},
        {"10912345678", false},     // second digit 0
        {"12912345678", false},     // second digit 2
        {"1391234567", false},      // 10 digits
        {"139123456789", false},    // 12 digits
        {"+8613912345678", false},  // country code
        {"139 1234 5678", false},   // spaces
        {"13912345678\n", false},   // trailing line break
        {"1３912345678", false},    // a full-width digit
        {"13٩12345678", false},     // an Arabic-Indic digit
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(DlgSetting::IsPhoneNumber(c.number), c.ok) << c.number;
}

struct SettingsRun {
    apptest::ApiServer server;
    engine::LogCapture log;  // before the app: its lines from the very start
    std::unique_ptr<apptest::AppRun> run;
    DlgSetting& page = DlgSetting::Instance();

    // `configure` may change the server's replies before the app starts.
    explicit SettingsRun(int fps = 60, const std::function<void(apptest::ApiServer&)>& configure = nullptr) {
        server.SetReply("system",
                        {200, R"({"code":0,"msg":"","data":{"openLogin":0,"contactUrl":"https://a/contact",
            "userAgreementUrl":"https://a/user","privateAgreementUrl":"https://a/private"}})"});
        server.SetReply("sendsms",
                        {200, std::string(R"({"code":0,"msg":"ok","data":{"captcha":)") + kCode + "}}"});
        server.SetAccount({kCode, std::string(R"({"uid":777,"starId":0,"shippingStatus":1,"shippingInfo":{
            "goodsName":"星空证书","name":")") +
                                      kName + R"(","mobile":")" + kPhone + R"(","address":")" + kAddress +
                                      R"("}})"});
        if (configure) configure(server);
        engine::testing::AppOptions o;
        o.server = server.Base();
        o.fps = fps;
        run = std::make_unique<apptest::AppRun>(o);
    }
    engine::testing::App& app() { return *run->app; }
    engine::Transform* Node(std::string_view path) const {
        return page.UIAsset ? page.UIAsset->transform()->Find(path) : nullptr;
    }
    bool Click(std::string_view path) { return apptest::ClickOn(app(), Node(path)); }
    bool Shown(std::string_view path) const {
        auto* t = Node(path);
        return t && t->gameObject()->activeInHierarchy();
    }
    void Type(std::string_view field, const std::string& text) {
        ASSERT_TRUE(Click(field));
        app().Step();
        app().TypeText(text);
        app().Step();
    }
    std::string Tips() const { return page.m_Login_Tips_Text ? page.m_Login_Tips_Text->text : "<none>"; }
    // Steps frames (the web client answers between them) until `done` or about 10 s.
    template <class F>
    bool Until(F done) {
        for (int i = 0; i < 5000; ++i) {
            if (done()) return true;
            app().Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    bool Open() {
        if (!apptest::StartUp(app())) return false;
        if (!Until([] { return DlgVIP::tempOpenLogin == 0; })) return false;
        return OpenFromHome();
    }
    bool OpenFromHome() {
        auto* home = DlgHomeNew::Instance().UIAsset.get();
        if (!home || !apptest::ClickOn(app(), home->transform()->Find("Bottom/Ceil1/Setting"))) return false;
        app().Step();
        return page.IsVisible();
    }
};

TEST(SettingsPage, SmsLoginAndLogOutThroughTheMouse) {
    SettingsRun s;
    ASSERT_TRUE(s.app().ok());
    ASSERT_TRUE(s.Open());

    // Not logged in: the login row reads "登录", the log-out row is hidden.
    EXPECT_TRUE(s.Shown("Root/List/Login"));
    EXPECT_EQ(s.page.m_Root_List_Login_Text_Text->text, "登录");
    EXPECT_FALSE(s.Shown("Root/List/LoginOut"));
    EXPECT_FLOAT_EQ(s.page.rootHeight, 467 - 141);

    ASSERT_TRUE(s.Click("Root/List/Login"));
    EXPECT_TRUE(s.Shown("Login"));
    EXPECT_FALSE(s.Shown("Root"));

    // No number: nothing is sent.
    ASSERT_TRUE(s.Click("Login/GetVCode"));
    EXPECT_EQ(s.Tips(), "请输入有效的手机号");
    EXPECT_EQ(s.server.CountOf("/celvane/sendsms"), 0u);

    // A valid number: one code request however often the button is tapped; the countdown runs.
    s.Type("Login/Phone", kPhone);
    ASSERT_TRUE(s.Click("Login/GetVCode"));
    s.app().Step();
    EXPECT_EQ(s.page.m_Login_GetVCode_Text_Text->text, "60");
    EXPECT_EQ(s.Tips(), "") << "the hint about the number no longer holds";
    ASSERT_TRUE(s.Click("Login/GetVCode"));
    ASSERT_TRUE(s.Click("Login/GetVCode"));
    s.app().Step(60);
    EXPECT_EQ(s.page.m_Login_GetVCode_Text_Text->text, "59");
    ASSERT_TRUE(s.Until([&] { return s.server.CountOf("/celvane/sendsms") >= 1; }));
    s.app().Step(5);
    EXPECT_EQ(s.server.CountOf("/celvane/sendsms"), 1u);
    EXPECT_TRUE(s.page.CountingDown());

    // A short code; then the agreement box not ticked.
    s.Type("Login/VCode", "123");
    ASSERT_TRUE(s.Click("Login/Login"));
    EXPECT_EQ(s.Tips(), "请输入有效的验证码");
    s.Type("Login/VCode", "4");
    ASSERT_TRUE(s.Click("Login/Login"));
    EXPECT_EQ(s.Tips(), "请勾选用户协议和隐私协议");
    EXPECT_EQ(s.server.CountOf("/celvane/login"), 0u);
    ASSERT_TRUE(s.Click("Login/Toggle"));
    ASSERT_TRUE(s.page.m_Login_Toggle_Toggle->isOn());

    // A wrong code: refused, the code field emptied, the panel stays with the number.
    ASSERT_TRUE(s.Click("Login/Login"));
    ASSERT_TRUE(s.Until([&] { return s.Tips() == "验证码错误"; }));
    EXPECT_EQ(s.page.m_Login_VCode_InputField->text(), "");
    EXPECT_EQ(s.page.m_Login_Phone_InputField->text(), kPhone);
    EXPECT_TRUE(s.Shown("Login"));
    EXPECT_FALSE(engine::Prefs::HasKey("uid"));

    // The test's code: two taps, one request; the account is stored.
    s.Type("Login/VCode", kCode);
    ASSERT_TRUE(s.Click("Login/Login"));
    ASSERT_TRUE(s.Click("Login/Login"));
    ASSERT_TRUE(s.Until([] { return engine::Prefs::HasKey("uid"); }));
    s.app().Step(5);
    EXPECT_EQ(s.server.CountOf("/celvane/login"), 2u);  // the wrong code and this one
    EXPECT_EQ(engine::Prefs::GetInt("uid"), 777);
    EXPECT_EQ(engine::Prefs::GetInt("starId", -1), 0);
    EXPECT_EQ(s.run->host->CountOf("onLogin"), 1u);
    EXPECT_FALSE(s.Shown("Login"));
    EXPECT_TRUE(s.Shown("Root"));
    EXPECT_EQ(s.page.m_Root_List_Login_Text_Text->text, "已登录");
    EXPECT_TRUE(s.Shown("Root/List/LoginOut"));
    EXPECT_FLOAT_EQ(s.page.rootHeight, 467);
    EXPECT_TRUE(s.page.IsVisible());
    auto& vip = DlgVIP::Instance();
    ASSERT_TRUE(vip.shippingInfo.has_value());
    EXPECT_TRUE(vip.needShowGetStar);
    EXPECT_TRUE(vip.needExpressAddress);
    ASSERT_TRUE(s.Until([&] { return s.server.CountOf("/celvane/collectList") >= 1; }));

    // Opening the panel while logged in does nothing.
    ASSERT_TRUE(s.Click("Root/List/Login"));
    EXPECT_FALSE(s.Shown("Login"));

    // Log out: the stored account, the own star and the delivery record go; the server is told.
    ASSERT_TRUE(s.Click("Root/List/LoginOut"));
    EXPECT_FALSE(engine::Prefs::HasKey("uid"));
    EXPECT_FALSE(engine::Prefs::HasKey("starId"));
    EXPECT_FALSE(vip.shippingInfo.has_value());
    EXPECT_FALSE(DlgVIP::starInfo.has_value());
    EXPECT_FALSE(vip.needExpressAddress);
    EXPECT_FALSE(s.page.IsVisible());
    EXPECT_EQ(s.run->host->CountOf("onLogout"), 1u);
    ASSERT_TRUE(s.Until([&] { return s.server.CountOf("/celvane/loginOut") == 1; }));

    // The number, the code, the name and the address reached no log line of the requests.
    EXPECT_TRUE(s.log.Contains("/celvane/sendsms"));
    EXPECT_TRUE(s.log.Contains("登录:"));
    for (const auto& line : s.log.lines())
        for (const char* secret : {kPhone, kCode, kName, kAddress})
            EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
}

// A special star and the account's own star, a few steps from the start: the account is one with
// an own star, favourites and a delivery record.
void OwnStarAccount(apptest::ApiServer& server) {
    server.SetReply("system", {200, R"({"code":0,"msg":"","data":{"openLogin":0,"starUpdateVersion":3}})"});
    server.SetReply("/celvane/expand",
                    {200, apptest::Base64(R"({"code":0,"msg":"","data":[{"id":21,"starId":100021,"ra":3.25,
                     "dec":30.5,"mag":3,"starName":"特殊一","starType":1}]})")});
    server.SetReply("collectList", {200, R"({"code":0,"msg":"","data":[5,8,5]})"});
    server.SetAccount({kCode, std::string(R"({"uid":778,"starId":900001,"shippingStatus":2,
        "starInfo":{"ra":10.5,"dec":-20.25,"mag":"5.1","starName":"我的星","starDesc":"送给你","constellation":"长蛇座"},
        "shippingInfo":{"goodsName":"星空证书","name":")") +
                                  kName + R"(","mobile":")" + kPhone + R"(","address":")" + kAddress +
                                  R"(","expressNo":"SF1","expressStatus":"运输中"}})"});
}

TEST(SettingsPage, ALogInShowsTheOwnStarAndLoadsFavouritesAndSpecialStarsALogOutRemovesThem) {
    SettingsRun s(60, OwnStarAccount);
    ASSERT_TRUE(apptest::StartUp(s.app()));
    auto& pop = DlgPopWindow::Instance();
    auto& special = VipStarDataProcessor::Instance();
    auto& sm = StarManager::Instance();
    auto specialShown = [&] {
        return special.StarsAdd.size() == 1 && special.StarsAdd[0]->name == "特殊一" &&
               !VipStarDataUpdater::Instance().isUpdating();
    };
    // The special stars' prompt first, answered.
    ASSERT_TRUE(s.Until([&] { return pop.Current() && pop.Current()->ButtonName == "安装"; }));
    ASSERT_TRUE(pop.UIAsset && apptest::ClickOn(s.app(), pop.UIAsset->transform()->Find("BG/OK")));
    ASSERT_TRUE(s.Until(specialShown));
    ASSERT_EQ(sm.myStar, nullptr);
    const size_t before = sm.Stars.size();

    // The login through the settings page.
    ASSERT_TRUE(s.Until([] { return DlgVIP::tempOpenLogin == 0; }));
    ASSERT_TRUE(s.OpenFromHome());
    ASSERT_TRUE(s.Click("Root/List/Login"));
    s.Type("Login/Phone", kPhone);
    ASSERT_TRUE(s.Click("Login/GetVCode"));
    ASSERT_TRUE(s.Until([&] { return s.server.CountOf("/celvane/sendsms") == 1; })) << s.Tips();
    ASSERT_TRUE(s.Click("Login/Toggle"));
    s.Type("Login/VCode", kCode);
    const size_t expands = s.server.CountOf("/celvane/expand");
    ASSERT_TRUE(s.Click("Login/Login"));
    ASSERT_TRUE(s.Until([] { return engine::Prefs::HasKey("uid"); }));
    EXPECT_EQ(engine::Prefs::GetInt("uid"), 778);
    EXPECT_EQ(engine::Prefs::GetInt("starId"), 900001);

    // The own star in the sky at its ra/dec, the favourites loaded, the special stars again.
    ASSERT_TRUE(s.Until([&] { return sm.myStar != nullptr; }));
    StarObject* mine = sm.myStar;
    // No file of the app's holds the number, the code, the name or the address.
    engine::Prefs::Save();
    for (const auto& e : std::filesystem::recursive_directory_iterator(engine::Paths::DataDir())) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        for (const char* secret : apptest::account::kSecrets)
            EXPECT_EQ(bytes.find(secret), std::string::npos) << e.path() << " holds " << secret;
    }
    EXPECT_EQ(mine->name, "我的星");
    ASSERT_TRUE(mine->trans);
    EXPECT_LT(skymath::AngleDeg(mine->trans->position(), sm.GetPosByRaDec(10.5, -20.25)), 1.0 / 60);
    EXPECT_NE(std::find(sm.Stars.begin(), sm.Stars.end(), mine), sm.Stars.end());
    ASSERT_TRUE(s.Until([] { return LoginURL::Instance().collectList == std::vector<int32_t>{5, 8}; }));
    ASSERT_TRUE(s.Until(specialShown));
    EXPECT_EQ(s.server.CountOf("/celvane/expand"), expands) << "the same version: from the cache";

    // The my-star button: the own star's page.
    s.app().PressKey(engine::KeyCode::Escape);
    ASSERT_FALSE(s.page.IsVisible());
    auto* home = DlgHomeNew::Instance().UIAsset.get();
    ASSERT_TRUE(home && apptest::ClickOn(s.app(), home->transform()->Find("Bottom/Ceil6/MyStar")));
    s.app().Step(5);
    ASSERT_TRUE(DlgStarInfo::Instance().IsVisible());
    EXPECT_EQ(DlgStarInfo::Instance().so, mine);
    // The service page shows the own star and the delivery record.
    auto& vip = DlgVIP::Instance();
    vip.SetVisible(true);
    s.app().Step(2);
    auto vipShown = [&](const char* p) {
        auto* t = vip.UIAsset
                      ? vip.UIAsset->transform()->Find(std::string("ScrollRoot/Viewport/Content/") + p)
                      : nullptr;
        return t && t->gameObject()->activeInHierarchy();
    };
    EXPECT_TRUE(vipShown("StarInfo"));
    EXPECT_TRUE(vipShown("AddressInfo"));
    EXPECT_NE(vip.StarInfoText().find("我的星"), std::string::npos);
    EXPECT_NE(vip.AddressInfoText().find(kAddress), std::string::npos);
    vip.SetVisible(false);
    auto& info = DlgStarInfo::Instance();
    ASSERT_TRUE(info.UIAsset &&
                apptest::ClickOn(s.app(), info.UIAsset->transform()->FindDeep("CloseButton")));
    s.app().Step(2);
    EXPECT_FALSE(info.IsVisible());

    // The log-out through the settings page: the own star leaves the sky, the record the page, the
    // favourites the memory; the special stars come back.
    ASSERT_FALSE(DlgStarInfo::Instance().IsVisible());
    ASSERT_TRUE(s.OpenFromHome());
    ASSERT_TRUE(s.Click("Root/List/LoginOut"));
    EXPECT_EQ(sm.myStar, nullptr);
    EXPECT_EQ(std::find(sm.Stars.begin(), sm.Stars.end(), mine), sm.Stars.end())
        << "the own star stays in the sky";
    EXPECT_TRUE(LoginURL::Instance().collectList.empty());
    EXPECT_FALSE(engine::Prefs::HasKey("uid"));
    EXPECT_FALSE(engine::Prefs::HasKey("starId"));
    ASSERT_TRUE(s.Until(specialShown));
    EXPECT_EQ(sm.Stars.size(), before);
    vip.SetVisible(true);
    s.app().Step(2);
    EXPECT_FALSE(vipShown("StarInfo"));
    EXPECT_FALSE(vipShown("AddressInfo"));
    vip.SetVisible(false);
    // The my-star button now opens the service page.
    ASSERT_TRUE(apptest::ClickOn(s.app(), home->transform()->Find("Bottom/Ceil6/MyStar")));
    s.app().Step(2);
    EXPECT_TRUE(vip.IsVisible());
}

// Every row of the list and every other button of the panel, tapped: where each leads.
TEST(SettingsPage, EveryRowAndButtonLeadsWhereItSays) {
    SettingsRun s;
    ASSERT_TRUE(s.Open());
    auto& pop = DlgPopWindow::Instance();
    const float interval = DlgPopWindow::PopupInterval();
    DlgPopWindow::SetPopupInterval(0.2f);
    auto& web = DlgWeb::Instance();
    auto popShown = [&](const char* tips) {
        return s.Until([&] { return pop.Current() && pop.Current()->Tips == tips; });
    };
    auto closePop = [&] {
        ASSERT_TRUE(pop.UIAsset && apptest::ClickOn(s.app(), pop.UIAsset->transform()->Find("BG/OK")));
        s.app().Step(2);
    };
    auto reopen = [&] {
        if (!s.page.IsVisible()) ASSERT_TRUE(s.OpenFromHome());
        if (s.Shown("Login")) ASSERT_TRUE(s.Click("Login/Cancel"));
        ASSERT_TRUE(s.Shown("Root"));
    };

    // The push switch starts on; a tap stores it off and tells the host. It is drawn as a switch:
    // on, a white knob at the right end of a blue track; off, a grey knob at the left of a dark one.
    const auto knob = [&](bool right) {
        s.app().Step();
        const engine::ui::Rect r = engine::ui::RectOf(s.Node("Root/List/Toggle/Toggle"))->WorldRect();
        const float x = right ? r.xMax() - r.height * 0.5f : r.xMin() + r.height * 0.5f;
        return glm::vec3(s.app().ReadPixel(int(x), int(r.center().y)).ToColor());
    };
    const auto white = [](glm::vec3 c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; };
    const auto blue = [](glm::vec3 c) { return c.b > 0.8f && c.r < 0.4f; };
    ASSERT_TRUE(s.page.m_Root_List_Toggle_Toggle_Toggle);
    EXPECT_TRUE(s.page.m_Root_List_Toggle_Toggle_Toggle->isOn());
    EXPECT_TRUE(white(knob(true)) && blue(knob(false)));
    ASSERT_TRUE(s.Click("Root/List/Toggle/Toggle"));
    EXPECT_EQ(engine::Prefs::GetInt("toggle_push", -1), 0);
    EXPECT_FALSE(white(knob(false)) || blue(knob(false)));
    EXPECT_GT(knob(false).b, knob(true).b + 0.2f) << "the knob on the left";
    ASSERT_FALSE(s.run->host->Calls().empty());
    EXPECT_EQ(s.run->host->Calls().back(), (engine::HostCall{"setPush", "0"}));
    ASSERT_TRUE(s.Click("Root/List/Toggle/Toggle"));
    EXPECT_EQ(engine::Prefs::GetInt("toggle_push", -1), 1);
    EXPECT_TRUE(white(knob(true)));

    // Favourites while nobody is logged in: a message, the page stays.
    ASSERT_TRUE(s.Click("Root/List/Collect"));
    EXPECT_TRUE(s.page.IsVisible());
    ASSERT_TRUE(popShown("请登录后查看"));
    closePop();

    // Feedback and about: the web-page dialog on their addresses, the page closed.
    reopen();
    ASSERT_TRUE(s.Click("Root/List/Feedback"));
    EXPECT_FALSE(s.page.IsVisible());
    EXPECT_TRUE(web.IsVisible());
    EXPECT_EQ(web.currentUrl, "https://a/contact");
    s.app().PressKey(engine::KeyCode::Escape);
    reopen();
    ASSERT_TRUE(s.Click("Root/List/About"));
    EXPECT_TRUE(web.IsVisible());
    EXPECT_TRUE(web.currentUrl.starts_with(DlgVIP::Instance().aboutUsUrl + "?uid=0&deviceCode="))
        << web.currentUrl;
    s.app().PressKey(engine::KeyCode::Escape);

    // Position: the side menu's position panel.
    reopen();
    ASSERT_TRUE(s.Click("Root/List/Position"));
    EXPECT_FALSE(s.page.IsVisible());
    EXPECT_TRUE(DlgMenu::Instance().GetPositionActive());
    s.app().PressKey(engine::KeyCode::Escape);
    EXPECT_FALSE(DlgMenu::Instance().GetPositionActive());

    // Calibration: first the location prompt, whose OK opens it; after that at once.
    reopen();
    ASSERT_TRUE(s.Click("Root/List/Calibration"));
    EXPECT_FALSE(s.page.IsVisible());
    ASSERT_TRUE(s.Until([&] { return pop.PromptShown(); }));
    ASSERT_TRUE(apptest::ClickOn(s.app(), pop.UIAsset->transform()->Find("BG2/OK")));
    s.app().Step(2);
    EXPECT_EQ(engine::Prefs::GetInt("clickCompass"), 1);
    EXPECT_TRUE(DlgHomeNew::Instance().GetCalibrationActive());
    s.app().PressKey(engine::KeyCode::Escape);
    ASSERT_FALSE(DlgHomeNew::Instance().GetCalibrationActive());
    reopen();
    ASSERT_TRUE(s.Click("Root/List/Calibration"));
    EXPECT_TRUE(DlgHomeNew::Instance().GetCalibrationActive());
    EXPECT_FALSE(pop.PromptShown());
    s.app().PressKey(engine::KeyCode::Escape);

    // The login panel's agreement links and its guest button.
    reopen();
    ASSERT_TRUE(s.Click("Root/List/Login"));
    ASSERT_TRUE(s.Click("Login/TextButton1"));
    EXPECT_EQ(web.currentUrl, "https://a/user");
    s.app().PressKey(engine::KeyCode::Escape);
    ASSERT_TRUE(s.Click("Login/TextButton2"));
    EXPECT_EQ(web.currentUrl, "https://a/private");
    s.app().PressKey(engine::KeyCode::Escape);
    EXPECT_TRUE(s.Shown("Login")) << "the settings page stays under the agreement pages";
    ASSERT_TRUE(s.Click("Login/Tourist"));
    EXPECT_EQ(s.Tips(), "请勾选用户协议和隐私协议");
    EXPECT_TRUE(s.Shown("Login"));
    ASSERT_TRUE(s.Click("Login/Toggle"));
    ASSERT_TRUE(s.Click("Login/Tourist"));
    EXPECT_FALSE(s.page.IsVisible());
    EXPECT_TRUE(s.page.isLoginTourist);

    // Logged in: favourites with none kept close the page with a message; with some, the list.
    engine::Prefs::SetInt("uid", 777);
    reopen();
    LoginURL::Instance().collectList.clear();
    ASSERT_TRUE(s.Click("Root/List/Collect"));
    EXPECT_FALSE(s.page.IsVisible());
    ASSERT_TRUE(popShown("暂无收藏"));
    closePop();
    reopen();
    LoginURL::Instance().collectList = {5};
    ASSERT_TRUE(s.Click("Root/List/Collect"));
    EXPECT_TRUE(DlgCollect::Instance().IsVisible());
    s.app().PressKey(engine::KeyCode::Escape);
    EXPECT_FALSE(DlgCollect::Instance().IsVisible());
    engine::Prefs::DeleteKey("uid");
    DlgPopWindow::SetPopupInterval(interval);
}

TEST(SettingsPage, EveryFailedLoginTellsTheUserAndStoresNothing) {
    SettingsRun s;
    ASSERT_TRUE(s.app().ok());
    ASSERT_TRUE(s.Open());
    ASSERT_TRUE(s.Click("Root/List/Login"));
    s.Type("Login/Phone", kPhone);
    ASSERT_TRUE(s.Click("Login/Toggle"));
    const std::string noAnswer = "网络异常，请稍后再试";
    struct Case {
        const char* what;
        apptest::Reply reply;
        std::string tips;
    } cases[] = {
        {"HTTP 500", apptest::Reply::Http500(), noAnswer},
        {"garbage", apptest::Reply::Garbage(), noAnswer},
        {"empty body", apptest::Reply::Empty(), noAnswer},
        {"dropped connection", apptest::Reply::Drop(), noAnswer},
        {"slow trickle of garbage", apptest::Reply::Trickle("<<garbage>>"), noAnswer},
        {"code other than 0", apptest::Reply::Refused(1002, "账号已冻结"), "账号已冻结"},
        {"code 0 without data", apptest::Reply::Refused(0, "ok"), "登录失败，请稍后再试"},
    };
    for (const auto& c : cases) {
        s.server.SetReply("login", c.reply);
        if (s.page.m_Login_Tips_Text) s.page.m_Login_Tips_Text->text.clear();
        s.Type("Login/VCode", kCode);
        ASSERT_TRUE(s.Click("Login/Login")) << c.what;
        ASSERT_TRUE(s.Until([&] { return !s.page.LoginPending() && !s.Tips().empty(); })) << c.what;
        EXPECT_EQ(s.Tips(), c.tips) << c.what;
        EXPECT_FALSE(engine::Prefs::HasKey("uid")) << c.what;
        EXPECT_TRUE(s.Shown("Login")) << c.what;
        s.page.m_Login_VCode_InputField->SetText("");
    }
}

TEST(SettingsPage, EveryFailedCodeRequestTellsTheUser) {
    // Two frames a second: each case waits out its minute of countdown in 120 frames.
    SettingsRun s(2);
    ASSERT_TRUE(s.Open());
    ASSERT_TRUE(s.Click("Root/List/Login"));
    s.Type("Login/Phone", kPhone);
    const std::string noAnswer = "网络异常，请稍后再试";
    struct Case {
        const char* what;
        apptest::Reply reply;
        std::string tips;
    } cases[] = {
        {"HTTP 500", apptest::Reply::Http500(), noAnswer},
        {"garbage", apptest::Reply::Garbage(), noAnswer},
        {"empty body", apptest::Reply::Empty(), noAnswer},
        {"dropped connection", apptest::Reply::Drop(), noAnswer},
        {"code other than 0", apptest::Reply::Refused(1003, "发送过于频繁"), "发送过于频繁"},
    };
    for (const auto& c : cases) {
        s.server.SetReply("sendsms", c.reply);
        if (s.page.m_Login_Tips_Text) s.page.m_Login_Tips_Text->text.clear();
        const size_t asked = s.server.CountOf("/celvane/sendsms");
        ASSERT_TRUE(s.Until([&] { return !s.page.CountingDown(); })) << c.what;
        ASSERT_TRUE(s.Click("Login/GetVCode")) << c.what;
        ASSERT_TRUE(s.Until([&] {
            return s.server.CountOf("/celvane/sendsms") == asked + 1 && !s.Tips().empty();
        })) << c.what;
        EXPECT_EQ(s.Tips(), c.tips) << c.what;
        EXPECT_TRUE(s.page.CountingDown()) << c.what << ": the countdown runs whatever the answer";
        EXPECT_TRUE(s.Shown("Login")) << c.what;
    }
}

TEST(SettingsPage, TheCodeCountdownEndsAtSixtySeconds) {
    // Ten frames a second on the harness's clock: a minute in 600 frames, to a tenth of a second.
    SettingsRun s(10);
    ASSERT_TRUE(s.Open());
    ASSERT_TRUE(s.Click("Root/List/Login"));
    s.Type("Login/Phone", kPhone);
    ASSERT_TRUE(s.Click("Login/GetVCode"));
    const double start = engine::Time::unscaledTime();
    ASSERT_TRUE(s.page.CountingDown());
    EXPECT_FALSE(s.page.m_Login_GetVCode_Button->enabled());
    std::vector<std::string> shown;
    double end = -1;
    for (int i = 0; i < 700 && end < 0; ++i) {
        s.app().Step();
        const std::string t = s.page.m_Login_GetVCode_Text_Text->text;
        if (shown.empty() || shown.back() != t) shown.push_back(t);
        if (!s.page.CountingDown()) end = engine::Time::unscaledTime() - start;
    }
    ASSERT_GE(end, 0) << "the countdown never ended";
    EXPECT_NEAR(end, 60.0, 0.1 + 1e-6);
    // Every second from 60 down to 0 (the last half second) was shown, then the button's own text.
    ASSERT_EQ(shown.size(), 62u);
    for (int i = 0; i <= 60; ++i) EXPECT_EQ(shown[i], std::to_string(60 - i));
    EXPECT_EQ(shown.back(), "获取验证码");
    EXPECT_TRUE(s.page.m_Login_GetVCode_Button->enabled());
    // And a new code can be asked for.
    const size_t asked = s.server.CountOf("/celvane/sendsms");
    ASSERT_TRUE(s.Click("Login/GetVCode"));
    ASSERT_TRUE(s.Until([&] { return s.server.CountOf("/celvane/sendsms") == asked + 1; }));
}

}  // namespace
