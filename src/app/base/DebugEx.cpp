#include "app/base/DebugEx.h"

#include "app/base/Extensions.h"

#include "engine/core/Log.h"

std::string DebugEx::ColorHex(glm::vec4 c) {
    return ColorExtension::ColorToHex(c);
}

void DebugEx::Write(Level level, std::string_view line) {
    engine::Log::Write(level == Level::Info      ? engine::LogLevel::Debug
                       : level == Level::Warning ? engine::LogLevel::Warning
                                                 : engine::LogLevel::Error,
                       line);
}
