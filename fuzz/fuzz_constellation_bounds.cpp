// The constellation boundaries "constellation_bounds.bin": a file the reader accepts is written
// back and reads back the same, and every place is looked up without harm.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "data/ConstellationBounds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const auto bounds = ConstellationBounds::Parse(std::span<const uint8_t>(data, size), error);
    if (!bounds) {
        if (error.empty()) __builtin_trap();  // a refusal says why
        return 0;
    }
    // Compared once written: an abbreviation's bytes after a NUL are not kept.
    const auto written = bounds->Serialize();
    const auto again = ConstellationBounds::Parse(written, error);
    if (!again || again->Serialize() != written) __builtin_trap();
    for (const double dec : {-90.0, -45.5, 0.0, 23.4, 89.99, 90.0})
        for (const double ra : {0.0, 5.5, 83.8, 180.0, 359.99, 360.0}) (void)bounds->Find(ra, dec);
    for (const auto& ring : bounds->rings())
        for (const auto& [ra, dec] : ring.corners) (void)bounds->Find(ra, dec);  // on the sides
    return 0;
}
