/*
 * Round-trips rows through a packet and checks the lookups and list handling of the table
 * managers. A manager serializes its DataList, the packet is rewound, and another manager
 * deserializes it into a list of its own. Lookups then scan that list or one passed in, while
 * SetDataTips files the current list under a name in DataDic so that SetFolder can bring it back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "data/GameTables.h"

using namespace Utility::Export;

namespace {

std::shared_ptr<Game::DataConstellation> Star(const std::string& name, float ra, int uuid) {
    auto r = std::make_shared<Game::DataConstellation>();
    r->FixedName = name;
    r->RA = ra;
    r->Uuid = uuid;
    return r;
}

Game::DataConstellationManager Loaded(std::vector<std::shared_ptr<Game::DataConstellation>> rows) {
    Game::DataConstellationManager source;
    *source.DataList = std::move(rows);
    auto p = DynamicPacket::Create();
    source.Serialize(*p);
    // Writing leaves the position at the end, so without this the reader would find nothing.
    p->Seek(0, SeekOrigin::Begin);
    Game::DataConstellationManager m;
    m.Deserialize(*p);
    return m;
}

}  // namespace

TEST(Table, EmptyTable) {
    const auto m = Loaded({});
    EXPECT_EQ(m.Count(), 0);
    EXPECT_EQ(m.GetDataByUuid(1), nullptr);
    EXPECT_TRUE(m.GetDataListByFixedName("").empty());
}

TEST(Table, RowRoundTripKeepsEveryColumn) {
    auto r = std::make_shared<Game::DataConstellationName>();
    r->ID = 59;
    r->RA = 257.5f;
    r->CH = "蛇夫座";
    r->TextureSize = {512, 256};
    r->RaDec1 = {1.5f, -2.25f};
    Game::DataConstellationNameManager m;
    m.DataList->push_back(r);
    auto p = DynamicPacket::Create();
    m.Serialize(*p);
    p->Seek(0, SeekOrigin::Begin);
    Game::DataConstellationNameManager back;
    back.Deserialize(*p);
    ASSERT_EQ(back.Count(), 1);
    const auto& b = *back.Rows()[0];
    EXPECT_EQ(b.ID, 59);
    EXPECT_EQ(b.RA, 257.5f);
    EXPECT_EQ(b.CH, "蛇夫座");
    EXPECT_EQ(b.TextureSize, (std::vector<int32_t>{512, 256}));
    EXPECT_EQ(b.RaDec1, (std::vector<float>{1.5f, -2.25f}));
    EXPECT_TRUE(b.Pos2.empty());
    // Nothing left over: the reader took exactly the bytes the writer produced.
    EXPECT_EQ(p->Remaining(), 0u);
}

TEST(Table, LookupsScanInFileOrder) {
    const auto m = Loaded({Star("织女星", 18.6f, 1), Star("织女星", 1.0f, 2), Star("Vega", 2.0f, 3)});
    EXPECT_EQ(m.GetDataByFixedName("织女星")->Uuid, 1);
    const auto all = m.GetDataListByFixedName("织女星");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1]->Uuid, 2);
    EXPECT_EQ(m.GetDataByFixedName("vega"), nullptr);  // case-sensitive
    EXPECT_EQ(m.GetDataByUuid(3)->FixedName, "Vega");
}

TEST(Table, FloatLookupIsExact) {
    const float ra = 18.6f;
    const auto m = Loaded({Star("a", ra, 1), Star("b", 0.0f, 2), Star("c", NAN, 3)});
    EXPECT_EQ(m.GetDataByRA(ra)->Uuid, 1);
    // One float step above 18.6f already misses. Below, -0.0f equals 0.0f and finds row 2, while
    // NaN equals nothing, so row 3 cannot be found by RA even with NAN.
    EXPECT_EQ(m.GetDataByRA(std::nextafter(ra, 100.0f)), nullptr);
    EXPECT_EQ(m.GetDataByRA(-0.0f)->Uuid, 2);
    EXPECT_EQ(m.GetDataByRA(NAN), nullptr);
}

TEST(Table, PartSearchesOnlyTheGivenList) {
    const auto m = Loaded({Star("a", 1, 1)});
    Game::DataConstellationManager::RowList other{Star("a", 2, 7)};
    // A list passed in replaces the manager's own for this call: both hold a row named a, and Uuid
    // 7 comes from other.
    EXPECT_EQ(m.GetDataByFixedName("a", &other)->Uuid, 7);
    EXPECT_EQ(m.GetDataByFixedName("a")->Uuid, 1);
}

TEST(Table, ListColumnsMatchOnlyTheRowsOwnList) {
    auto row = std::make_shared<Game::DataNebula>();
    row->RD1 = {1.0f, 2.0f};
    Game::DataNebulaManager m;
    m.DataList->push_back(row);
    const std::vector<float> copy = row->RD1;
    // The copy holds the same 1.0 and 2.0 but is another vector, and list columns match by
    // identity: callers must pass the row's own field.
    EXPECT_EQ(m.GetDataByRD1(copy), nullptr);
    EXPECT_TRUE(m.GetDataListByRD1(copy).empty());
    EXPECT_EQ(m.GetDataByRD1(row->RD1), row);
}

TEST(Table, DeserializeTwiceAndFolders) {
    Game::DataConstellationManager source;
    source.DataList->push_back(Star("a", 1, 1));
    auto p = DynamicPacket::Create();
    source.Serialize(*p);
    // Two tables back to back; each Deserialize below reads one and leaves the position at the
    // next.
    source.Serialize(*p);
    p->Seek(0, SeekOrigin::Begin);

    Game::DataConstellationManager m;
    m.Deserialize(*p);
    m.SetDataTips("first.csv");
    const auto first = m.DataList;
    m.Deserialize(*p);
    // The second read makes a new list instead of refilling the old one, which would have changed
    // the rows filed as first.csv.
    EXPECT_NE(m.DataList, first);
    EXPECT_EQ(m.DataDic.at("first.csv"), first);
    EXPECT_THROW(m.SetDataTips("first.csv"), std::invalid_argument);
    EXPECT_EQ(m.Rows()[0]->_Folder, "");  // refused: nothing stamped
    m.SetDataTips("second.csv");
    EXPECT_EQ(m.Rows()[0]->_Folder, "second.csv");
    // An unknown name leaves the current list in place.
    m.SetFolder("never.csv");
    EXPECT_EQ(m.DataList, m.DataDic.at("second.csv"));
    m.SetFolder("first.csv");
    EXPECT_EQ(m.DataList, first);
    m.Clear();
    EXPECT_TRUE(m.DataDic.at("first.csv")->empty());  // the same list object
}

TEST(Table, CutShortRowListKeepsTheCurrentList) {
    Game::DataConstellationManager source;
    source.DataList->push_back(Star("a", 1, 1));
    auto p = DynamicPacket::Create();
    source.Serialize(*p);
    auto bytes = p->ToArray();
    bytes.pop_back();
    Game::DataConstellationManager m;
    const auto before = m.DataList;
    auto cut = DynamicPacket::Create(bytes);
    EXPECT_THROW(m.Deserialize(*cut), PacketError);
    // The new list takes over after a complete read, so a throw halfway leaves DataList on the old
    // object.
    EXPECT_EQ(m.DataList, before);
}
