/*
 * Installs a log sink that points back at the living Capture and appends each message to lines,
 * then puts an empty sink in its place on destruction.
 */
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/detail/LogShim.h"

namespace testlog {
// Records the lines logged while it lives.
class Capture {
 public:
  Capture() {
    engine::detail::SetShimSink([this](engine::detail::ShimLevel, std::string_view m) { lines.emplace_back(m); });
  }
  ~Capture() { engine::detail::SetShimSink({}); }
  // Counts lines, so a fragment found twice in one line counts once.
  int Count(std::string_view fragment) const {
    int n = 0;
    for (const auto& l : lines) n += l.find(fragment) != std::string::npos;
    return n;
  }
  std::vector<std::string> lines;
};
}  // namespace testlog
