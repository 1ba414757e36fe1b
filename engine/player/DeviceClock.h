#pragma once
#include <optional>
#include <string_view>

namespace engine {

// The device's wall clock (UTC), as the app reads "now". Normally the system clock; a
// reproducible run (--clock) fixes its start, after which it advances with the engine's
// real time (Time::realtimeSinceStartup), which headless runs step by a fixed amount per frame.
class DeviceClock {
public:
    // Seconds since 1970-01-01 00:00:00 UTC, with fractions.
    static double UnixSecondsUtc();
    static bool isFixed();
    // From now on the clock reads `unixSeconds` plus the real time passed since this call.
    static void SetFixedStart(double unixSeconds);
    static void UseSystemClock();

    // "2025-01-01T12:00:00Z", "2025-01-01T12:00:00.250+08:00", "2025-01-01 12:00:00" (no zone:
    // UTC), "2025-01-01" (midnight UTC). nullopt for anything else or impossible dates.
    static std::optional<double> ParseIso8601(std::string_view text);
};

}  // namespace engine
