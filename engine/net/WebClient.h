#pragma once
// Web requests without threads: each request is started at once and advanced by Poll(),
// which the player calls once per frame on the main thread. Completion callbacks run inside
// Poll(), never inside the call that started the request.
//
// Only http and https; TLS certificates and host names are verified. A connection that cannot
// be made within the connect limit, that moves less than the low-speed limit for the low-speed
// time, that runs past its kind's total time or whose body grows past its kind's size ends as
// a failure with a clear error text, like any other failed request.
//
// No headers are added beyond what the transport needs; a form post carries
// "Content-Type: application/x-www-form-urlencoded".
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/net/FormEncoding.h"

namespace engine {

struct WebResponse {
    // True when an HTTP answer arrived with a status below 400 (after redirects).
    bool success = false;
    // The final HTTP status; 0 when no answer arrived (refused, stalled, bad address...).
    long statusCode = 0;
    // The answer's bytes as received (also the error page of an HTTP error status).
    std::string body;
    // The "Content-Type" of the answer, empty when there was none.
    std::string contentType;
    // Why the request failed, for the log; empty on success.
    std::string error;
    std::string url;

    std::span<const unsigned char> Bytes() const {
        return {reinterpret_cast<const unsigned char*>(body.data()), body.size()};
    }
};

using WebCallback = std::function<void(const WebResponse&)>;

// What a request fetches, which sets its limits: a server's answer is small and quick, a
// picture larger, a data download large and possibly slow.
enum class WebKind { Answer, Picture, Data };

struct WebLimits {
    size_t maxBodyBytes = 0;
    long maxSeconds = 0;  // the whole request, redirects included
};

// 0 is never a valid id.
using WebRequestId = uint64_t;

struct WebClientOptions {
    long connectTimeoutMs = 30000;
    // A transfer slower than lowSpeedBytesPerSecond for lowSpeedTimeSeconds is ended as stalled.
    long lowSpeedBytesPerSecond = 1;
    long lowSpeedTimeSeconds = 60;
    // Redirects followed (http and https only).
    long maxRedirects = 10;
    // Certificate authorities; empty uses the system's store.
    std::string caBundlePath;
    WebLimits answer{4u << 20, 120};
    WebLimits picture{64u << 20, 300};
    WebLimits data{512u << 20, 3600};

    const WebLimits& LimitsOf(WebKind kind) const {
        return kind == WebKind::Picture ? picture : kind == WebKind::Data ? data : answer;
    }
};

class WebClient {
public:
    explicit WebClient(WebClientOptions options = {});
    ~WebClient();  // drops what is still running, calling no callback and no cancel handler
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    // The app's client, polled by the player.
    static WebClient& Default();

    // GET; the answer is text, bytes or a picture only in what the caller does with `body`
    // (a picture's bytes are decoded by the renderer; `contentType` tells what came).
    WebRequestId Get(std::string url, WebCallback done, WebKind kind = WebKind::Answer);

    // POST of `fields` as "application/x-www-form-urlencoded", in the order given.
    WebRequestId PostForm(std::string url, const WebForm& fields, WebCallback done,
                          WebKind kind = WebKind::Answer);

    // Advances every request as far as it can go without waiting and delivers the finished
    // ones, in the order they finished. A callback may start or cancel requests; a callback
    // that throws is logged and the others still run.
    void Poll();

    // Ends a request without calling its callback. Returns false when it was not running.
    bool Cancel(WebRequestId id);
    // Ends every request without calling their callbacks (shutdown).
    void CancelAll();
    // Runs `onCancel` if that request is cancelled by Cancel or CancelAll, after it has been
    // withdrawn; for whoever must not wait forever on its callback.
    void SetCancelHandler(WebRequestId id, std::function<void()> onCancel);

    size_t ActiveCount() const;
    const WebClientOptions& Options() const { return options_; }
    // For the requests started from now on (tests shorten the limits of the app's client).
    void SetOptions(WebClientOptions options) { options_ = std::move(options); }

private:
    struct Request;
    static size_t AppendBody(char* data, size_t size, size_t count, void* user) noexcept;
    WebRequestId Start(std::string url, const WebForm* form, WebCallback done, WebKind kind);
    void Finish(Request& request, int curlCode);

    WebClientOptions options_;
    void* multi_ = nullptr;  // CURLM*, kept out of this header
    WebRequestId nextId_ = 1;
    std::vector<std::unique_ptr<Request>> running_;
    // Finished in this Poll but not yet delivered; Cancel can still withdraw them.
    std::vector<std::unique_ptr<Request>> finished_;
};

}  // namespace engine
