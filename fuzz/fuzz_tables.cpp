// The packed tables "csv.byte": header, version, table packets and their rows.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "data/DataManager.h"
#include "log/LogSink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (LogSink::Set([](LogSink::Level, std::string_view) {}), true);
    (void)quiet;
    DataManager& tables = DataManager::Instance();
    try {
        tables.LoadCSV({data, size});
        // Whatever decoded must also survive being written back and read again.
        std::vector<std::pair<std::string, const Game::ITableManager*>> loaded;
        for (const auto& [name, manager] : tables.Managers())
            loaded.emplace_back("Data\\" + name + ".csv", manager);
        const std::vector<uint8_t> again = DataManager::BuildCSV(loaded);
        tables.LoadCSV(again);
    } catch (const std::exception&) {
        // Damage is reported as an exception (Init turns it into a value); anything else is a finding.
    }
    tables.ResetAll();
    return 0;
}
