#pragma once
// A folder of data tables for whole-app tests: the build's packaged assets when they were made,
// else a temporary folder whose table file is valid and holds no table.
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "data/DataManager.h"

namespace testsupport {

inline const std::filesystem::path& TablesDir() {
    namespace fs = std::filesystem;
    static const fs::path built = ORVANTA_ASSETS_DIR;
    if (fs::exists(built / "csv.byte")) return built;
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("orvanta-empty-tables-" + std::to_string(::getpid()));
        fs::create_directories(d);
        const auto bytes = DataManager::BuildCSV({});
        std::ofstream(d / "csv.byte", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return d;
    }();
    return dir;
}

}  // namespace testsupport
