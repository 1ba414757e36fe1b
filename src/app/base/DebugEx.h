#pragma once

// Coloured log lines: "<color=#RRGGBBAA>message</color>" at information, warning or error level.

#include <string>
#include <string_view>

#include <fmt/format.h>
#include <glm/glm.hpp>

class DebugEx {
public:
    enum class Level { Info, Warning, Error };

    static void Log(std::string_view message, glm::vec4 color) { Write(Level::Info, Format(message, color)); }
    static void LogWarning(std::string_view message, glm::vec4 color) {
        Write(Level::Warning, Format(message, color));
    }
    static void LogError(std::string_view message, glm::vec4 color) {
        Write(Level::Error, Format(message, color));
    }

    // Plain lines of the app, through the engine's log.
    static void Write(Level level, std::string_view line);

    // Channels clamped to 0..1, times 255, rounded half to even; eight upper-case hex digits.
    static std::string ColorHex(glm::vec4 color);
    static std::string Format(std::string_view message, glm::vec4 color) {
        return fmt::format("<color=#{}>{}</color>", ColorHex(color), message);
    }
};

// Shorthands for the app's own log lines.
inline void LogInfo(std::string_view line) {
    DebugEx::Write(DebugEx::Level::Info, line);
}
inline void LogWarning(std::string_view line) {
    DebugEx::Write(DebugEx::Level::Warning, line);
}
inline void LogError(std::string_view line) {
    DebugEx::Write(DebugEx::Level::Error, line);
}
