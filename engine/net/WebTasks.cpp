/*
 * Turns a callback request into a task: the request's callback completes it and the cancel handler
 * cancels it.
 */
#include "engine/net/WebTasks.h"

namespace engine {
namespace {

template <class StartFn>
Task<WebResponse> Await(WebClient& client, CancellationToken ct, StartFn start) {
    CompletionSource<WebResponse> source;
    // A token that has already fired starts no request at all.
    if (ct.IsCancellationRequested()) {
        source.TrySetCanceled();
        return source.task();
    }
    const WebRequestId id = start([source](const WebResponse& r) mutable { source.TrySetResult(r); });
    // The callback cannot have run yet, as it is only called from Poll. The handler is set before
    // the token is registered, so a cancellation through the token finds it.
    client.SetCancelHandler(id, [source]() mutable { source.TrySetCanceled(); });
    if (ct.CanBeCanceled()) ct.Register([&client, id] { client.Cancel(id); });
    return source.task();
}

}  // namespace

Task<WebResponse> GetAsync(WebClient& client, std::string url, CancellationToken ct, WebKind kind) {
    return Await(client, std::move(ct),
                 [&](WebCallback done) { return client.Get(std::move(url), std::move(done), kind); });
}

Task<WebResponse> PostFormAsync(WebClient& client, std::string url, const WebForm& fields,
                                CancellationToken ct, WebKind kind) {
    return Await(client, std::move(ct), [&](WebCallback done) {
        return client.PostForm(std::move(url), fields, std::move(done), kind);
    });
}

}  // namespace engine
