/*
 * Holds the one data folder, joins file names to it and reads whole files into memory.
 */
#include "data/DataAssets.h"

#include <fstream>

namespace DataAssets {
namespace {
std::filesystem::path& Stored() {
    // Built on first use, so it is ready even for a call made during static initialisation.
    static std::filesystem::path folder;
    return folder;
}
}  // namespace

void SetFolder(std::filesystem::path folder) {
    Stored() = std::move(folder);
}
const std::filesystem::path& Folder() {
    return Stored();
}
std::filesystem::path PathOf(const std::filesystem::path& name) {
    // An absolute name replaces the folder instead of being joined to it.
    return Stored() / name;
}

std::optional<std::vector<uint8_t>> ReadFile(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    const bool regular = std::filesystem::is_regular_file(file, ec);
    std::ifstream in;
    if (regular) in.open(file, std::ios::binary);
    if (!in.is_open()) {
        error = "cannot open " + file.string();
        return std::nullopt;
    }
    const auto size = std::filesystem::file_size(file, ec);
    std::vector<uint8_t> bytes(ec ? 0 : static_cast<std::size_t>(size));
    // A file that shrank after its size was taken fails here; an empty file succeeds with no
    // bytes.
    if (ec || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    return bytes;
}

}  // namespace DataAssets
