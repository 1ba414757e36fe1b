// The GeoClue2 location back-end against a stand-in service on a private message bus: a fix
// comes through, and a missing service or bus is a failure that says why.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "engine/device/Location.h"

namespace {

using engine::device::GeoClueLocationSource;
using Status = engine::device::LocationSource::Status;

// A program run in the background whose first output line is read.
struct Child {
    // Stays -1 when the pipe or the fork fails, which the destructor reads as nothing to stop.
    pid_t pid = -1;
    std::string firstLine;
    // Blocks until the program prints a line or closes its output, so a caller can use the first
    // line as a sign that the program is ready. firstLine stays empty if it could not be started.
    Child(std::vector<std::string> argv) {
        int out[2];
        if (::pipe(out) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            // execv wants a null-terminated array of pointers; these point into argv's own
            // strings, which live until the program is replaced.
            std::vector<char*> args;
            for (auto& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        ::close(out[1]);
        // The parent's copy of the write end is closed by now, so a child that dies silently gives
        // end of file here; with that copy open, the read would wait forever.
        FILE* f = ::fdopen(out[0], "r");
        char line[512] = {};
        if (f && std::fgets(line, sizeof line, f)) firstLine = line;
        if (!firstLine.empty() && firstLine.back() == '\n') firstLine.pop_back();
        if (f) std::fclose(f);
    }
    ~Child() {
        // kill() with 0 or -1 would signal a whole group of processes, so only a real child is
        // stopped. Waiting for it afterwards leaves no zombie.
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
};

struct ScopedEnv {
    std::string name;
    ScopedEnv(const char* n, const std::string& v) : name(n) { ::setenv(n, v.c_str(), 1); }
    // Removes the variable and does not bring back an earlier value, so an outer scope of the same
    // name has lost its setting once an inner one ends.
    ~ScopedEnv() { ::unsetenv(name.c_str()); }
};

Status WaitWhileStarting(GeoClueLocationSource& s) {
    // Waits at most about 1000 × 5 ms = 5 s; on a timeout the caller gets Starting, which fails
    // its comparison.
    for (int i = 0; i < 1000 && s.State() == Status::Starting; ++i) ::usleep(5000);
    return s.State();
}

TEST(GeoClue, AFixComesFromTheServiceAndItsAbsenceIsSaid) {
    if (!GeoClueLocationSource::Built()) GTEST_SKIP() << "this build has no GeoClue2 support";
    // --nofork keeps the daemon under the pid that Child stops, and --print-address=1 writes the
    // bus address to the piped standard output.
    Child bus({"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"});
    ASSERT_FALSE(bus.firstLine.empty()) << "no private message bus";
    ScopedEnv system("DBUS_SYSTEM_BUS_ADDRESS", bus.firstLine);
    {
        GeoClueLocationSource s;
        s.Start();
        EXPECT_EQ(WaitWhileStarting(s), Status::Failed);
        EXPECT_NE(s.FailureReason().find("GeoClue2 is not running"), std::string::npos) << s.FailureReason();
        EXPECT_FALSE(s.LastFix());
    }
    Child service({"/usr/bin/python3", ORVANTA_TEST_DIR "/../support/fake_geoclue.py", bus.firstLine,
                   "-33.8688", "151.2093"});
    ASSERT_EQ(service.firstLine, "ready");
    {
        GeoClueLocationSource s;
        s.Start();
        ASSERT_EQ(WaitWhileStarting(s), Status::Running) << s.FailureReason();
        const auto fix = s.LastFix();
        ASSERT_TRUE(fix);
        EXPECT_DOUBLE_EQ(fix->latitude, -33.8688);
        EXPECT_DOUBLE_EQ(fix->longitude, 151.2093);
        s.Stop();
        EXPECT_EQ(s.State(), Status::Stopped);
        EXPECT_FALSE(s.LastFix());
        // Again, as the next start of the app's fix does.
        s.Start();
        EXPECT_EQ(WaitWhileStarting(s), Status::Running) << s.FailureReason();
    }
    // The private bus is still running; only the address now leads nowhere, which separates a
    // missing bus from the missing service above.
    ScopedEnv none("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/orvanta-bus");
    GeoClueLocationSource s;
    s.Start();
    EXPECT_EQ(WaitWhileStarting(s), Status::Failed);
    EXPECT_NE(s.FailureReason().find("no system message bus"), std::string::npos) << s.FailureReason();
}

}  // namespace
