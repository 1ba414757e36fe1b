#pragma once
// The native host beside the app: it receives the app's calls by method name, each with no
// argument or one text. A call out never fails for the caller: whatever goes wrong in the
// host is logged and the app goes on as if the call had been made.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class IHost {
public:
    virtual ~IHost() = default;

    // Calls the host's method `method`. Never throws.
    void Call(std::string_view method, std::optional<std::string_view> arg = std::nullopt) noexcept;

    // Once per frame on the main thread, before the update stage (a host may have work of its
    // own, such as a child process to watch).
    virtual void Update() {}

protected:
    // What the host does with a call; may throw, Call() catches it.
    virtual void OnCall(std::string_view method, std::optional<std::string_view> arg) = 0;
};

}  // namespace engine
