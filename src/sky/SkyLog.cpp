#include "sky/SkyLog.h"

#include <set>

#include <spdlog/spdlog.h>

namespace skylog {
void Info(std::string_view text) { spdlog::info("{}", text); }
void Warn(std::string_view text) { spdlog::warn("{}", text); }
void Error(std::string_view text) { spdlog::error("{}", text); }
void ErrorOnce(const std::string& text) {
    static std::set<std::string> seen;
    if (seen.insert(text).second) Error(text);
}
}  // namespace skylog
