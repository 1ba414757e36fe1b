#pragma once
// Where the shipped data files lie (the packaged assets folder of the build: csv.byte,
// hip_data.bin, ssystem_major.ini, ssystem_minor.ini). The app sets it once at start;
// the ini reader and the star catalogue join their file names to it.
#include <filesystem>

namespace DataAssets {

void SetFolder(std::filesystem::path folder);
const std::filesystem::path& Folder();
// Folder() / name.
std::filesystem::path PathOf(const std::filesystem::path& name);

}  // namespace DataAssets
