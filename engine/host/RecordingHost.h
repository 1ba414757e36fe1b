#pragma once
// A host for tests: keeps every call out in order and can answer through a script.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/host/IHost.h"

namespace engine {

struct HostCall {
    std::string method;
    std::optional<std::string> arg;
    bool operator==(const HostCall&) const = default;
};

class RecordingHost : public IHost {
public:
    const std::vector<HostCall>& Calls() const { return calls_; }
    size_t CountOf(std::string_view method) const;
    void Clear() { calls_.clear(); }

    // Runs after each call is recorded, e.g. to post an answer to a bridge.
    void SetScript(std::function<void(const HostCall&)> script) { script_ = std::move(script); }

protected:
    void OnCall(std::string_view method, std::optional<std::string_view> arg) override;

private:
    std::vector<HostCall> calls_;
    std::function<void(const HostCall&)> script_;
};

}  // namespace engine
