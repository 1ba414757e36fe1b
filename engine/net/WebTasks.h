#pragma once
// Web requests as awaitable tasks:
//
//   engine::WebResponse r = co_await engine::GetAsync(engine::WebClient::Default(), url);
//   if (!r.success) engine::Log::Warning("download failed: {}", r.error);
//
// A failed request is a value (success false, with its error text), not an exception. The task
// resumes inside WebClient::Poll(). It ends as cancelled (TaskCanceled in the awaiter) when the
// token fires or the client's Cancel/CancelAll withdraws the request; the token then also
// withdraws the request. The client must outlive the request and the token's cancellation.
#include <string>

#include "engine/net/WebClient.h"
#include "engine/task/Task.h"

namespace engine {

// `kind` sets the request's size and time limits (WebClientOptions).
Task<WebResponse> GetAsync(WebClient& client, std::string url, CancellationToken ct = {},
                           WebKind kind = WebKind::Answer);
Task<WebResponse> PostFormAsync(WebClient& client, std::string url, const WebForm& fields,
                                CancellationToken ct = {}, WebKind kind = WebKind::Answer);

}  // namespace engine
