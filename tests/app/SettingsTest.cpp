// The settings page and its SMS login through the mouse, against the loopback server: the
// checks, one request per tap, the account stored and cleared, the server's failures told to the
// user, and no secret of the account in the log.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "ApiServer.h"
#include "TestSupport.h"
#include "app/base/LoginURL.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "net/DlgSetting.h"
#include "net/DlgVIP.h"
#include "ui/home/DlgHomeNew.h"

namespace {

constexpr const char* kPhone = "13912345678";
constexpr const char* kCode = "5731";
constexpr const char* kName = "张三丰";
constexpr const char* kAddress = "北京市朝阳区望京街88号";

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

    explicit SettingsRun(int fps = 60) {
        server.SetReply("system",
                        {200, R"({"code":0,"msg":"","data":{"openLogin":0,"contactUrl":"https://a/contact",
            "userAgreementUrl":"https://a/user","privateAgreementUrl":"https://a/private"}})"});
        server.SetReply("sendsms",
                        {200, std::string(R"({"code":0,"msg":"ok","data":{"captcha":)") + kCode + "}}"});
        server.SetAccount({kCode, std::string(R"({"uid":777,"starId":0,"shippingStatus":1,"shippingInfo":{
            "goodsName":"星空证书","name":")") +
                                      kName + R"(","mobile":")" + kPhone + R"(","address":")" + kAddress +
                                      R"("}})"});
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
