/*
 * Resolves the assets, resources and data folders and reads and writes whole files on a POSIX
 * system. Each folder comes from an explicit setting if there is one, else from a default, and the
 * settings live in one process-wide Folders. Both write calls go through WriteWhole, which fills a
 * temporary file beside the target and then gives it the final name. The process id in that
 * temporary's name lets DataDir, on first use of a folder, clear what dead writers left behind.
 */
#include "engine/core/Paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <system_error>

#include <fmt/core.h>

#include "engine/core/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// An unset optional means the default applies; the default is worked out on each call and not
// stored here.
struct Folders {
    std::optional<fs::path> assets;
    std::optional<fs::path> resources;
    std::optional<fs::path> data;
    std::string lastDataError;  // so a folder that cannot be made is reported once, not per call
    std::set<fs::path> swept;   // data folders already cleared of stale temporaries
};

Folders& State() {
    static Folders folders;
    return folders;
}

// The error_code forms do not throw; if the link cannot be read, the current directory stands in.
fs::path ExecutableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path(ec) : exe.parent_path();
}

std::string ErrnoText(int err) {
    return std::strerror(err);
}

// Shared by TempSuffix, which writes it, and TempWriter, which searches for it.
constexpr std::string_view kTempMark = ".tmp-";

// Unique per process and call, so concurrent writers of the same file never share a temp name.
std::string TempSuffix() {
    static std::atomic<unsigned> counter{0};
    static const unsigned seed = std::random_device{}();
    // TempWriter parses this layout, so both must change together. The counter separates calls,
    // the process id separates processes, and the random seed tells apart two runs that were given
    // the same id.
    return fmt::format("{}{}-{}-{:x}", kTempMark, ::getpid(), counter.fetch_add(1), seed);
}

// The writer's process id when `name` is one of WriteFileAtomic's temporaries
// (".<file>.tmp-<pid>-<n>-<hex>"), else nothing.
std::optional<pid_t> TempWriter(const std::string& name) {
    if (name.size() < 2 || name[0] != '.') return std::nullopt;
    // The last mark counts, as the file's own name may contain the same text. An index of at least
    // 2 leaves room for the leading dot and one character of name: in ".a.tmp-12-0-ff" it is 2.
    const size_t mark = name.rfind(kTempMark);
    if (mark == std::string::npos || mark < 2) return std::nullopt;
    const char* p = name.c_str() + mark + kTempMark.size();
    char* end = nullptr;
    // strtol reports overflow through errno and does not clear it on success, so an old value
    // would look like a failure.
    errno = 0;
    const long pid = std::strtol(p, &end, 10);
    if (errno || end == p || pid <= 0 || *end != '-') return std::nullopt;
    const char* q = end + 1;
    std::strtoul(q, &end, 10);
    if (end == q || *end != '-' || !end[1]) return std::nullopt;
    // The check is strict because a match can lead to deletion: one character that is not a hex
    // digit leaves the file alone.
    for (const char* h = end + 1; *h; ++h)
        if (!std::isxdigit(static_cast<unsigned char>(*h))) return std::nullopt;
    return static_cast<pid_t>(pid);
}

bool ProcessAlive(pid_t pid) {
    // Signal 0 sends nothing and just tests for the process. EPERM means it exists under another
    // user. An id since reused by another process counts as alive, so that temporary stays.
    return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM;
}

bool WriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        // write may take fewer bytes than asked, so the loop advances by what was accepted. An
        // interrupted call is retried; empty input succeeds without a call.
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

// An explicit setting wins, then the folder compiled in, then one beside the executable.
fs::path Chosen(const std::optional<fs::path>& set, const char* compiled, const char* besideExe) {
    if (set) return *set;
    return compiled ? fs::path(compiled) : ExecutableDir() / besideExe;
}

// An empty path clears the slot, which brings the default back.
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
        // Without a usable HOME the user database is asked, and failing that the folder lies
        // beside the executable.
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
        // Comparing the text means the same failure is logged once, while a different folder or
        // reason is logged again.
        if (error != s.lastDataError) {
            Log::Error(error);
            s.lastDataError = std::move(error);
        }
    } else {
        // Forgetting the error after a success lets a later failure be reported anew.
        s.lastDataError.clear();
        // insert reports true just for a folder not seen before, so the walk through the whole
        // tree happens once per folder in a run.
        if (s.swept.insert(dir).second) RemoveStaleTemporaries(dir);
    }
    return dir;
}

size_t Paths::RemoveStaleTemporaries(const fs::path& folder) {
    size_t removed = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        // is_regular_file follows links, so symbolic links need their own test to be left alone.
        if (!it->is_regular_file(typeEc) || it->is_symlink(typeEc)) continue;
        const auto writer = TempWriter(it->path().filename().string());
        if (!writer || ProcessAlive(*writer)) continue;
        // Only a successful unlink is counted, so a file another process removed first does not
        // show in the total.
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    if (removed)
        Log::Warning("Removed {} unfinished temporary file(s) left in {} by a save that was cut short",
                     removed, folder.string());
    return removed;
}

void Paths::SetDataDir(fs::path dir) {
    Choose(State().data, std::move(dir));
    // A newly chosen folder starts with no remembered error. The swept set is kept, so returning
    // to an earlier folder does not sweep it again.
    State().lastDataError.clear();
}

std::optional<std::string> Paths::ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    // An empty file sets the fail bit on ss, not on in, so it yields an empty string rather than
    // nullopt.
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return ss.str();
}

FileWriteResult Paths::WriteFileAtomic(const fs::path& path, std::string_view bytes) {
    return WriteWhole(path, bytes, true);
}

FileWriteResult Paths::WriteNewFileAtomic(const fs::path& path, std::string_view bytes) {
    return WriteWhole(path, bytes, false);
}

FileWriteResult Paths::WriteWhole(const fs::path& path, std::string_view bytes, bool replace) {
    // A path ending in a slash, such as "saves/", has no file name.
    if (path.filename().empty())
        return {false, fmt::format("Cannot write {}: not a file name", path.string())};
    fs::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    // The temporary shares the target's folder because rename and link do not work across file
    // systems. "saves/a.json" becomes something like "saves/.a.json.tmp-4211-0-9f3a".
    const fs::path temp = folder / ("." + path.filename().string() + TempSuffix());

    // 0666 lets the umask decide, as for any file the user creates.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Nothing has been created at this point, so there is no temporary to remove.
    if (fd < 0) return {false, fmt::format("Cannot write {}: {}", path.string(), ErrnoText(errno))};

    auto fail = [&](const char* step) {
        // errno is saved first, since close and unlink may overwrite it before the message is
        // built.
        const int err = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return FileWriteResult{false,
                               fmt::format("Cannot write {} ({}): {}", path.string(), step, ErrnoText(err))};
    };
    if (!WriteAll(fd, bytes)) return fail("write");
    // The bytes must reach the disk before the name does; otherwise a power cut after the rename
    // could leave the final name on incomplete data.
    if (::fsync(fd) != 0) return fail("flush");
    const int closeResult = ::close(fd);
    // The descriptor counts as gone even when close fails. Marking it stops `fail` from closing
    // the number again, which may by then belong to another file.
    fd = -1;
    if (closeResult != 0) return fail("close");
    if (replace) {
        // rename replaces the target in one step, so readers see either the old file or the new
        // one.
        if (::rename(temp.c_str(), path.c_str()) != 0) return fail("rename");
    } else {
        // A hard link is made only where no file is: the complete file or none, never over another.
        if (::link(temp.c_str(), path.c_str()) != 0) {
            // Read before `fail` runs, as its cleanup can change errno.
            const bool taken = errno == EEXIST;
            FileWriteResult r = fail("link");
            r.exists = taken;
            return r;
        }
        ::unlink(temp.c_str());
    }

    // Make the rename itself durable; a failure here leaves a complete file either way.
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {true, {}};
}

}  // namespace engine
