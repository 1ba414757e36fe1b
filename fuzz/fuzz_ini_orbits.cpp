// The solar-system ini files and the orbit code their elements feed (comets on any conic,
// asteroids on ellipses), as the sky places the bodies at start.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "astro/AstroTypes.h"
#include "astro/CelestialCoordinates.h"
#include "astro/DateTime.h"
#include "data/CelestialIniParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const CelestialSections sections = CelestialIniParser::ParseText(text);
    // A fixed date gives an input the same positions on each run, so a failure can be repeated.
    static const DateTime when = DateTime::Make(2026, 12, 30, 12);
    for (const CelestialObject& co : sections) {
        // A section met while iterating must also be found by its own name. Repeated names pass,
        // since the test is for any match, not for this very object.
        if (sections.Find(co.SectionName) == nullptr) __builtin_trap();
        (void)co.GetString("name", "");
        (void)co.GetInt("id", 0);
        (void)co.GetFloat("absolute_magnitude", 0);
        PlanetPosData pos;
        // Each section goes through both orbit models, whatever body it describes. Missing
        // elements become 0, so a section without orbit keys asks for a comet with pericentre
        // distance 0 and eccentricity 0.
        CelestialCoordinates::CalculateCometPosition(
            116.38, 39.9, co.GetDouble("orbit_PericenterDistance", 0), co.GetDouble("orbit_Eccentricity", 0),
            co.GetDouble("orbit_Inclination", 0), co.GetDouble("orbit_AscendingNode", 0),
            co.GetDouble("orbit_ArgOfPericenter", 0), co.GetDouble("orbit_TimeAtPericenter", 0), when, pos);
        // The position itself is not checked; the call is made to run the code on these elements.
        CelestialCoordinates::CalculateAsteroidPosition(
            116.38, 39.9, co.GetDouble("orbit_SemiMajorAxis", 0), co.GetDouble("orbit_Eccentricity", 0),
            co.GetDouble("orbit_Inclination", 0), co.GetDouble("orbit_AscendingNode", 0),
            co.GetDouble("orbit_ArgOfPericenter", 0), co.GetDouble("orbit_MeanAnomaly", 0),
            co.GetDouble("orbit_Epoch", 0), when, pos);
    }
    return 0;
}
