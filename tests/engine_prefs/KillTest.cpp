// Preferences saved by a process that is killed at random moments: the file always reads back
// whole (the old or the new version, never a mix or a damaged one), and the next start removes
// the temporaries that the killed saves left behind.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Prefs.h"
#include "engine/testing/App.h"

namespace {
namespace fs = std::filesystem;

// One version of the file: every value tells the generation, so a mix of two shows.
void Fill(engine::PrefsStore& p, int generation) {
    p.SetInt("generation", generation);
    p.SetString("payload", std::string(200000, static_cast<char>('a' + generation % 26)));
    p.SetFloat("latitude", static_cast<float>(generation % 90));
    p.SetInt("tail", generation);
}

int Generation(const engine::PrefsStore& p) {
    const int g = p.GetInt("generation", -1);
    if (p.GetString("payload") != std::string(200000, static_cast<char>('a' + g % 26))) return -2;
    if (p.GetFloat("latitude") != static_cast<float>(g % 90) || p.GetInt("tail") != g) return -2;
    return g;
}

size_t Temporaries(const fs::path& dir) {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".tmp-") != std::string::npos) ++n;
    return n;
}

TEST(PrefsKill, EverySaveCutShortLeavesTheOldOrTheNewFileAndTheNextStartNoTemporary) {
    engine::testing::TempDir dir("orvanta-prefs-kill");
    const fs::path file = fs::path(dir.path()) / "prefs.json";
    {
        engine::PrefsStore first(file);
        Fill(first, 0);
        ASSERT_TRUE(first.Save());
    }
    std::mt19937 rng(20261230);
    std::uniform_int_distribution<int> moment(0, 40000);  // microseconds into the saving
    int last = 0;
    size_t leftBehind = 0;
    for (int kill = 0; kill < 50; ++kill) {
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            engine::Log::SetConsole(engine::Log::Console::None);
            for (int g = last + 1;; ++g) {
                engine::PrefsStore p(file);
                Fill(p, g);
                p.Save();
            }
        }
        ::usleep(static_cast<useconds_t>(moment(rng)));
        ::kill(writer, SIGKILL);
        int status = 0;
        ::waitpid(writer, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        engine::LogCapture log;
        const engine::PrefsStore back(file);
        EXPECT_TRUE(log.lines().empty()) << log.lines()[0].text;
        const int g = Generation(back);
        ASSERT_GE(g, last) << "after kill " << kill;  // the old version or a newer whole one
        last = g;
        const size_t temporaries = Temporaries(dir.path());
        leftBehind += temporaries;
        EXPECT_EQ(engine::Paths::RemoveStaleTemporaries(dir.path()), temporaries);
        EXPECT_EQ(Temporaries(dir.path()), 0u);
    }
    EXPECT_GT(last, 0);  // some saves went through
    std::cout << "50 kills: " << last << " saves completed, " << leftBehind << " temporaries removed\n";
}

}  // namespace
