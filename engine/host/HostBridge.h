#pragma once
// Where the app meets its native host: calls out go to the current IHost by method name;
// calls in reach the entry object's methods, registered here by name.
//
// A host answers between frames, never inside the app's call: it posts its calls in, and
// Update() delivers them once per frame on the main thread, in the order posted.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/host/IHost.h"

namespace engine {

class HostBridge {
public:
    using Incoming = std::function<void(std::string)>;

    // The app's bridge, updated by the player.
    static HostBridge& Default();

    // Calls out. With no host set, a call is logged and dropped. Never throws.
    void SetHost(std::shared_ptr<IHost> host) { host_ = std::move(host); }
    IHost* Host() const { return host_.get(); }
    void Call(std::string_view method, std::optional<std::string_view> arg = std::nullopt) noexcept;

    // Calls in. Registering a name again replaces its method. A method without an argument
    // ignores the text it is given.
    void RegisterIncoming(std::string name, Incoming method);
    void UnregisterIncoming(std::string_view name);
    bool HasIncoming(std::string_view name) const;

    // Runs the method now. False (and a log line) when no method has that name. A method that
    // throws is logged; that still counts as delivered.
    bool Invoke(std::string_view name, std::string arg = {});

    // Queues a call in for the next Update().
    void Post(std::string name, std::string arg = {});
    size_t PendingCount() const { return pending_.size(); }

    // Once per frame: lets the host do its own work, then delivers the calls posted before
    // this Update began (calls posted while delivering wait for the next frame).
    void Update();

private:
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::shared_ptr<IHost> host_;
    std::unordered_map<std::string, Incoming, NameHash, std::equal_to<>> incoming_;
    std::vector<std::pair<std::string, std::string>> pending_;
};

}  // namespace engine
