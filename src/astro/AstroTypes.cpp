/*
 * Converts between body names and enum values by position in one upper-case table, so the table's
 * order must match PlanetName's numbering.
 */
#include "astro/AstroTypes.h"

namespace {
const char* const kNames[10] = {"SUN",    "MERCURY", "VENUS",   "MARS",  "JUPITER",
                                "SATURN", "URANUS",  "NEPTUNE", "PLUTO", "MOON"};
}

std::optional<PlanetName> PlanetNameFromString(std::string_view name) {
    for (int i = 0; i < 10; ++i) {
        std::string_view n = kNames[i];
        if (n.size() != name.size()) continue;
        bool eq = true;
        for (size_t k = 0; k < n.size() && eq; ++k) {
            char c = name[k];
            // Just the input is folded, so a table entry in lower case would never match.
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
            eq = c == n[k];
        }
        if (eq) return static_cast<PlanetName>(i);
    }
    return std::nullopt;
}

const char* PlanetNameToString(PlanetName name) {
    const int i = static_cast<int>(name);
    return i >= 0 && i < 10 ? kNames[i] : "";
}
