#pragma once
// The log of the layers that stand below the engine (src/astro, src/data): one settable sink.
// The app points it at the engine's log at start-up; without a sink (tools, the layers' own
// tests) lines go to stderr.
//
//   LogSink::Warning("orbit elements ignored: " + what);
//   LogSink::Set([](LogSink::Level level, std::string_view line) { ... });
//
// Set is for start-up and tests; Write may be called from any thread once the sink is set.
#include <functional>
#include <string_view>

namespace LogSink {

enum class Level { Info, Warning, Error };

using Sink = std::function<void(Level, std::string_view line)>;

// Replaces the sink; an empty function restores the stderr default.
void Set(Sink sink);

void Write(Level level, std::string_view line);

inline void Info(std::string_view line) {
    Write(Level::Info, line);
}
inline void Warning(std::string_view line) {
    Write(Level::Warning, line);
}
inline void Error(std::string_view line) {
    Write(Level::Error, line);
}

}  // namespace LogSink
