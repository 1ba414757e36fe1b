// orvanta_pack_assets SOURCES_DIR OUT_DIR: writes csv.byte, hip_data.bin, ssystem_major.ini,
// ssystem_minor.ini and constellation_bounds.bin from the committed sources. Any bad source cell fails the
// build.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "AssetPacker.h"

// Exits with 2 for a wrong argument count, 1 when packing or writing throws, and 0 when all five
// files are written.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOURCES_DIR OUT_DIR\n", argv[0]);
        return 2;
    }
    try {
        const std::filesystem::path sources = argv[1], out = argv[2];
        // Creates missing parent folders too and accepts a folder that already exists.
        std::filesystem::create_directories(out);
        // Each output is built completely before it is written, one after the other. If a later
        // source is bad, the files written before it stay in place and the rest are not touched.
        const auto tables = AssetPacker::PackTables(sources);
        AssetPacker::WriteWhole(out / "csv.byte", tables.data(), tables.size());
        const auto hip = AssetPacker::PackHipCatalogue(sources);
        AssetPacker::WriteWhole(out / "hip_data.bin", hip.data(), hip.size());
        const auto major = AssetPacker::MajorIni(sources);
        AssetPacker::WriteWhole(out / "ssystem_major.ini", major.data(), major.size());
        const auto minor = AssetPacker::MinorIni(sources);
        AssetPacker::WriteWhole(out / "ssystem_minor.ini", minor.data(), minor.size());
        const auto bounds = AssetPacker::PackConstellationBounds(sources);
        AssetPacker::WriteWhole(out / "constellation_bounds.bin", bounds.data(), bounds.size());
        // PackHipCatalogue writes 20 bytes a star, so 2000 bytes would print as 100 stars.
        std::printf("packed %zu bytes of tables, %zu stars\n", tables.size(), hip.size() / 20);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvanta_pack_assets: %s\n", e.what());
        return 1;
    }
    return 0;
}
