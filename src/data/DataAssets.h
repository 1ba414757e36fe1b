#pragma once
// Where the shipped data files lie (the packaged assets folder of the build: csv.byte,
// hip_data.bin, ssystem_major.ini, ssystem_minor.ini). The app sets it once at start;
// the ini reader and the star catalogue join their file names to it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace DataAssets {

void SetFolder(std::filesystem::path folder);
const std::filesystem::path& Folder();
// Folder() / name.
std::filesystem::path PathOf(const std::filesystem::path& name);

// The bytes of a whole regular file. Nothing when it is missing, is no regular file (a
// folder would otherwise "open" and report an absurd size) or cannot be read; `error`
// then says "cannot open <file>" or "cannot read <file>".
std::optional<std::vector<uint8_t>> ReadFile(const std::filesystem::path& file, std::string& error);

}  // namespace DataAssets
