/*
 * Checks where the engine looks for its data, assets and resources, and how it writes files whole,
 * against real folders under /tmp. The folder settings belong to `Paths` itself and outlast a
 * test, so tests that set one pass an empty path afterwards to return to the default. Environment
 * variables are changed through a scoped guard for the same reason. The write tests read the file
 * back and count the folder's entries, which reveals a leftover temporary. The last test plants
 * temporaries under the process ids of a dead and of living processes and lets the first use of
 * the folder sort them out.
 */
#include "engine/core/Paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/core.h>

namespace {
namespace fs = std::filesystem;
using engine::Paths;

// Sets an environment variable for one scope and restores it afterwards.
class ScopedEnv {
public:
    // A null `value` removes the variable for the scope, which differs from setting it to an empty
    // string. The old value is copied into a string, because the memory `getenv` points to may
    // change with the `setenv` below.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Kept as a pointer, not copied, so the name must outlive the object; the callers pass
    // literals.
    const char* name_;
    // Empty when the variable was not set before, so the destructor unsets it again and does not
    // leave an empty value.
    std::optional<std::string> old_;
};

fs::path MakeTempDir() {
    // `mkdtemp` writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char name[] = "/tmp/orvanta-paths-XXXXXX";
    return ::mkdtemp(name);
}

// A file that cannot be opened gives an empty string, so an empty result does not show that the
// file exists.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Paths, DefaultDataFolderFollowsXdgThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/x/data", "/home/u", "/x/data/orvanta"},
        {"relative/data", "/home/u", "/home/u/.local/share/orvanta"},  // the XDG rules ignore it
        {"", "/home/u", "/home/u/.local/share/orvanta"},
        {nullptr, "/home/v", "/home/v/.local/share/orvanta"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // Both guards end with the loop's turn, in reverse order, so each case starts from the
        // real environment.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(Paths::DefaultDataDir(), fs::path(c.expected));
    }
}

TEST(Paths, DataFolderIsCreatedOnDemandAndOverridable) {
    const fs::path root = MakeTempDir();
    {
        ScopedEnv xdg("XDG_DATA_HOME", root.c_str());
        Paths::SetDataDir({});
        EXPECT_EQ(Paths::DataDir(), root / "orvanta");
        // The folder exists now because `DataDir` was asked for, as nothing in the test creates
        // it.
        EXPECT_TRUE(fs::is_directory(root / "orvanta"));
    }
    Paths::SetDataDir(root / "chosen" / "deeper");
    EXPECT_EQ(Paths::DataDir(), root / "chosen" / "deeper");
    EXPECT_TRUE(fs::is_directory(root / "chosen" / "deeper"));
    // Without this reset later tests would still point at the folder removed on the next line.
    Paths::SetDataDir({});
    fs::remove_all(root);
}

TEST(Paths, AssetFoldersDefaultToTheBuildAndCanBeSet) {
    Paths::SetAssetsDir({});
    EXPECT_EQ(Paths::AssetsDir(), fs::path(ORVANTA_ASSETS_DIR));
    Paths::SetAssetsDir("/opt/orvanta/assets");
    EXPECT_EQ(Paths::AssetsDir(), fs::path("/opt/orvanta/assets"));
    Paths::SetAssetsDir({});
    Paths::SetResourcesDir("/opt/orvanta/resources");
    EXPECT_EQ(Paths::ResourcesDir(), fs::path("/opt/orvanta/resources"));
    Paths::SetResourcesDir({});
    EXPECT_FALSE(Paths::ResourcesDir().empty());
}

TEST(Paths, WriteFileAtomicReplacesWholeAndLeavesNothingBehind) {
    const fs::path dir = MakeTempDir();
    const fs::path file = dir / "photo.png";
    // The explicit length of 11 keeps the two NUL bytes and what follows; without it the string
    // would end after "PNG".
    const std::string first("\x89PNG\0\0first", 11);
    const std::string second(70000, '\x01');

    // With this mask a new file should get 0666 less 022, which is 0644. A temporary made private
    // to its owner must not pass that mode on to the finished file.
    const mode_t oldMask = ::umask(022);
    ASSERT_TRUE(Paths::WriteFileAtomic(file, first));
    EXPECT_EQ(ReadText(file), first);
    EXPECT_EQ(
        fs::status(file).permissions() & fs::perms::all,
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    ::umask(oldMask);

    ASSERT_TRUE(Paths::WriteFileAtomic(file, second));
    EXPECT_EQ(ReadText(file), second);
    ASSERT_TRUE(Paths::WriteFileAtomic(file, ""));
    EXPECT_EQ(fs::file_size(file), 0u);
    // The one entry is the file itself, so three writes have left no temporary beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    auto missing = Paths::WriteFileAtomic(dir / "no such folder" / "x.bin", "x");
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error.find("no such folder"), std::string::npos) << missing.error;
    auto onFolder = Paths::WriteFileAtomic(dir, "x");  // a folder is not replaced by a file
    EXPECT_FALSE(onFolder);
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
}

// A new file is written whole beside the others and never over one that is there: the second
// write of a name fails, saying so, and leaves the first file as it was and no temporary.
TEST(Paths, WriteNewFileAtomicNeverReplaces) {
    const fs::path dir = MakeTempDir();
    const fs::path file = dir / "MyStarPhoto_20240131_214501.png";
    ASSERT_TRUE(Paths::WriteNewFileAtomic(file, "first"));
    const auto again = Paths::WriteNewFileAtomic(file, "second");
    EXPECT_FALSE(again);
    // `exists` tells a taken name from other failures; the missing folder below fails with the
    // flag unset.
    EXPECT_TRUE(again.exists);
    EXPECT_EQ(ReadText(file), "first");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    const auto missing = Paths::WriteNewFileAtomic(dir / "no such folder" / "x.png", "x");
    EXPECT_FALSE(missing);
    EXPECT_FALSE(missing.exists);
    fs::remove_all(dir);
}

// A save killed between the temporary's creation and its rename leaves ".<file>.tmp-<pid>-…";
// the first use of the data folder removes those of writers that are gone, in subfolders too,
// and leaves the files themselves, live writers' temporaries and look-alikes alone.
TEST(Paths, DataFolderDropsTemporariesOfKilledSaves) {
    const fs::path dir = MakeTempDir();
    // The child exits at once and is waited for, so its id belongs to no process any more. Before
    // the wait it would still be held by a zombie. `_exit` keeps the child from running the exit
    // handlers and flushing the buffers it inherited from the test program.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const pid_t alive = ::getppid();
    fs::create_directories(dir / "pictures");
    // The flag says whether the file must survive. The last row differs from a real temporary only
    // by its missing leading dot.
    const std::vector<std::pair<fs::path, bool>> files = {
        {dir / "prefs.json", true},
        {dir / fmt::format(".prefs.json.tmp-{}-0-5eed", gone), false},
        {dir / fmt::format(".prefs.json.tmp-{}-17-abc123", gone), false},
        {dir / "pictures" / fmt::format(".a.png.tmp-{}-3-ff", gone), false},
        {dir / fmt::format(".prefs.json.tmp-{}-1-5eed", alive), true},       // another running instance
        {dir / fmt::format(".prefs.json.tmp-{}-2-5eed", ::getpid()), true},  // this one's own
        {dir / fmt::format(".notes.tmp-{}", gone), true},                    // not of that form
        {dir / fmt::format("prefs.json.tmp-{}-0-5eed", gone), true},
    };
    for (const auto& [path, kept] : files) std::ofstream(path) << "x";
    Paths::SetDataDir(dir);
    EXPECT_EQ(Paths::DataDir(), dir);
    for (const auto& [path, kept] : files) EXPECT_EQ(fs::exists(path), kept) << path;
    Paths::SetDataDir({});
    fs::remove_all(dir);
}

}  // namespace
