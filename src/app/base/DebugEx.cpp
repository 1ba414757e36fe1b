#include "app/base/DebugEx.h"

#include "app/base/Extensions.h"

#include "engine/core/Log.h"

std::string DebugEx::ColorHex(glm::vec4 c) {
    return ColorExtension::ColorToHex(c);
}

void DebugEx::Log(std::string_view message, glm::vec4 color) {
    engine::Log::Debug(Format(message, color));
}
void DebugEx::LogWarning(std::string_view message, glm::vec4 color) {
    engine::Log::Warning(Format(message, color));
}
void DebugEx::LogError(std::string_view message, glm::vec4 color) {
    engine::Log::Error(Format(message, color));
}
