#include "data/DataAssets.h"

namespace DataAssets {
namespace {
std::filesystem::path& Stored() {
    static std::filesystem::path folder;
    return folder;
}
}  // namespace

void SetFolder(std::filesystem::path folder) { Stored() = std::move(folder); }
const std::filesystem::path& Folder() { return Stored(); }
std::filesystem::path PathOf(const std::filesystem::path& name) { return Stored() / name; }

}  // namespace DataAssets
