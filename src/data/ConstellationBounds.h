#pragma once
// The IAU constellation boundaries: closed rings of corners in right ascension and declination
// of the equinox B1875.0 (degrees), where every side runs along a line of constant right
// ascension or declination. Shipped as "constellation_bounds.bin" (packed from
// assets/sources/ConstellationBoundary.csv); a place of another equinox is precessed to B1875
// before it is looked up (astro/Precession.h).
//
// File: "OCB1", ring count (uint32), then per ring: the abbreviation (4 bytes, NUL padded), the
// corner count (uint32) and the corners as (ra, dec) float64 pairs; little-endian throughout.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class ConstellationBounds {
public:
    struct Ring {
        std::string abbr;                                // IAU abbreviation ("Ori")
        std::vector<std::pair<double, double>> corners;  // (ra, dec) B1875 degrees, in order
    };

    ConstellationBounds() = default;
    explicit ConstellationBounds(std::vector<Ring> rings);

    // Nothing (and `error` says why) when the bytes are not a whole, sound file.
    static std::optional<ConstellationBounds> Parse(std::span<const uint8_t> bytes, std::string& error);
    std::vector<uint8_t> Serialize() const;

    // The abbreviation of the constellation holding the place (B1875 degrees); empty when no
    // ring does (an incomplete table).
    std::string Find(double raDeg1875, double decDeg1875) const;

    const std::vector<Ring>& rings() const { return rings_; }

private:
    std::vector<Ring> rings_;
    std::vector<bool> aroundNorthPole_;  // per ring: it encloses the north celestial pole
};
