/*
 * Checks the exchange of named text calls between a program and its host, and how the desktop host
 * answers them. Outgoing calls pass through HostBridge::Call straight to the host; incoming ones
 * run at once through Invoke or wait from Post until the next Update, which stands for a frame
 * here. DesktopFixture joins a bridge and a DesktopHost and counts what comes back. The speech
 * cases replace the external speaking program with a shell script from FakeSpeaker, so they start
 * real processes, and their waits have time limits.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "engine/core/Log.h"
#include "engine/host/DesktopHost.h"
#include "engine/host/HostBridge.h"
#include "engine/host/RecordingHost.h"
#include "engine/host/SpeechReader.h"

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using engine::HostBridge;
using engine::HostCall;

TEST(HostBridge, CallsOutReachTheHostInOrder) {
    HostBridge bridge;
    auto host = std::make_shared<engine::RecordingHost>();
    bridge.SetHost(host);
    bridge.Call("openVorelApp");
    bridge.Call("onLogin", "123");
    bridge.Call("setPush", "");
    bridge.Call("searchCount");
    // A call without an argument and one with an empty argument are different: openVorelApp
    // arrives as nullopt, setPush as an empty string.
    const std::vector<HostCall> expected = {
        {"openVorelApp", std::nullopt}, {"onLogin", "123"}, {"setPush", ""}, {"searchCount", std::nullopt}};
    EXPECT_EQ(host->Calls(), expected);
    EXPECT_EQ(host->CountOf("onLogin"), 1u);
}

// Fails on each call with the method name in the message, so the log can be checked for the text
// of the exception.
class ThrowingHost : public engine::IHost {
protected:
    void OnCall(std::string_view method, std::optional<std::string_view>) override {
        throw std::runtime_error("no activity for " + std::string(method));
    }
};

TEST(HostBridge, FailingOrMissingHostIsLoggedNotRaised) {
    HostBridge bridge;
    engine::LogCapture log;
    bridge.Call("goHome");  // no host yet
    bridge.SetHost(std::make_shared<ThrowingHost>());
    EXPECT_NO_THROW(bridge.Call("initCompleted"));
    // One line for the call without a host and one for the exception; nothing is kept back for a
    // host set later.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.Count("goHome"), 1);
    EXPECT_EQ(log.Count("no activity for initCompleted"), 1);
}

TEST(HostBridge, IncomingMethodsByName) {
    HostBridge bridge;
    std::vector<std::string> got;
    bridge.RegisterIncoming("showTip", [&](std::string s) { got.push_back("tip:" + s); });
    bridge.RegisterIncoming("setParams", [&](std::string s) { got.push_back("params:" + s); });
    bridge.RegisterIncoming("NotchScreenSize", [&](std::string) { throw std::runtime_error("bad inset"); });

    engine::LogCapture log;
    // Invoke returns whether a handler was found, not whether it succeeded. The lookup is exact,
    // so another case or an empty name finds none.
    EXPECT_TRUE(bridge.Invoke("showTip", "你好"));
    EXPECT_FALSE(bridge.Invoke("showtip", "case matters"));
    EXPECT_FALSE(bridge.Invoke("", ""));
    EXPECT_TRUE(bridge.Invoke("NotchScreenSize", "x"));  // delivered, its failure logged
    EXPECT_EQ(got, std::vector<std::string>{"tip:你好"});
    // Two unknown names and one throwing handler make three lines; the delivered showTip logs
    // nothing.
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.Count("showtip"), 1);
    EXPECT_EQ(log.Count("bad inset"), 1);

    // Registering a name again replaces its handler, so the call below yields one new entry and no
    // second "tip:".
    bridge.RegisterIncoming("showTip", [&](std::string s) { got.push_back("new:" + s); });
    bridge.Invoke("showTip", "a");
    bridge.UnregisterIncoming("setParams");
    EXPECT_FALSE(bridge.HasIncoming("setParams"));
    EXPECT_FALSE(bridge.Invoke("setParams", "app_channel=x"));
    EXPECT_EQ(got.back(), "new:a");
}

TEST(HostBridge, PostedCallsArriveAtTheNextUpdateInOrder) {
    HostBridge bridge;
    std::vector<std::string> got;
    // Update delivers only what was queued when it began. Otherwise a handler that posts could
    // keep one frame going without end. Here "late" is posted during the first Update and arrives
    // in the second, after b2.
    bridge.RegisterIncoming("a", [&](std::string s) {
        got.push_back("a" + s);
        bridge.Post("b", "late");  // posted while delivering: next frame
    });
    bridge.RegisterIncoming("b", [&](std::string s) { got.push_back("b" + s); });
    bridge.Post("a", "1");
    bridge.Post("b", "2");
    EXPECT_TRUE(got.empty());
    bridge.Update();
    EXPECT_EQ(got, (std::vector<std::string>{"a1", "b2"}));
    bridge.Update();
    EXPECT_EQ(got, (std::vector<std::string>{"a1", "b2", "blate"}));
    EXPECT_EQ(bridge.PendingCount(), 0u);
}

struct DesktopFixture : ::testing::Test {
    HostBridge bridge;
    int permissions = 0;
    int quits = 0;
    int inits = 0;
    std::vector<std::string> tips;
    std::shared_ptr<engine::DesktopHost> host;

    // May be called again in one test: the new host takes the old one's place on the bridge, while
    // the counters go on from their values.
    void Make(engine::DesktopHostOptions options) {
        host = std::make_shared<engine::DesktopHost>(bridge, options);
        host->SetQuitCallback([&] { ++quits; });
        host->SetInitCompletedHook([&] { ++inits; });
        bridge.SetHost(host);
        bridge.RegisterIncoming("getLocationPermissionSuccess", [&](std::string) { ++permissions; });
        bridge.RegisterIncoming("settingTips", [&](std::string s) { tips.push_back(std::move(s)); });
    }
};

TEST_F(DesktopFixture, GrantsLocationQuitsAndRunsTheStartUpHook) {
    Make({.grantLocationPermission = true, .speech = false});
    bridge.Call("clickGetLocationPermissionButton");
    EXPECT_EQ(permissions, 0);  // answered between frames, not inside the call
    bridge.Update();
    EXPECT_EQ(permissions, 1);
    // The start-up call does two things: it runs the hook and asks for the location permission, so
    // the permission count rises to 2 without a click.
    bridge.Call("initCompleted");
    bridge.Update();
    EXPECT_EQ(permissions, 2);
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(quits, 0);
    bridge.Call("goHome");
    // Quitting does not wait for an Update, unlike the permission answer.
    EXPECT_EQ(quits, 1);

    Make({.grantLocationPermission = false, .speech = false});
    bridge.Call("clickGetLocationPermissionButton");
    bridge.Update();
    // The new host refuses, so the count stays at 2 from the host before it.
    EXPECT_EQ(permissions, 2);
}

TEST_F(DesktopFixture, TheLocationPermissionWaitsForTheProbesAnswer) {
    using State = engine::PermissionAnswer::State;
    State next = State::Pending;
    int asked = 0;
    // Hides the fixture's member of the same name; this one records the order of show and hide.
    std::vector<std::string> tips;
    engine::DesktopHostOptions o;
    o.speech = false;
    // The probe reads next by reference, so the test changes the answer between frames by
    // assigning to it.
    o.locationProbe = [&] {
        ++asked;
        return engine::PermissionAnswer{next, "no service"};
    };
    Make(o);
    bridge.RegisterIncoming("showLocationPermissionTip", [&](std::string) { tips.push_back("show"); });
    bridge.RegisterIncoming("hideLocationPermissionTip", [&](std::string) { tips.push_back("hide"); });
    engine::LogCapture log;
    host->Update();
    EXPECT_EQ(asked, 0);  // nothing asked before a request
    bridge.Call("initCompleted");
    bridge.Update();
    bridge.Update();
    // While the answer is Pending each Update asks once more, so two frames make two questions and
    // no reply.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(permissions, 0);
    next = State::Denied;
    bridge.Update();
    bridge.Update();
    // Denied ends the asking: the first of the two frames raises the count to 3 and the second
    // asks nothing.
    EXPECT_EQ(asked, 3);  // answered once
    EXPECT_EQ(permissions, 0);
    EXPECT_EQ(tips, std::vector<std::string>{"show"});
    EXPECT_EQ(log.Count("Location permission refused: no service"), 1);
    // Asked again by the user and refused again: a message instead of the tip.
    std::vector<std::string> messages;
    bridge.RegisterIncoming("showTip", [&](std::string m) { messages.push_back(std::move(m)); });
    bridge.Call("clickGetLocationPermissionButton");
    bridge.Update();
    EXPECT_EQ(tips, std::vector<std::string>{"show"});
    EXPECT_EQ(messages, std::vector<std::string>{engine::DesktopHost::kNoLocationMessage});
    // A refusal is not final: a new request asks the probe again, and the grant also hides the tip
    // that the first refusal showed.
    next = State::Granted;
    bridge.Call("clickGetLocationPermissionButton");
    bridge.Update();
    bridge.Update();
    EXPECT_EQ(permissions, 1);
    EXPECT_EQ(tips, (std::vector<std::string>{"show", "hide"}));
}

TEST_F(DesktopFixture, LogsEveryCallButNoUserId) {
    Make({.speech = false});
    engine::LogCapture log;
    bridge.Call("searchCount");
    bridge.Call("onLogin", "90210777");
    bridge.Call("sendUid", "90210777");
    bridge.Call("setPush", "1");
    // Each call leaves one line, but the two that carry a user id leave out their argument.
    // setPush shows that other arguments are logged, in quotes.
    EXPECT_EQ(log.lines().size(), 4u);
    EXPECT_EQ(log.Count("searchCount"), 1);
    EXPECT_EQ(log.Count("onLogin"), 1);
    EXPECT_EQ(log.Count("90210777"), 0);
    EXPECT_EQ(log.Count("setPush(\"1\")"), 1);
}

// Marks stay with the sentence they end, and the blanks around it are dropped, so blank text gives
// no sentence. The point inside 3.14 does not split, a line break does, and a doubled mark gives a
// sentence holding only the second one.
TEST(Speech, SentencesSplitAtTheirMarks) {
    struct Case {
        std::string text;
        std::vector<std::string> sentences;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"天狼星是夜空中最亮的恒星。它位于大犬座！你看到了吗？",
         {"天狼星是夜空中最亮的恒星。", "它位于大犬座！", "你看到了吗？"}},
        {"Pi is 3.14. Next line\nlast", {"Pi is 3.14.", "Next line", "last"}},
        {"no mark at the end", {"no mark at the end"}},
        {"a;b；c!!", {"a;", "b；", "c!", "!"}},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::SplitSentences(c.text), c.sentences) << c.text;
}

// The text is a single element whatever quotes, dashes or shell signs it holds. The "--" before it
// ends the options, so text such as "-v de" is not taken for a voice. One run of Chinese
// characters is enough to choose cmn, even after Latin letters.
TEST(Speech, ArgumentVectorKeepsTheTextOneArgument) {
    struct Case {
        std::string text;
        const char* voice;
    } cases[] = {
        {"天狼星。", "cmn"},       {"Sirius.", "en"},
        {"-v de --stdout", "en"},  {"$(rm -rf ~); echo `id` | cat > /tmp/x 'q' \"d\"", "en"},
        {"M31 仙女座星系", "cmn"},
    };
    for (const auto& c : cases) {
        const auto argv = engine::BuildSpeechArgv("espeak-ng", c.text);
        EXPECT_EQ(argv, (std::vector<std::string>{"espeak-ng", "-v", c.voice, "--", c.text})) << c.text;
    }
}

// A stand-in for espeak-ng: a shell script whose body may name its arguments file as ARGS.
class FakeSpeaker {
public:
    explicit FakeSpeaker(std::string body) {
        // mkdtemp writes the unique name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char name[] = "/tmp/orvanta-speech-XXXXXX";
        dir_ = ::mkdtemp(name);
        program_ = dir_ / "fake-espeak";
        // Only the first ARGS is replaced, by the quoted path. argsFile() builds on dir_, which
        // therefore has to be set before this.
        if (auto at = body.find("ARGS"); at != std::string::npos)
            body.replace(at, 4, "'" + argsFile().string() + "'");
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before it is made executable and run.
        std::ofstream(program_) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(program_, fs::perms::owner_all);
    }
    ~FakeSpeaker() { fs::remove_all(dir_); }
    std::string program() const { return program_.string(); }
    fs::path argsFile() const { return dir_ / "args"; }
    // Returns an empty string when the script has not written its file.
    std::string Args() const {
        std::ifstream in(argsFile());
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    fs::path dir_, program_;
};

// Drives the bridge until done() holds and returns false after about ten seconds. The condition is
// tested first, so one that already holds costs no Update; the short sleep leaves time for the
// child process.
template <class Pred>
bool UpdateUntil(HostBridge& bridge, Pred done) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        bridge.Update();
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

TEST_F(DesktopFixture, ReadsSentenceBySentenceAndReportsThem) {
    // Writes each argument on a line of its own and appends, so the file shows every run in order:
    // four arguments for each of two sentences make eight lines.
    FakeSpeaker recorder("printf '%s\\n' \"$@\" >> ARGS");
    Make({.speech = true, .speechProgram = recorder.program()});
    bridge.Call("playVoice", "第一句。Second -v x!");
    // An empty tip marks the end of the reading, after one tip for each sentence.
    ASSERT_TRUE(UpdateUntil(bridge, [&] { return !tips.empty() && tips.back().empty(); }));
    EXPECT_EQ(tips, (std::vector<std::string>{"第一句。", "Second -v x!", ""}));
    EXPECT_EQ(recorder.Args(), "-v\ncmn\n--\n第一句。\n-v\nen\n--\nSecond -v x!\n");

    tips.clear();
    bridge.Call("playVoice", "https://example.org/intro.mp3");  // an address is not read out
    bridge.Update();
    EXPECT_TRUE(tips.empty());
}

TEST(Speech, PauseHoldsTheReadingAndStopEndsItSilently) {
    // exec puts the sleep in the shell's place, so the process the reader started is the sleep
    // itself. It far outlasts the test, so the first sentence cannot end by itself.
    FakeSpeaker slow("exec sleep 30");
    std::vector<std::string> reports;
    engine::SpeechReader reader(slow.program(), [&](std::string s) { reports.push_back(std::move(s)); });
    ASSERT_TRUE(reader.Available());
    reader.Play("One. Two.");
    // The first sentence is reported inside Play, before any Update.
    EXPECT_EQ(reports, std::vector<std::string>{"One."});
    reader.Pause();
    EXPECT_TRUE(reader.Paused());
    reader.Update();
    reader.Continue();
    EXPECT_FALSE(reader.Paused());
    reader.Update();
    EXPECT_TRUE(reader.Speaking());
    const auto start = std::chrono::steady_clock::now();
    reader.Stop();
    // Far below the 30 seconds of the sleep, which shows that Stop ends the process rather than
    // waiting for it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_FALSE(reader.Speaking());
    // After Stop neither the second sentence nor the empty end report follows.
    EXPECT_EQ(reports, std::vector<std::string>{"One."});
}

TEST(Speech, MissingOrFailingProgramIsLoggedAndReportsTheEnd) {
    engine::LogCapture log;
    std::vector<std::string> reports;
    engine::SpeechReader missing("/nonexistent/espeak-ng", [&](std::string s) { reports.push_back(s); });
    EXPECT_FALSE(missing.Available());
    // With no program to start, Play logs one line and reports nothing, not even the end.
    missing.Play("Hello.");
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(reports.empty());

    FakeSpeaker failing("exit 3");
    engine::SpeechReader reader(failing.program(), [&](std::string s) { reports.push_back(s); });
    reader.Play("One. Two.");
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (reader.Speaking() && std::chrono::steady_clock::now() < end) {
        reader.Update();
        std::this_thread::sleep_for(2ms);
    }
    // The failure ends the whole reading: "Two." is never begun, but the empty end report still
    // comes, and the exit status is logged once.
    EXPECT_EQ(reports, (std::vector<std::string>{"One.", ""}));
    EXPECT_EQ(log.Count("status 3"), 1);
}

}  // namespace
