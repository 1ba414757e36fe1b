// The server's satellite answer: its element sets read by `SatelliteDataParser` and each placed
// by the SGP4 model as the sky places it, at its epoch, an orbit later and years later.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "astro/DateTime.h"
#include "engine/core/Log.h"
#include "sky/SatelliteManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::SetConsole(engine::Log::Console::None), true);
    (void)quiet;
    const auto sets =
        SatelliteDataParser::ParseFromJson(std::string(reinterpret_cast<const char*>(data), size));
    const DateTime later = DateTime::Make(2026, 12, 30, 12);
    for (const SatelliteData& s : sets) {
        const auto epoch = DateTime::Parse(s.EPOCH);
        for (const auto t : {epoch, epoch ? epoch->AddMinutes(95) : epoch, std::optional<DateTime>(later)}) {
            if (!t) continue;
            std::string error;
            const auto place = SatelliteManager::ScenePosition(s, *t, &error);
            if (place && !(std::isfinite(place->x) && std::isfinite(place->y) && std::isfinite(place->z)))
                __builtin_trap();  // a place is a number, or there is none
        }
    }
    return 0;
}
