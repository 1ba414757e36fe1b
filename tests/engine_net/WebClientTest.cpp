/*
 * Drives the web client against servers on the loopback interface and checks what its callbacks
 * and awaitable tasks deliver. Server handlers run on threads of their own, while client callbacks
 * run inside Poll on the test's thread, so a test starts a request and then pumps Poll through
 * PollUntil until its own condition holds. Fixture state written by handlers is therefore atomic
 * or guarded by a mutex, whereas results captured by callbacks are plain locals. Sockets that
 * refuse or never answer play broken peers, and the last test sets small size and time limits
 * against endless, slow or oversized answers.
 */
#include "engine/core/Log.h"
#include "engine/net/WebClient.h"
#include "engine/net/WebTasks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>

#include "support/LoopbackServer.h"

namespace {
using namespace std::chrono_literals;
using engine::WebClient;
using engine::WebClientOptions;
using engine::WebResponse;

// Polls as a frame loop would, until `done` or a deadline that only guards against a hang
// (a loaded machine can take seconds to serve 40 loopback connections).
template <class Pred>
bool PollUntil(WebClient& client, Pred done, std::chrono::seconds limit = 60s) {
    // The steady clock keeps the deadline unaffected by changes to the system time.
    const auto end = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the deadline and before the next Poll, so one that already
    // holds returns true without polling, and one met by the very last Poll still counts as
    // success.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        client.Poll();
        // Gives the server threads time to run instead of spinning on Poll.
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Turns the callback interface into a blocking call by polling until the callback has filled
// `got`. A timeout is recorded as a test failure but still returns, with an empty optional, so
// callers must ASSERT the result before dereferencing it.
std::optional<WebResponse> Fetch(WebClient& client, const std::string& url) {
    std::optional<WebResponse> got;
    client.Get(url, [&](const WebResponse& r) { got = r; });
    EXPECT_TRUE(PollUntil(client, [&] { return got.has_value(); }));
    return got;
}

// Holds each byte value from 0 to 255 once. The first byte is NUL, so code that treated a body as
// a C string would see length 0 instead of 256.
std::string AllBytes() {
    std::string s;
    for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
    return s;
}

// gtest builds a new fixture for each TEST_F, so each test has its own server and client, a hit
// count of zero and an empty record of the last form.
class WebClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_.server.Get("/text", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello 世界\n", "text/plain; charset=utf-8");
        });
        server_.server.Get("/bytes", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(AllBytes(), "application/octet-stream");
        });
        server_.server.Get("/picture.png", [](const httplib::Request&, httplib::Response& res) {
            // The length is explicit because the literal contains NUL bytes: 8 signature bytes, 4
            // length bytes and 4 for IHDR make 16. Built from the pointer alone, the string would
            // end after the first 8.
            res.set_content(std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "image/png");
        });
        // The client has to follow this by itself: the GET test expects the body, status and
        // content type of /text here.
        server_.server.Get(
            "/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/text"); });
        // The digits captured from the path become the status, so /status/404 answers 404, with a
        // body that lets tests check that error pages are kept.
        server_.server.Get("/status/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("error page", "text/plain");
        });
        server_.server.Get("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            // Counts requests that reach the server, which lets a test tell a queued request from
            // a sent one.
            ++hits_;
            res.set_content(req.get_param_value("i"), "text/plain");
        });
        server_.server.Post("/form", [this](const httplib::Request& req, httplib::Response& res) {
            // Held for the whole handler, so a test that takes the lock sees the body, headers and
            // parameters of one request, not a mixture of two.
            std::lock_guard lock(mutex_);
            lastBody_ = req.body;
            lastHeaders_.clear();
            for (const auto& [name, value] : req.headers) lastHeaders_.emplace_back(name, value);
            lastParams_.clear();
            // These are the decoded names: the field sent as "a+b" is looked up as "a b". A name
            // the form lacks is recorded with an empty value.
            for (const char* name : {"uid", "name", "empty", "a b", "long"})
                lastParams_.emplace_back(name, req.get_param_value(name));
            res.set_content("{\"code\":0}", "application/json");
        });
        // Started last, so the routes are all in place before the first request can arrive.
        server_.Start();
    }

    LoopbackServer server_;
    WebClient client_;
    std::atomic<int> hits_{0};
    // Guards the three members below, which the /form handler writes on a server thread and tests
    // read on theirs.
    std::mutex mutex_;
    std::string lastBody_;
    std::vector<std::pair<std::string, std::string>> lastHeaders_;
    std::vector<std::pair<std::string, std::string>> lastParams_;
};

TEST_F(WebClientTest, GetDeliversBodyStatusAndContentType) {
    struct Case {
        const char* path;
        std::string body;
        const char* contentType;
    } cases[] = {
        {"/text", "hello 世界\n", "text/plain; charset=utf-8"},
        {"/bytes", AllBytes(), "application/octet-stream"},
        {"/picture.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "image/png"},
        {"/redirect", "hello 世界\n", "text/plain; charset=utf-8"},
    };
    // The rows go through the same client one after another, so each also checks that the previous
    // request left nothing behind in it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto r = Fetch(client_, server_.Url(c.path));
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->success) << r->error;
        EXPECT_EQ(r->statusCode, 200);
        EXPECT_EQ(r->body, c.body);
        EXPECT_EQ(r->contentType, c.contentType);
        EXPECT_TRUE(r->error.empty());
        // The byte view must cover the whole body, including the NULs in /bytes and /picture.png.
        EXPECT_EQ(r->Bytes().size(), c.body.size());
    }
}

// A status of 400 or above counts as a failure, yet code and body are still delivered. That sets
// it apart from a transport failure, where statusCode is 0.
TEST_F(WebClientTest, HttpErrorStatusIsAFailureWithItsCode) {
    for (int status : {400, 404, 500, 503}) {
        SCOPED_TRACE(status);
        auto r = Fetch(client_, server_.Url("/status/" + std::to_string(status)));
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->success);
        EXPECT_EQ(r->statusCode, status);
        // Only the number is looked for, so the wording around it is free here; the awaitable test
        // below pins the full text for 404.
        EXPECT_NE(r->error.find(std::to_string(status)), std::string::npos) << r->error;
        EXPECT_EQ(r->body, "error page");
    }
}

TEST_F(WebClientTest, FormPostSendsFieldsInOrderEscaped) {
    const std::string longValue(4000, 'x');
    // Covers multi-byte text, the separators & and = inside a value, an empty value, a space in a
    // name, and + and %, which themselves have a meaning in the encoding.
    const engine::WebForm form = {
        {"uid", "0"}, {"name", "天文 & 星=空"}, {"empty", ""}, {"a b", "x+y%"}, {"long", longValue}};
    std::optional<WebResponse> got;
    client_.PostForm(server_.Url("/form"), form, [&](const WebResponse& r) { got = r; });
    ASSERT_TRUE(PollUntil(client_, [&] { return got.has_value(); }));
    EXPECT_TRUE(got->success) << got->error;
    EXPECT_EQ(got->body, "{\"code\":0}");

    // The handler has finished by the time the answer arrives, so this lock does not wait for it;
    // it makes the server thread's writes visible here.
    std::lock_guard lock(mutex_);
    // A space becomes "+", so a real plus must be sent as %2B. Text is escaped byte by byte in
    // UTF-8: the first character of the name is the three bytes E5 A4 A9.
    EXPECT_EQ(lastBody_, "uid=0&name=%E5%A4%A9%E6%96%87+%26+%E6%98%9F%3D%E7%A9%BA&empty=&a+b=x%2By%25&long=" +
                             longValue);
    // The server's own decoding gives back every value unchanged.
    for (const auto& [name, value] : lastParams_) {
        auto it = std::find_if(form.begin(), form.end(), [&](const auto& f) { return f.first == name; });
        ASSERT_NE(it, form.end());
        EXPECT_EQ(value, it->second) << name;
    }
    // Only what the transport needs; in particular no "Expect: 100-continue" for the long body.
    const std::set<std::string> allowed = {"Host",        "Accept",      "Content-Type", "Content-Length",
                                           "REMOTE_ADDR", "REMOTE_PORT", "LOCAL_ADDR",   "LOCAL_PORT"};
    // The four address and port names in the allowed set are added to the request by httplib on
    // the server side; the client does not send them.
    for (const auto& [name, value] : lastHeaders_) {
        EXPECT_TRUE(allowed.count(name)) << "unexpected header " << name << ": " << value;
        if (name == "Content-Type") {
            // Compared whole, so a charset suffix would fail.
            EXPECT_EQ(value, "application/x-www-form-urlencoded");
        }
    }
}

// Letters, digits and * - . _ pass unchanged, a space becomes "+", and any other byte becomes %
// with two uppercase hex digits. The last row passes its length so that the leading NUL is part of
// the input.
TEST(FormEncoding, EscapesEverythingButUnreservedBytes) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"AZaz09*-._", "AZaz09*-._"},
        {"a b", "a+b"},
        {"&=+%?#/", "%26%3D%2B%25%3F%23%2F"},
        {"星", "%E6%98%9F"},
        {std::string("\0\n\xff", 3), "%00%0A%FF"},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::FormEscape(c.in), c.out);
    EXPECT_EQ(engine::EncodeForm({}), "");
    // Each pair keeps its "=" even when both sides are empty: the first pair gives "=", the joiner
    // "&", the second "k=".
    EXPECT_EQ(engine::EncodeForm({{"", ""}, {"k", ""}}), "=&k=");
}

TEST(WebClientFailures, RefusedConnectionFailsWithoutStatus) {
    SilentSocket refusing(/*listen=*/false);
    WebClient client;
    auto r = Fetch(client, refusing.Url("/x"));
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->success);
    // Zero means that no HTTP answer was received.
    EXPECT_EQ(r->statusCode, 0);
    // The first letter is left out so that both "Connect" and "connect" match.
    EXPECT_NE(r->error.find("onnect"), std::string::npos) << r->error;
}

TEST(WebClientFailures, StalledConnectionEndsAfterTheLowSpeedLimit) {
    SilentSocket silent(/*listen=*/true);  // accepts (in its backlog) and never answers
    WebClientOptions options;
    // Cuts the wait to one second, so the stall is reported long before PollUntil would give up.
    options.lowSpeedTimeSeconds = 1;
    WebClient client(options);
    const auto start = std::chrono::steady_clock::now();
    auto r = Fetch(client, silent.Url("/x"));
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->success);
    EXPECT_EQ(r->statusCode, 0);
    EXPECT_NE(r->error.find("stalled"), std::string::npos) << r->error;
    // Shows that the request really waited for the limit and did not fail at once; 100 ms of slack
    // allows for coarse timers.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 900ms);
}

// Even an address that could be rejected on the spot is reported through the callback, from Poll.
// Callers can thus finish their own setup after Get without being called back in the middle of it.
TEST(WebClientFailures, BadAddressesFailAtTheNextPollNotBefore) {
    // The last two are well-formed URLs refused for their scheme; a client that accepted file:
    // could read from the local disk.
    for (const char* url : {"", "not an address", "file:///etc/hostname", "ftp://127.0.0.1/x"}) {
        SCOPED_TRACE(url);
        WebClient client;
        int calls = 0;
        WebResponse got;
        client.Get(url, [&](const WebResponse& r) {
            ++calls;
            got = r;
        });
        EXPECT_EQ(calls, 0);
        ASSERT_TRUE(PollUntil(client, [&] { return calls > 0; }));
        // Counting the calls, not just noting one, would reveal a failure reported twice.
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(got.success);
        EXPECT_FALSE(got.error.empty());
    }
}

TEST_F(WebClientTest, ManyRequestsProgressOnlyThroughPoll) {
    constexpr int kCount = 40;
    std::vector<int> calls(kCount, 0);
    std::vector<std::string> bodies(kCount);
    // `i` is captured by value because the callbacks run later, inside Poll, when the loop
    // variable is gone. Each writes only its own slot of the presized vectors.
    for (int i = 0; i < kCount; ++i)
        client_.Get(server_.Url("/echo?i=" + std::to_string(i)), [&, i](const WebResponse& r) {
            ++calls[i];
            bodies[i] = r.body;
        });
    // A request counts as active from Get on, before anything is sent.
    EXPECT_EQ(client_.ActiveCount(), static_cast<size_t>(kCount));

    // Without Poll nothing is even sent.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(hits_.load(), 0);

    int polls = 0;
    ASSERT_TRUE(PollUntil(client_, [&] {
        ++polls;
        return client_.ActiveCount() == 0;
    }));
    // PollUntil asks the condition before its first Poll, so a count of 1 would mean that the
    // requests had finished without any Poll.
    EXPECT_GT(polls, 1);
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(calls[i], 1) << i;
        // Each callback must receive the answer to its own request, in whatever order the 40
        // complete.
        EXPECT_EQ(bodies[i], std::to_string(i));
    }
    // Equality also rules out a request sent twice.
    EXPECT_EQ(hits_.load(), kCount);
}

TEST_F(WebClientTest, CallbacksMayStartRequestsAndAThrowingOneIsLoggedAlone) {
    engine::LogCapture log;
    std::optional<WebResponse> chained;
    int second = 0;
    client_.Get(server_.Url("/echo?i=1"), [&](const WebResponse&) {
        // Started while the client is inside Poll delivering this very answer, so Poll must cope
        // with its set of requests growing during a callback.
        client_.Get(server_.Url("/echo?i=2"), [&](const WebResponse& r) { chained = r; });
        // Thrown after the chained request was started, which must survive it. The exception must
        // not leave Poll either, or it would end the test through PollUntil.
        throw std::runtime_error("boom");
    });
    client_.Get(server_.Url("/echo?i=3"), [&](const WebResponse&) { ++second; });
    ASSERT_TRUE(PollUntil(client_, [&] { return chained.has_value() && second == 1; }));
    EXPECT_EQ(chained->body, "2");
    EXPECT_EQ(log.Count("boom"), 1);
}

TEST(WebClientCancel, CancelledRequestsNeverCallBackButRunTheirCancelHandler) {
    SilentSocket silent(/*listen=*/true);
    WebClient client;
    int calls = 0;
    std::vector<std::string> cancelled;
    auto a = client.Get(silent.Url("/a"), [&](const WebResponse&) { ++calls; });
    auto b = client.Get(silent.Url("/b"), [&](const WebResponse&) { ++calls; });
    client.SetCancelHandler(a, [&] { cancelled.push_back("a"); });
    client.SetCancelHandler(b, [&] { cancelled.push_back("b"); });
    client.Poll();
    // The bad address is added after the Poll, so its failure is still waiting to be delivered
    // when CancelAll withdraws it.
    auto c = client.Get("not an address", [&](const WebResponse&) { ++calls; });
    client.SetCancelHandler(c, [&] { cancelled.push_back("c"); });
    EXPECT_TRUE(client.Cancel(a));
    // A second Cancel finds nothing to withdraw and must not run the handler again, as the next
    // check shows.
    EXPECT_FALSE(client.Cancel(a));
    EXPECT_EQ(cancelled, std::vector<std::string>{"a"});
    EXPECT_EQ(client.ActiveCount(), 2u);
    client.CancelAll();
    EXPECT_EQ(client.ActiveCount(), 0u);
    // CancelAll runs the remaining handlers in the order the requests were started, and "a" is not
    // repeated.
    EXPECT_EQ(cancelled, (std::vector<std::string>{"a", "b", "c"}));
    // Gives any leftover completion a chance to arrive, above all the pending failure of the bad
    // address.
    for (int i = 0; i < 20; ++i) client.Poll();
    EXPECT_EQ(calls, 0);
}

TEST_F(WebClientTest, AwaitableRequestsResumeInsidePollWithFailuresAsValues) {
    // The coroutine reaches `this` through the lambda object, not through its own frame, so `flow`
    // must stay alive until the task has finished.
    auto flow = [this]() -> engine::Task<std::string> {
        WebResponse text = co_await engine::GetAsync(client_, server_.Url("/text"));
        const engine::WebForm fields = {{"uid", "7"}};
        WebResponse form = co_await engine::PostFormAsync(client_, server_.Url("/form"), fields);
        // A 404 comes back as an ordinary response with success false; nothing is thrown, so the
        // coroutine goes on to its co_return.
        WebResponse missing = co_await engine::GetAsync(client_, server_.Url("/status/404"));
        co_return text.body + form.body + (missing.success ? "ok" : missing.error);
    };
    engine::Task<std::string> task = flow();
    EXPECT_FALSE(task.IsCompleted());
    ASSERT_TRUE(PollUntil(client_, [&] { return task.IsCompleted(); }));
    EXPECT_EQ(task.GetResult(), "hello 世界\n{\"code\":0}HTTP error 404");
    std::lock_guard lock(mutex_);
    EXPECT_EQ(lastBody_, "uid=7");
}

TEST(WebTasks, CancellationEndsTheTaskAndWithdrawsTheRequest) {
    SilentSocket silent(/*listen=*/true);
    WebClient client;
    engine::CancellationTokenSource cts;
    auto byToken = engine::GetAsync(client, silent.Url("/a"), cts.Token());
    auto byClient = engine::GetAsync(client, silent.Url("/b"));
    client.Poll();
    EXPECT_EQ(client.ActiveCount(), 2u);

    cts.Cancel();
    // There is no Poll between Cancel and these checks: the task ends and its request leaves the
    // client within the Cancel call.
    EXPECT_TRUE(byToken.IsCanceled());
    EXPECT_EQ(client.ActiveCount(), 1u);

    client.CancelAll();
    EXPECT_TRUE(byClient.IsCanceled());

    // Must end cancelled at once and leave no request behind in the client.
    auto late = engine::GetAsync(client, silent.Url("/c"), cts.Token());  // token already fired
    EXPECT_TRUE(late.IsCanceled());
    EXPECT_EQ(client.ActiveCount(), 0u);
}

}  // namespace

namespace {

// A server that misbehaves in the ways that once hurt: a body that never ends, one that drips,
// a length far over the limit, and an answer that is large but within its kind's limit.
class HostileServer {
public:
    HostileServer() {
        server_.server.Get("/endless", [](const httplib::Request&, httplib::Response& res) {
            // Chunked, so no length is announced and the client can find the excess only by
            // counting what arrives. A failed write returns false, which ends the provider once
            // the client has hung up.
            res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                static const std::string block(64 * 1024, 'x');
                return sink.write(block.data(), block.size());
            });
        });
        server_.server.Get("/drip", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                // Two bytes every 100 ms make about 40 bytes in 2 s, far below any size limit
                // here, so only the limit on total time can end this one.
                std::this_thread::sleep_for(100ms);
                return sink.write("xy", 2);
            });
        });
        server_.server.Get("/declared", [](const httplib::Request&, httplib::Response& res) {
            // Announces 64 MiB up front. `length` is what remains to be sent, hence the min that
            // keeps the last write from overrunning it.
            res.set_content_provider(size_t(64) << 20, "application/octet-stream",
                                     [](size_t, size_t length, httplib::DataSink& sink) {
                                         static const std::string block(64 * 1024, 'y');
                                         return sink.write(block.data(), std::min(length, block.size()));
                                     });
        });
        server_.server.Get("/two-megabytes", [](const httplib::Request&, httplib::Response& res) {
            // 2097152 bytes lie between the limits set in the test below: too large for an Answer
            // at 1 MiB, acceptable for a Picture at 4 MiB.
            res.set_content(std::string(2u << 20, 'z'), "image/png");
        });
        server_.Start();
    }
    std::string Url(const std::string& path) const { return server_.Url(path); }

private:
    LoopbackServer server_;
};

// Same contract as Fetch, including the empty result on a timeout, but with the kind that selects
// the limits.
std::optional<WebResponse> FetchAs(WebClient& client, const std::string& url, engine::WebKind kind) {
    std::optional<WebResponse> got;
    client.Get(
        url, [&](const WebResponse& r) { got = r; }, kind);
    EXPECT_TRUE(PollUntil(client, [&] { return got.has_value(); }));
    return got;
}

}  // namespace

// Each kind of request has its own size and total-time limits; a request over one fails like
// any other, with its reason and without the partial body, instead of growing or lasting forever.
TEST(WebClientLimits, BodiesAndDurationsBeyondTheLimitsFail) {
    HostileServer hostile;
    WebClientOptions options;
    // Size in bytes, then total seconds: 1u << 20 is the 1048576 and 2 is the "2 s" of the
    // expected messages.
    options.answer = {1u << 20, 2};
    options.picture = {4u << 20, 2};
    WebClient client(options);
    struct Case {
        const char* path;
        engine::WebKind kind;
        const char* error;  // empty: success
    } cases[] = {
        {"/endless", engine::WebKind::Answer, "larger than the limit of 1048576 bytes"},
        {"/endless", engine::WebKind::Picture, "larger than the limit of 4194304 bytes"},
        {"/declared", engine::WebKind::Answer, "larger than the limit of 1048576 bytes"},
        {"/drip", engine::WebKind::Answer, "took longer than the limit of 2 s"},
        {"/two-megabytes", engine::WebKind::Answer, "larger than the limit of 1048576 bytes"},
        {"/two-megabytes", engine::WebKind::Picture, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto start = std::chrono::steady_clock::now();
        auto r = FetchAs(client, hostile.Url(c.path), c.kind);
        ASSERT_TRUE(r);
        if (!*c.error) {
            EXPECT_TRUE(r->success) << r->error;
            EXPECT_EQ(r->body.size(), 2u << 20);
            continue;
        }
        EXPECT_FALSE(r->success);
        EXPECT_NE(r->error.find(c.error), std::string::npos) << r->error;
        // Uses the larger of the two limits as a common upper bound for both kinds.
        EXPECT_LE(r->body.size(), options.picture.maxBodyBytes);
        // Well above the 2 s limit to allow for a slow machine, yet below PollUntil's 60 s.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    }
    EXPECT_EQ(client.ActiveCount(), 0u);
}
