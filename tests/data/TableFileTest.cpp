/*
 * Packs small tables into bytes with BuildCSV, loads them through DataManager and looks the rows
 * up in the manager singletons. LoadCSV takes bytes in memory, while Init takes a path and returns
 * a result with ok, error and tablesLoaded. Bad inputs come from altering or cutting a good file,
 * or from building one with a wrong version or table name, so the byte positions used depend on
 * the header layout that the first test pins down. The singletons outlive a test, so the fixture
 * resets them before and after each one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "data/DataManager.h"
#include "data/GameTables.h"
#include "support/LogSinkCapture.h"

using namespace Utility::Export;

namespace {

// A small table file built with the same writer the packer uses.
struct TableFile : ::testing::Test {
    // Sources for the writer, separate from the Instance() singletons that loading fills. A row
    // found in a singleton therefore came out of the bytes.
    Game::DataNebulaManager nebula;
    Game::DataSunSystemManager sun;

    void SetUp() override {
        DataManager::Instance().ResetAll();
        auto n = std::make_shared<Game::DataNebula>();
        n->Id = 80001;
        n->ImageURL = "m42.png";
        n->RD1 = {83.8f, -5.4f};
        n->Name = "猎户座大星云";
        nebula.DataList->push_back(n);
        for (const char* name : {"日", "月"}) {
            auto s = std::make_shared<Game::DataSunSystem>();
            s->Name = name;
            // size() is read before the push, so 日 gets 90001 and 月 gets 90002.
            s->Uuid = 90001 + static_cast<int>(sun.DataList->size());
            sun.DataList->push_back(s);
        }
    }
    void TearDown() override { DataManager::Instance().ResetAll(); }

    std::vector<uint8_t> File(const std::string& nebulaPath = "Nebula.csv",
                              const std::string& sunPath = "SunSystem.csv", bool reversed = false) {
        if (reversed) return DataManager::BuildCSV({{sunPath, &sun}, {nebulaPath, &nebula}});
        return DataManager::BuildCSV({{nebulaPath, &nebula}, {sunPath, &sun}});
    }
};

int NebulaRows() {
    return Game::DataNebulaManager::Instance().Count();
}
int SunRows() {
    return Game::DataSunSystemManager::Instance().Count();
}

}  // namespace

TEST_F(TableFile, HeaderIsSevenBitPrefixedTextThenVersionThenBodyLength) {
    const auto bytes = File();
    ASSERT_GE(bytes.size(), 16u);
    EXPECT_EQ(bytes[0], 7);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 8), "csv ver");
    EXPECT_EQ(bytes[8], 1);
    // The OR is zero when all three bytes are zero, so together with bytes[8] the version reads as
    // a four-byte 1, low byte first.
    EXPECT_EQ(bytes[9] | bytes[10] | bytes[11], 0);
    const uint32_t body = bytes[12] | bytes[13] << 8 | bytes[14] << 16 | bytes[15] << 24;
    // The 16 bytes are 1 for the prefix, 7 for the text, 4 for the version and 4 for this length,
    // which does not count them.
    EXPECT_EQ(body, bytes.size() - 16);
}

TEST_F(TableFile, LoadsTablesInAnyOrderAndStampsFileName) {
    LogSinkCapture log;
    for (bool reversed : {false, true}) {
        DataManager::Instance().ResetAll();
        EXPECT_TRUE(DataManager::Instance().LoadCSV(File("Nebula.csv", "SunSystem.csv", reversed)));
        EXPECT_EQ(NebulaRows(), 1);
        EXPECT_EQ(SunRows(), 2);
        const auto row = Game::DataSunSystemManager::Instance().GetDataByName("月");
        ASSERT_TRUE(row);
        EXPECT_EQ(row->Uuid, 90002);
        EXPECT_EQ(row->_Folder, "SunSystem.csv");
        const auto n = Game::DataNebulaManager::Instance().Rows().at(0);
        EXPECT_EQ(n->RD1, (std::vector<float>{83.8f, -5.4f}));
        EXPECT_EQ(n->Name, "猎户座大星云");
    }
    EXPECT_TRUE(log.Contains("read csv finish"));
}

TEST_F(TableFile, SourcePathSelectsManagerIgnoringCase) {
    struct Case {
        std::string path, fileName;
    };
    // Folder and extension are dropped and case is ignored to find the manager, but _Folder keeps
    // the file name as written: x\NEBULA selects the Nebula table and stamps NEBULA.
    for (const Case& c : {Case{"D:\\data\\Nebula.csv", "Nebula.csv"}, Case{"nebula.CSV", "nebula.CSV"},
                          Case{"x\\NEBULA", "NEBULA"}}) {
        DataManager::Instance().ResetAll();
        ASSERT_TRUE(DataManager::Instance().LoadCSV(File(c.path))) << c.path;
        ASSERT_EQ(NebulaRows(), 1) << c.path;
        EXPECT_EQ(Game::DataNebulaManager::Instance().Rows()[0]->_Folder, c.fileName);
    }
    EXPECT_EQ(DataManager::Instance().FindManager("game.datanebulamanager"),
              &Game::DataNebulaManager::Instance());
    EXPECT_EQ(DataManager::Instance().FindManager("GAME.DATACONFIGMANAGER"),
              &Game::DataConfigManager::Instance());
    // This names the row type; the lookup wants the full manager name, so it finds nothing.
    EXPECT_EQ(DataManager::Instance().FindManager("Game.DataNebula"), nullptr);
}

TEST_F(TableFile, ZeroTablesLoadsNothingAndSucceeds) {
    LogSinkCapture log;
    const auto path = std::filesystem::temp_directory_path() / "orvanta_zero_tables.byte";
    const auto bytes = DataManager::BuildCSV({});
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Init opens it. Binary mode keeps Windows from turning a 0x0A byte into two.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const auto r = DataManager::Instance().Init(path);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.tablesLoaded, 0);
    EXPECT_TRUE(log.Contains("read csv finish"));
    std::filesystem::remove(path);
}

// Every way a file can be wrong: Init reports it, logs it, and leaves every table empty.
TEST_F(TableFile, DamagedFilesGiveEmptyTablesAndAReport) {
    auto good = File();
    auto withVersion2 = DataManager::BuildCSV({{"Nebula.csv", &nebula}}, 2);
    auto wrongHeader = good;
    // Byte 0 is the text length, so this turns csv ver into Csv ver: the text must match in case
    // too.
    wrongHeader[1] = 'C';
    auto cutInSecondTable = good;
    // The header still promises the full body. Nebula comes first and is complete, yet it must not
    // stay loaded either.
    cutInSecondTable.resize(good.size() - 5);
    auto bodyLengthNegative = good;
    // Top byte of the body length, which is stored low byte first; 0x80 sets the sign bit of a
    // signed 32-bit value.
    bodyLengthNegative[15] = 0x80;
    auto tableLengthHuge = good;
    tableLengthHuge[23] = 0x7F;  // high byte of the first table length
    // The path picks the manager, and there is none for Galaxy, whatever rows stand behind the
    // name.
    auto unknownTable = DataManager::BuildCSV({{"Nebula.csv", &nebula}, {"Galaxy.csv", &sun}});
    std::vector<uint8_t> empty;
    std::vector<uint8_t> justHeader(good.begin(), good.begin() + 9);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {{"version 2", withVersion2},
                                     {"wrong header", wrongHeader},
                                     {"cut inside a table", cutInSecondTable},
                                     {"negative body", bodyLengthNegative},
                                     {"table longer than body", tableLengthHuge},
                                     {"unknown table", unknownTable},
                                     {"empty file", empty},
                                     {"header only", justHeader}};
    const auto path = std::filesystem::temp_directory_path() / "orvanta_damaged.byte";
    for (const auto& c : cases) {
        // A new capture for each case, so a line logged by an earlier case cannot pass the check
        // below.
        LogSinkCapture log;
        DataManager::Instance().ResetAll();
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(c.bytes.data()),
                   static_cast<std::streamsize>(c.bytes.size()));
        const auto r = DataManager::Instance().Init(path);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_FALSE(r.error.empty()) << c.what;
        // The path ends in orvanta_damaged.byte, so this text has to come from the message itself.
        EXPECT_TRUE(log.Contains("csv.byte")) << c.what;
        EXPECT_EQ(NebulaRows(), 0) << c.what;
        EXPECT_EQ(SunRows(), 0) << c.what;
    }
    std::filesystem::remove(path);
}

TEST_F(TableFile, LoadCsvRefusesHeaderAndVersionSilently) {
    LogSinkCapture log;
    // Version 2 makes LoadCSV return false with no log line; a refused file is reported on the
    // Init path, as the damaged cases above show.
    EXPECT_FALSE(DataManager::Instance().LoadCSV(DataManager::BuildCSV({{"Nebula.csv", &nebula}}, 2)));
    EXPECT_EQ(NebulaRows(), 0);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(TableFile, InitTwiceLoadsAfresh) {
    const auto path = std::filesystem::temp_directory_path() / "orvanta_twice.byte";
    const auto bytes = File();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    ASSERT_TRUE(DataManager::Instance().Init(path).ok);
    const auto held = Game::DataSunSystemManager::Instance().GetDataByName("日");
    const auto again = DataManager::Instance().Init(path);
    EXPECT_TRUE(again.ok) << again.error;
    // Two rows, not four: the second load takes the place of the first instead of adding to it.
    EXPECT_EQ(SunRows(), 2);
    EXPECT_EQ(held->Name, "日");  // a row kept from the first load is still valid
    std::filesystem::remove(path);
}

TEST_F(TableFile, MissingFileIsReported) {
    LogSinkCapture log;
    const auto r = DataManager::Instance().Init("/nonexistent/csv.byte");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("/nonexistent/csv.byte"), std::string::npos);
    // Exactly one line, so a failure is not logged again on its way out of Init.
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(TableFile, FolderInsteadOfFileIsReported) {
    // A folder opens as a stream whose size reads as the largest offset.
    LogSinkCapture log;
    const auto folder = std::filesystem::temp_directory_path();
    const auto r = DataManager::Instance().Init(folder);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(folder.string()), std::string::npos);
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(TableFile, TrailingBytesAreIgnored) {
    auto bytes = File();
    // Three bytes past the end given by the body length in the header; reading stops at that
    // length.
    bytes.insert(bytes.end(), {1, 2, 3});
    EXPECT_TRUE(DataManager::Instance().LoadCSV(bytes));
    EXPECT_EQ(SunRows(), 2);
}

TEST_F(TableFile, SameTableTwiceIsRefused) {
    const auto bytes = DataManager::BuildCSV({{"Nebula.csv", &nebula}, {"Nebula.csv", &nebula}});
    // A repeated name throws instead of returning false, with the same exception type SetDataTips
    // gives for a file name it already holds.
    EXPECT_THROW(DataManager::Instance().LoadCSV(bytes), std::invalid_argument);
}

TEST(TableNames, FromSourcePath) {
    EXPECT_EQ(DataManager::TableNameOf("D:\\data\\Nebula.csv"), "Nebula");
    EXPECT_EQ(DataManager::FileNameOf("D:\\data\\Nebula.csv"), "Nebula.csv");
    EXPECT_EQ(DataManager::TableNameOf("Config"), "Config");
    EXPECT_EQ(DataManager::TableNameOf("a.b.csv"), "a.b");
}
