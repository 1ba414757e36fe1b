#pragma once
// Loader of the packed table file "csv.byte" into the eight Game tables.
//
// File: a header text with a 7-bit-group length prefix that must be "csv ver", a UInt32
// version that must be 1, an Int32 body length N and N bytes of body packet. The body is an
// Int32 table count, then per table an Int32 length and that many bytes: the table's source
// path (packet string), then its rows. The table name is the source path's last
// backslash-separated part without its extension; "Game.Data<name>Manager" is looked up
// ignoring ASCII case.
//
// A failed load never leaves the caller waiting or half-filled: Init reports it as a value,
// logs one clear line, and every table is left empty.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/DataTable.h"

struct DataLoadResult {
    bool ok = false;    // header, version and every table decoded
    std::string error;  // why not, when !ok
    int tablesLoaded = 0;
};

class DataManager {
public:
    static DataManager& Instance();

    // Reads the whole file and decodes it (LoadCSV) into freshly emptied tables; rows handed
    // out before stay alive with their holders. Never throws. On any failure (missing
    // file, wrong header or version, cut-short or damaged tables, unknown table) logs the
    // reason and empties every table, so start-up can go on with empty tables.
    DataLoadResult Init(const std::filesystem::path& csvBytePath);

    // Decodes a whole file image. Returns false, silently and loading nothing, for a wrong
    // header or version; throws (Utility::Export::PacketError or std::exception) on damaged
    // data, leaving the tables handled before filled. Init is the safe wrapper.
    bool LoadCSV(std::span<const uint8_t> bytes);

    // Does nothing; kept for the callers that expect it.
    bool LoadData() { return true; }

    // Manager by type name, ASCII case ignored ("game.datanebulamanager"), or nullptr.
    Game::ITableManager* FindManager(std::string_view typeName) const;
    // Every manager with its table name ("Config", "Constellation", ...).
    const std::vector<std::pair<std::string, Game::ITableManager*>>& Managers() const { return managers_; }
    // Empties every table.
    void ResetAll();

    // Writes a whole file image from (source path, table manager) pairs, in that order:
    // the inverse of LoadCSV, used by the asset packer and the tests.
    static std::vector<uint8_t> BuildCSV(
        const std::vector<std::pair<std::string, const Game::ITableManager*>>& tables, uint32_t version = 1);

    // The table name of a source path: last backslash-separated part without its extension.
    static std::string TableNameOf(std::string_view sourcePath);
    // The file name of a source path: last backslash-separated part, extension kept.
    static std::string FileNameOf(std::string_view sourcePath);

    static constexpr std::string_view kHeader = "csv ver";
    static constexpr uint32_t kVersion = 1;

private:
    DataManager();
    std::vector<std::pair<std::string, Game::ITableManager*>> managers_;
    int lastTablesLoaded_ = 0;
};
