#pragma once
// Log hook of the data layer. src/data cannot see the engine, so its messages go through
// one replaceable sink; the app routes it into the engine log, the default writes to stderr.
#include <functional>
#include <string>

namespace DataLog {

enum class Level { Info, Warning, Error };

using Sink = std::function<void(Level, const std::string&)>;

// Replaces the sink; an empty function restores the stderr default.
void SetSink(Sink sink);

void Info(const std::string& message);
void Warning(const std::string& message);
void Error(const std::string& message);

}  // namespace DataLog
