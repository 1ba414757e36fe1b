/*
 * Routes calls both ways between the app and its host. Calls out go straight to the current host;
 * calls in are looked up by name and run, either at once through Invoke or from the queue that
 * Post fills and Update empties. What a registered method or the host's update throws is caught
 * and logged here.
 */
#include "engine/host/HostBridge.h"

#include <exception>

#include "engine/core/Log.h"

namespace engine {

HostBridge& HostBridge::Default() {
    static HostBridge bridge;
    return bridge;
}

void HostBridge::Call(std::string_view method, std::optional<std::string_view> arg) noexcept {
    if (host_) {
        host_->Call(method, arg);
        return;
    }
    // The logger itself may throw, and an exception leaving a noexcept function would terminate
    // the program.
    try {
        Log::Warning("No native host for the call {}; ignored", method);
    } catch (...) {
    }
}

void HostBridge::RegisterIncoming(std::string name, Incoming method) {
    incoming_.insert_or_assign(std::move(name), std::move(method));
}

void HostBridge::UnregisterIncoming(std::string_view name) {
    if (auto it = incoming_.find(name); it != incoming_.end()) incoming_.erase(it);
}

bool HostBridge::HasIncoming(std::string_view name) const {
    return incoming_.find(name) != incoming_.end();
}

bool HostBridge::Invoke(std::string_view name, std::string arg) {
    auto it = incoming_.find(name);
    if (it == incoming_.end() || !it->second) {
        Log::Warning("The host called {}, which the app does not have", name);
        return false;
    }
    // A copy, so that a method may re-register or unregister itself while running.
    Incoming method = it->second;
    try {
        method(std::move(arg));
    } catch (const std::exception& e) {
        Log::Error("The app's method {} failed: {}", name, e.what());
    } catch (...) {
        Log::Error("The app's method {} failed with an unknown error", name);
    }
    return true;
}

void HostBridge::Post(std::string name, std::string arg) {
    pending_.emplace_back(std::move(name), std::move(arg));
}

void HostBridge::Update() {
    // The host goes first, so what it posts during its own update is still delivered in this
    // frame.
    if (host_) {
        try {
            host_->Update();
        } catch (const std::exception& e) {
            Log::Error("The native host's update failed: {}", e.what());
        } catch (...) {
            Log::Error("The native host's update failed with an unknown error");
        }
    }
    // Delivery walks its own batch, because a method that posts would otherwise grow the vector
    // being walked.
    auto batch = std::move(pending_);
    pending_.clear();
    for (auto& [name, arg] : batch) Invoke(name, std::move(arg));
}

}  // namespace engine
