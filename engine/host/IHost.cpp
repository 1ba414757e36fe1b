/*
 * Runs the host's OnCall and turns whatever it throws into a log line; the inner try blocks stop a
 * throwing logger from terminating the program through noexcept.
 */
#include "engine/host/IHost.h"

#include <exception>

#include "engine/core/Log.h"

namespace engine {

void IHost::Call(std::string_view method, std::optional<std::string_view> arg) noexcept {
    try {
        OnCall(method, arg);
    } catch (const std::exception& e) {
        try {
            Log::Error("Host call {} failed: {}", method, e.what());
        } catch (...) {
        }
    } catch (...) {
        try {
            Log::Error("Host call {} failed with an unknown error", method);
        } catch (...) {
        }
    }
}

}  // namespace engine
