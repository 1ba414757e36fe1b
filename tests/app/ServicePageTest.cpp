// The own-star and service page: the server's system settings (a partial answer keeps the
// defaults of what it lacks), and the page as the user reaches it from the home screen: its
// layout for each account state, its buttons' pages, its sections and its closing.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "ApiServer.h"
#include "TestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/ui/RectTransform.h"
#include "net/DlgSetting.h"
#include "net/DlgVIP.h"
#include "net/DlgWeb.h"
#include "sky/StarManager.h"
#include "ui/home/DlgHomeNew.h"

namespace {

using apptest::account::kAddress;
using apptest::account::kName;
using apptest::account::kPhone;

LoginURL::StarSystem Parse(const std::string& json) {
    auto ss = LoginURL::ParseStarSystem(json);
    EXPECT_TRUE(ss.has_value()) << json;
    return ss.value_or(LoginURL::StarSystem{});
}

TEST(SystemSettings, APartialAnswerKeepsTheDefaultsOfWhatItLacks) {
    apptest::ApiServer server;
    engine::testing::AppOptions o;
    o.server = server.Base();
    apptest::AppRun run(o);
    ASSERT_TRUE(apptest::StartUp(*run.app));
    auto& vip = DlgVIP::Instance();
    const std::string gpu = engine::GraphicsDevice::Caps().renderer;
    ASSERT_FALSE(gpu.empty());
    auto fresh = [&] {
        DlgVIP::ResetSettings();
        vip.ResetAddresses();
    };

    // The construction defaults: the fixed paths on the server's host.
    fresh();
    EXPECT_EQ(vip.aboutUsUrl, server.Base() + "/static/orvanta/about/index.html");
    EXPECT_EQ(vip.userAgreementUrl, server.Base() + "/static/orvanta/about/user.html");
    EXPECT_EQ(vip.privateAgreementUrl, server.Base() + "/static/orvanta/agreement/private.html");
    EXPECT_EQ(vip.shippAddUrl, server.Base() + "/static/orvanta/orderadress/add.html");
    EXPECT_EQ(vip.baiKeUrl, server.Base() + "/static/orvanta/baike/index.html");
    EXPECT_EQ(vip.contactUrl, DlgVIP::feedbackPage);
    EXPECT_EQ(vip.getStarURL, "");
    struct {
        std::string aboutUsUrl, userAgreementUrl, shippAddUrl, baiKeUrl;
    } const before{vip.aboutUsUrl, vip.userAgreementUrl, vip.shippAddUrl, vip.baiKeUrl};

    // Only two fields: everything else keeps its default.
    vip.SetData(Parse(R"({"code":0,"data":{"openLogin":0,"aboutUsUrl":"https://a/about"}})"));
    EXPECT_EQ(vip.aboutUsUrl, "https://a/about");
    EXPECT_EQ(vip.userAgreementUrl, before.userAgreementUrl);
    EXPECT_EQ(vip.shippAddUrl, before.shippAddUrl);
    EXPECT_EQ(vip.baiKeUrl, before.baiKeUrl);
    EXPECT_EQ(DlgVIP::tempOpenLogin, 0);
    EXPECT_EQ(DlgVIP::starUpdateVersion, 0);
    EXPECT_EQ(DlgVIP::gpuState, 1);  // an empty block list
    EXPECT_EQ(DlgVIP::weather, 1);

    // Whole: every field taken, an empty one too; the block list by exact name.
    fresh();
    vip.SetData(Parse(R"({"code":5,"data":{"nameStarUrl":"https://a/get","privateAgreementUrl":"https://a/p",
        "userAgreementUrl":"https://a/u","aboutUsUrl":"","contactUrl":"https://a/c","shippAddUrl":"https://a/s",
        "baiKeUrl":"https://a/b","openLogin":1,"tagDetailUrl":"https://a/t","starUpdateVersion":7,
        "weather":3,"shieldGpu":[")" +
                      gpu + R"("]}})"));
    EXPECT_EQ(vip.getStarURL, "https://a/get");
    EXPECT_EQ(vip.aboutUsUrl, "");
    EXPECT_EQ(vip.shippAddUrl, "https://a/s");
    EXPECT_EQ(DlgVIP::tagDetailUrl, "https://a/t");
    EXPECT_EQ(DlgVIP::starUpdateVersion, 7);
    EXPECT_EQ(DlgVIP::tempOpenLogin, 1);
    EXPECT_EQ(DlgVIP::gpuState, 2);
    EXPECT_EQ(DlgVIP::weather, 1);  // the answer's own weather is not used

    std::string upper = gpu;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_NE(upper, gpu);
    fresh();
    vip.SetData(Parse(R"({"data":{"shieldGpu":[")" + upper + R"("]}})"));
    EXPECT_EQ(DlgVIP::gpuState, 1) << "a name that differs in case only";

    // No data at all: nothing applied.
    fresh();
    vip.SetData(Parse(R"({"code":0,"msg":"ok"})"));
    EXPECT_EQ(DlgVIP::gpuState, 0);
    EXPECT_EQ(DlgVIP::weather, -1);
    EXPECT_EQ(DlgVIP::tempOpenLogin, 1);
    EXPECT_FALSE(DlgVIP::settingsApplied);
    EXPECT_EQ(vip.aboutUsUrl, before.aboutUsUrl);
}

struct PageRun {
    apptest::ApiServer server;
    std::unique_ptr<apptest::AppRun> run;
    DlgVIP& page = DlgVIP::Instance();
    PageRun() {
        server.SetReply(
            "system",
            {200, R"({"code":0,"data":{"nameStarUrl":"https://shop.example/getstar","openLogin":0}})"});
        engine::testing::AppOptions o;
        o.server = server.Base();
        run = std::make_unique<apptest::AppRun>(o);
    }
    engine::testing::App& app() { return *run->app; }
    engine::Transform* Node(std::string_view path) const {
        return page.UIAsset ? page.UIAsset->transform()->Find(path) : nullptr;
    }
    bool Shown(std::string_view path) const {
        auto* t = Node(path);
        return t && t->gameObject()->activeInHierarchy();
    }
    glm::vec2 At(std::string_view path) const {
        auto* r = engine::ui::RectOf(Node(path));
        return r ? r->anchoredPosition() : glm::vec2(-1);
    }
    bool Click(std::string_view path) { return apptest::ClickOn(app(), Node(path)); }
    bool OpenFromHome() {
        auto* home = DlgHomeNew::Instance().UIAsset.get();
        if (!home || !apptest::ClickOn(app(), home->transform()->Find("Bottom/Ceil6/MyStar"))) return false;
        app().Step(2);
        return page.IsVisible();
    }
    bool Ready() {
        if (!apptest::StartUp(app())) return false;
        for (int i = 0; i < 3000 && !DlgVIP::settingsApplied; ++i) {
            app().Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return DlgVIP::settingsApplied;
    }
};

const char* const kContent = "ScrollRoot/Viewport/Content/";

TEST(ServicePage, ReachedFromTheHomeScreenAndLaidOutByAccountState) {
    PageRun s;
    ASSERT_TRUE(s.app().ok());
    ASSERT_TRUE(s.Ready());
    ASSERT_EQ(StarManager::Instance().myStar, nullptr);
    auto C = [](const char* p) { return std::string(kContent) + p; };

    // Nobody logged in, no own star: the header, the caption and the tiles only.
    ASSERT_TRUE(s.OpenFromHome());
    EXPECT_EQ(s.page.bottomOffset, 0);
    for (const char* p : {"GetStar", "GetAdress", "StarInfo", "AddressInfo"})
        EXPECT_FALSE(s.Shown(C(p))) << p;
    EXPECT_EQ(s.At(C("Title2")), glm::vec2(540, -700));
    EXPECT_EQ(s.At(C("Bottom")), glm::vec2(0, -800));
    EXPECT_TRUE(s.Shown(C("Bottom/Item8")));
    // The content's lower edge meets the tiles' marker, so the last tile can be scrolled to.
    s.app().Step(2);
    {
        auto* content = engine::ui::RectOf(s.Node("ScrollRoot/Viewport/Content"));
        auto* point = s.Node(C("Bottom/point"));
        ASSERT_TRUE(content && point);
        EXPECT_NEAR(content->GetWorldCorners()[0].y, point->position().y, 1.0f);
    }
    ASSERT_TRUE(s.Click("Return"));
    EXPECT_FALSE(s.page.IsVisible());

    // A login without a star and with an address to enter: both buttons.
    s.page.needShowGetStar = true;
    s.page.needExpressAddress = true;
    ASSERT_TRUE(s.OpenFromHome());
    EXPECT_EQ(s.page.bottomOffset, 920);
    EXPECT_TRUE(s.Shown(C("GetStar")));
    EXPECT_TRUE(s.Shown(C("GetAdress")));
    EXPECT_EQ(s.At(C("GetAdress")), glm::vec2(540, -1314));
    EXPECT_EQ(s.At(C("Title2")), glm::vec2(540, -1620));

    // The get-star page: no query while nobody is logged in, the user id once someone is.
    ASSERT_TRUE(s.Click(C("GetStar")));
    EXPECT_TRUE(DlgWeb::Instance().IsVisible());
    EXPECT_EQ(DlgWeb::Instance().currentUrl, "https://shop.example/getstar");
    s.app().PressKey(engine::KeyCode::Escape);
    EXPECT_FALSE(DlgWeb::Instance().IsVisible());
    EXPECT_TRUE(s.page.IsVisible()) << "closing another page leaves the service page";
    engine::Prefs::SetInt("uid", 777);
    ASSERT_TRUE(s.Click(C("GetStar")));
    EXPECT_EQ(DlgWeb::Instance().currentUrl, "https://shop.example/getstar?uid=777");
    s.app().PressKey(engine::KeyCode::Escape);
    // A page address with a query of its own gets the user id after "&".
    const std::string getStar = s.page.getStarURL;
    s.page.getStarURL = "https://shop.example/getstar?from=app";
    ASSERT_TRUE(s.Click(C("GetStar")));
    EXPECT_EQ(DlgWeb::Instance().currentUrl, "https://shop.example/getstar?from=app&uid=777");
    s.app().PressKey(engine::KeyCode::Escape);
    s.page.getStarURL = getStar;

    // The address page carries both keys; closing it closes this page and the settings page.
    DlgSetting::Instance().SetVisible(true);
    s.page.SetVisible(true);
    ASSERT_TRUE(s.Click(C("GetAdress")));
    EXPECT_EQ(DlgWeb::Instance().currentUrl,
              s.page.shippAddUrl + "?uid=777&deviceCode=" + Global::GetDeviceCode());
    EXPECT_TRUE(s.page.IsVisible());
    EXPECT_TRUE(DlgSetting::Instance().IsVisible());
    s.app().PressKey(engine::KeyCode::Escape);
    EXPECT_FALSE(DlgWeb::Instance().IsVisible());
    EXPECT_FALSE(s.page.IsVisible());
    EXPECT_FALSE(DlgSetting::Instance().IsVisible());

    // Only the address: one button, where the get-star one would stand.
    s.page.needShowGetStar = false;
    ASSERT_TRUE(s.OpenFromHome());
    EXPECT_EQ(s.page.bottomOffset, 460);
    EXPECT_FALSE(s.Shown(C("GetStar")));
    EXPECT_EQ(s.At(C("GetAdress")), glm::vec2(540, -850));
    s.app().PressKey(engine::KeyCode::Escape);  // the back key closes it too
    EXPECT_FALSE(s.page.IsVisible());
    engine::Prefs::DeleteKey("uid");
}

TEST(ServicePage, OwnStarAndDeliverySectionsAndLoggingOutClearsThem) {
    PageRun s;
    ASSERT_TRUE(s.Ready());
    auto& sm = StarManager::Instance();
    StarObject* mine = sm.InstantiateStarAdd(50005, 5.5f, 20, "我的星", "送给你", 4, true, "猎户座");
    ASSERT_TRUE(mine);
    sm.myStar = mine;
    s.page.shippingStatus = 2;
    s.page.shippingInfo = LoginURL::ShippingInfo{"星空证书", kName, kPhone, kAddress, "SF123", "", "运输中"};
    s.page.SetVisible(true);
    auto C = [](const char* p) { return std::string(kContent) + p; };
    EXPECT_TRUE(s.Shown(C("StarInfo")));
    EXPECT_TRUE(s.Shown(C("AddressInfo")));
    const std::string star = s.page.StarInfoText();
    EXPECT_EQ(star, "我的星星：我的星\n\n星星描述：送给你\n\n星星位置：" + Global::RaDecToString2(5.5f, 20) +
                        "\n\n星座：猎户座");
    // Six lines: no carrier line, and the status ends the text.
    EXPECT_EQ(s.page.AddressInfoText(), std::string("商品名称：星空证书\n\n收件人姓名：") + kName +
                                            "\n\n收件人手机号：" + kPhone + "\n\n收件人地址：" + kAddress +
                                            "\n\n快递单号：SF123\n\n物流状态：运输中");
    // The delivery section stands under the own-star one, the caption under both, none on another.
    EXPECT_LT(s.At(C("AddressInfo")).y, s.At(C("StarInfo")).y);
    auto box = [&](const std::string& p) { return engine::ui::RectOf(s.Node(p))->WorldRect(); };
    EXPECT_GT(box(C("StarInfo/Tips3")).yMin(), box(C("AddressInfo/Title3")).yMax());
    EXPECT_GT(box(C("AddressInfo/Tips3")).yMin(), box(C("Title2")).yMax());
    EXPECT_GT(box(C("Title2")).yMin(), box(C("Bottom/Item1")).yMax());
    EXPECT_GT(s.page.bottomOffset, 260);
    EXPECT_EQ(s.At(C("Title2")).y, -700 - s.page.bottomOffset);

    // A record without goods is not shown, whatever its status.
    s.page.shippingInfo->goodsName.clear();
    s.page.SetVisible(true);
    EXPECT_FALSE(s.Shown(C("AddressInfo")));

    // Logging out forgets the record and takes it off the page at once.
    s.page.shippingInfo->goodsName = "星空证书";
    s.page.SetVisible(true);
    ASSERT_TRUE(s.Shown(C("AddressInfo")));
    DlgSetting::Instance().LoginOut();
    EXPECT_EQ(sm.myStar, nullptr);
    EXPECT_FALSE(s.page.shippingInfo.has_value());
    EXPECT_FALSE(s.Shown(C("AddressInfo")));
    EXPECT_FALSE(s.Shown(C("StarInfo")));
}

}  // namespace
