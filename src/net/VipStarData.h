#pragma once
// The special-star database: its cache "vip_star_data.bin" in the data folder and the update
// that fetches it when the server announces another version ("<starUpdateVersion>vip").
//
// The cache is written whole (temporary file, then rename) before "maxVipStarId" names it. The
// version "lastVipStarUpdateVersion" is stored only once an answer's list was read and stored,
// so a failed or unreadable download is asked for again. A cache that is missing or does not
// read is not taken as local data: the update goes to the network. Without a server, when the
// system settings did not come, or when they announce version 0 (no database), the cache alone
// is shown and the user is not asked.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/base/Singleton.h"
#include "engine/task/Task.h"
#include "sky/VipStarRecords.h"

namespace CacheFile {
class Reader;
class Writer;
}  // namespace CacheFile

class VipStarDataStorage {
public:
    static constexpr const char* fileName = "vip_star_data.bin";
    static std::filesystem::path VipStarDataPath();
    static bool FileExists();
    // Merges `starData` into the cache by id and writes it. Records already cached are kept as
    // they are, unless `replaceById` (a new version), when a downloaded record takes the place
    // of the cached one of its id. False when the file could not be written.
    static bool SaveVipStarDataToBinary(const std::optional<VipStarRoot>& starData, bool replaceById = false);
    static std::optional<VipStarRoot> LoadVipStarDataFromBinary();
    static void WriteVipStarData(CacheFile::Writer& writer, const VipStarItem& star);
    static VipStarItem ReadVipStarData(CacheFile::Reader& reader);
    // Stored "maxVipStarId" above 0.
    static bool HasValidLocalData();

    // The file's bytes for a list, and the list of the first block of bytes (an empty file is an
    // empty list; bytes after the block are ignored). Decode throws CacheFile::Damaged.
    static std::string Encode(const std::vector<VipStarItem>& stars);
    static std::vector<VipStarItem> Decode(std::string_view bytes);
    // The answer's JSON; nullopt when it is not a JSON object.
    static std::optional<VipStarRoot> ParseRoot(std::string_view json);
};

class VipStarDataUpdater : public Singleton<VipStarDataUpdater> {
public:
    enum class DataSource { Network = 0, Local = 1 };

    // What the update reaches of the screens above; unset: the step is skipped (an unset
    // prompt counts as confirmed).
    struct Hooks {
        std::function<void(std::function<void()> onConfirm)> showAddStarVip;
        std::function<void(float)> setProgress;           // the search dialog's progress bar
        std::function<void(const std::string&)> showPop;  // a message with an OK button
    };
    static inline Hooks hooks;
    // Longest wait, in real seconds, for the satellites and for the system settings.
    static inline double waitLimitSeconds = 30.0;

    static constexpr const char* MaxStarIdKey = "maxVipStarId";
    static constexpr const char* LastUpdateVersionKey = "lastVipStarUpdateVersion";
    static std::string UpdateVersion();

    bool isUpdating() const { return _isUpdating; }
    void setUpdating(bool v) { _isUpdating = v; }

    // The whole update. Callers clear the special stars first (VipStarDataProcessor) and do not
    // wait; a clear ends an update that is still running.
    engine::Task<std::optional<VipStarRoot>> GetVipStarData();
    DataSource DetermineDataSource();
    engine::Task<std::optional<VipStarRoot>> FetchAndProcessVipStarData(std::string currentVersion);
    // Throws std::runtime_error when no answer came.
    engine::Task<std::optional<VipStarRoot>> RequestVipStarDataFromServer();
    void ReportTextureDownloadProgress(float progress);

    // The download's address; `forLog` writes the device code as "***".
    static std::string VipStarDataUrl(int32_t maxVipStarId, bool forLog);

    // Ends a running update (the special stars were cleared) and clears the busy flag.
    void CancelRunning();
    // A new run of the app.
    void Reset();
    // The user confirmed the install prompt in this run.
    bool InstallConfirmed() const { return installConfirmed_; }

private:
    friend class Singleton<VipStarDataUpdater>;
    VipStarDataUpdater() = default;
    engine::Task<std::optional<VipStarRoot>> Update(engine::CancellationToken ct);
    engine::Task<std::optional<VipStarRoot>> ProcessLocal(engine::CancellationToken ct);
    static std::function<void(float)> Progress();  // to ReportTextureDownloadProgress
    bool _isUpdating = false;
    bool promptQueued_ = false;
    bool installConfirmed_ = false;
    bool versionChanged_ = false;
    engine::CancellationToken running_;  // the running update's
    std::shared_ptr<engine::CancellationTokenSource> run_ =
        std::make_shared<engine::CancellationTokenSource>();
};
