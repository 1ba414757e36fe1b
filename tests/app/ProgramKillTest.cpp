// The real program killed (SIGKILL) at many moments of its run: during start-up, right after the
// server answered the user-star download (the cache write and the preference saves that follow),
// and in the frames after it up to the exit's save. After every kill each file it writes reads back whole as
// the old or the new version, the preferences never name stars that the cache does not hold, and a normal run
// afterwards starts, ends cleanly and leaves no temporary file.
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
#include "engine/testing/App.h"
#include "net/StarDataStorage.h"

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

// The loopback server: each user-star download answers the next batch of ids after the one the
// app says it has, and tells the test when it answered.
struct StarServer {
    apptest::ApiServer api;
    std::mutex mutex;
    std::condition_variable answeredCv;
    int answered = 0;

    StarServer() {
        api.SetComputedReply("/celvane/getStar", [this](const apptest::Received& r) {
            int32_t after = 0;
            try {
                after = std::stoi(r.Field("starid"));
            } catch (...) {
            }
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
            {
                std::lock_guard lock(mutex);
                ++answered;
            }
            answeredCv.notify_all();
            return apptest::Reply{
                200, nlohmann::json{{"code", 0}, {"msg", "ok"}, {"data", {{"allStar", list}}}}.dump()};
        });
    }
    int Answered() {
        std::lock_guard lock(mutex);
        return answered;
    }
    // Waits until more than `seen` answers were given, or the time is up.
    bool WaitAnswer(int seen, std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex);
        return answeredCv.wait_for(lock, limit, [&] { return answered > seen; });
    }
};

class Program {
public:
    Program(const fs::path& data, const std::string& server, const std::string& clock, const fs::path& log) {
        args_ = {ORVANTA_PROGRAM, "--headless", "--frames", "60",      "--data-dir",
                 data.string(),   "--server",   server,     "--clock", clock,
                 "--width",       "270",        "--height", "480"};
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
    if (auto bytes = ReadFile(data / "user_star_data.bin")) {
        std::vector<StarDataStorage::DataItem> stars;
        try {
            stars = StarDataStorage::Decode(*bytes);
        } catch (const std::exception& e) {
            ADD_FAILURE() << when << ": user_star_data.bin is not whole: " << e.what();
            return s;
        }
        s.cached = int32_t(stars.size());
        EXPECT_EQ(s.cached % kBatch, 0) << when << ": the cache holds part of a download";
        EXPECT_TRUE(stars == StarsUpTo(s.cached)) << when << ": the cache is not the stars 1.." << s.cached;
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
        // A run that ends first sets the length the next moments are drawn from: the first run,
        // on an empty folder, can take much longer than the later ones.
        double endedAt = 0;
        if (!p.RunsUntil(at, endedAt)) {
            runTime = endedAt;
            EXPECT_EQ(p.Wait(), 0) << ReadFile(log).value_or("");
        } else if (p.Kill()) {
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

}  // namespace
