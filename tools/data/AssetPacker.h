#pragma once
// Packs the committed sources (assets/sources) into the files the app ships:
// "csv.byte" (the eight tables), "hip_data.bin" (the Hipparcos catalogue), the two ini files
// and "constellation_bounds.bin" (the IAU boundaries, data/ConstellationBounds.h).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace AssetPacker {

// B-V given to catalogue stars that have none (the catalogue's median).
inline constexpr float kDefaultBv = 0.61f;

std::vector<uint8_t> PackTables(const std::filesystem::path& sources);
std::vector<uint8_t> PackHipCatalogue(const std::filesystem::path& sources);
std::vector<uint8_t> PackConstellationBounds(const std::filesystem::path& sources);
std::string MajorIni(const std::filesystem::path& sources);
std::string MinorIni(const std::filesystem::path& sources);

// Writes to a temporary file beside `file`, then renames it over `file`.
void WriteWhole(const std::filesystem::path& file, const void* data, std::size_t size);

}  // namespace AssetPacker
