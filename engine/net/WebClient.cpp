/*
 * Carries HTTP requests over one libcurl multi handle. Starting a request builds an easy handle
 * and puts it among the running ones, or among the finished ones when it could not start. Poll
 * moves the transfers forward, turns each ended one into a response and then calls the callbacks
 * from the finished list. The list a request sits in owns it, so cancelling means taking it out
 * before its callback is reached. The lists have no lock, so starting, polling and cancelling
 * belong on one thread.
 */
#include "engine/net/WebClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <mutex>

#include <fmt/core.h>

#include "engine/core/Log.h"

namespace engine {

// Everything one transfer needs for its whole life. libcurl keeps raw pointers into it (post body,
// error buffer, header list, the request itself as user data), so it stays at one heap address and
// only its unique_ptr travels between the lists.
struct WebClient::Request {
    WebRequestId id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string postBody;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    WebCallback done;
    std::function<void()> onCancel;
    WebResponse response;
    WebLimits limits;
    // Why the body was refused inside the transport's write callback, which must not throw
    // (nor allocate for a message).
    enum class BodyFailure { None, TooLarge, OutOfMemory } bodyFailure = BodyFailure::None;
    bool attached = false;  // added to the multi handle

    // The easy handle goes first, as it still refers to the header list and the error buffer. It
    // must already be out of the multi handle.
    ~Request() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

namespace {

CURLM* Multi(void* p) {
    return static_cast<CURLM*>(p);
}

// All three time limits arrive as CURLE_OPERATION_TIMEDOUT, so the beginning of libcurl's own text
// tells them apart; what matches neither the total nor the low-speed wording is reported as the
// connect limit. The result therefore depends on that wording and on the order of the tests.
std::string TransportError(CURLcode code, const char* detail, const WebClientOptions& options,
                           const WebLimits& limits) {
    const std::string text = detail && detail[0] ? detail : curl_easy_strerror(code);
    if (code == CURLE_FILESIZE_EXCEEDED)
        return fmt::format("The answer is larger than the limit of {} bytes", limits.maxBodyBytes);
    if (code == CURLE_OPERATION_TIMEDOUT && text.rfind("Operation timed out", 0) == 0)
        return fmt::format("The request took longer than the limit of {} s ({})", limits.maxSeconds, text);
    if (code == CURLE_OPERATION_TIMEDOUT && text.rfind("Operation too slow", 0) == 0)
        return fmt::format("The connection stalled: less than {} byte(s) per second for {} s ({})",
                           options.lowSpeedBytesPerSecond, options.lowSpeedTimeSeconds, text);
    if (code == CURLE_OPERATION_TIMEDOUT)
        return fmt::format("The connection could not be made within {} ms ({})", options.connectTimeoutMs,
                           text);
    // Without a detail both texts are the same and would only be printed twice.
    if (text == curl_easy_strerror(code)) return text;
    return fmt::format("{} ({})", curl_easy_strerror(code), text);
}

}  // namespace

// Called from C: nothing may be thrown from here. Returning less than given ends the transfer.
size_t WebClient::AppendBody(char* data, size_t size, size_t count, void* user) noexcept {
    auto* request = static_cast<WebClient::Request*>(user);
    const size_t n = size * count;
    std::string& body = request->response.body;
    // Testing n first keeps maxBodyBytes - n from wrapping round, and subtracting avoids a sum
    // that could overflow. With a limit of 100, 95 bytes held and 10 more to come, 95 > 90 refuses
    // the block; with 90 held it just fits.
    if (n > request->limits.maxBodyBytes || body.size() > request->limits.maxBodyBytes - n) {
        request->bodyFailure = Request::BodyFailure::TooLarge;
        // n is not 0 here, so libcurl sees a short write and ends the transfer with an error;
        // Finish then reads bodyFailure for the real reason.
        return 0;
    }
    try {
        body.append(data, n);
    } catch (...) {
        request->bodyFailure = Request::BodyFailure::OutOfMemory;
        return 0;
    }
    return n;
}

WebClient::WebClient(WebClientOptions options) : options_(std::move(options)) {
    static std::once_flag once;
    // The global set-up must come before the other libcurl calls and run once, however many
    // clients are built.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
    if (!multi_) Log::Error("Web requests are unavailable: the transport did not start");
}

WebClient::~WebClient() {
    // No handlers here: at the end of the program what they would resume may be gone already.
    for (auto& r : running_) curl_multi_remove_handle(Multi(multi_), r->easy);
    // This cleans up the easy handles, already detached above, before the multi handle they
    // belonged to goes.
    running_.clear();
    finished_.clear();
    if (multi_) curl_multi_cleanup(Multi(multi_));
}

WebClient& WebClient::Default() {
    static WebClient client;
    return client;
}

WebRequestId WebClient::Get(std::string url, WebCallback done, WebKind kind) {
    return Start(std::move(url), nullptr, std::move(done), kind);
}

// The fields are encoded inside Start, so the caller's list need not outlive this call.
WebRequestId WebClient::PostForm(std::string url, const WebForm& fields, WebCallback done, WebKind kind) {
    return Start(std::move(url), &fields, std::move(done), kind);
}

WebRequestId WebClient::Start(std::string url, const WebForm* form, WebCallback done, WebKind kind) {
    auto request = std::make_unique<Request>();
    request->id = nextId_++;
    // A copy, so a later SetOptions leaves the size and total time of this request alone.
    request->limits = options_.LimitsOf(kind);
    request->done = std::move(done);
    request->response.url = url;
    request->easy = multi_ ? curl_easy_init() : nullptr;

    if (CURL* e = request->easy) {
        curl_easy_setopt(e, CURLOPT_URL, url.c_str());
        curl_easy_setopt(e, CURLOPT_PRIVATE, request.get());
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &AppendBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, request.get());
        // A declared length over the limit is refused before any of the body comes.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request->limits.maxBodyBytes));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, request->limits.maxSeconds * 1000L);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, request->errorBuffer);
        // Keeps libcurl from using signals, which act on the whole process, for its timeouts.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirects are held to the same two schemes, so an answer cannot lead to, say, a file:
        // address.
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, options_.maxRedirects);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!options_.caBundlePath.empty())
            curl_easy_setopt(e, CURLOPT_CAINFO, options_.caBundlePath.c_str());
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, options_.connectTimeoutMs);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, options_.lowSpeedBytesPerSecond);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, options_.lowSpeedTimeSeconds);
        if (form) {
            request->postBody = EncodeForm(*form);
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(request->postBody.size()));
            // libcurl does not copy this body; it must stay unchanged in the Request until the
            // transfer ends.
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, request->postBody.c_str());
            // The transport would otherwise add "Expect: 100-continue" to larger bodies and wait.
            request->headers = curl_slist_append(nullptr, "Expect:");
            // A header name with nothing after the colon removes that header. The list is not
            // copied either, so the Request keeps it and frees it after the handle.
            curl_easy_setopt(e, CURLOPT_HTTPHEADER, request->headers);
        }
        request->attached = curl_multi_add_handle(Multi(multi_), e) == CURLM_OK;
    }

    const WebRequestId id = request->id;
    if (request->attached) {
        running_.push_back(std::move(request));
    } else {
        // Delivered by the next Poll, like every other outcome.
        request->response.error = "The request could not be started";
        finished_.push_back(std::move(request));
    }
    return id;
}

// Fills in the response of an ended transfer. A code other than CURLE_OK wins over the status, so
// a transfer cut off after a 200 keeps that status but counts as failed. The easy handle must
// still be alive, since status and content type are read from it.
void WebClient::Finish(Request& request, int curlCode) {
    const auto code = static_cast<CURLcode>(curlCode);
    WebResponse& r = request.response;
    long status = 0;
    curl_easy_getinfo(request.easy, CURLINFO_RESPONSE_CODE, &status);
    char* contentType = nullptr;
    curl_easy_getinfo(request.easy, CURLINFO_CONTENT_TYPE, &contentType);
    r.statusCode = status;
    r.contentType = contentType ? contentType : "";
    if (code != CURLE_OK) {
        r.success = false;
        if (request.bodyFailure == Request::BodyFailure::TooLarge)
            r.error =
                fmt::format("The answer is larger than the limit of {} bytes", request.limits.maxBodyBytes);
        else if (request.bodyFailure == Request::BodyFailure::OutOfMemory)
            r.error = "Out of memory for the answer";
        else
            r.error = TransportError(code, request.errorBuffer, options_, request.limits);
        if (request.bodyFailure != Request::BodyFailure::None)
            std::string().swap(r.body);  // the memory back now
    } else if (status >= 400) {
        r.success = false;
        r.error = fmt::format("HTTP error {}", status);
    } else {
        r.success = true;
    }
}

void WebClient::Poll() {
    // Nothing to advance does not mean nothing to deliver: requests that could not start wait in
    // finished_.
    if (multi_ && !running_.empty()) {
        int stillRunning = 0;
        curl_multi_perform(Multi(multi_), &stillRunning);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(Multi(multi_), &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            // Handle and result are copied out now, because removing the handle below makes msg
            // invalid.
            CURL* easy = msg->easy_handle;
            const CURLcode result = msg->data.result;
            auto it = std::find_if(running_.begin(), running_.end(),
                                   [&](const auto& r) { return r->easy == easy; });
            if (it == running_.end()) continue;
            std::unique_ptr<Request> request = std::move(*it);
            running_.erase(it);
            curl_multi_remove_handle(Multi(multi_), easy);
            request->attached = false;
            Finish(*request, result);
            finished_.push_back(std::move(request));
        }
    }

    // One at a time from the front, so that a callback's Cancel can still withdraw later ones.
    while (!finished_.empty()) {
        // Taken out of the list before the call, so the callback may change finished_ freely;
        // cancelling its own id from inside finds nothing and returns false. The loop looks at the
        // list afresh each time, so a request that a callback fails to start is delivered in this
        // same Poll.
        std::unique_ptr<Request> request = std::move(finished_.front());
        finished_.erase(finished_.begin());
        if (!request->done) continue;
        try {
            request->done(request->response);
        } catch (const std::exception& e) {
            Log::Error("A web request's completion failed: {}", e.what());
        } catch (...) {
            Log::Error("A web request's completion failed with an unknown error");
        }
    }
}

namespace {
void RunCancelHandlers(std::vector<std::function<void()>>& handlers) {
    for (auto& h : handlers) {
        if (!h) continue;
        try {
            h();
        } catch (const std::exception& e) {
            Log::Error("A web request's cancel handler failed: {}", e.what());
        } catch (...) {
            Log::Error("A web request's cancel handler failed with an unknown error");
        }
    }
}
}  // namespace

bool WebClient::Cancel(WebRequestId id) {
    auto match = [id](const auto& r) { return r->id == id; };
    std::unique_ptr<Request> withdrawn;
    if (auto it = std::find_if(running_.begin(), running_.end(), match); it != running_.end()) {
        curl_multi_remove_handle(Multi(multi_), (*it)->easy);
        withdrawn = std::move(*it);
        running_.erase(it);
    } else if (auto it2 = std::find_if(finished_.begin(), finished_.end(), match); it2 != finished_.end()) {
        withdrawn = std::move(*it2);
        finished_.erase(it2);
    } else {
        return false;
    }
    // The handler is saved and the request destroyed, callback included, before the handler runs.
    // By then the id is unknown, so a handler that cancels it again just gets false.
    std::vector<std::function<void()>> handlers{std::move(withdrawn->onCancel)};
    withdrawn.reset();
    RunCancelHandlers(handlers);
    return true;
}

void WebClient::CancelAll() {
    std::vector<std::function<void()>> handlers;
    for (auto& r : running_) {
        curl_multi_remove_handle(Multi(multi_), r->easy);
        handlers.push_back(std::move(r->onCancel));
    }
    // Requests that ended but were not delivered yet count as cancelled as well.
    for (auto& r : finished_) handlers.push_back(std::move(r->onCancel));
    running_.clear();
    finished_.clear();
    // After the lists are empty, so that a handler may start or cancel requests safely.
    RunCancelHandlers(handlers);
}

// A later handler replaces the earlier one. For an id that was delivered, withdrawn or never given
// out, the handler is dropped without notice.
void WebClient::SetCancelHandler(WebRequestId id, std::function<void()> onCancel) {
    auto match = [id](const auto& r) { return r->id == id; };
    if (auto it = std::find_if(running_.begin(), running_.end(), match); it != running_.end())
        (*it)->onCancel = std::move(onCancel);
    else if (auto it2 = std::find_if(finished_.begin(), finished_.end(), match); it2 != finished_.end())
        (*it2)->onCancel = std::move(onCancel);
}

// Includes finished requests still awaiting delivery, but not the one whose callback is running.
size_t WebClient::ActiveCount() const {
    return running_.size() + finished_.size();
}

}  // namespace engine
