// The special stars: the cache's byte layout and bounds, the merge, the picture names, and the
// whole app against the loopback server: the install prompt, the download, the stars in the sky
// with their pictures, the versions, a restart offline from the caches alone, every failure of
// the server, a second update in one run, a clear during a pass and satellites that never load.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "ApiServer.h"
#include "TestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Prefs.h"
#include "engine/render/Image.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "net/CacheFile.h"
#include "net/DlgVIP.h"
#include "net/VipStarData.h"
#include "sky/SkyMath.h"
#include "sky/StarManager.h"
#include "sky/VipStarDataProcessor.h"
#include "ui/home/DlgPopWindow.h"
#include "view/DlgCloseCamera.h"

namespace {

using Storage = VipStarDataStorage;

VipStarItem Item(int32_t id, int32_t starId = 0) {
    VipStarItem s;
    s.id = id;
    s.starId = starId;
    return s;
}

std::vector<int32_t> Ids(const std::vector<VipStarItem>& v) {
    std::vector<int32_t> ids;
    for (auto& s : v) ids.push_back(s.id);
    return ids;
}

std::string FileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(VipStarCache, LayoutOneBlockAndBounds) {
    VipStarItem a{7, 100001, 5.5, -20.25, 3.5, "t", "猎户座", "新星", "描述", 42, "https://h/p/a.png", 1};
    const std::string bytes = Storage::Encode({a, Item(9)});
    EXPECT_EQ(Storage::Decode(bytes), (std::vector<VipStarItem>{a, Item(9)}));
    // count; id, starId, three doubles, four texts, dataId, a text, starType.
    EXPECT_EQ(bytes.size(), 4 + (8 + 24 + 2 + 10 + 7 + 7 + 4 + 18 + 4) + (8 + 24 + 4 + 4 + 1 + 4));
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x02\x00\x00\x00", 4));

    // One block only: what follows it is ignored; an empty file is an empty list.
    EXPECT_EQ(Ids(Storage::Decode(bytes + Storage::Encode({Item(3)}))), (std::vector<int32_t>{7, 9}));
    EXPECT_TRUE(Storage::Decode("").empty());
    CacheFile::Writer negative;
    negative.Int32(-4);
    EXPECT_TRUE(Storage::Decode(negative.Bytes()).empty());

    // Damage: a count beyond the bytes, a text past the end, a file cut short anywhere.
    CacheFile::Writer huge;
    huge.Int32(0x7FFFFFFF);
    std::string longText = bytes;
    longText[4 + 8 + 24] = '\x7F';
    EXPECT_THROW(Storage::Decode(huge.Bytes()), CacheFile::Damaged);
    EXPECT_THROW(Storage::Decode(longText), CacheFile::Damaged);
    for (size_t cut = 1; cut < bytes.size(); cut += 7)
        EXPECT_THROW(Storage::Decode(bytes.substr(0, cut)), CacheFile::Damaged) << cut;
    // A position that is not a number is damage too (all-0xFF bytes, as fuzzing found in the
    // user-star cache of the same layout).
    std::string nanDec = bytes;
    nanDec.replace(4 + 8 + 8, 8, std::string(8, '\xFF'));
    EXPECT_THROW(Storage::Decode(nanDec), CacheFile::Damaged);
}

TEST(VipStarCache, MergeKeepsOrReplacesById) {
    apptest::TempPrefs prefs;
    engine::Paths::SetDataDir(prefs.dir());
    auto root = [](std::vector<VipStarItem> v) {
        VipStarRoot r;
        r.data = std::move(v);
        return r;
    };
    VipStarItem old9 = Item(9), new9 = Item(9);
    old9.starName = "旧";
    new9.starName = "新";
    ASSERT_TRUE(Storage::SaveVipStarDataToBinary(root({old9, Item(3)})));
    ASSERT_TRUE(Storage::SaveVipStarDataToBinary(root({Item(8), new9})));
    auto got = Storage::LoadVipStarDataFromBinary();
    ASSERT_TRUE(got && got->data);
    EXPECT_EQ(Ids(*got->data), (std::vector<int32_t>{9, 3, 8}));
    EXPECT_EQ(got->data->front().starName, "旧");
    EXPECT_EQ(engine::Prefs::GetInt("maxVipStarId"), 9);
    // A new version: the server's record of an id takes the cached one's place.
    ASSERT_TRUE(Storage::SaveVipStarDataToBinary(root({new9, Item(12)}), true));
    got = Storage::LoadVipStarDataFromBinary();
    EXPECT_EQ(Ids(*got->data), (std::vector<int32_t>{9, 3, 8, 12}));
    EXPECT_EQ(got->data->front().starName, "新");
    EXPECT_EQ(engine::Prefs::GetInt("maxVipStarId"), 12);
    // An empty list touches nothing; a damaged cache does not load.
    const std::string before = FileText(Storage::VipStarDataPath());
    EXPECT_TRUE(Storage::SaveVipStarDataToBinary(root({})));
    EXPECT_EQ(FileText(Storage::VipStarDataPath()), before);
    std::ofstream(Storage::VipStarDataPath(), std::ios::binary) << std::string("\xFF\xFF\xFF\x7F", 4);
    EXPECT_FALSE(Storage::LoadVipStarDataFromBinary().has_value());
    engine::Paths::SetDataDir({});
}

// Every whole field of a record (id, starId, dataId, starType) keeps its default for a value
// past int32_t, which was wrapped before (2^64 - 1 read as -1); a fraction is cut toward zero.
TEST(VipStarCache, AnswerNumbersOutsideTheirTypeAreSkipped) {
    struct Case {
        const char* value;
        int32_t read;  // 0: skipped, the default kept
    } cases[] = {{"9", 9},
                 {"-9", -9},
                 {"2147483647.5", 2147483647},
                 {"-2147483648.9", INT32_MIN},
                 {"2147483648", 0},
                 {"-2147483649", 0},
                 {"4294967297", 0},
                 {"18446744073709551615", 0},
                 {"1e300", 0}};
    for (const auto& c : cases) {
        std::string record = R"({"ra":2.5,"id":V,"starId":V,"dataId":V,"starType":V})";
        for (size_t at; (at = record.find('V')) != std::string::npos;) record.replace(at, 1, c.value);
        const auto root = Storage::ParseRoot(R"({"code":0,"data":[)" + record + "]}");
        ASSERT_TRUE(root && root->data && root->data->size() == 1) << c.value;
        const VipStarItem& s = root->data->front();
        EXPECT_EQ(std::vector<int32_t>({s.id, s.starId, s.dataId, s.starType}),
                  std::vector<int32_t>(4, c.read))
            << c.value;
        EXPECT_EQ(s.ra, 2.5) << c.value;
    }
}

TEST(VipStarPictures, AddressesNamesAndTypes) {
    struct Case {
        const char* url;
        bool picture;
    } cases[] = {
        {"https://h/a/b.png", true},
        {"https://h/a/B.JPG", true},
        {"https://h/a/b.jpeg", true},
        {"https://h/a/b.png?x=1", true},
        {"https://h/a/b.jpg#top", true},
        {"https://h/a/b.gif", false},
        {"https://h/a/.png", false},
        {"https://h/a/", false},
        {"https://h/a/b.png.exe", false},
        {"https://h/a?f=b.png", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(VipStarDataProcessor::IsPictureAddress(c.url), c.picture) << c.url;
    // Names: from the whole address, our own characters only, distinct for addresses that share
    // their last part.
    const std::string a = VipStarDataProcessor::PictureFileName("https://h/x/../../etc/p.png");
    const std::string b = VipStarDataProcessor::PictureFileName("https://k/etc/p.png");
    EXPECT_NE(a, b);
    EXPECT_EQ(a, VipStarDataProcessor::PictureFileName("https://h/x/../../etc/p.png"));
    EXPECT_EQ(a.size(), 32u + 4u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), 32u);
    EXPECT_TRUE(a.ends_with(".png"));

    EXPECT_EQ(VipStarDataProcessor::GetStarTypeDescription(1), "恒星");
    EXPECT_EQ(VipStarDataProcessor::GetStarTypeDescription(12), "地球卫星");
    for (int t : {0, 13, -1}) EXPECT_EQ(VipStarDataProcessor::GetStarTypeDescription(t), "未知类型") << t;
}

std::string Png(int w, int h) {
    engine::Image img;
    img.width = w;
    img.height = h;
    img.rgba.assign(size_t(w) * h * 4, 200);
    const auto bytes = engine::EncodePng(img);
    return std::string(bytes.begin(), bytes.end());
}

// One new star with a picture, one at 0/0 without, a re-skin of catalogue star 10, a second
// record of a starId (ignored), a GIF address (never fetched) and a picture too large to take.
std::string StarsJson(const std::string& base, const std::string& name = "新星一") {
    return R"({"code":0,"msg":"","data":[
        {"id":11,"starId":100001,"ra":5.5,"dec":20.0,"mag":3,"starName":")" +
           name + R"(","starDesc":"说明","imgUrl":")" + base + R"(/img/one.png","starType":1},
        {"id":12,"starId":100002,"ra":0,"dec":0,"mag":4,"starName":"零点","starType":13},
        {"id":13,"starId":10,"starName":"改名星","imgUrl":")" +
           base + R"(/img/one.png","starType":1},
        {"id":14,"starId":100001,"ra":1,"dec":1,"starName":"重复"},
        {"id":15,"starId":100003,"ra":12,"dec":-30,"starName":"动图","imgUrl":")" +
           base + R"(/img/a.gif"},
        {"id":16,"starId":100004,"ra":18,"dec":60,"starName":"大图","imgUrl":")" +
           base + R"(/img/big.png"}]})";
}

struct VipRun {
    apptest::ApiServer& server;
    std::unique_ptr<apptest::AppRun> run;
    DlgPopWindow& pop = DlgPopWindow::Instance();

    VipRun(apptest::ApiServer& s, const std::string& dataDir, bool online = true, int version = 3)
        : server(s) {
        server.SetReply("system", {200, R"({"code":0,"msg":"","data":{"openLogin":1,"starUpdateVersion":)" +
                                            std::to_string(version) + "}}"});
        StarManager::SatelliteInitFinish = false;  // class-wide: left set by an earlier run
        engine::testing::AppOptions o;
        o.dataDir = dataDir;
        if (online) o.server = server.Base();
        run = std::make_unique<apptest::AppRun>(o);
        DlgPopWindow::SetPopupInterval(0.2f);  // the failure message soon after the prompt
    }
    ~VipRun() { DlgPopWindow::SetPopupInterval(interval); }
    float interval = DlgPopWindow::PopupInterval();
    engine::testing::App& app() { return *run->app; }
    template <class F>
    bool Until(F done, int frames = 4000) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            app().Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    bool PromptShown() const { return pop.Current() && pop.Current()->ButtonName == "安装"; }
    bool Install() {
        if (!Until([&] { return PromptShown(); })) return false;
        return pop.UIAsset && apptest::ClickOn(app(), pop.UIAsset->transform()->Find("BG/OK"));
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> n;
        for (auto* s : VipStarDataProcessor::Instance().StarsAdd) n.push_back(s->name);
        return n;
    }
    StarObject* Find(const std::string& name) const {
        for (auto* s : VipStarDataProcessor::Instance().StarsAdd)
            if (s->name == name) return s;
        return nullptr;
    }
    // The new stars of StarsJson at their ra/dec within 1', 0/0 included, in the scene's list.
    void ExpectPlaced() const {
        auto& sm = StarManager::Instance();
        const struct {
            const char* name;
            double ra, dec;
        } where[] = {{"新星一", 5.5, 20}, {"零点", 0, 0}, {"动图", 12, -30}, {"大图", 18, 60}};
        for (const auto& w : where) {
            StarObject* so = Find(w.name);
            ASSERT_TRUE(so && so->trans) << w.name;
            EXPECT_LT(skymath::AngleDeg(so->trans->position(), sm.GetPosByRaDec(w.ra, w.dec)), 1.0 / 60)
                << w.name;
            EXPECT_NE(std::find(sm.Stars.begin(), sm.Stars.end(), so), sm.Stars.end()) << w.name;
        }
    }
    bool Placed(size_t n) {
        const bool ok = Until([&] {
            return VipStarDataProcessor::Instance().StarsAdd.size() == n &&
                   !VipStarDataUpdater::Instance().isUpdating();
        });
        if (!ok)
            ADD_FAILURE() << "placed " << VipStarDataProcessor::Instance().StarsAdd.size() << " of " << n
                          << (VipStarDataUpdater::Instance().isUpdating() ? ", still updating" : "");
        return ok;
    }
};

void Serve(apptest::ApiServer& server) {
    server.SetReply("/celvane/expand", {200, apptest::Base64(StarsJson(server.Base()))});
    server.SetReply("/img/one.png", {200, Png(8, 4)});
    server.SetReply("/img/a.gif", {200, "GIF89a"});
    server.SetReply("/img/big.png", {200, Png(4097, 1)});
}

const std::vector<std::string> kPlaced{"新星一", "零点", "动图", "大图"};

TEST(VipStars, InstalledPlacedPicturedAndShownOfflineFromTheCaches) {
    engine::testing::TempDir data("orvanta-vip-stars");
    apptest::ApiServer server;
    Serve(server);
    const auto folder = std::filesystem::path(data.path()) / "DownloadedImages";
    {
        VipRun v(server, data.path());
        ASSERT_TRUE(v.app().ok());
        ASSERT_TRUE(apptest::StartUp(v.app()));
        // First run: the prompt, and nothing downloaded before the user taps "安装".
        ASSERT_TRUE(v.Until([&] { return v.PromptShown(); }));
        v.app().Step(30);
        EXPECT_EQ(server.CountOf("/celvane/expand"), 0u);
        ASSERT_TRUE(v.Install());
        ASSERT_TRUE(v.Placed(kPlaced.size()));
        EXPECT_EQ(v.Names(), kPlaced);
        ASSERT_EQ(server.CountOf("/celvane/expand"), 1u);
        EXPECT_EQ(server.CountOf("/img/one.png"), 1u);  // two records, one download
        EXPECT_EQ(server.CountOf("/img/a.gif"), 0u);
        const auto q = server.ReceivedAll();
        for (const auto& r : q)
            if (r.path == "/celvane/expand") {
                EXPECT_EQ(r.Field("starid"), "0");
                EXPECT_EQ(r.Field("type"), "0");
                EXPECT_NE(r.Field("deviceCode"), "<absent>");
            }
        EXPECT_EQ(engine::Prefs::GetString("lastVipStarUpdateVersion"), "3vip");
        EXPECT_EQ(engine::Prefs::GetInt("maxVipStarId"), 16);

        // Placed at their ra/dec, 0/0 included; types and pictures as the records say.
        auto& sm = StarManager::Instance();
        v.ExpectPlaced();
        EXPECT_EQ(v.Find("新星一")->desc_starType, "恒星");
        EXPECT_EQ(v.Find("零点")->desc_starType, "未知类型");
        auto& proc = VipStarDataProcessor::Instance();
        // The pictured new star and the re-skinned star 10 are drawn with the black-background
        // material; the AR screen's switches reach them.
        ASSERT_EQ(proc.blackBG_meshRenderers.size(), 2u);
        proc.SetStarYCheck(true);
        proc.SetBlueMask(0.25f);
        for (auto& r : proc.blackBG_meshRenderers) {
            ASSERT_TRUE(r);
            EXPECT_EQ(r->material()->GetFloat("_EnableYCheck"), 1.0f);
            EXPECT_EQ(r->material()->GetFloat("_BlueMask"), 0.25f);
            EXPECT_EQ(r->material()->GetTexture("_MainTex")->width(), 8);
        }
        // Through the AR screen's own switches: the horizon check off, the daylight tint half on.
        DlgCloseCamera::SetStarYCheck(false);
        DlgCloseCamera::Instance().SetBlueMaskRoot(0.5f);
        for (auto& r : proc.blackBG_meshRenderers) {
            EXPECT_EQ(r->material()->GetFloat("_EnableYCheck"), 0.0f);
            EXPECT_EQ(r->material()->GetFloat("_BlueMask"), 0.5f);
        }
        bool renamed = false;
        for (auto* so : sm.Stars) renamed |= so->uuid == 10 && so->name == "改名星";
        EXPECT_TRUE(renamed);
        // The picture kept under its hashed name, the mapping after it.
        const std::string name = VipStarDataProcessor::PictureFileName(server.Base() + "/img/one.png");
        EXPECT_TRUE(std::filesystem::exists(folder / name));
        EXPECT_EQ(engine::Prefs::GetString(server.Base() + "/img/one.png"), name);
        size_t files = 0;
        for (auto& e : std::filesystem::directory_iterator(folder))
            files += !e.path().filename().string().starts_with(".");
        EXPECT_EQ(files, 1u);
    }
    const size_t asked = server.Count();
    {
        // Offline: from the caches alone, no prompt, the picture from the folder.
        VipRun v(server, data.path(), false);
        ASSERT_TRUE(apptest::StartUp(v.app()));
        ASSERT_TRUE(v.Placed(kPlaced.size()));
        EXPECT_EQ(v.Names(), kPlaced);
        v.ExpectPlaced();
        EXPECT_FALSE(v.PromptShown());
        ASSERT_EQ(VipStarDataProcessor::Instance().blackBG_meshRenderers.size(), 2u);
    }
    {
        // Online with the same version: the cache, no request for the data or the picture.
        VipRun v(server, data.path());
        ASSERT_TRUE(apptest::StartUp(v.app()));
        ASSERT_TRUE(v.Placed(kPlaced.size()));
        v.app().Step(30);
        EXPECT_EQ(server.CountOf("/celvane/expand"), 1u);
        EXPECT_EQ(server.CountOf("/img/one.png"), 1u);
        EXPECT_FALSE(v.PromptShown());
    }
    EXPECT_GT(server.Count(), asked);
}

TEST(VipStars, EveryFailedDownloadKeepsTheCacheAndAsksAgain) {
    engine::testing::TempDir data("orvanta-vip-stars");
    apptest::ApiServer server;
    Serve(server);
    const auto path = std::filesystem::path(data.path()) / "vip_star_data.bin";
    {
        VipRun v(server, data.path());
        ASSERT_TRUE(apptest::StartUp(v.app()));
        ASSERT_TRUE(v.Install());
        ASSERT_TRUE(v.Placed(kPlaced.size()));
    }
    const std::string before = FileText(path);
    ASSERT_FALSE(before.empty());
    for (const auto& c : apptest::FailedDownloads(StarsJson(server.Base()))) {
        server.SetReply("/celvane/expand", c.reply);
        const size_t asked = server.CountOf("/celvane/expand");
        // A new version announced: each run asks.
        VipRun v(server, data.path(), true, 4);
        ASSERT_TRUE(apptest::StartUp(v.app())) << c.what;
        ASSERT_TRUE(v.Install()) << c.what;
        ASSERT_TRUE(v.Until([&] { return server.CountOf("/celvane/expand") == asked + 1; })) << c.what;
        ASSERT_TRUE(v.Placed(kPlaced.size())) << c.what;
        EXPECT_EQ(v.Names(), kPlaced) << c.what;  // the cached stars
        EXPECT_EQ(FileText(path), before) << c.what;
        EXPECT_EQ(engine::Prefs::GetString("lastVipStarUpdateVersion"), "3vip") << c.what;
        EXPECT_EQ(engine::Prefs::GetInt("maxVipStarId"), 16) << c.what;
        // The user is told that the installation did not happen.
        EXPECT_TRUE(v.Until([&] {
            return v.pop.Current() && v.pop.Current()->Tips.find("失败") != std::string::npos;
        })) << c.what;
    }
}

TEST(VipStars, EveryFailedPictureLeavesItsStarsWithoutAPictureAndIsAskedAgain) {
    for (const auto& c : apptest::FailedDownloads(Png(8, 4))) {
        engine::testing::TempDir data("orvanta-vip-stars");
        apptest::ApiServer server;
        Serve(server);
        server.SetReply("/img/one.png", c.reply);
        {
            VipRun v(server, data.path());
            ASSERT_TRUE(apptest::StartUp(v.app())) << c.what;
            ASSERT_TRUE(v.Install()) << c.what;
            ASSERT_TRUE(v.Placed(kPlaced.size())) << c.what;
            EXPECT_EQ(v.Names(), kPlaced) << c.what;
            // Made from the star template, without the picture's material; no name kept for it.
            EXPECT_TRUE(VipStarDataProcessor::Instance().blackBG_meshRenderers.empty()) << c.what;
            EXPECT_EQ(engine::Prefs::GetString(server.Base() + "/img/one.png"), "") << c.what;
            EXPECT_EQ(engine::Prefs::GetString("lastVipStarUpdateVersion"), "3vip") << c.what;
        }
        // The next start asks for the picture again and shows it.
        Serve(server);
        const size_t asked = server.CountOf("/img/one.png");
        VipRun v(server, data.path());
        ASSERT_TRUE(apptest::StartUp(v.app())) << c.what;
        ASSERT_TRUE(v.Placed(kPlaced.size())) << c.what;
        EXPECT_EQ(server.CountOf("/img/one.png"), asked + 1) << c.what;
        EXPECT_EQ(VipStarDataProcessor::Instance().blackBG_meshRenderers.size(), 2u) << c.what;
    }
}

TEST(VipStars, ASecondUpdateInOneRunNeedsNoSecondPrompt) {
    engine::testing::TempDir data("orvanta-vip-stars");
    apptest::ApiServer server;
    Serve(server);
    server.SetReply("/celvane/expand", apptest::Reply::Http500());
    VipRun v(server, data.path());
    ASSERT_TRUE(apptest::StartUp(v.app()));
    // The first prompt still waiting when a log-in clears and starts again: its tap serves the
    // new update, and only once.
    ASSERT_TRUE(v.Until([&] { return v.PromptShown(); }));
    ClientMain::Instance().ReloadSpecialStars();
    v.app().Step(5);
    ASSERT_TRUE(v.Install());
    ASSERT_TRUE(v.Until([&] { return server.CountOf("/celvane/expand") == 1; }));
    ASSERT_TRUE(v.Until([&] { return !VipStarDataUpdater::Instance().isUpdating(); }));
    v.app().Step(10);
    EXPECT_EQ(server.CountOf("/celvane/expand"), 1u);
    EXPECT_TRUE(v.Names().empty());
    EXPECT_EQ(engine::Prefs::GetString("lastVipStarUpdateVersion"), "");
    // The download failed; the next update (a log-out) downloads without a prompt it could never get.
    Serve(server);
    ClientMain::Instance().ReloadSpecialStars();
    ASSERT_TRUE(v.Placed(kPlaced.size()));
    EXPECT_EQ(server.CountOf("/celvane/expand"), 2u);
    EXPECT_EQ(engine::Prefs::GetString("lastVipStarUpdateVersion"), "3vip");
}

TEST(VipStars, AClearDuringAPassLeavesNoStarAndNoDuplicate) {
    engine::testing::TempDir data("orvanta-vip-stars");
    apptest::ApiServer server;
    VipRun v(server, data.path(), false);
    ASSERT_TRUE(apptest::StartUp(v.app()));
    ASSERT_TRUE(v.Until([] { return !VipStarDataUpdater::Instance().isUpdating(); }));
    auto& proc = VipStarDataProcessor::Instance();
    VipStarRoot root;
    root.data.emplace();
    for (int i = 0; i < 40; ++i) {
        VipStarItem s = Item(i + 1, 100001 + i);
        s.ra = 1 + i * 0.5;
        s.dec = 10;
        s.starName = "s" + std::to_string(i);
        root.data->push_back(s);
    }
    const size_t before = StarManager::Instance().Stars.size();
    proc.ProcessVipStarData(root, nullptr).Forget();
    v.app().Step(10);  // one star a frame: about ten placed
    ASSERT_GT(proc.StarsAdd.size(), 3u);
    ASSERT_LT(proc.StarsAdd.size(), 40u);
    proc.ClearAllVipStarDataAndObjects();
    EXPECT_TRUE(proc.StarsAdd.empty());
    v.app().Step(60);
    EXPECT_TRUE(proc.StarsAdd.empty()) << "the cleared pass went on placing";
    EXPECT_EQ(StarManager::Instance().Stars.size(), before);
    // A pass after the clear places each star once.
    proc.ProcessVipStarData(root, nullptr).Forget();
    ASSERT_TRUE(v.Until([&] { return proc.StarsAdd.size() >= 40; }, 200));
    v.app().Step(10);
    EXPECT_EQ(proc.StarsAdd.size(), 40u);
    EXPECT_EQ(StarManager::Instance().Stars.size(), before + 40);
}

TEST(VipStars, SatellitesThatNeverLoadHoldTheUpdateOnlyForItsLimit) {
    engine::testing::TempDir data("orvanta-vip-stars");
    apptest::ApiServer server;
    Serve(server);
    server.SetReply("satellite", apptest::Reply::Http500());
    const double limit = VipStarDataUpdater::waitLimitSeconds;
    VipStarDataUpdater::waitLimitSeconds = 2;
    {
        VipRun v(server, data.path());
        ASSERT_TRUE(apptest::StartUp(v.app()));
        v.app().Step(30);
        EXPECT_FALSE(v.PromptShown());
        EXPECT_FALSE(StarManager::SatelliteInitFinish);
        ASSERT_TRUE(v.Install());
        ASSERT_TRUE(v.Placed(kPlaced.size()));
    }
    VipStarDataUpdater::waitLimitSeconds = limit;
}

TEST(VipStars, AMissingCacheFileIsFetchedAgain) {
    engine::testing::TempDir data("orvanta-vip-stars");
    apptest::ApiServer server;
    Serve(server);
    {
        VipRun v(server, data.path());
        ASSERT_TRUE(apptest::StartUp(v.app()));
        ASSERT_TRUE(v.Install());
        ASSERT_TRUE(v.Placed(kPlaced.size()));
    }
    std::filesystem::remove(std::filesystem::path(data.path()) / "vip_star_data.bin");
    VipRun v(server, data.path());
    ASSERT_TRUE(apptest::StartUp(v.app()));
    ASSERT_TRUE(v.Install());  // a new run: one prompt
    ASSERT_TRUE(v.Placed(kPlaced.size()));
    ASSERT_EQ(server.CountOf("/celvane/expand"), 2u);
    for (const auto& r : server.ReceivedAll())
        if (r.path == "/celvane/expand") EXPECT_EQ(r.Field("starid"), "0");  // all of them again
}

}  // namespace
