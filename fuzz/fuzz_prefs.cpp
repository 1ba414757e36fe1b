// The stored preferences "prefs.json": read, saved, read again; whatever was kept must come
// back unchanged.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Made once per process and named by process id, so fuzzers running side by side do not
    // overwrite each other's file.
    static const fs::path dir = [] {
        engine::Log::SetConsole(engine::Log::Console::None);
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path d = base / ("orvanta-fuzz-prefs-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    const fs::path file = dir / "prefs.json";
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the store opens it.
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
    {
        engine::PrefsStore first(file);
        first.SetInt("fuzz-marker", 1);
        // A save that fails is accepted; the checks apply just to a file the store says it wrote.
        if (first.Save()) {
            engine::PrefsStore second(file);
            if (second.GetInt("fuzz-marker") != 1) __builtin_trap();
            if (second.HasUnsavedChanges()) __builtin_trap();  // a file it wrote itself is never damaged
        }
    }
    std::error_code ec;
    // Clears whatever the stores left, so the next input starts from an empty directory.
    for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove(e.path(), ec);
    return 0;
}
