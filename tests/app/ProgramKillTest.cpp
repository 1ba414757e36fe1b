// The real program killed (SIGKILL) at many moments of its run: during start-up, right after the
// server answered the user-star download (the cache write and the preference saves that follow),
// and in the frames after it up to the exit's save; and, in a second case, right after the server
// answered the special-star download and each of its pictures (the cache, the picture files, the
// lower mark, the version and the pictures' names). After every kill each file it writes reads back
// whole as the old or the new version, no preference names a record or a picture that its file
// does not hold, and a normal run afterwards starts, ends cleanly and leaves no temporary file.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ApiServer.h"
#include "engine/core/Prefs.h"
#include "engine/render/Image.h"
#include "engine/testing/App.h"
#include "net/StarDataStorage.h"
#include "net/VipStarData.h"
#include "sky/VipStarDataProcessor.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kKills = 50;
constexpr int32_t kBatch = 400;  // stars the server adds per download

// The star of each id, the same every time the server names it.
StarDataStorage::DataItem StarOf(int32_t id) {
    StarDataStorage::DataItem s;
    s.id = id;
    s.ra = (id * 7919 % 86400) / 3600.0;
    s.dec = (id * 104729 % 1800) / 10.0 - 90;
    s.mag = 1 + id % 6;
    s.constellation = "猎户座";
    s.starName = fmt::format("用户星{}", id);
    s.starDesc = std::string(120, char('a' + id % 26));
    return s;
}

std::vector<StarDataStorage::DataItem> StarsUpTo(int32_t last) {
    std::vector<StarDataStorage::DataItem> v;
    for (int32_t id = 1; id <= last; ++id) v.push_back(StarOf(id));
    return v;
}

std::optional<std::string> ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Named(const fs::path& dir, const std::string& part) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(dir, ec))
        if (e.path().filename().string().find(part) != std::string::npos) out.push_back(e.path().string());
    return out;
}

// Answers the loopback server gave, counted by kind, for the test to wait on.
class Answers {
public:
    void Add(const std::string& kind) {
        {
            std::lock_guard lock(mutex_);
            ++count_[kind];
        }
        cv_.notify_all();
    }
    int Count(const std::string& kind) {
        std::lock_guard lock(mutex_);
        return count_[kind];
    }
    // Waits until more than `seen` answers of `kind` were given, or the time is up.
    bool Wait(const std::string& kind, int seen, std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, limit, [&] { return count_[kind] > seen; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::map<std::string, int> count_;
};

// The lower mark a download request sends: the last id the app holds.
int32_t MarkOf(const apptest::Received& r) {
    try {
        return std::stoi(r.Field("starid"));
    } catch (...) {
        return 0;
    }
}

// The loopback server: each user-star download answers the next batch of ids after the one the
// app says it has, and tells the test when it answered.
struct StarServer {
    apptest::ApiServer api;
    Answers answers;

    StarServer() {
        api.SetComputedReply("/celvane/getStar", [this](const apptest::Received& r) {
            const int32_t after = MarkOf(r);
            nlohmann::json list = nlohmann::json::array();
            for (int32_t id = after + 1; id <= after + kBatch; ++id) {
                const auto s = StarOf(id);
                list.push_back({{"id", s.id},
                                {"ra", s.ra},
                                {"dec", s.dec},
                                {"mag", s.mag},
                                {"constellation", s.constellation},
                                {"starName", s.starName},
                                {"starDesc", s.starDesc}});
            }
            answers.Add("getStar");
            return apptest::Reply{
                200, nlohmann::json{{"code", 0}, {"msg", "ok"}, {"data", {{"allStar", list}}}}.dump()};
        });
    }
    int Answered() { return answers.Count("getStar"); }
    bool WaitAnswer(int seen, std::chrono::milliseconds limit) {
        return answers.Wait("getStar", seen, limit);
    }
};

class Program {
public:
    // `extra`: a script in place of the fixed number of frames, for instance.
    Program(const fs::path& data, const std::string& server, const std::string& clock, const fs::path& log,
            std::vector<std::string> extra = {"--frames", "60"}) {
        args_ = {ORVANTA_PROGRAM, "--headless", "--data-dir", data.string(), "--server", server,
                 "--clock",       clock,        "--width",    "270",         "--height", "480"};
        args_.insert(args_.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args_) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
        started_ = Clock::now();
        if (posix_spawn(&pid_, ORVANTA_PROGRAM, &files, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&files);
    }
    bool Started() const { return pid_ > 0; }
    double Seconds() const { return std::chrono::duration<double>(Clock::now() - started_).count(); }
    // Kills it (unless it has ended already); true when the kill ended it.
    bool Kill() {
        ::kill(pid_, SIGKILL);
        return Wait() == -SIGKILL;
    }
    // Waits until `seconds` into the run; false (with `endedAt` set) when it ended before.
    bool RunsUntil(double seconds, double& endedAt) {
        while (Seconds() < seconds) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                endedAt = Seconds();
                ended_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
                return false;
            }
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    // Kills it `at` seconds into the run; true when the kill ended it. A run that ends first (with
    // code 0) sets `runTime`, the length the next moments are drawn from: the first run, on an
    // empty folder, can take much longer than the later ones.
    bool KillAt(double at, double& runTime, const fs::path& log) {
        double endedAt = 0;
        if (RunsUntil(at, endedAt)) return Kill();
        runTime = endedAt;
        EXPECT_EQ(Wait(), 0) << ReadFile(log).value_or("");
        return false;
    }
    // The exit code, or minus the signal that ended it.
    int Wait() {
        if (ended_) return *ended_;
        int status = 0;
        if (::waitpid(pid_, &status, 0) != pid_) return -1000;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

private:
    std::vector<std::string> args_;
    pid_t pid_ = -1;
    Clock::time_point started_;
    std::optional<int> ended_;
};

// A cache file's records; nothing when there is no file, or (a failure) when it does not read whole.
template <class Decode>
auto DecodedCache(const fs::path& file, Decode decode, const std::string& when)
    -> std::optional<decltype(decode(std::string_view{}))> {
    auto bytes = ReadFile(file);
    if (!bytes) return std::nullopt;
    try {
        return decode(*bytes);
    } catch (const std::exception& e) {
        ADD_FAILURE() << when << ": " << file.filename().string() << " is not whole: " << e.what();
        return std::nullopt;
    }
}

// What the data folder holds now, checked whole: prefs.json one JSON object, the cache the stars
// 1..n in the order the downloads added them, and "maxStarId" never past the cache.
struct Stored {
    int32_t maxStarId = 0;
    int32_t cached = 0;  // the last id the cache holds (0: no cache)
};

Stored CheckWhole(const fs::path& data, const std::string& when) {
    Stored s;
    if (auto text = ReadFile(data / "prefs.json")) {
        const auto j = nlohmann::json::parse(*text, nullptr, false);
        EXPECT_TRUE(!j.is_discarded() && j.is_object())
            << when << ": prefs.json is not whole: " << text->size() << " bytes";
        if (j.is_object()) s.maxStarId = engine::PrefsStore(data / "prefs.json").GetInt("maxStarId", 0);
    }
    if (auto stars = DecodedCache(data / "user_star_data.bin", StarDataStorage::Decode, when)) {
        s.cached = int32_t(stars->size());
        EXPECT_EQ(s.cached % kBatch, 0) << when << ": the cache holds part of a download";
        EXPECT_TRUE(*stars == StarsUpTo(s.cached)) << when << ": the cache is not the stars 1.." << s.cached;
    }
    EXPECT_LE(s.maxStarId, s.cached) << when << ": maxStarId names stars that the cache does not hold";
    EXPECT_TRUE(Named(data, ".damaged").empty()) << when << ": a file was taken as damaged";
    return s;
}

// Eight days apart: each run finds the cache stale and downloads again.
std::string ClockOfRun(int run) {
    using namespace std::chrono;
    const year_month_day d{sys_days{year{2027} / January / 1} + days{8 * run}};
    return fmt::format("{:04}-{:02}-{:02}T20:00:00Z", int(d.year()), unsigned(d.month()), unsigned(d.day()));
}

TEST(ProgramKill, EveryKillLeavesWholeFilesAndTheNextRunStartsClean) {
    ASSERT_TRUE(fs::exists(ORVANTA_PROGRAM));
    StarServer server;
    engine::testing::TempDir dir("orvanta-program-kill");
    const fs::path data = fs::path(dir.path()) / "data";
    const fs::path log = fs::path(dir.path()) / "run.log";
    int run = 0;

    // One whole run first: how long one takes, and when the server answers in it.
    double answerAt = 0, runTime = 0;
    {
        const int seen = server.Answered();
        Program p(data, server.api.Base(), ClockOfRun(run++), log);
        ASSERT_TRUE(p.Started());
        ASSERT_TRUE(server.WaitAnswer(seen, 120s)) << "the program never asked for the user stars";
        answerAt = p.Seconds();
        ASSERT_EQ(p.Wait(), 0) << ReadFile(log).value_or("");
        runTime = p.Seconds();
    }
    Stored last = CheckWhole(data, "after the first run");
    ASSERT_EQ(last.cached, kBatch);
    ASSERT_EQ(last.maxStarId, kBatch);

    std::mt19937 rng(20261230);
    int killedInRun = 0, temporariesLeft = 0;
    int byKind[3] = {0, 0, 0};
    for (int kill = 0; kill < kKills; ++kill) {
        const int kind = kill % 3;  // 0: anywhere in the run, 1: just after the download, 2: after that
        const int seen = server.Answered();
        Program p(data, server.api.Base(), ClockOfRun(run++), log);
        ASSERT_TRUE(p.Started());
        double at = 0;
        if (kind == 0) {
            at = std::uniform_real_distribution<double>(0, runTime)(rng);
        } else if (kind == 1) {
            // The cache and the preferences are written within a few frames of the answer.
            if (!server.WaitAnswer(seen, 120s)) ADD_FAILURE() << "no download in run " << run;
            at = p.Seconds() + std::uniform_real_distribution<double>(0, 0.25)(rng);
        } else {
            // The frames after the download and the exit's save, to the end of the run.
            if (!server.WaitAnswer(seen, 120s)) ADD_FAILURE() << "no download in run " << run;
            answerAt = p.Seconds();
            at = answerAt +
                 std::uniform_real_distribution<double>(0.25, std::max(0.5, runTime - answerAt + 0.2))(rng);
        }
        if (p.KillAt(at, runTime, log)) {
            ++killedInRun;
            ++byKind[kind];
        }
        const std::string when = fmt::format("kill {} ({} s into the run, kind {})", kill, at, kind);
        temporariesLeft += int(Named(data, ".tmp-").size());
        const Stored now = CheckWhole(data, when);
        // The old version or the new one: one download more at most.
        EXPECT_TRUE(now.cached == last.cached || now.cached == last.cached + kBatch) << when;
        EXPECT_TRUE(now.maxStarId == last.maxStarId || now.maxStarId == now.cached) << when;
        last = now;
        if (HasFailure()) break;
    }

    // A normal run after the last kill: starts, downloads, ends cleanly, removes every temporary.
    {
        Program p(data, server.api.Base(), ClockOfRun(run++), log);
        ASSERT_TRUE(p.Started());
        EXPECT_EQ(p.Wait(), 0) << ReadFile(log).value_or("");
    }
    const std::string text = ReadFile(log).value_or("");
    EXPECT_NE(text.find("Start-up: initSucceed"), std::string::npos) << text;
    EXPECT_EQ(text.find("does not read"), std::string::npos) << text;
    EXPECT_TRUE(Named(data, ".tmp-").empty());
    const Stored end = CheckWhole(data, "after the normal run");
    EXPECT_GE(end.cached, last.cached);
    EXPECT_EQ(end.maxStarId, end.cached);
    EXPECT_GE(killedInRun, kKills / 2) << "most kills should land while the program runs";
    std::cout << kKills << " kills (" << byKind[0] << " anywhere, " << byKind[1]
              << " just after the download, " << byKind[2] << " later; the others found it ended), one run "
              << runTime << " s, the download answered at " << answerAt << " s; " << temporariesLeft
              << " temporaries left by kills, all removed by the next start; " << end.cached / kBatch
              << " downloads stored whole\n";
}

// ---------------------------------------------------------------- the special stars

constexpr int kVipKills = 50;
constexpr int32_t kVipBatch = 20;  // records the server adds per download
constexpr int kPictureW = 320, kPictureH = 200;

std::string PictureOfBatch(const std::string& base, int32_t batch) {
    return base + fmt::format("/img/batch{}.png", batch);
}

// The record of each id, the same in every version. Every other one names its download's picture;
// the starIds repeat, so that a pass places the same ten stars however large the cache grows.
VipStarItem VipOf(int32_t id, const std::string& base) {
    VipStarItem s;
    s.id = id;
    s.starId = 100001 + id % 10;
    s.ra = 1 + id % 23;
    s.dec = 5 + id % 70;
    s.mag = 2 + id % 4;
    s.starName = fmt::format("特殊星{}", id);
    s.starDesc = std::string(80, char('a' + id % 26));
    s.starType = 1 + id % 12;
    if (id % 2) s.imgUrl = PictureOfBatch(base, (id - 1) / kVipBatch + 1);
    return s;
}

// The loopback server of the special stars: the version it announces is set per run; each download
// answers the next batch after the mark the app sends, and the server keeps which records each
// version's download held. Pictures are noise, so that their files take a while to encode and write.
struct VipServer {
    apptest::ApiServer api;
    Answers answers;  // "expand" and "picture"
    std::mutex mutex;
    int version = 0;
    std::map<int, int32_t> servedUpTo;  // version -> the last id its download held
    std::string png;

    VipServer() {
        engine::Image img;
        img.width = kPictureW;
        img.height = kPictureH;
        img.rgba.resize(size_t(kPictureW) * kPictureH * 4);
        std::mt19937 noise(7);
        for (auto& b : img.rgba) b = uint8_t(noise());
        const auto bytes = engine::EncodePng(img);
        png.assign(bytes.begin(), bytes.end());
        const std::string base = api.Base();
        api.SetComputedReply("/celvane/expand", [this, base](const apptest::Received& r) {
            const int32_t after = MarkOf(r);
            nlohmann::json list = nlohmann::json::array();
            for (int32_t id = after + 1; id <= after + kVipBatch; ++id) {
                const auto s = VipOf(id, base);
                nlohmann::json e = {{"id", s.id},
                                    {"starId", s.starId},
                                    {"ra", s.ra},
                                    {"dec", s.dec},
                                    {"mag", s.mag},
                                    {"starName", s.starName},
                                    {"starDesc", s.starDesc},
                                    {"starType", s.starType}};
                if (!s.imgUrl.empty()) e["imgUrl"] = s.imgUrl;
                list.push_back(e);
            }
            {
                std::lock_guard lock(mutex);
                servedUpTo[version] = after + kVipBatch;
            }
            answers.Add("expand");
            return apptest::Reply{
                200, apptest::Base64(nlohmann::json{{"code", 0}, {"msg", ""}, {"data", list}}.dump())};
        });
        for (int32_t batch = 1; batch <= kVipKills + 4; ++batch)
            api.SetComputedReply(PictureOfBatch("", batch), [this](const apptest::Received&) {
                answers.Add("picture");
                return apptest::Reply{200, png};
            });
    }
    // A new version each run: each run prompts, and downloads once the prompt is answered.
    void Announce(int v) {
        {
            std::lock_guard lock(mutex);
            version = v;
        }
        api.SetReply("system", {200, fmt::format(R"({{"code":0,"msg":"","data":{{"openLogin":1,
            "starUpdateVersion":{}}}}})",
                                                 v)});
    }
    int32_t ServedUpTo(int v) {
        std::lock_guard lock(mutex);
        auto it = servedUpTo.find(v);
        return it == servedUpTo.end() ? -1 : it->second;
    }
};

// The prompt answered as a person does: its "安装" tapped once it shows, then the frames until the
// pass has placed its stars, and a few more.
fs::path InstallScript(const fs::path& dir) {
    const fs::path p = dir / "install.txt";
    std::ofstream(p) << "wait-log 6000 Pop-up: 特殊星库有更新\n"
                        "wait 5\n"
                        "tap 181 291\n"
                        "wait-log 6000 VIP星星数据更新结束\n"
                        "wait 20\n";
    return p;
}

struct VipStored {
    int32_t maxId = 0;   // "maxVipStarId"
    int32_t cached = 0;  // the last id the cache holds (0: no cache)
    int version = 0;     // of "lastVipStarUpdateVersion" (0: none)
    size_t pictures = 0;
};

VipStored CheckVipWhole(const fs::path& data, VipServer& server, const std::string& when) {
    VipStored s;
    const std::string base = server.api.Base();
    nlohmann::json prefs = nlohmann::json::object();
    if (auto text = ReadFile(data / "prefs.json")) {
        prefs = nlohmann::json::parse(*text, nullptr, false);
        EXPECT_TRUE(!prefs.is_discarded() && prefs.is_object())
            << when << ": prefs.json is not whole: " << text->size() << " bytes";
        if (!prefs.is_object()) return s;
    }
    const engine::PrefsStore store(data / "prefs.json");
    s.maxId = store.GetInt(VipStarDataUpdater::MaxStarIdKey, 0);
    const std::string v = store.GetString(VipStarDataUpdater::LastUpdateVersionKey, "");
    if (!v.empty()) {
        EXPECT_TRUE(v.ends_with("vip")) << when << ": " << v;
        s.version = std::atoi(v.c_str());
    }
    if (auto stars = DecodedCache(data / VipStarDataStorage::fileName, VipStarDataStorage::Decode, when)) {
        s.cached = int32_t(stars->size());
        EXPECT_EQ(s.cached % kVipBatch, 0) << when << ": the cache holds part of a download";
        for (int32_t i = 0; i < s.cached; ++i)
            if (!((*stars)[i] == VipOf(i + 1, base))) {
                ADD_FAILURE() << when << ": record " << i << " of the cache is not star " << i + 1;
                break;
            }
    }
    EXPECT_LE(s.maxId, s.cached) << when << ": maxVipStarId names records that the cache does not hold";
    if (s.version > 0)
        EXPECT_LE(server.ServedUpTo(s.version), s.cached)
            << when << ": the version " << v << " is recorded, its download is not in the cache";
    // Every picture file whole; every picture's name names a whole file.
    const fs::path folder = data / "DownloadedImages";
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (name.find(".tmp-") != std::string::npos) continue;
        auto bytes = engine::ReadFileBytes(e.path().string());
        auto img = bytes ? engine::DecodeImage(*bytes) : std::nullopt;
        EXPECT_TRUE(img && img->width == kPictureW && img->height == kPictureH)
            << when << ": the picture " << name << " is not whole";
    }
    for (const auto& [key, entry] : prefs.items()) {
        if (!key.starts_with(base + "/img/")) continue;
        const std::string name = store.GetString(key);
        EXPECT_EQ(name, VipStarDataProcessor::PictureFileName(key)) << when << ": " << key;
        EXPECT_TRUE(fs::exists(folder / name)) << when << ": the name of " << key << " is ahead of its file";
        ++s.pictures;
    }
    EXPECT_TRUE(Named(data, ".damaged").empty()) << when << ": a file was taken as damaged";
    return s;
}

TEST(ProgramKill, SpecialStarCacheAndPicturesAreWholeAfterEveryKill) {
    ASSERT_TRUE(fs::exists(ORVANTA_PROGRAM));
    VipServer server;
    engine::testing::TempDir dir("orvanta-program-kill-vip");
    const fs::path data = fs::path(dir.path()) / "data";
    const fs::path log = fs::path(dir.path()) / "run.log";
    const std::vector<std::string> script = {"--script", InstallScript(dir.path()).string()};
    int run = 0;

    // One whole run first: how long one takes, and when the server answers in it.
    double runTime = 0, expandAt = 0;
    {
        server.Announce(++run);
        const int seen = server.answers.Count("expand");
        Program p(data, server.api.Base(), ClockOfRun(run), log, script);
        ASSERT_TRUE(p.Started());
        ASSERT_TRUE(server.answers.Wait("expand", seen, 120s))
            << "the program never asked for the special stars";
        expandAt = p.Seconds();
        ASSERT_EQ(p.Wait(), 0) << ReadFile(log).value_or("");
        runTime = p.Seconds();
    }
    VipStored last = CheckVipWhole(data, server, "after the first run");
    ASSERT_EQ(last.cached, kVipBatch);
    ASSERT_EQ(last.maxId, kVipBatch);
    ASSERT_EQ(last.version, 1);
    ASSERT_EQ(last.pictures, 1u);

    std::mt19937 rng(20261231);
    int killedInRun = 0, temporariesLeft = 0;
    int byKind[3] = {0, 0, 0};
    for (int kill = 0; kill < kVipKills; ++kill) {
        // 0: anywhere in the run, 1: just after the download's answer (the cache and its marks),
        // 2: just after the picture's answer (its file and its name).
        const int kind = kill % 3;
        server.Announce(++run);
        const int expands = server.answers.Count("expand"), pictures = server.answers.Count("picture");
        Program p(data, server.api.Base(), ClockOfRun(run), log, script);
        ASSERT_TRUE(p.Started());
        double at = 0;
        if (kind == 0) {
            at = std::uniform_real_distribution<double>(0, runTime)(rng);
        } else if (kind == 1) {
            if (!server.answers.Wait("expand", expands, 120s)) ADD_FAILURE() << "no download in run " << run;
            at = p.Seconds() + std::uniform_real_distribution<double>(0, 0.1)(rng);
        } else {
            if (!server.answers.Wait("picture", pictures, 120s)) ADD_FAILURE() << "no picture in run " << run;
            at = p.Seconds() + std::uniform_real_distribution<double>(0, 0.1)(rng);
        }
        if (p.KillAt(at, runTime, log)) {
            ++killedInRun;
            ++byKind[kind];
        }
        const std::string when = fmt::format("kill {} ({} s into run {}, kind {})", kill, at, run, kind);
        temporariesLeft += int(Named(data, ".tmp-").size());
        const VipStored now = CheckVipWhole(data, server, when);
        EXPECT_TRUE(now.cached == last.cached || now.cached == last.cached + kVipBatch) << when;
        EXPECT_TRUE(now.maxId == last.maxId || now.maxId == now.cached) << when;
        EXPECT_TRUE(now.version == last.version || now.version == run) << when;
        EXPECT_GE(now.pictures, last.pictures) << when;
        last = now;
        if (HasFailure()) break;
    }

    // A normal run after the last kill: starts, installs, ends cleanly, removes every temporary.
    {
        server.Announce(++run);
        Program p(data, server.api.Base(), ClockOfRun(run), log, script);
        ASSERT_TRUE(p.Started());
        EXPECT_EQ(p.Wait(), 0) << ReadFile(log).value_or("");
    }
    const std::string text = ReadFile(log).value_or("");
    EXPECT_EQ(text.find("does not read"), std::string::npos) << text;
    EXPECT_TRUE(Named(data, ".tmp-").empty());
    const VipStored end = CheckVipWhole(data, server, "after the normal run");
    EXPECT_GE(end.cached, last.cached);
    EXPECT_EQ(end.maxId, end.cached);
    EXPECT_EQ(end.version, run);
    EXPECT_GE(killedInRun, kVipKills / 2) << "most kills should land while the program runs";
    std::cout << kVipKills << " kills (" << byKind[0] << " anywhere, " << byKind[1]
              << " just after the download, " << byKind[2]
              << " just after a picture; the others found it ended), "
              << "one run " << runTime << " s, the download answered at " << expandAt << " s; "
              << temporariesLeft << " temporaries left by kills, all removed by the next start; "
              << end.cached / kVipBatch << " downloads and " << end.pictures << " pictures stored whole\n";
}

}  // namespace
