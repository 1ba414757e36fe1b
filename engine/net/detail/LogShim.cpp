/*
 * Sends each log line to the installed sink, or to stderr as "[tag] message" when there is none.
 */
#include "engine/net/detail/LogShim.h"

#include <fmt/core.h>

#include <cstdio>

namespace engine::detail {
namespace {
std::function<void(ShimLevel, std::string_view)>& Sink() {
  // Created at the first call, so logging works even during the set-up of other statics.
  static std::function<void(ShimLevel, std::string_view)> sink;
  return sink;
}
}  // namespace

void ShimLog(ShimLevel level, std::string_view message) {
  if (auto& sink = Sink()) {
    sink(level, message);
    return;
  }
  const char* tag = level == ShimLevel::Error ? "error" : level == ShimLevel::Warning ? "warning" : "info";
  fmt::print(stderr, "[{}] {}\n", tag, message);
}

void SetShimSink(std::function<void(ShimLevel, std::string_view)> sink) { Sink() = std::move(sink); }

}  // namespace engine::detail
