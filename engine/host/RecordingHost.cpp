/*
 * Copies each call's views into owned strings, so the record outlives the caller's text, then
 * passes the stored entry, by reference into the list, to the script.
 */
#include "engine/host/RecordingHost.h"

#include <algorithm>

namespace engine {

size_t RecordingHost::CountOf(std::string_view method) const {
    return static_cast<size_t>(
        std::count_if(calls_.begin(), calls_.end(), [&](const HostCall& c) { return c.method == method; }));
}

void RecordingHost::OnCall(std::string_view method, std::optional<std::string_view> arg) {
    calls_.push_back(
        {std::string(method), arg ? std::optional<std::string>(std::string(*arg)) : std::nullopt});
    if (script_) script_(calls_.back());
}

}  // namespace engine
