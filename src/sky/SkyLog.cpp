/*
 * Forwards each line to the engine's log, Info at debug level; ErrorOnce keeps the texts it has
 * logged in a set for the whole run.
 */
#include "sky/SkyLog.h"

#include <set>

#include "engine/core/Log.h"

namespace skylog {
void Info(std::string_view text) {
    engine::Log::Debug(text);
}
void Warn(std::string_view text) {
    engine::Log::Warning(text);
}
void Error(std::string_view text) {
    engine::Log::Error(text);
}
void ErrorOnce(const std::string& text) {
    static std::set<std::string> seen;
    if (seen.insert(text).second) Error(text);
}
}  // namespace skylog
