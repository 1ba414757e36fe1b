// The user-named stars: the cache's byte layout and its bounds, the merge, the freshness stamp,
// and the whole app against the loopback server: downloaded, placed, shown again offline from the
// cache alone, and kept through every failure of the server.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "ApiServer.h"
#include "TestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Prefs.h"
#include "net/CacheFile.h"
#include "net/StarDataStorage.h"
#include "sky/SkyMath.h"
#include "sky/StarManager.h"

namespace {

using Item = StarDataStorage::DataItem;

using apptest::Base64;

Item Id(int32_t id) {
    Item s;
    s.id = id;
    return s;
}

std::vector<int32_t> Ids(const std::vector<Item>& v) {
    std::vector<int32_t> ids;
    for (auto& s : v) ids.push_back(s.id);
    return ids;
}

TEST(UserStarCache, LayoutBlocksAndBounds) {
    const std::vector<Item> stars{{5, 1.5, -20.25, 4.5, "猎户座", "参宿", "描述"}, {7, 0, 0, 6, "", "", ""}};
    const std::string bytes = StarDataStorage::Encode(stars);
    EXPECT_EQ(StarDataStorage::Decode(bytes), stars);
    // The record's layout: count, id, three doubles, three texts, the flag.
    EXPECT_EQ(bytes.size(), 4 + (4 + 24 + 1 + 9 + 1 + 6 + 1 + 6 + 1) + (4 + 24 + 3 + 1));
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x02\x00\x00\x00", 4));

    // Blocks follow each other; a count of 0 or below adds nothing.
    CacheFile::Writer zero, negative;
    zero.Int32(0);
    negative.Int32(-3);
    const std::string two = StarDataStorage::Encode({stars[0]}) + zero.Bytes() + negative.Bytes() +
                            StarDataStorage::Encode({stars[1], stars[0]});
    EXPECT_EQ(Ids(StarDataStorage::Decode(two)), (std::vector<int32_t>{5, 7, 5}));
    EXPECT_TRUE(StarDataStorage::Decode("").empty());

    // A long text's length takes two bytes.
    CacheFile::Writer w;
    w.Text(std::string(300, 'x'));
    EXPECT_EQ(w.Bytes().substr(0, 2), "\xAC\x02");

    // Damage: a count beyond the bytes, a text running past the end, a file cut short.
    CacheFile::Writer huge;
    huge.Int32(0x7FFFFFFF);
    std::string longText = bytes;
    longText[4 + 4 + 24] = '\x7F';  // the first text claims 127 bytes
    // A position or magnitude that is not a number (as fuzzing found: all-0xFF bytes).
    std::string nanRa = bytes, infMag = bytes;
    nanRa.replace(4 + 4, 8, std::string(8, '\xFF'));
    const double inf = std::numeric_limits<double>::infinity();
    infMag.replace(4 + 4 + 16, 8, std::string(reinterpret_cast<const char*>(&inf), 8));
    for (const std::string& bad :
         {huge.Bytes(), longText, bytes.substr(0, bytes.size() - 1), std::string("\x01"), nanRa, infMag})
        EXPECT_THROW(StarDataStorage::Decode(bad), CacheFile::Damaged);
}

TEST(UserStarCache, MergesByIdAndStampsInUtc) {
    apptest::TempPrefs prefs;
    engine::Paths::SetDataDir(prefs.dir());
    apptest::FixedClock clock(apptest::D(2025, 3, 10, 8));
    auto root = [](std::vector<Item> v) {
        StarDataStorage::UserStarRoot r;
        r.data = StarDataStorage::Data{std::move(v)};
        return r;
    };
    StarDataStorage::SaveStarDataToBinary(root({Id(7), Id(3)}));
    EXPECT_EQ(engine::Prefs::GetInt("maxStarId"), 7);
    StarDataStorage::SaveStarDataToBinary(root({Id(5), Id(7), Id(5)}));
    auto got = StarDataStorage::LoadStarDataFromBinary();
    ASSERT_TRUE(got && got->data);
    EXPECT_EQ(Ids(got->data->allStar), (std::vector<int32_t>{7, 3, 5, 5}));
    EXPECT_EQ(engine::Prefs::GetInt("maxStarId"), 7);
    // An empty download changes nothing.
    StarDataStorage::SaveStarDataToBinary(root({}));
    EXPECT_EQ(StarDataStorage::LoadStarDataFromBinary()->data->allStar.size(), 4u);

    // Freshness: seven days, not a stamp in the future, not local text, not a damaged file.
    struct Case {
        const char* stamp;
        bool fresh;
    } cases[] = {
        {"2025-03-04T08:00:00Z", true},  {"2025-03-03T08:00:01Z", true}, {"2025-03-03T08:00:00Z", false},
        {"2025-03-11T08:00:00Z", false}, {"2025/3/9 8:00:00", false},    {"", false},
    };
    for (const auto& c : cases) {
        engine::Prefs::SetString("lastTimeGetStar2", c.stamp);
        EXPECT_EQ(StarDataStorage::HasValidLocalData(), c.fresh) << c.stamp;
    }
    engine::Prefs::SetString("lastTimeGetStar2", "2025-03-09T08:00:00Z");
    ASSERT_TRUE(StarDataStorage::HasValidLocalData());
    std::ofstream(StarDataStorage::StarDataPath(), std::ios::binary) << std::string("\xFF\xFF\xFF\x7F", 4);
    EXPECT_FALSE(StarDataStorage::HasValidLocalData());
    EXPECT_FALSE(StarDataStorage::LoadStarDataFromBinary().has_value());
    std::filesystem::remove(StarDataStorage::StarDataPath());
    EXPECT_FALSE(StarDataStorage::HasValidLocalData());
    engine::Paths::SetDataDir({});
}

TEST(UserStarCache, Base64OrPlain) {
    EXPECT_EQ(DecodeBase64(Base64("{\"a\":1}")), "{\"a\":1}");
    EXPECT_EQ(DecodeBase64(Base64("ab")), "ab");
    for (const char* bad : {"{\"code\":0}", "abc", "ab=c", "", "a==="})
        EXPECT_FALSE(DecodeBase64(bad)) << bad;
}

// Found by fuzzing: an id outside int (or a fraction) was converted regardless, which is undefined.
// Such a value is skipped like a wrong type; whole and in-range ones are read as before.
TEST(UserStarCache, AnswerIdsOutsideTheirTypeAreSkipped) {
    struct Case {
        const char* id;
        int32_t read;  // 0: skipped, the default kept
    } cases[] = {{"7", 7},          {"-7", -7},         {"7.9", 7},        {"2147483647", 2147483647},
                 {"2147483648", 0}, {"-2147483649", 0}, {"1.11111e59", 0}, {"18446744073709551615", 0},
                 {"-1e300", 0},     {"\"7\"", 0}};
    for (const auto& c : cases) {
        const auto root = StarDataStorage::ParseRoot(std::string(R"({"code":0,"data":{"allStar":[{"id":)") +
                                                     c.id + R"(,"ra":1.5}]}})");
        ASSERT_TRUE(root && root->data && root->data->allStar.size() == 1) << c.id;
        EXPECT_EQ(root->data->allStar[0].id, c.read) << c.id;
        EXPECT_EQ(root->data->allStar[0].ra, 1.5) << c.id;
    }
}

const char* kStarsJson =
    R"({"code":0,"msg":"","data":{"allStar":[{"id":101,"ra":5.5,"dec":20.0,"mag":4,"constellation":"金牛座",
    "starName":"北辰一","starDesc":"给你"},{"id":102,"ra":0,"dec":0,"mag":5,"starName":"零点星"}]}})";

struct StarsRun {
    explicit StarsRun(const std::string& dataDir, const std::string& server = "") {
        engine::testing::AppOptions o;
        o.dataDir = dataDir;
        o.server = server;
        StarManager::UserStarFinish = false;  // class-wide: left set by an earlier run
        run = std::make_unique<apptest::AppRun>(o);
    }
    engine::testing::App& app() { return *run->app; }
    bool UntilFinished() {
        for (int i = 0; i < 4000; ++i) {
            if (apptest::StartedUp() && StarManager::UserStarFinish) return true;
            app().Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> n;
        for (auto* s : StarManager::Instance().StarsAdd) n.push_back(s->name);
        return n;
    }
    std::unique_ptr<apptest::AppRun> run;
};

// The two stars of the answer placed at their ra/dec within 1'.
void ExpectPlaced() {
    auto& sm = StarManager::Instance();
    const double want[][2] = {{5.5, 20.0}, {0, 0}};
    ASSERT_EQ(sm.StarsAdd.size(), 2u);
    for (size_t i = 0; i < sm.StarsAdd.size(); ++i) {
        const StarObject* so = sm.StarsAdd[i];
        EXPECT_NEAR(so->ra, want[i][0], 1.0 / 60 / 15);
        EXPECT_NEAR(so->dec, want[i][1], 1.0 / 60);
        EXPECT_LT(skymath::AngleDeg(so->trans->position(), sm.GetPosByRaDec(want[i][0], want[i][1])),
                  1.0 / 60);
    }
}

TEST(UserStars, DownloadedPlacedAndShownOfflineFromTheCache) {
    engine::testing::TempDir data("orvanta-user-stars");
    const std::vector<std::string> both{"北辰一", "零点星"};
    apptest::ApiServer server;
    server.SetReply("/celvane/getStar", {200, Base64(kStarsJson)});
    {
        StarsRun s(data.path(), server.Base());
        ASSERT_TRUE(s.app().ok());
        ASSERT_TRUE(s.UntilFinished());
        EXPECT_EQ(s.Names(), both);
        ExpectPlaced();
        EXPECT_EQ(engine::Prefs::GetInt("maxStarId"), 102);
        const std::string stamp = engine::Prefs::GetString("lastTimeGetStar2");
        EXPECT_EQ(stamp.substr(0, 15), "2025-01-01T12:0") << stamp;  // UTC, a few seconds in
        EXPECT_EQ(stamp.back(), 'Z');
        ASSERT_EQ(server.CountOf("/celvane/getStar"), 1u);
        const auto q = server.ReceivedAll().back();
        EXPECT_EQ(q.Field("starid"), "0");
        EXPECT_NE(q.Field("deviceCode"), "<absent>");
    }
    {
        // Offline, the next day: the cache alone, each star where it was.
        StarsRun s(data.path());
        ASSERT_TRUE(s.UntilFinished());
        EXPECT_EQ(s.Names(), both);
        ExpectPlaced();
    }
    EXPECT_EQ(server.CountOf("/celvane/getStar"), 1u);
}

TEST(UserStars, EveryFailedDownloadKeepsTheOldCache) {
    engine::testing::TempDir data("orvanta-user-stars");
    apptest::ApiServer server;
    server.SetReply("/celvane/getStar", {200, kStarsJson});  // plain JSON this time
    {
        StarsRun s(data.path(), server.Base());
        ASSERT_TRUE(s.UntilFinished());
        ASSERT_EQ(s.Names().size(), 2u);
    }
    const auto path = std::filesystem::path(data.path()) / "user_star_data.bin";
    std::string before;
    {
        std::ifstream in(path, std::ios::binary);
        before.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_FALSE(before.empty());
    for (const auto& c : apptest::FailedDownloads(kStarsJson)) {
        server.SetReply("/celvane/getStar", c.reply);
        // A stale stamp, so that every run asks.
        engine::Paths::SetDataDir(data.path());
        engine::Prefs::Close();
        engine::Prefs::SetString("lastTimeGetStar2", "2024-01-01T00:00:00Z");
        engine::Prefs::Save();
        engine::Prefs::Close();
        const size_t asked = server.CountOf("/celvane/getStar");
        StarsRun s(data.path(), server.Base());
        ASSERT_TRUE(s.UntilFinished()) << c.what;
        EXPECT_EQ(server.CountOf("/celvane/getStar"), asked + 1) << c.what;
        EXPECT_EQ(s.Names().size(), 2u) << c.what;
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before) << c.what;
        EXPECT_EQ(engine::Prefs::GetInt("maxStarId"), 102) << c.what;
    }
}

TEST(UserStars, AnOfflineStartSaysSoOnceWithoutAnError) {
    // Offline is a normal way to run: a first start without a server or caches logs one line
    // about the stars it cannot fetch, and no error.
    engine::testing::TempDir data("orvanta-user-stars");
    engine::LogCapture log;
    {
        StarsRun s(data.path());
        ASSERT_TRUE(s.UntilFinished());
        s.app().Step(30);
        EXPECT_TRUE(s.Names().empty());
    }
    for (const auto& line : log.lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    EXPECT_EQ(log.Count("User-named stars: no server address is set (offline) and no cache yet"), 1);
    EXPECT_EQ(log.Count("星星数据文件不存在"), 0);
}

}  // namespace
