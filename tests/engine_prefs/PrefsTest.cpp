/*
 * Checks the preference store through its JSON file: values are set in one store, saved, and read
 * by a second store opened on the same path. The other half of the tests puts damaged, unreadable
 * or unwritable files in the way and looks at what remains in the folder, what the log says and
 * which values survive. A file that is not a valid store is moved aside, while one with a single
 * bad entry is copied aside and keeps its good entries. Log captures are created before the store
 * under test, since loading happens on construction. Each test works in its own temporary folder,
 * so an exact list of names also reveals leftovers.
 */
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace {
namespace fs = std::filesystem;
using engine::PrefsStore;

class TempFolder {
public:
    TempFolder() {
        char name[] = "/tmp/orvanta-prefs-XXXXXX";
        path_ = ::mkdtemp(name);
    }
    // The error code overload does not throw on a failed removal; an exception leaving a
    // destructor would end the program.
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    // Sorted because a directory is listed in no fixed order, and the tests compare the whole
    // list.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(path_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    fs::path path_;
};

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteText(const fs::path& p, const std::string& text) {
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // a store opens the file.
    std::ofstream(p, std::ios::binary) << text;
}

TEST(Prefs, EachTypeSurvivesSaveAndReload) {
    TempFolder dir;
    const fs::path file = dir.path() / "prefs.json";
    // The smallest float above zero, about 1.4e-45. It is lost if the file keeps too few digits or
    // rounds it to zero.
    const float tiny = std::numeric_limits<float>::denorm_min();
    {
        PrefsStore p(file);
        p.SetInt("debug", 1);
        p.SetInt("min", std::numeric_limits<int32_t>::min());
        p.SetInt("max", std::numeric_limits<int32_t>::max());
        p.SetFloat("latitude", 39.9f);
        p.SetFloat("negzero", -0.0f);
        p.SetFloat("tiny", tiny);
        // JSON has no number for infinity or NaN, yet both must come back as floats.
        p.SetFloat("inf", -std::numeric_limits<float>::infinity());
        p.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        p.SetString("lastTimeGetStar2", "2026/12/30 8:05:01");
        // The key holds quotes and the value non-ASCII text, so both sides of an entry need
        // correct escaping.
        p.SetString("https://example.org/a b?c=1&d=\"x\"", "星空.png");
        p.SetString("empty", "");
        p.SetString("lines", "a\nb\t\"c\"\\");
        // The length of 10 counts the NUL in the middle; the value must not be cut there.
        p.SetString("2025|1|1", std::string("nul\0inside", 10));
        EXPECT_TRUE(p.HasUnsavedChanges());
        ASSERT_TRUE(p.Save());
        EXPECT_FALSE(p.HasUnsavedChanges());
    }
    // A second store, so the values below come from the file and not from the memory of the first.
    PrefsStore q(file);
    EXPECT_EQ(q.GetInt("debug"), 1);
    EXPECT_EQ(q.GetInt("min"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(q.GetInt("max"), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(q.GetFloat("latitude"), 39.9f);
    // -0.0 compares equal to 0.0, so only the sign bit shows that it was kept.
    EXPECT_TRUE(std::signbit(q.GetFloat("negzero")));
    EXPECT_EQ(q.GetFloat("tiny"), tiny);
    EXPECT_EQ(q.GetFloat("inf"), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(q.GetFloat("nan")));
    EXPECT_EQ(q.GetString("lastTimeGetStar2"), "2026/12/30 8:05:01");
    EXPECT_EQ(q.GetString("https://example.org/a b?c=1&d=\"x\""), "星空.png");
    EXPECT_TRUE(q.HasKey("empty"));
    // The default would appear here if an empty string were taken for a missing key.
    EXPECT_EQ(q.GetString("empty", "default"), "");
    EXPECT_EQ(q.GetString("lines"), "a\nb\t\"c\"\\");
    EXPECT_EQ(q.GetString("2025|1|1"), std::string("nul\0inside", 10));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"prefs.json"});  // no temporary file left
}

TEST(Prefs, TypesAreStrictAndDefaultsApply) {
    TempFolder dir;
    PrefsStore p(dir.path() / "prefs.json");
    p.SetInt("i", 7);
    p.SetFloat("f", 2.5f);
    p.SetString("s", "12");
    // Each row asks for one key as all three types. Only the stored type answers and the others
    // give the default: "12" is not parsed as a number, and 7 is not widened to a float.
    struct Case {
        const char* key;
        int32_t asInt;
        float asFloat;
        const char* asString;
    } cases[] = {
        {"i", 7, -1.0f, "dflt"},
        {"f", -1, 2.5f, "dflt"},
        {"s", -1, -1.0f, "12"},
        {"missing", -1, -1.0f, "dflt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(p.GetInt(c.key, -1), c.asInt);
        EXPECT_EQ(p.GetFloat(c.key, -1.0f), c.asFloat);
        EXPECT_EQ(p.GetString(c.key, "dflt"), c.asString);
    }
    EXPECT_EQ(p.GetInt("missing"), 0);
    EXPECT_EQ(p.GetFloat("missing"), 0.0f);
    EXPECT_EQ(p.GetString("missing"), "");

    p.SetFloat("i", 1.0f);  // a new type replaces the old value
    EXPECT_EQ(p.GetInt("i", -1), -1);
    EXPECT_EQ(p.GetFloat("i"), 1.0f);

    p.DeleteKey("i");
    p.DeleteKey("never there");
    EXPECT_FALSE(p.HasKey("i"));
    EXPECT_TRUE(p.HasKey("f"));
    p.DeleteAll();
    EXPECT_FALSE(p.HasKey("f"));
    ASSERT_TRUE(p.Save());
    // The reopened store finds nothing, so the save wrote the empty state over the file.
    EXPECT_FALSE(PrefsStore(dir.path() / "prefs.json").HasKey("s"));
}

TEST(Prefs, MissingFileIsAnEmptyStoreWithoutComplaint) {
    TempFolder dir;
    engine::LogCapture log;
    PrefsStore p(dir.path() / "prefs.json");
    EXPECT_FALSE(p.HasKey("uid"));
    EXPECT_TRUE(log.lines().empty());
    // Opening creates no file; one appears only with a save.
    EXPECT_TRUE(dir.Names().empty());
}

TEST(Prefs, DamagedFileGivesDefaultsOneLogLineAndIsKeptAside) {
    const std::string valid = "{\n \"uid\": {\"int\": 42},\n \"latitude\": {\"float\": 31.2}\n}\n";
    // From empty text to stray bytes, including valid JSON that is an array and not an object. The
    // last string is given its length because it starts with a NUL.
    const std::string cases[] = {
        "",
        "{not json",
        valid.substr(0, valid.size() / 2),  // cut short
        "[1, 2]",
        std::string("\x00\xff\xfe garbage", 11),
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        TempFolder dir;
        const fs::path file = dir.path() / "prefs.json";
        WriteText(file, text);
        engine::LogCapture log;
        PrefsStore p(file);
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.Count("damaged"), 1);
        EXPECT_EQ(p.GetInt("uid", -5), -5);
        EXPECT_FALSE(p.HasKey("a"));
        // The damaged file was renamed, not copied: nothing is left under the original name until
        // the save below.
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"prefs.json.damaged"});
        EXPECT_EQ(ReadText(dir.path() / "prefs.json.damaged"), text);

        p.SetInt("uid", 3);
        ASSERT_TRUE(p.Save());
        EXPECT_EQ(PrefsStore(file).GetInt("uid"), 3);
        EXPECT_EQ(ReadText(dir.path() / "prefs.json.damaged"), text);
    }
}

// One bad entry costs that entry only: the others (the user id, the place) stay, the file is
// copied aside once, and the next save writes the good entries without it.
TEST(Prefs, BadEntriesAreSkippedAndTheRestKept) {
    // Each entry is valid JSON but not one value under one known type that fits it. For example,
    // 9999999999 is past the largest int32_t, 2147483647, and the row with both int and float is
    // ambiguous.
    const std::string bad[] = {
        "5",
        "{\"int\": 1.5}",
        "{\"int\": 9999999999}",
        "{\"int\": 1, \"float\": 2}",
        "{\"float\": \"fast\"}",
        "{\"bool\": true}",
        "{}",
        "null",
    };
    for (const auto& entry : bad) {
        SCOPED_TRACE(entry);
        TempFolder dir;
        const fs::path file = dir.path() / "prefs.json";
        const std::string text =
            "{\"uid\": {\"int\": 42}, \"a\": " + entry + ", \"latitude\": {\"float\": 31.5}}";
        WriteText(file, text);
        engine::LogCapture log;
        PrefsStore p(file);
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.Count("1 damaged entry (\"a\")"), 1)
            << (log.lines().empty() ? "" : log.lines()[0].text);
        EXPECT_EQ(p.GetInt("uid"), 42);
        EXPECT_EQ(p.GetFloat("latitude"), 31.5f);
        EXPECT_FALSE(p.HasKey("a"));
        // Here the original stays in place beside its copy, because its other entries are still in
        // use.
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"prefs.json", "prefs.json.damaged"}));
        EXPECT_EQ(ReadText(dir.path() / "prefs.json.damaged"), text);
        ASSERT_TRUE(p.Save());
        PrefsStore again(file);
        EXPECT_EQ(again.GetInt("uid"), 42);
        EXPECT_FALSE(again.HasKey("a"));
        // Still the one line from the first load: the save dropped the bad entry, so the second
        // store has nothing to report.
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

// Each damaged file gets its own copy; no copy overwrites another, and only the three newest
// stay. A hostile key reaches the log bounded and printable.
TEST(Prefs, DamagedCopiesKeepDistinctNamesAndTheNewestFew) {
    TempFolder dir;
    const fs::path file = dir.path() / "prefs.json";
    // The first copy is named without a number and the next ones from -2 upwards. After five
    // rounds the copies 1 and 2 have been dropped.
    for (int i = 1; i <= 5; ++i) {
        WriteText(file, "damage " + std::to_string(i));
        PrefsStore p(file);
    }
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"prefs.json.damaged-3", "prefs.json.damaged-4",
                                                     "prefs.json.damaged-5"}));
    EXPECT_EQ(ReadText(dir.path() / "prefs.json.damaged-5"), "damage 5");
    EXPECT_EQ(ReadText(dir.path() / "prefs.json.damaged-3"), "damage 3");

    // The key has 5000 letters and an escaped bell character. The log line must stay under 400
    // characters and must not contain the raw bell.
    WriteText(file, "{\"" + std::string(5000, 'k') + "\\u0007\": 1, \"ok\": {\"int\": 1}}");
    engine::LogCapture log;
    PrefsStore p(file);
    EXPECT_EQ(p.GetInt("ok"), 1);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_LT(log.lines()[0].text.size(), 400u);
    EXPECT_EQ(log.lines()[0].text.find('\a'), std::string::npos);
    // Numbering goes on from the highest number, so the new copy is 6 and 3 makes room for it.
    // prefs.json stays because only one entry was bad.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"prefs.json", "prefs.json.damaged-4",
                                                     "prefs.json.damaged-5", "prefs.json.damaged-6"}));
}

// The write is cut off by a file-size limit: the previous file must stay whole and no
// temporary file may be left behind.
TEST(Prefs, FailedSaveKeepsThePreviousFileAndTheValues) {
    TempFolder dir;
    const fs::path file = dir.path() / "prefs.json";
    {
        PrefsStore p(file);
        p.SetInt("uid", 42);
        ASSERT_TRUE(p.Save());
    }
    const std::string before = ReadText(file);

    PrefsStore p(file);
    p.SetString("big", std::string(100000, 'x'));
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // By default SIGXFSZ ends the process. When it is ignored, the write past the limit returns an
    // error, which is the path under test.
    auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered, since an ordinary process cannot raise its hard limit again.
    // The value of 100000 characters cannot fit in 4096 bytes.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    engine::LogCapture log;
    // The result is held so that the limit, which covers the whole process, is lifted before the
    // checks run.
    const bool saved = p.Save();
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(ReadText(file), before);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"prefs.json"});
    // The failed save leaves the changes marked as unsaved and in memory, so a later save can try
    // again.
    EXPECT_TRUE(p.HasUnsavedChanges());
    EXPECT_EQ(p.GetString("big").size(), 100000u);

    ASSERT_TRUE(p.Save());  // with room again, the same values go out
    EXPECT_EQ(PrefsStore(file).GetString("big").size(), 100000u);
}

TEST(Prefs, UnreadableFileIsNeitherMovedNorOverwritten) {
    TempFolder dir;
    const fs::path file = dir.path() / "prefs.json";
    fs::create_directory(file);  // exists, but reading it fails
    engine::LogCapture log;
    PrefsStore p(file);
    EXPECT_EQ(log.lines().size(), 1u);
    p.SetInt("uid", 1);
    // The store could not read what is there, so saving over it might destroy it. The save reports
    // failure and the folder stays.
    EXPECT_FALSE(p.Save());
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"prefs.json"});
}

TEST(Prefs, AppStoreOpensSavesAndReopens) {
    TempFolder dir;
    engine::Prefs::Open(dir.path() / "prefs.json");
    engine::Prefs::SetFloat("longitude", 116.38f);
    EXPECT_TRUE(engine::Prefs::HasKey("longitude"));
    ASSERT_TRUE(engine::Prefs::Save());
    // Opening again replaces the application's store with one read from the file, so the value
    // below has passed through the disk.
    engine::Prefs::Open(dir.path() / "prefs.json");
    EXPECT_EQ(engine::Prefs::GetFloat("longitude"), 116.38f);
    EXPECT_EQ(engine::Prefs::GetInt("longitude", 9), 9);
    // The application's store outlasts a test, so it is closed before its folder is removed.
    engine::Prefs::Close();
}

}  // namespace
