#pragma once
// Where the app finds its packaged files and keeps its own, and how it writes files safely.
//
// The folders are process-wide settings. The player sets them from its options before the
// first frame; until set, each has a default:
//   assets     the build's packaged assets (ORVANTA_DEFAULT_ASSETS_DIR), else "<exe dir>/assets"
//   resources  the resource folder (ORVANTA_DEFAULT_RESOURCES_DIR), else "<exe dir>/resources"
//   data       $XDG_DATA_HOME/orvanta, else ~/.local/share/orvanta; created on first use
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct FileWriteResult {
    bool ok = false;
    std::string error;    // why the write failed; empty when ok
    bool exists = false;  // WriteNewFileAtomic: a file of that name is there already
    explicit operator bool() const { return ok; }
};

class Paths {
public:
    // Packaged, read-only files (the data tables, ini files, star catalogue, pictures).
    static std::filesystem::path AssetsDir();
    static void SetAssetsDir(std::filesystem::path dir);

    // Templates, shaders and the app's own sprites, loaded by path.
    static std::filesystem::path ResourcesDir();
    static void SetResourcesDir(std::filesystem::path dir);

    // The app's private, persistent data folder (preferences, caches, downloaded pictures).
    // Created on first call; a failure to create it is logged once and the path still returned,
    // so that the writes into it fail with their own clear errors. The first call for a folder
    // also removes the temporaries of saves that were cut short (RemoveStaleTemporaries).
    static std::filesystem::path DataDir();
    // An empty path goes back to the default.
    static void SetDataDir(std::filesystem::path dir);

    // The default data folder from the environment (without creating it).
    static std::filesystem::path DefaultDataDir();

    // The whole file's bytes; nullopt when it cannot be opened or read.
    static std::optional<std::string> ReadFile(const std::filesystem::path& path);

    // Writes `bytes` to `path` whole or not at all: a temporary file in the same folder,
    // flushed to disk, then renamed over `path`. On failure `path` is untouched, no temporary
    // file is left and the result says why. Does not log; the caller knows what the file is.
    static FileWriteResult WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);
    // The same, but never over a file that exists: then it fails with `exists` set.
    static FileWriteResult WriteNewFileAtomic(const std::filesystem::path& path, std::string_view bytes);

    // Deletes, below `folder`, the temporaries of WriteFileAtomic whose writing process is gone
    // (killed mid-save); those of live processes stay. Logs one line when any went; returns how many.
    static size_t RemoveStaleTemporaries(const std::filesystem::path& folder);

private:
    static FileWriteResult WriteWhole(const std::filesystem::path& path, std::string_view bytes,
                                      bool replace);
};

}  // namespace engine
