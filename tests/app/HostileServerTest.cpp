// The whole app against a server that misbehaves in every way seen in the field: its start-up
// request gets an endless body, a drip, 64 MB, garbage, a length far beyond the body, a redirect
// loop, a 500 or silence. Each time start-up ends, frames keep coming, memory stays bounded and
// the failure is reported once.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

#include "app/AppScene.h"
#include "app/base/LoginURL.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/host/RecordingHost.h"
#include "engine/net/WebClient.h"
#include "engine/testing/App.h"
#include "support/LoopbackServer.h"

#include "TestSupport.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Under AddressSanitizer the resident size is mostly its quarantine of freed blocks: the memory
// bound is checked in the plain build only.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kResidentIsTheApps = false;
#else
constexpr bool kResidentIsTheApps = true;
#endif

// Resident memory of this process now, in bytes.
size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

struct Behaviour {
    const char* name;
    Handler answer;        // empty: a socket that accepts and never answers
    const char* reported;  // alternatives split by '|'
};

bool ReportedAs(const std::string& failure, std::string_view expected) {
    for (size_t start = 0; start <= expected.size();) {
        const size_t bar = std::min(expected.find('|', start), expected.size());
        if (failure.find(expected.substr(start, bar - start)) != std::string::npos) return true;
        start = bar + 1;
    }
    return false;
}

std::vector<Behaviour> Behaviours() {
    static const std::string block(64 * 1024, 'x');
    return {
        {"endless body",
         [](const httplib::Request&, httplib::Response& res) {
             res.set_chunked_content_provider("application/json", [](size_t, httplib::DataSink& sink) {
                 return sink.write(block.data(), block.size());
             });
         },
         "larger than the limit"},
        {"drip",
         [](const httplib::Request&, httplib::Response& res) {
             res.set_chunked_content_provider("application/json", [](size_t, httplib::DataSink& sink) {
                 std::this_thread::sleep_for(200ms);
                 return sink.write("{ ", 2);
             });
         },
         "took longer than the limit"},
        {"64 MB body",
         [](const httplib::Request&, httplib::Response& res) {
             // Streamed, so that the server's own copy does not count against the app.
             res.set_content_provider(size_t(64) << 20, "application/json",
                                      [](size_t, size_t length, httplib::DataSink& sink) {
                                          return sink.write(block.data(), std::min(length, block.size()));
                                      });
         },
         "larger than the limit"},
        {"garbage",
         [](const httplib::Request&, httplib::Response& res) {
             std::mt19937 rng(7);
             std::string junk(4096, '\0');
             for (auto& c : junk) c = static_cast<char>(rng());
             res.set_content(junk, "application/json");
         },
         "the answer is not the expected JSON"},
        {"length far beyond the body",
         [](const httplib::Request&, httplib::Response& res) {
             res.set_content_provider(size_t(2) << 20, "application/json",
                                      [](size_t, size_t, httplib::DataSink& sink) {
                                          sink.write("{\"code\":0", 9);
                                          return false;
                                      });
         },
         "partial"},
        {"redirect loop",
         [](const httplib::Request& req, httplib::Response& res) { res.set_redirect(req.path); },
         // On a loaded machine (the sanitizer build) the time limit can come before the count's.
         "redirects|took longer than the limit"},
        {"HTTP 500",
         [](const httplib::Request&, httplib::Response& res) {
             res.status = 500;
             res.set_content("<html>Internal error</html>", "text/html");
         },
         "HTTP error 500"},
        {"silence", nullptr, "stalled|took longer than the limit"},
    };
}

// One start-up against `b`'s server: the peak resident memory on the way, the longest frame,
// and whether the failure (none for a sound server) was reported as expected, once.
struct RunFigures {
    size_t peak = 0;
    Clock::duration longestFrame{};  // after start-up
};

RunFigures RunAgainst(const Behaviour& b) {
    RunFigures f;
    LoopbackServer server;
    std::optional<SilentSocket> silent;
    std::string base;
    if (b.answer) {
        server.server.Post(R"(/celvane/(\w+))", b.answer);
        server.server.Get(R"(/celvane/(\w+))", b.answer);
        server.Start();
        base = server.Base();
    } else {
        silent.emplace(/*listen=*/true);
        base = silent->Url("");
    }
    engine::LogCapture log;
    engine::testing::AppOptions o;
    o.server = base;
    engine::Prefs::Close();
    LoginURL::starSystemFailure.clear();
    {
        engine::testing::App app(o, AppScene::Hooks(std::make_shared<engine::RecordingHost>()));
        EXPECT_TRUE(app.ok());
        auto step = [&] {
            const bool started = apptest::StartedUp();  // start-up's own frames load the sky
            const auto t = Clock::now();
            app.Step();
            if (started) f.longestFrame = std::max(f.longestFrame, Clock::now() - t);
            f.peak = std::max(f.peak, ResidentBytes());
            std::this_thread::sleep_for(2ms);
        };
        // Start-up waits a few seconds of real time for the settings, then goes on without them;
        // frames go on at their pace while the request fails in its own time.
        const auto end = Clock::now() + 60s;
        while ((!apptest::StartedUp() || (*b.reported && LoginURL::starSystemFailure.empty())) &&
               Clock::now() < end)
            step();
        EXPECT_TRUE(apptest::StartedUp());
        for (int i = 0; i < 60; ++i) step();
        // The requests that waited for the settings (the star field waits up to 3 s for them) end
        // within their own limits too.
        while (engine::WebClient::Default().ActiveCount() > 0 && Clock::now() < end) step();
        if (*b.reported) {
            EXPECT_TRUE(ReportedAs(LoginURL::starSystemFailure, b.reported)) << LoginURL::starSystemFailure;
            EXPECT_EQ(log.Count("/celvane/system: "), 1);
        } else {
            EXPECT_EQ(LoginURL::starSystemFailure, "");
        }
        EXPECT_EQ(engine::WebClient::Default().ActiveCount(), 0u);
    }
    engine::Prefs::Close();
    LoginURL::starSystemFailure.clear();
    return f;
}

TEST(HostileServer, StartUpEndsFramesGoOnMemoryStaysAndTheFailureIsReportedOnce) {
    engine::WebClient& client = engine::WebClient::Default();
    const engine::WebClientOptions saved = client.Options();
    engine::WebClientOptions shortLimits = saved;
    shortLimits.lowSpeedTimeSeconds = 2;
    shortLimits.answer.maxSeconds = 4;
    client.SetOptions(shortLimits);

    const Behaviour sound{"sound server",
                          [](const httplib::Request&, httplib::Response& res) {
                              res.set_content(R"({"code":0,"msg":"","data":{"shieldGpu":["None"]}})",
                                              "application/json");
                          },
                          ""};
    const RunFigures normal = RunAgainst(sound);
    for (const Behaviour& b : Behaviours()) {
        SCOPED_TRACE(b.name);
        const RunFigures f = RunAgainst(b);
        EXPECT_LT(f.longestFrame, 2s) << "a frame waited on the server";
        const double overMiB = (double(f.peak) - double(normal.peak)) / (1 << 20);
        std::cout << b.name << ": peak " << overMiB << " MiB over a normal run's\n";
        if (kResidentIsTheApps)
            EXPECT_LT(overMiB, 150.0) << "peak " << f.peak / (1 << 20) << " MiB, a normal run's "
                                      << normal.peak / (1 << 20) << " MiB";
    }
    client.SetOptions(saved);
}

}  // namespace
