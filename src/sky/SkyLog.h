#pragma once
// The sky layers' log lines, and "say it once" for missing resources.
#include <string>
#include <string_view>

namespace skylog {
void Info(std::string_view text);
void Warn(std::string_view text);
void Error(std::string_view text);
// Logs the error the first time this text is seen; later calls are silent.
void ErrorOnce(const std::string& text);
}  // namespace skylog
