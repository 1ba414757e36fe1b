#include "engine/core/Paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <system_error>

#include <fmt/core.h>

#include "engine/core/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

struct Folders {
    std::optional<fs::path> assets;
    std::optional<fs::path> resources;
    std::optional<fs::path> data;
    std::string lastDataError;  // so a folder that cannot be made is reported once, not per call
};

Folders& State() {
    static Folders folders;
    return folders;
}

fs::path ExecutableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path(ec) : exe.parent_path();
}

std::string ErrnoText(int err) {
    return std::strerror(err);
}

// Unique per process and call, so concurrent writers of the same file never share a temp name.
std::string TempSuffix() {
    static std::atomic<unsigned> counter{0};
    static const unsigned seed = std::random_device{}();
    return fmt::format(".tmp-{}-{}-{:x}", ::getpid(), counter.fetch_add(1), seed);
}

bool WriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

namespace {
#ifdef ORVANTA_DEFAULT_ASSETS_DIR
constexpr const char* kCompiledAssets = ORVANTA_DEFAULT_ASSETS_DIR;
#else
constexpr const char* kCompiledAssets = nullptr;
#endif
#ifdef ORVANTA_DEFAULT_RESOURCES_DIR
constexpr const char* kCompiledResources = ORVANTA_DEFAULT_RESOURCES_DIR;
#else
constexpr const char* kCompiledResources = nullptr;
#endif

fs::path Chosen(const std::optional<fs::path>& set, const char* compiled, const char* besideExe) {
    if (set) return *set;
    return compiled ? fs::path(compiled) : ExecutableDir() / besideExe;
}

void Choose(std::optional<fs::path>& slot, fs::path dir) {
    if (dir.empty())
        slot.reset();
    else
        slot = std::move(dir);
}
}  // namespace

fs::path Paths::AssetsDir() {
    return Chosen(State().assets, kCompiledAssets, "assets");
}
void Paths::SetAssetsDir(fs::path dir) {
    Choose(State().assets, std::move(dir));
}
fs::path Paths::ResourcesDir() {
    return Chosen(State().resources, kCompiledResources, "resources");
}
void Paths::SetResourcesDir(fs::path dir) {
    Choose(State().resources, std::move(dir));
}

fs::path Paths::DefaultDataDir() {
    // The XDG rules ignore a relative XDG_DATA_HOME.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return fs::path(xdg) / "orvanta";
    const char* home = std::getenv("HOME");
    if (!home || !home[0]) {
        if (const passwd* pw = ::getpwuid(::getuid())) home = pw->pw_dir;
    }
    if (!home || !home[0]) return ExecutableDir() / "data";
    return fs::path(home) / ".local" / "share" / "orvanta";
}

fs::path Paths::DataDir() {
    Folders& s = State();
    fs::path dir = s.data ? *s.data : DefaultDataDir();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        std::string error = fmt::format("Cannot create the data folder {}: {}", dir.string(), ec.message());
        if (error != s.lastDataError) {
            Log::Error(error);
            s.lastDataError = std::move(error);
        }
    } else {
        s.lastDataError.clear();
    }
    return dir;
}

void Paths::SetDataDir(fs::path dir) {
    Choose(State().data, std::move(dir));
    State().lastDataError.clear();
}

FileWriteResult Paths::WriteFileAtomic(const fs::path& path, std::string_view bytes) {
    if (path.filename().empty())
        return {false, fmt::format("Cannot write {}: not a file name", path.string())};
    fs::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    const fs::path temp = folder / ("." + path.filename().string() + TempSuffix());

    // 0666 lets the umask decide, as for any file the user creates.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return {false, fmt::format("Cannot write {}: {}", path.string(), ErrnoText(errno))};

    auto fail = [&](const char* step) {
        const int err = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return FileWriteResult{false,
                               fmt::format("Cannot write {} ({}): {}", path.string(), step, ErrnoText(err))};
    };
    if (!WriteAll(fd, bytes)) return fail("write");
    if (::fsync(fd) != 0) return fail("flush");
    const int closeResult = ::close(fd);
    fd = -1;
    if (closeResult != 0) return fail("close");
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail("rename");

    // Make the rename itself durable; a failure here leaves a complete file either way.
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {true, {}};
}

}  // namespace engine
