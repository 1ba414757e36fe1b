#pragma once

// Coloured log lines: "<color=#RRGGBBAA>message</color>" at information, warning or error level,
// written to the engine's log (plain lines go to engine::Log directly).

#include <string>
#include <string_view>

#include <fmt/format.h>
#include <glm/glm.hpp>

class DebugEx {
public:
    static void Log(std::string_view message, glm::vec4 color);
    static void LogWarning(std::string_view message, glm::vec4 color);
    static void LogError(std::string_view message, glm::vec4 color);

    // Channels clamped to 0..1, times 255, rounded half to even; eight upper-case hex digits.
    static std::string ColorHex(glm::vec4 color);
    static std::string Format(std::string_view message, glm::vec4 color) {
        return fmt::format("<color=#{}>{}</color>", ColorHex(color), message);
    }
};
