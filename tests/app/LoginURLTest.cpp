// The server client against the loopback server: fields and order, answers, failures, the log.
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "ApiServer.h"
#include "TestSupport.h"
#include "app/base/DebugEx.h"
#include "app/base/Global.h"
#include "app/base/LaunchParams.h"
#include "app/base/LoginURL.h"
#include "engine/core/Log.h"
#include "engine/net/WebClient.h"

namespace {

using Names = std::vector<std::string>;

// Drives the shared web client from the test's own thread, as no app loop polls it here. `done` is
// tested before the first poll, so a condition that already holds returns without polling. After
// 20 s it gives up with false, which the tests turn into a fatal failure through ASSERT_TRUE
// instead of hanging.
template <class F>
bool PumpUntil(F done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        engine::WebClient::Default().Poll();
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Waits until the client has no active request. A grown server.Count() shows only that a request
// arrived, not that its answer was handled here, so tests wait for the count first and then for
// idle before they check callbacks, the log or the absence of a call.
bool PumpIdle() {
    return PumpUntil([] { return engine::WebClient::Default().ActiveCount() == 0; });
}

// Gives each test its own preferences, server and log capture. LoginURL, LaunchParams and the web
// client live as long as the process, so SetUp puts back the state a test before it may have left
// in the first two.
class LoginURLServer : public ::testing::Test {
protected:
    void SetUp() override {
        LoginURL::ServerBase = server.Base();
        LaunchParams::Reset();
        LoginURL::Instance().collectList = {};
        // A test's handler can capture that test's locals by reference, as the one that fills
        // `sys` does; it has to be gone before another test's settings answer could call it.
        LoginURL::Instance().onStarSystem = nullptr;
    }
    void TearDown() override {
        // The address belongs to this fixture's server, which is destroyed right after. With an
        // empty base a later request fails at once instead of going to a dead port.
        LoginURL::ServerBase.clear();
        LaunchParams::Reset();
    }
    // The newest request received, or a default one when there is none, so that a comparison fails
    // instead of calling back() on an empty vector.
    apptest::Received Last() {
        auto all = server.ReceivedAll();
        return all.empty() ? apptest::Received{} : all.back();
    }

    // Built in this order before SetUp, which already needs server.Base(), and destroyed in
    // reverse after TearDown, so the temporary preferences outlast the server.
    apptest::TempPrefs prefs;
    apptest::ApiServer server;
    engine::LogCapture log;
};

TEST_F(LoginURLServer, EveryRequestSendsItsFieldsInOrder) {
    engine::Prefs::SetInt("uid", 4321);
    LaunchParams::setParams("app_channel=huawei&versioncode=21&app_version=2.1.0");
    auto& c = LoginURL::Instance();
    const std::string dev = Global::GetDeviceCode();
    const Names launch{"app_channel", "versioncode", "app_version"};
    // Expected names are `head`, the three launch fields, then `tail`. For the settings request
    // this gives uid, deviceCode, app_channel, versioncode, app_version, lat, lon; the place comes
    // after the launch fields.
    auto with = [&](Names head, Names tail) {
        head.insert(head.end(), launch.begin(), launch.end());
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    struct Step {
        const char* path;
        std::function<void()> send;
        Names fields;
    } steps[] = {
        {"/celvane/system", [&] { c.PostStarSystemAsync(); }, with({"uid", "deviceCode"}, {"lat", "lon"})},
        {"/celvane/satellite", [&] { c.PostSatelliteAsync(nullptr); }, with({"uid", "deviceCode"}, {})},
        {"/celvane/collect", [&] { c.PostSendCollectAsync(1001, "1", nullptr); },
         with({"uid", "deviceCode", "type", "starId"}, {})},
        {"/celvane/collectList", [&] { c.PostSendCollectListAsync(); },
         with({"uid", "deviceCode", "page"}, {})},
        {"/celvane/sendsms", [&] { c.PostSendsmsAsync("13800138000", nullptr); },
         with({"mobile", "uid", "deviceCode"}, {})},
        {"/celvane/login", [&] { c.PostCaptchaAsync("13800138000", "123456", nullptr); },
         with({"mobile", "captcha", "uid", "deviceCode"}, {})},
        {"/celvane/loginOut", [&] { c.PostLoginOutAsync("4321"); }, with({"uid", "deviceCode"}, {})},
    };
    for (auto& s : steps) {
        // Taken before sending, so that the wait below is ended by this step's request and not by
        // an earlier one.
        const size_t before = server.Count();
        s.send();
        ASSERT_TRUE(PumpUntil([&] { return server.Count() > before; })) << s.path;
        // Going idle before the next send keeps the order of arrival equal to the order of the
        // table, which the indexes into `all` below rely on.
        ASSERT_TRUE(PumpIdle());
        const auto r = Last();
        EXPECT_EQ(r.path, s.path);
        EXPECT_EQ(r.Names(), s.fields) << s.path;
        EXPECT_EQ(r.Field("uid"), "4321") << s.path;
        EXPECT_EQ(r.Field("deviceCode"), dev) << s.path;
        EXPECT_EQ(r.Field("app_channel"), "huawei") << s.path;
        EXPECT_EQ(r.Field("versioncode"), "21") << s.path;  // never forced to a desktop value
        EXPECT_EQ(r.contentType, "application/x-www-form-urlencoded") << s.path;
    }
    // The index is the step's place in the table. No place was stored in this test, so 39 and 116
    // are the defaults, and PostSendCollectAsync(1001, "1", ...) sends its first argument as
    // starId and its second as type.
    const auto all = server.ReceivedAll();
    EXPECT_EQ(all[0].Field("lat"), "39");
    EXPECT_EQ(all[0].Field("lon"), "116");
    EXPECT_EQ(all[2].Field("type"), "1");
    EXPECT_EQ(all[2].Field("starId"), "1001");
    EXPECT_EQ(all[3].Field("page"), "0");
    EXPECT_EQ(all[5].Field("captcha"), "123456");
}

// A damaged stored place is never sent: the settings request carries the default place.
TEST_F(LoginURLServer, DamagedStoredPlaceIsNotSent) {
    // Two kinds of damage: NaN is not a number at all, while 1e30 is finite but far beyond 180
    // degrees, so a check for finite values alone would let the longitude through.
    engine::Prefs::SetFloat("latitude", std::numeric_limits<float>::quiet_NaN());
    engine::Prefs::SetFloat("longitude", 1e30f);
    LoginURL::Instance().PostStarSystemAsync();
    ASSERT_TRUE(PumpUntil([&] { return server.Count() == 1; }));
    ASSERT_TRUE(PumpIdle());
    EXPECT_EQ(Last().Field("lat"), "39");
    EXPECT_EQ(Last().Field("lon"), "116");
}

// An app_channel that is present but empty is left out rather than sent as a bare name, and so is
// app_version, which the text lacks.
TEST_F(LoginURLServer, EmptyLaunchParametersAreLeftOutAndUidDefaultsToZero) {
    LaunchParams::setParams("app_channel=&versioncode=9");
    LoginURL::Instance().PostSatelliteAsync(nullptr);
    ASSERT_TRUE(PumpUntil([&] { return server.Count() == 1; }));
    EXPECT_EQ(Last().Names(), (Names{"uid", "deviceCode", "versioncode"}));
    EXPECT_EQ(Last().Field("uid"), "0");
    // With no uid stored, tempUid takes its place, and 0 stands in when neither exists. It is read
    // at each send: the second request carries 77 with no reset in between.
    engine::Prefs::SetInt("tempUid", 77);
    LoginURL::Instance().PostSatelliteAsync(nullptr);
    ASSERT_TRUE(PumpUntil([&] { return server.Count() == 2; }));
    EXPECT_EQ(Last().Field("uid"), "77");
}

TEST_F(LoginURLServer, CollectListKeepsDistinctIdsInFirstSeenOrder) {
    auto& c = LoginURL::Instance();
    server.SetReply("collectList", {200, R"({"code":0,"msg":"","data":[5,3,5,7,3]})"});
    c.PostSendCollectListAsync();
    // Waits for the list rather than the count, because the server can have counted the request
    // before a poll here delivers its answer.
    ASSERT_TRUE(PumpUntil([&] { return !c.collectList.empty(); }));
    EXPECT_EQ(c.collectList, (std::vector<int32_t>{5, 3, 7}));

    // No data: the list stays empty (it was emptied before sending).
    server.SetReply("collectList", {200, R"({"code":0,"msg":"","data":[]})"});
    // The check right after this call runs before any poll, when no answer can have been handled
    // yet, so the emptying must come from the call itself. The check after PumpIdle shows that the
    // empty answer adds nothing.
    c.PostSendCollectListAsync();
    EXPECT_TRUE(c.collectList.empty());
    ASSERT_TRUE(PumpUntil([&] { return server.Count() == 2; }));
    ASSERT_TRUE(PumpIdle());
    EXPECT_TRUE(c.collectList.empty());

    // Log out empties it at once, whatever the server answers.
    c.collectList = {1, 2};
    server.SetReply("loginOut", {500, "oops"});
    c.PostLoginOutAsync("0");
    EXPECT_TRUE(c.collectList.empty());
    ASSERT_TRUE(PumpUntil([&] { return server.Count() == 3; }));
    ASSERT_TRUE(PumpIdle());
}

TEST_F(LoginURLServer, CollectSucceedsOnParsedCodeZero) {
    struct Case {
        const char* answer;
        int status;
        // nullopt means the callback did not run; otherwise this is the value it got. A refusal by
        // the server (false) thus stays distinct from an HTTP error (no call).
        std::optional<bool> result;
    } cases[] = {
        {R"({"code":0,"msg":"ok"})", 200, true},
        {R"({"code": 0, "msg": "ok"})", 200, true},        // blank after the colon
        {R"({"code":1,"msg":"\"code\":0"})", 200, false},  // the text appears only inside the message
        {R"(not json "code":0)", 200, false},
        {R"({"code":0})", 500, std::nullopt},  // HTTP error: no callback
    };
    for (const auto& k : cases) {
        server.SetReply("collect", {k.status, k.answer});
        std::optional<bool> got;
        int calls = 0;
        const size_t before = server.Count();
        LoginURL::Instance().PostSendCollectAsync(7, "2", [&](bool ok) {
            got = ok;
            ++calls;
        });
        ASSERT_TRUE(PumpUntil([&] { return server.Count() > before; }));
        // The callback refers to `got` and `calls` of this pass, so the request has to end before
        // they go out of scope.
        ASSERT_TRUE(PumpIdle());
        EXPECT_EQ(got, k.result) << k.answer;
        // Two calls with the same value would leave `got` looking right, so their number is
        // checked as well.
        EXPECT_LE(calls, 1);
    }
}

TEST_F(LoginURLServer, AnswersReachTheCallbacksAndFailuresLeaveStateAlone) {
    auto& c = LoginURL::Instance();
    // Besides the known settings the answer holds a key the client does not know, which must not
    // make it malformed.
    server.SetReply("system", {200, R"({"code":3,"msg":"m","data":{"aboutUsUrl":"https://a/about","weather":2,
        "shieldGpu":["Mali-400"],"starUpdateVersion":12,"unknownKey":1}})"});
    std::optional<LoginURL::StarSystem> sys;
    c.onStarSystem = [&](const LoginURL::StarSystem& s) { sys = s; };
    c.PostStarSystemAsync();
    ASSERT_TRUE(PumpUntil([&] { return sys.has_value(); }));
    EXPECT_EQ(sys->code, 3);  // handed over whatever its code
    EXPECT_EQ(sys->data.aboutUsUrl, "https://a/about");
    EXPECT_EQ(sys->data.shieldGpu, (std::vector<std::string>{"Mali-400"}));
    EXPECT_EQ(sys->data.starUpdateVersion, 12);

    server.SetReply("login", {200, R"({"code":0,"msg":"","data":{"uid":99,"starId":5,"shippingStatus":1,
        "starInfo":{"mag":"5.1","starName":"Mine","ra":10.5,"dec":-20.25},"collect":[1,2]}})"});
    std::optional<LoginURL::Login> login;
    c.PostCaptchaAsync("13800138000", "246810", [&](const LoginURL::Login& l) { login = l; });
    ASSERT_TRUE(PumpUntil([&] { return login.has_value(); }));
    EXPECT_EQ(login->data.uid, 99);
    ASSERT_TRUE(login->data.starInfo);
    EXPECT_EQ(login->data.starInfo->starName, "Mine");
    EXPECT_DOUBLE_EQ(login->data.starInfo->dec, -20.25);
    // The answer has no shippingInfo, and that shows as an empty member rather than a record of
    // defaults; like starInfo, it has to be tested before it is read.
    EXPECT_FALSE(login->data.shippingInfo);

    // Malformed answers and transport failures: no callback, the list untouched.
    c.collectList = {4};
    int calls = 0;
    // Here HTTP succeeds but the code is text where a number belongs, so the answer is dropped
    // while parsing; the 404 below fails earlier, by its status.
    server.SetReply("sendsms", {200, R"({"code":"zero"})"});
    server.SetReply("satellite", {404, "missing"});
    c.PostSendsmsAsync("13800138000", [&](const LoginURL::Sendsms&) { ++calls; });
    c.PostSatelliteAsync([&](const std::string&) { ++calls; });
    c.PostSendCollectAsync(4, "2", [&](bool) { ++calls; });
    server.SetReply("collect", {500, ""});
    // The count runs over the whole test: the settings and login requests above plus the three
    // just sent make 5.
    ASSERT_TRUE(PumpUntil([&] { return server.Count() == 5; }));
    ASSERT_TRUE(PumpIdle());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(c.collectList, (std::vector<int32_t>{4}));
}

// Two ways to fail without an answer. With no address no request is started, so the active count
// is 0 without a poll and the log has one line; with an address where the connection fails, the
// request ends while polling and the log names its path. Neither runs the callback.
TEST_F(LoginURLServer, NoServerAddressFailsAtOnce) {
    LoginURL::ServerBase.clear();
    int calls = 0;
    LoginURL::Instance().PostSatelliteAsync([&](const std::string&) { ++calls; });
    EXPECT_EQ(engine::WebClient::Default().ActiveCount(), 0u);
    EXPECT_EQ(log.Count("no server address"), 1);
    LoginURL::ServerBase = "http://127.0.0.1:1";  // nothing listens there
    LoginURL::Instance().PostSatelliteAsync([&](const std::string&) { ++calls; });
    ASSERT_TRUE(PumpIdle());
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(log.Contains("/celvane/satellite: "));
}

TEST_F(LoginURLServer, NoSecretReachesTheLog) {
    using namespace apptest::account;
    // Stored so that the requests carry it as uid, and returned by the login answer too; it has to
    // match the "8642" in the list of secrets below.
    engine::Prefs::SetInt("uid", 8642);
    // kCode is spliced in without quotes and so travels as a JSON number. The callback compares
    // std::to_string of the parsed value with it, which works only for digits with no leading
    // zero.
    server.SetReply("sendsms",
                    {200, std::string(R"({"code":0,"msg":"sent","data":{"captcha":)") + kCode + "}}"});
    server.SetReply(
        "login", {200, std::string(R"({"code":0,"msg":"welcome","data":{"uid":8642,
        "shippingInfo":{"name":")") +
                           kName + R"(","mobile":")" + kPhone + R"(","address":")" + kAddress + R"("}}})"});
    int done = 0;
    auto& c = LoginURL::Instance();
    c.PostSendsmsAsync(kPhone,
                       [&](const LoginURL::Sendsms& s) { done += std::to_string(s.data.captcha) == kCode; });
    c.PostCaptchaAsync(kPhone, kCode, [&](const LoginURL::Login&) { ++done; });
    c.PostSendCollectAsync(3, "1", [&](bool) { ++done; });
    // The SMS callback adds 1 only if the captcha came through parsing intact, so reaching 3 shows
    // that the secrets really passed through the client before the log is searched.
    ASSERT_TRUE(PumpUntil([&] { return done == 3; }));
    for (const auto& line : log.lines()) {
        for (const char* secret : {kPhone, kCode, "8642", kName, kAddress})
            EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
    }
    // The search above would pass on an empty log as well; these lines prove that the requests and
    // answers were logged.
    EXPECT_TRUE(log.Contains("/celvane/sendsms: code=0 msg=sent"));
    EXPECT_TRUE(log.Contains("登录:code=0 msg=welcome"));
    EXPECT_TRUE(log.Contains("请求URL: "));
}

// Answers reach the log as bounded, printable excerpts: a 3 MB line, raw binary, a huge
// message field; valid UTF-8 stays readable.
TEST_F(LoginURLServer, AnswersReachTheLogAsBoundedPrintableExcerpts) {
    std::string binary;
    // 4096 / 256 = 16 rounds of every byte value, so zero, the control characters and bytes that
    // are not valid UTF-8 all occur.
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>(i % 256);
    const std::string big =
        "{\"code\":0,\"msg\":\"" + std::string(3u << 20, 'x') + "\"}";  // within the size limit
    server.SetReply("system", {200, big});
    server.SetReply("loginOut", {200, binary});
    server.SetReply("collectList", {200, "收藏 \x01\x02\xff\xfe ok"});
    // The login line in the log quotes the parsed msg field, so a long message has to be cut there
    // too, apart from any cut of the raw answer.
    server.SetReply("login", {200, "{\"code\":0,\"msg\":\"" + std::string(100000, 'm') + "\"}"});
    auto& c = LoginURL::Instance();
    c.PostStarSystemAsync();
    c.PostLoginOutAsync("");
    c.PostSendCollectListAsync();
    c.PostCaptchaAsync("1", "2", nullptr);
    ASSERT_TRUE(PumpUntil([&] { return server.Count() == 4; }));
    ASSERT_TRUE(PumpIdle());
    for (const auto& line : log.lines()) {
        EXPECT_LT(line.text.size(), 1000u) << line.text.substr(0, 200);
        // The unsigned type matters: where char is signed, the bytes of valid UTF-8 text, 0x80 and
        // up, would be negative and fail the comparison with 0x20.
        for (unsigned char ch : line.text) EXPECT_TRUE(ch >= 0x20 || ch == '\n') << int(ch);
    }
    // The excerpt still states the full length of the answer: 17 bytes before the message, 3145728
    // of 'x' and 2 after it make "(3145747 bytes)".
    EXPECT_TRUE(log.Contains("(" + std::to_string(big.size()) + " bytes)"));
    EXPECT_TRUE(log.Contains("(4096 bytes)"));
    // Valid characters stay as they are, while each control or invalid byte becomes four visible
    // characters, a backslash, an x and two hex digits; hence the doubled backslashes here.
    EXPECT_TRUE(log.Contains("收藏列表:收藏 \\x01\\x02\\xff\\xfe ok"));
}

TEST(LoginURLPure, FullUrlAndColouredLines) {
    using VorelWebRequestExtensions::GetFullUrl;
    // The fields of a POST are shown as if they were a query; a GET address or an empty body
    // leaves the address unchanged.
    EXPECT_EQ(GetFullUrl("POST", "http://h/p", "a=1&b=2"), "http://h/p?a=1&b=2");
    EXPECT_EQ(GetFullUrl("GET", "http://h/p", "a=1"), "http://h/p");
    EXPECT_EQ(GetFullUrl("POST", "http://h/p", ""), "http://h/p");
    EXPECT_EQ(GetFullUrl("POST", "http://h/p", "a=1&b"), "http://h/p?a=1&");  // a skipped last piece
    // Values are masked by field name: mobile, captcha and uid become ***, while x is shown. Its
    // '+' turns into %20 and its existing percent escapes are kept.
    EXPECT_EQ(GetFullUrl("POST", "http://h/p", "mobile=139&captcha=1&uid=5&x=%E5%A4%A9+1"),
              "http://h/p?mobile=***&captcha=***&uid=***&x=%E5%A4%A9%201");
    // Each channel is scaled to 0..255 and written as two hex digits: 0.92156863 * 255 is 235, or
    // EB, and 0.015686275 * 255 is 4, or 04.
    EXPECT_EQ(DebugEx::Format("abc", {1.0f, 0.92156863f, 0.015686275f, 1.0f}),
              "<color=#FFEB04FF>abc</color>");
    // Channels are clamped first, 2 to FF and -1 to 00; 0.5 * 255 is 127.5, which rounds to 128,
    // or 80.
    EXPECT_EQ(DebugEx::ColorHex({2.0f, -1.0f, 0.5f, 0.0f}), "FF008000");
    EXPECT_EQ(LoginURL::DistinctIds({5, 3, 5, 7, 3}), (std::vector<int32_t>{5, 3, 7}));
}

// A number past the type it is read into is malformed, never wrapped: nlohmann turned 2^64 - 1
// into -1 and 2^63 into INT64_MIN on the way to int64_t, so such a code or id was taken as a
// small one.
TEST(LoginURLPure, WholeNumbersPastTheirTypeAreMalformed) {
    struct Case {
        const char* value;
        std::optional<int> code;  // nullopt: the answer is malformed
    } cases[] = {{"0", 0},
                 {"-7", -7},
                 {"2147483647", 2147483647},
                 {"-2147483648", INT32_MIN},
                 {"2147483648", std::nullopt},
                 {"4294967296", std::nullopt},
                 {"9223372036854775808", std::nullopt},
                 {"18446744073709551615", std::nullopt},
                 {"1.5", std::nullopt}};
    for (const auto& c : cases) {
        const auto sms = LoginURL::ParseSendsms(std::string(R"({"code":)") + c.value + "}");
        EXPECT_EQ(sms ? std::optional<int>(sms->code) : std::nullopt, c.code) << c.value;
        // The value follows a valid 3: one bad id makes the whole list malformed instead of merely
        // shortening it.
        const auto list = LoginURL::ParseCollectList(std::string(R"({"code":0,"data":[3,)") + c.value + "]}");
        EXPECT_EQ(list.has_value(), c.code.has_value()) << c.value;
        // Comparing an empty optional with 0 gives false, so malformed codes are expected to count
        // as failure and only "0" as success. Wrapping would show here: 4294967296 is 2^32, whose
        // low 32 bits are all zero, so cut to 32 bits it would pass for success.
        EXPECT_EQ(LoginURL::CollectSucceeded(std::string(R"({"code":)") + c.value + "}"), c.code == 0)
            << c.value;
    }
    EXPECT_FALSE(LoginURL::CollectSucceeded(R"({"code":18446744073709551616})"));  // 2^64: a fraction's kind
}

}  // namespace
