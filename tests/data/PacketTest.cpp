/*
 * Pins down the binary packet format and how the packet behaves at its limits. Values are written
 * one after another with no type tags, so a reader must ask for the same types in the same order.
 * Some tests compare exact bytes, others write, seek back to the start and read again, and the
 * rest feed broken input and expect PacketError. A failed call must leave the packet usable: the
 * read position or the length is checked afterwards.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "data/DynamicPacket.h"

using namespace Utility::Export;

namespace {

// Takes ints so that hex values and character literals can be mixed in one list; each is converted
// to one byte, so values should stay within 0 to 255.
std::vector<uint8_t> Bytes(std::initializer_list<int> v) {
    return std::vector<uint8_t>(v.begin(), v.end());
}

// Runs one write on a fresh packet, so the result holds the bytes of that write and nothing else.
std::vector<uint8_t> Written(const std::function<void(IDynamicPacket&)>& write) {
    auto p = DynamicPacket::Create();
    write(*p);
    return p->ToArray();
}

// Sample record. Deserialize must read the fields in the order Serialize writes them, since
// nothing in the bytes tells them apart.
struct Point : IDynamicData {
    int32_t x = 0;
    std::string label;
    void Deserialize(IDynamicPacket& p) override {
        x = p.ReadInt32();
        label = p.ReadString();
    }
    void Serialize(IDynamicPacket& p) const override {
        p.Write(x);
        p.Write(label);
    }
};

}  // namespace

TEST(Packet, ByteLevelEncodings) {
    struct Case {
        const char* what;
        std::function<void(IDynamicPacket&)> write;
        std::vector<uint8_t> bytes;
    };
    // Numbers are little-endian. A string has a 16-bit byte count that includes its closing zero,
    // so "abc" starts with 4 and the empty string with 1. A list has a 16-bit element count and no
    // closing byte.
    const std::vector<Case> cases = {
        {"string abc", [](IDynamicPacket& p) { p.Write("abc"); }, Bytes({4, 0, 'a', 'b', 'c', 0})},
        {"empty string", [](IDynamicPacket& p) { p.Write(""); }, Bytes({1, 0, 0})},
        {"empty list", [](IDynamicPacket& p) { p.Write(std::vector<int32_t>{}); }, Bytes({0, 0})},
        {"list 1 2",
         [](IDynamicPacket& p) {
             p.Write(std::vector<int32_t>{1, 2});
         },
         Bytes({2, 0, 1, 0, 0, 0, 2, 0, 0, 0})},
        {"int array 2 with count 4",
         [](IDynamicPacket& p) {
             // Passing a count leaves out the prefix and pads with zeros: two values with count 4
             // give 16 bytes.
             p.Write(std::vector<int32_t>{7, 8}, 4);
         },
         Bytes({7, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"bool",
         [](IDynamicPacket& p) {
             p.Write(true);
             p.Write(false);
         },
         Bytes({1, 0})},
        {"int16 -2", [](IDynamicPacket& p) { p.Write(int16_t(-2)); }, Bytes({0xFE, 0xFF})},
        {"uint32", [](IDynamicPacket& p) { p.Write(uint32_t(0x01020304)); }, Bytes({4, 3, 2, 1})},
        {"float 1", [](IDynamicPacket& p) { p.Write(1.0f); }, Bytes({0, 0, 0x80, 0x3F})},
        {"double 1", [](IDynamicPacket& p) { p.Write(1.0); }, Bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
        {"char U+4E2D", [](IDynamicPacket& p) { p.Write(u'\u4E2D'); }, Bytes({0xE4, 0xB8, 0xAD})},
        {"lone surrogate", [](IDynamicPacket& p) { p.Write(char16_t(0xD800)); }, Bytes({0xEF, 0xBF, 0xBD})},
        {"chars with count", [](IDynamicPacket& p) { p.Write(std::u16string(u"a\u00e9"), 1); }, Bytes({'a'})},
        {"dictionary int int",
         [](IDynamicPacket& p) {
             p.Write(std::map<int32_t, int32_t>{{5, 6}});
         },
         Bytes({1, 0, 5, 0, 0, 0, 6, 0, 0, 0})},
        {"record list",
         [](IDynamicPacket& p) {
             Point a;
             a.x = 3;
             a.label = "x";
             // One record: the count 1, then x as four bytes, then the label with length 2 for 'x'
             // and its closing zero.
             p.WriteRecords(std::vector<Point>{a});
         },
         Bytes({1, 0, 3, 0, 0, 0, 2, 0, 'x', 0})},
        {"decimal",
         [](IDynamicPacket& p) {
             // The first word goes out first and the fourth last, so 0x00020000 ends the row as 0,
             // 0, 2, 0.
             p.Write(Decimal{1, 0, 0, 0x00020000});
         },
         Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0})},
    };
    for (const auto& c : cases) EXPECT_EQ(Written(c.write), c.bytes) << c.what;
}

TEST(Packet, RoundTripsEveryValueType) {
    auto p = DynamicPacket::Create();
    p->Write(true);
    p->Write(uint8_t(200));
    p->Write(int8_t(-100));
    p->Write(int16_t(-30000));
    p->Write(uint16_t(60000));
    p->Write(int32_t(-2000000000));
    p->Write(uint32_t(4000000000u));
    p->Write(int64_t(std::numeric_limits<int64_t>::min()));
    p->Write(uint64_t(std::numeric_limits<uint64_t>::max()));
    p->Write(-1.5e-7f);
    p->Write(2451545.123456789);
    p->Write(Decimal{1, 2, 3, 0x80000000u});
    p->Write(u'\u00e9');
    // A plain literal ends at its first zero byte, so "inside" is not written; the std::string on
    // the next line carries its own length and keeps its zero.
    p->Write("北极星 zero\0inside");
    p->Write(std::string("a\0b", 3));
    p->Write(std::vector<float>{1.25f, -0.0f});
    p->Write(std::vector<std::string>{"", "天狼星"});
    p->Write(std::u16string(u"h\u00e9\u4e2d"));
    p->Write(std::map<std::string, std::string>{{"k", "v"}});
    // Writing leaves the position at the end, so the packet must be rewound before it is read.
    p->Seek(0, SeekOrigin::Begin);
    EXPECT_TRUE(p->ReadBoolean());
    EXPECT_EQ(p->ReadByte(), 200);
    EXPECT_EQ(p->ReadSByte(), -100);
    EXPECT_EQ(p->ReadInt16(), -30000);
    EXPECT_EQ(p->ReadUInt16(), 60000);
    EXPECT_EQ(p->ReadInt32(), -2000000000);
    EXPECT_EQ(p->ReadUInt32(), 4000000000u);
    EXPECT_EQ(p->ReadInt64(), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(p->ReadUInt64(), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(p->ReadFloat(), -1.5e-7f);
    EXPECT_EQ(p->ReadDouble(), 2451545.123456789);
    EXPECT_EQ(p->ReadDecimal(), (Decimal{1, 2, 3, 0x80000000u}));
    EXPECT_EQ(p->ReadChar(), u'\u00e9');
    EXPECT_EQ(p->ReadString(), "北极星 zero");
    EXPECT_EQ(p->ReadString(), std::string("a\0b", 3));  // zero bytes inside are ordinary characters
    EXPECT_EQ(p->ReadListFloat(), (std::vector<float>{1.25f, -0.0f}));
    EXPECT_EQ(p->ReadListString(), (std::vector<std::string>{"", "天狼星"}));
    EXPECT_EQ(p->ReadChars(), u"h\u00e9\u4e2d");
    EXPECT_EQ(p->ReadDictionStringString(), (std::map<std::string, std::string>{{"k", "v"}}));
    // Nothing is left over, so the reads together consumed exactly what the writes produced.
    EXPECT_EQ(p->Remaining(), 0u);
}

TEST(Packet, StringReadDropsClosingByteAndRepairsUtf8) {
    // The count 4 covers 'Z', which is dropped as the closing byte although it is not zero.
    auto p = DynamicPacket::Create(Bytes({4, 0, 'a', 'b', 'c', 'Z'}));
    EXPECT_EQ(p->ReadString(), "abc");
    // 0xFF can't occur in UTF-8 and is replaced by U+FFFD, while the bytes around it survive.
    auto bad = DynamicPacket::Create(Bytes({4, 0, 'a', 0xFF, 'c', 0}));
    // The literal is split because "\xBDc" would be read as a single hex escape.
    EXPECT_EQ(bad->ReadString(),
              "a\xEF\xBF\xBD"
              "c");
    // The count ends inside a three-byte character; its two remaining bytes become one replacement
    // character, not two.
    auto cut = DynamicPacket::Create(Bytes({3, 0, 0xE4, 0xB8, 0}));
    EXPECT_EQ(cut->ReadString(), "\xEF\xBF\xBD");
}

TEST(Packet, ReadsThatRunOutOrAreMalformedThrow) {
    // The calls are stored as functions so that each one runs inside EXPECT_THROW in the loop
    // below.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"int past end",
         [] {
             DynamicPacket::Create(Bytes({1, 2, 3}))->ReadInt32();
         }},
        {"string longer than data",
         [] {
             DynamicPacket::Create(Bytes({9, 0, 'a'}))->ReadString();
         }},
        {"string length 0",
         [] {
             // The closing byte is part of the count, so even an empty string has length 1 and 0
             // is malformed.
             DynamicPacket::Create(Bytes({0, 0}))->ReadString();
         }},
        {"list count past end",
         [] {
             // The count claims 65535 elements but one byte follows.
             DynamicPacket::Create(Bytes({0xFF, 0xFF, 1}))->ReadListInt32();
         }},
        {"negative count",
         [] {
             DynamicPacket::Create(Bytes({1, 2}))->ReadBytes(-1);
         }},
        {"record list cut short",
         [] {
             // The count says two records. The first is complete, with x = 3 and an empty label,
             // and the second finds no bytes.
             DynamicPacket::Create(Bytes({2, 0, 3, 0, 0, 0, 1, 0, 0}))->ReadList<Point>();
         }},
        {"null string", [] { DynamicPacket::Create()->Write(static_cast<const char*>(nullptr)); }},
        {"seek before start", [] { DynamicPacket::Create()->Seek(-1, SeekOrigin::Begin); }},
        {"Creates out of range",
         [] {
             // Offset 2 plus count 2 reaches 4, past the 3 bytes given.
             DynamicPacket::Creates(Bytes({1, 2, 3}), 2, 2);
         }},
        {"records count larger than array",
         [] { DynamicPacket::Create()->WriteRecords(std::vector<Point>(1), 2); }},
    };
    for (const auto& [what, run] : cases) EXPECT_THROW(run(), PacketError) << what;
}

TEST(Packet, FailedReadLeavesPositionWhereItStopped) {
    auto p = DynamicPacket::Create(Bytes({1, 0, 0, 0, 9}));
    EXPECT_EQ(p->ReadInt32(), 1);
    // Only one byte is left where four are needed. The failed read consumes nothing, so that byte
    // can still be read.
    EXPECT_THROW(p->ReadInt32(), PacketError);
    EXPECT_EQ(p->Position(), 4);
    EXPECT_EQ(p->ReadByte(), 9);
}

TEST(Packet, ReadCharsReturnsWhatRemains) {
    // The prefix says 5 but two bytes follow. ReadChars returns those two, where ReadString would
    // throw.
    auto p = DynamicPacket::Create(Bytes({5, 0, 'a', 'b'}));
    EXPECT_EQ(p->ReadChars(), u"ab");
}

TEST(Packet, WriterRefusesWhatSixteenBitsCannotCount) {
    auto p = DynamicPacket::Create();
    // 65535 is the largest count that fits in the 16-bit prefix.
    EXPECT_NO_THROW(p->Write(std::vector<uint8_t>(65535)));
    EXPECT_THROW(p->Write(std::vector<uint8_t>(65536)), PacketError);
    // 65534 characters plus the closing zero make 65535, the most a string can hold; one character
    // more is refused below.
    EXPECT_NO_THROW(p->Write(std::string(65534, 'x')));
    // Taken after the last successful write, so that the refused writes that follow can be shown
    // to add no bytes.
    const auto before = p->GetLength();
    EXPECT_THROW(p->Write(std::string(65535, 'x')), PacketError);
    std::string wide;
    for (int i = 0; i < 22000; ++i) wide += "中";  // 22,000 characters, 66,000 bytes
    EXPECT_THROW(p->Write(wide), PacketError);     // the byte count is what counts
    EXPECT_EQ(p->GetLength(), before);             // nothing half-written
    // Collections are checked whole before their count goes out.
    EXPECT_THROW(p->Write(std::vector<std::string>{"a", std::string(65535, 'x')}), PacketError);
    EXPECT_THROW(p->Write(std::map<std::string, std::string>{{"a", "b"}, {"k", std::string(65535, 'x')}}),
                 PacketError);
    EXPECT_THROW(p->WriteRecords(std::vector<Point>(1), 2), PacketError);
    EXPECT_EQ(p->GetLength(), before);
}

TEST(Packet, FillingReads) {
    auto p = DynamicPacket::Create();
    p->Write(std::vector<int32_t>{4});
    p->Write(std::map<std::string, std::string>{{"b", "2"}});
    p->Write(std::map<std::string, std::string>{{"a", "x"}, {"c", "3"}});
    p->Seek(0, SeekOrigin::Begin);
    std::vector<int32_t> ints{9, 9, 9};
    p->Read(ints);
    EXPECT_EQ(ints, (std::vector<int32_t>{4}));  // replaced
    // Reading into a map merges, unlike the list above, which is overwritten: "a" stays and "b" is
    // added.
    std::map<std::string, std::string> dict{{"a", "1"}};
    p->Read(dict);
    EXPECT_EQ(dict.size(), 2u);                // kept and added
    // A key already in the map is an error and its old value stays: "a" remains "1" and does not
    // become "x".
    EXPECT_THROW(p->Read(dict), PacketError);  // "a" is already there
    EXPECT_EQ(dict.at("a"), "1");
}

TEST(Packet, CreatesCopiesTheRange) {
    const auto src = Bytes({10, 11, 12, 13, 14, 15});
    // Offset 2 and count 3 select 12, 13 and 14.
    auto p = DynamicPacket::Creates(src, 2, 3);
    EXPECT_EQ(p->GetLength(), 3);
    EXPECT_EQ(p->ToArray(), Bytes({12, 13, 14}));
    auto copy = DynamicPacket::Create(src);
    EXPECT_EQ(copy->Position(), 0);
    EXPECT_EQ(copy->ReadByte(), 10);
}

TEST(Packet, BufferQueriesKeepPositionAndSeekOrigins) {
    auto p = DynamicPacket::Create(Bytes({1, 2, 3, 4}));
    p->ReadByte();
    EXPECT_EQ(p->GetLength(), 4);
    EXPECT_EQ(p->ToArray().size(), 4u);
    // Only a lower bound, since the buffer is allowed to be longer than the content.
    EXPECT_GE(p->GetBuffer().size(), 4u);
    EXPECT_EQ(p->Position(), 1);
    EXPECT_EQ(p->Seek(1, SeekOrigin::Current), 2);
    // The end is position 4, so -1 from there gives 3, the last byte.
    EXPECT_EQ(p->Seek(-1, SeekOrigin::End), 3);
    EXPECT_EQ(p->ReadByte(), 4);
    p->Seek(1, SeekOrigin::Begin);
    p->Write(uint8_t(9));  // overwrites before the end
    EXPECT_EQ(p->ToArray(), Bytes({1, 9, 3, 4}));
}

TEST(Packet, RecordCollections) {
    std::vector<Point> pts(2);
    pts[0].x = 1;
    pts[0].label = "a";
    pts[1].x = 2;
    pts[1].label = "b";
    auto p = DynamicPacket::Create();
    p->WriteRecords(pts);
    // With an explicit count no prefix is written, so the reader must pass the same count to
    // ReadArray below.
    p->WriteRecords(pts, 1);
    p->WriteRecords(std::map<int32_t, Point>{{7, pts[1]}});
    p->Seek(0, SeekOrigin::Begin);
    auto list = p->ReadList<Point>();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].label, "b");
    auto one = p->ReadArray<Point>(1);
    EXPECT_EQ(one[0].x, 1);
    auto dict = p->ReadDictionInt32<Point>();
    EXPECT_EQ(dict.at(7).label, "b");
}
