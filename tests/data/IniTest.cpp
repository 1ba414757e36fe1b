/*
 * Checks the two text readers of the data layer: the INI parser with its typed getters, and the
 * key and value string file. Most cases feed text straight to the parser, and only the file tests
 * touch the disk. The data folder and the string resource loader are static state, so a test that
 * sets one puts it back before it ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "data/CelestialIniParser.h"
#include "data/DataAssets.h"
#include "data/StringFileReader.h"
#include "support/LogSinkCapture.h"

TEST(Ini, LineRules) {
    struct Case {
        const char* what;
        const char* text;
        const char* section;
        const char* key;
        const char* expected;  // nullptr: key absent
    };
    // Each row names the section and key to look up after parsing. In the second row "[b" is
    // neither a header nor a pair, so it is dropped and k=v still belongs to section a.
    const std::vector<Case> cases = {
        {"empty brackets open an unnamed section", "[]\nk=v", "", "k", "v"},
        {"no closing bracket is no header", "[a]\n[b\nk=v", "a", "k", "v"},
        {"split at the first equals sign", "[s]\nk = a=b", "s", "k", "a=b"},
        {"line starting with equals ignored", "[s]\n=v", "s", "", nullptr},
        {"key with empty value", "[s]\nk=", "s", "k", ""},
        {"repeated key keeps the last", "[s]\nk=1\nk=2", "s", "k", "2"},
        {"repeated section keeps only the last content", "[s]\na=1\n[s]\nb=2", "s", "a", nullptr},
        {"comment line", "[s]\n   # k=1", "s", "k", nullptr},
        {"hash after a value stays", "[s]\nk=v # not a comment", "s", "k", "v # not a comment"},
        {"semicolon stays", "[s]\nk=v;w", "s", "k", "v;w"},
        {"pairs before any header dropped", "k=1\n[s]", "s", "k", nullptr},
        {"blanks trimmed around key and value", "  [s]  \n\t k \t=\t v \r\n", "s", "k", "v"},
        {"section name untrimmed inside", "[ s ]\nk=v", " s ", "k", "v"},
        {"line without equals dropped", "[s]\njunk", "s", "junk", nullptr},
    };
    for (const auto& c : cases) {
        const auto sections = CelestialIniParser::ParseText(c.text);
        const CelestialObject* s = sections.Find(c.section);
        // Stops here on a missing section, because s is dereferenced below.
        ASSERT_NE(s, nullptr) << c.what;
        auto it = s->Properties.find(c.key);
        if (c.expected) {
            ASSERT_NE(it, s->Properties.end()) << c.what;
            EXPECT_EQ(it->second, c.expected) << c.what;
        } else {
            EXPECT_EQ(it, s->Properties.end()) << c.what;
        }
    }
}

TEST(Ini, SectionsKeepFirstInsertionOrder) {
    // The second [b] replaces the content of the first but keeps its place, so the order is b, a,
    // c and not a, b, c.
    const auto sections = CelestialIniParser::ParseText("[b]\n[a]\n[b]\nx=1\n[c]");
    std::vector<std::string> names;
    for (const auto& s : sections) names.push_back(s.SectionName);
    EXPECT_EQ(names, (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(sections.Find("b")->GetInt("x", 0), 1);
}

TEST(Ini, LineTests) {
    std::string name, key, value;
    EXPECT_TRUE(CelestialIniParser::IsSectionHeader("[x]", name));
    EXPECT_EQ(name, "x");
    EXPECT_FALSE(CelestialIniParser::IsSectionHeader("[", name));
    // A failed header test clears the name left by the previous call.
    EXPECT_EQ(name, "");
    EXPECT_FALSE(CelestialIniParser::ParseKeyValue("=v", key, value));
    EXPECT_TRUE(key.empty() && value.empty());
}

TEST(Ini, TypedGetters) {
    CelestialObject o("s");
    // Blanks around key and value are trimmed, so the lookups below use plain "f" and get "1.5"
    // back.
    o.AddProperty(" f ", " 1.5 ");
    o.AddProperty("bad", "1.5x");
    o.AddProperty("int", "-42");
    o.AddProperty("intf", "4.0");
    o.AddProperty("plus", "+2");
    o.AddProperty("epoch", "2460000.123456");
    EXPECT_EQ(o.GetFloat("f", 0), 1.5f);
    // The whole value must be a number: "1.5x" gives the default, not 1.5.
    EXPECT_EQ(o.GetFloat("bad", 9), 9.0f);
    EXPECT_EQ(o.GetFloat("missing", 7), 7.0f);
    EXPECT_EQ(o.GetInt("int", 0), -42);
    // "4.0" is not accepted as an integer, so the default 3 comes back and not 4.
    EXPECT_EQ(o.GetInt("intf", 3), 3);
    EXPECT_EQ(o.GetInt("plus", 0), 2);
    EXPECT_EQ(o.GetString("missing", "d"), "d");
    EXPECT_EQ(o.GetString("f", "d"), "1.5");
    // A Julian date near 2.46e6 held as a float moves in steps of a quarter day; the double
    // getter keeps it to well under a second.
    EXPECT_GT(std::abs(o.GetFloat("epoch", 0) - 2460000.123456), 0.01);  // days
    // The factor 86400 turns days into seconds. As a float the same date rounds to 2460000.0,
    // about three hours off.
    EXPECT_LT(std::abs(o.GetDouble("epoch", 0) - 2460000.123456) * 86400.0, 1e-3);
}

TEST(Ini, MissingFileLogsAndGivesNothing) {
    LogSinkCapture log;
    DataAssets::SetFolder(std::filesystem::temp_directory_path());
    EXPECT_TRUE(CelestialIniParser::Parse("orvanta_no_such.ini").empty());
    EXPECT_TRUE(log.Contains("未找到文件: "));
    const auto path = std::filesystem::temp_directory_path() / "orvanta_test.ini";
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is parsed. The leading byte order mark must be skipped, or the first line would not start
    // with a bracket.
    std::ofstream(path) << "\xEF\xBB\xBF[p]\r\nname = Mars\r\n";
    const auto s = CelestialIniParser::Parse("orvanta_test.ini");
    ASSERT_NE(s.Find("p"), nullptr);
    EXPECT_EQ(s.Find("p")->GetString("name", ""), "Mars");
    std::filesystem::remove(path);
    DataAssets::SetFolder({});
}

TEST(StringFile, Rules) {
    StringFileReader r;
    // An unknown key returns "null=" plus the key, so a gap shows up in the text.
    EXPECT_EQ(r.GetString("abc"), "null=abc");
    // Each line splits at its first space. " x" therefore has an empty key, "Title2" has no space
    // and is dropped, and k keeps its second space as part of the value.
    r.ParseString("Title Sky map\n x\nTitle2\nk  two  spaces \nTitle again\n");
    EXPECT_EQ(r.GetString("Title"), "again");
    EXPECT_EQ(r.GetString(""), "x");
    EXPECT_EQ(r.GetString("Title2"), "null=Title2");
    EXPECT_EQ(r.GetString("k"), " two  spaces ");
    EXPECT_EQ(r.GetString("abc"), "null=abc");
    EXPECT_FALSE(r.ReadFile("/nonexistent/strings.txt"));
    EXPECT_EQ(r.GetString("Title"), "again");  // kept
    EXPECT_FALSE(r.ReadResource("anything"));
    StringFileReader::SetResourceLoader([](const std::string& name) -> std::optional<std::string> {
        if (name == "Text/strings") return std::string("\xEF\xBB\xBFName 星图");
        return std::nullopt;
    });
    EXPECT_TRUE(r.ReadResource("Text/strings"));
    EXPECT_EQ(r.GetString("Name"), "星图");
    EXPECT_EQ(r.GetString("Title"), "null=Title");  // replaced whole
    // The loader is static and would otherwise serve every later reader.
    StringFileReader::SetResourceLoader(nullptr);
}
