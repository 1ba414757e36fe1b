/*
 * Turns a packed table image into filled table managers, and builds such images from them. Init
 * reads the file, empties the tables and passes the bytes to LoadCSV, which cuts the file packet
 * into a body and the body into one packet per table. The source path at the start of a table
 * picks the manager that decodes its rows. LoadCSV reports trouble as false or as an exception,
 * and Init folds both into one result. The managers are process-wide singletons, so every user of
 * a table sees the effect of a load or reset.
 */
#include "data/DataManager.h"

#include "data/DataAssets.h"
#include "data/GameTables.h"
#include "log/LogSink.h"

using Utility::Export::DynamicPacket;
using Utility::Export::PacketError;

namespace {

// Folds only A to Z and leaves all other bytes alone, so the result does not depend on the locale.
std::string AsciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The header string's 7-bit-group length prefix, lowest group first.
std::string ReadPrefixedText(Utility::Export::IDynamicPacket& p) {
    uint32_t length = 0;
    for (int shift = 0;; shift += 7) {
        // Shifts 0, 7, 14, 21 and 28 allow five length bytes; a sixth is refused before it is
        // read.
        if (shift > 28) throw PacketError("header length prefix too long");
        const uint8_t b = p.ReadByte();
        // The low seven bits are payload and the top bit announces another byte: 0x07 alone gives
        // 7, while 0x81 0x01 gives 1 + (1 << 7) = 129.
        length |= static_cast<uint32_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) break;
    }
    // Tested before the string is allocated, so a damaged length cannot demand gigabytes.
    if (length > p.Remaining()) throw PacketError("header text cut short");
    std::string text(length, '\0');
    p.ReadRaw(text.data(), length);
    return text;
}

void WritePrefixedText(Utility::Export::IDynamicPacket& p, std::string_view text) {
    uint32_t n = static_cast<uint32_t>(text.size());
    // The loop body runs at least once, so an empty text still gets its single zero length byte. A
    // length of 300 goes out as 0xAC 0x02.
    do {
        uint8_t b = n & 0x7F;
        n >>= 7;
        if (n) b |= 0x80;
        p.Write(b);
    } while (n);
    p.WriteRaw(text.data(), text.size());
}

}  // namespace

DataManager& DataManager::Instance() {
    static DataManager instance;
    return instance;
}

DataManager::DataManager() {
    // The pointers are borrowed from function-local statics, so nothing here frees them. A table
    // whose name is not in this list makes LoadCSV throw.
    managers_ = {
        {"Config", &Game::DataConfigManager::Instance()},
        {"Constellation", &Game::DataConstellationManager::Instance()},
        {"ConstellationLine", &Game::DataConstellationLineManager::Instance()},
        {"ConstellationName", &Game::DataConstellationNameManager::Instance()},
        {"HdStar", &Game::DataHdStarManager::Instance()},
        {"Nebula", &Game::DataNebulaManager::Instance()},
        {"StarLevel", &Game::DataStarLevelManager::Instance()},
        {"SunSystem", &Game::DataSunSystemManager::Instance()},
    };
}

Game::ITableManager* DataManager::FindManager(std::string_view typeName) const {
    const std::string wanted = AsciiLower(typeName);
    // Whole names are compared, so "Constellation" cannot pick the "ConstellationLine" entry.
    for (const auto& [name, manager] : managers_)
        if (AsciiLower("Game.Data" + name + "Manager") == wanted) return manager;
    return nullptr;
}

void DataManager::ResetAll() {
    for (auto& entry : managers_) entry.second->Reset();
}

std::string DataManager::FileNameOf(std::string_view sourcePath) {
    // Only a backslash separates parts; a path without one is returned whole.
    const auto slash = sourcePath.rfind('\\');
    return std::string(slash == std::string_view::npos ? sourcePath : sourcePath.substr(slash + 1));
}

std::string DataManager::TableNameOf(std::string_view sourcePath) {
    std::string name = FileNameOf(sourcePath);
    // Only the last extension goes: "a.b.csv" becomes "a.b", and a name without a dot stays as it
    // is.
    const auto dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

bool DataManager::LoadCSV(std::span<const uint8_t> bytes) {
    // Cleared before the checks, so an early return cannot leave the count of a previous load.
    lastTablesLoaded_ = 0;
    auto file = DynamicPacket::Create(bytes);
    if (ReadPrefixedText(*file) != kHeader) return false;
    if (file->ReadUInt32() != kVersion) return false;

    const int32_t bodyLength = file->ReadInt32();
    if (bodyLength < 0) throw PacketError("negative body length");
    // Fewer bytes when the file ends first; the table reads then fail on the shortfall.
    const auto take = std::min<std::size_t>(static_cast<std::size_t>(bodyLength), file->Remaining());
    std::vector<uint8_t> bodyBytes(take);
    file->ReadRaw(bodyBytes.data(), take);
    auto body = DynamicPacket::Create(bodyBytes);

    const int32_t tableCount = body->ReadInt32();
    LogSink::Info("read csv finish");
    if (tableCount < 0) throw PacketError("negative table count");
    for (int32_t t = 0; t < tableCount; ++t) {
        const int32_t length = body->ReadInt32();
        // Each table gets a packet of its own, so its rows cannot read on into the next table, and
        // unread bytes at its end are skipped. ReadBytes refuses a negative length.
        auto table = DynamicPacket::Create(body->ReadBytes(length));
        const std::string path = table->ReadString();
        const std::string fileName = FileNameOf(path);
        // A path such as "Data\Nebula.csv" gives the table name "Nebula" and the lookup
        // "Game.DataNebulaManager".
        Game::ITableManager* manager = FindManager("Game.Data" + TableNameOf(path) + "Manager");
        if (!manager) throw std::runtime_error("no table manager for " + fileName);
        // Deserialize must come first: it installs a new row list, and SetDataTips stamps and
        // files whichever list is current. A file name repeated for the same manager makes
        // SetDataTips throw, which ends the load.
        manager->Deserialize(*table);
        manager->SetDataTips(fileName);
        ++lastTablesLoaded_;
    }
    return true;
}

DataLoadResult DataManager::Init(const std::filesystem::path& csvBytePath) {
    DataLoadResult result;
    const std::optional<std::vector<uint8_t>> bytes = DataAssets::ReadFile(csvBytePath, result.error);
    if (result.error.empty()) {
        // A second start in the same process (whole-app tests) loads afresh instead of
        // tripping over the tables filed by the first.
        ResetAll();
        try {
            if (!LoadCSV(*bytes)) result.error = "not a table file of version 1: " + csvBytePath.string();
        } catch (const std::exception& e) {
            result.error = std::string("damaged table file ") + csvBytePath.string() + ": " + e.what();
        }
    }
    if (!result.error.empty()) {
        LogSink::Error("csv.byte 读取失败，数据表为空: " + result.error);
        // Tables decoded before the failure are already filled, so they are emptied again here.
        ResetAll();
        return result;
    }
    result.ok = true;
    result.tablesLoaded = lastTablesLoaded_;
    return result;
}

std::vector<uint8_t> DataManager::BuildCSV(
    const std::vector<std::pair<std::string, const Game::ITableManager*>>& tables, uint32_t version) {
    auto body = DynamicPacket::Create();
    body->Write(static_cast<int32_t>(tables.size()));
    for (const auto& [path, manager] : tables) {
        auto table = DynamicPacket::Create();
        table->Write(path);
        manager->Serialize(*table);
        // The length covers path and rows together, so it is known only once the table packet is
        // complete; the body length below follows the same rule.
        body->Write(table->GetLength());
        const auto bytes = table->ToArray();
        body->WriteRaw(bytes.data(), bytes.size());
    }
    auto file = DynamicPacket::Create();
    WritePrefixedText(*file, kHeader);
    file->Write(version);
    file->Write(body->GetLength());
    const auto bodyBytes = body->ToArray();
    file->WriteRaw(bodyBytes.data(), bodyBytes.size());
    return file->ToArray();
}
