#pragma once
// Logging for net, host, prefs and paths until the engine log is in place.
#include <functional>
#include <string_view>

namespace engine::detail {

enum class ShimLevel { Info, Warning, Error };

void ShimLog(ShimLevel level, std::string_view message);

// Tests capture lines through this; an empty function restores printing.
void SetShimSink(std::function<void(ShimLevel, std::string_view)> sink);

}  // namespace engine::detail
