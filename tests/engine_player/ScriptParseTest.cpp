// Reading step scripts: well-formed steps, and every malformed line named by its number.
#include <gtest/gtest.h>

#include <random>

#include "engine/testing/Script.h"

namespace {

using engine::testing::ParseScript;
using Kind = engine::testing::ScriptStep::Kind;

TEST(ScriptParse, ReadsEveryStepAndSetting) {
    const auto p = ParseScript(
        "# a comment\r\n"
        "clock 2025-01-01T20:00:00Z\r\n"
        "size 400 300\n"
        "fps 30\n"
        "\n"
        "  tap 10 20.5  \n"
        "drag 1 2 3 4\n"
        "drag 1 2 3 4 7\n"
        "wheel 5 6 -2.5\n"
        "key Escape\n"
        "text  Orion # Nebula \n"
        "wait 0\n"
        "wait-log 600 Start (finished|done)\n"
        "expect-log ^ReadyUpdate$\n"
        "screenshot out dir/sky.png\n",
        "s.txt");
    // Ends the test on a failed parse, before the optionals below are dereferenced. The streamed
    // message is evaluated only on failure, so `errors.front()` is not called on the empty list of
    // a good parse.
    ASSERT_TRUE(p.ok()) << p.errors.front().line << ": " << p.errors.front().message;
    const auto& s = p.script;
    EXPECT_EQ(s.clock, "2025-01-01T20:00:00Z");
    // Midnight of that day is 1735689600 in Unix seconds, and 20 hours add 72000.
    EXPECT_DOUBLE_EQ(*s.clockUnixSeconds, 1735761600.0);
    EXPECT_EQ(*s.size, glm::ivec2(400, 300));
    EXPECT_EQ(*s.fps, 30);
    // Fifteen lines less one comment, one blank and three settings leave ten steps. The assertion
    // guards the indexing that follows.
    ASSERT_EQ(s.steps.size(), 10u);
    EXPECT_EQ(s.steps[0].kind, Kind::Tap);
    EXPECT_EQ(s.steps[0].line, 6);
    EXPECT_EQ(s.steps[0].from, glm::vec2(10.0f, 20.5f));
    EXPECT_EQ(s.steps[1].frames, 10);  // the default movement
    EXPECT_EQ(s.steps[2].to, glm::vec2(3.0f, 4.0f));
    EXPECT_EQ(s.steps[2].frames, 7);
    EXPECT_EQ(s.steps[3].notches, -2.5f);
    EXPECT_EQ(s.steps[4].key, engine::KeyCode::Escape);
    EXPECT_EQ(s.steps[5].text, "Orion # Nebula");  // '#' starts a comment only at a line's start
    EXPECT_EQ(s.steps[6].frames, 0);
    EXPECT_EQ(s.steps[7].frames, 600);
    // The alternation must reach the regex whole, although the pattern holds a space and follows a
    // number on its line.
    EXPECT_TRUE(std::regex_search("Start done", s.steps[7].pattern));
    EXPECT_FALSE(std::regex_search("ReadyUpdate twice", s.steps[8].pattern));
    // The path is the rest of the line, so the space inside it does not split it.
    EXPECT_EQ(s.steps[9].text, "out dir/sky.png");
    EXPECT_EQ(s.steps[9].line, 15);
}

TEST(ScriptParse, EachMalformedLineIsReportedWithItsNumber) {
    struct Case {
        const char* line;
        const char* message;  // a fragment of the error
    };
    // Some rows fail for less visible reasons. 1e99 fits a double but not the floats of a point.
    // In (x{500}){500} each count is small, but nested they multiply to 250000, past the limit of
    // 100000. In a{2,9999999} it is the upper bound that counts.
    const Case cases[] = {
        {"tapp 1 2", "unknown step 'tapp'"},
        {"tap 1", "the point y is missing"},
        {"tap one 2", "'one' is not a number"},
        {"tap 1 2 3", "unexpected '3' at the end"},
        {"tap 1e99 2", "'1e99' is not a number"},
        {"tap nan 2", "'nan' is not a number"},
        {"drag 1 2 3", "the end y is missing"},
        {"drag 1 2 3 4 0", "frames 0 is outside 1..1000000"},
        {"drag 1 2 3 4 2.5", "'2.5' is not a whole number"},
        {"wheel 1 2", "notches is missing"},
        {"key", "the key name is missing"},
        {"key NoSuchKey", "'NoSuchKey' is not a key name"},
        {"text", "the text is missing"},
        {"wait -1", "outside 0..1000000"},
        {"wait 99999999999999", "is not a whole number"},
        {"wait-log 10", "the pattern is missing"},
        {"wait-log many Start", "'many' is not a whole number"},
        {"wait-log 0 x", "outside 1..1000000"},
        {"expect-log (unclosed", "is not a regular expression"},
        // Found by fuzzing: std::regex overflows reading a huge count, and builds states for
        // every repetition.
        {"expect-log a{4804444444444444444}", "repeats more than 100000 times"},
        {"wait-log 10 (x{500}){500}", "repeats more than 100000 times"},
        {"expect-log a{2,9999999}", "repeats more than"},
        {"expect-log (a)\\48000000000000000000", "names a group past 999"},
        {"screenshot", "the path is missing"},
        {"clock tomorrow", "'tomorrow' is not an ISO 8601 date-time"},
        {"clock 2025-02-30T00:00:00Z", "is not an ISO 8601 date-time"},
        {"size 10 300", "width 10 is outside 16..16384"},
        {"fps 0", "outside 1..1000"},
    };
    for (const Case& c : cases) {
        // The bad line sits between good ones: it alone is reported, the others are kept.
        const auto p = ParseScript(std::string("# settings may follow\n\n") + c.line + "\nwait 1\nwait 2\n");
        // Exactly one error also proves that the bad line does not spoil the reading of the lines
        // after it. The assertion protects `errors[0]` below.
        ASSERT_EQ(p.errors.size(), 1u) << c.line;
        // The comment and the empty line take numbers 1 and 2, so the bad line is the third.
        EXPECT_EQ(p.errors[0].line, 3) << c.line;
        EXPECT_NE(p.errors[0].message.find(c.message), std::string::npos)
            << c.line << " gave: " << p.errors[0].message;
        // Both waits survive. They stand after the bad line so that a bad setting such as "fps 0"
        // still comes before the first step and gives its own error, not the one about order.
        EXPECT_EQ(p.script.steps.size(), 2u) << c.line;
    }
}

TEST(ScriptParse, SettingsComeFirstAndOnce) {
    const auto p = ParseScript("clock 2025-01-01\nclock 2025-01-02\ntap 1 1\nsize 100 100\nbogus\n");
    ASSERT_EQ(p.errors.size(), 3u);
    EXPECT_EQ(p.errors[0].line, 2);
    EXPECT_NE(p.errors[0].message.find("given twice"), std::string::npos);
    EXPECT_EQ(p.errors[1].line, 4);
    EXPECT_NE(p.errors[1].message.find("before the first step"), std::string::npos);
    EXPECT_EQ(p.errors[2].line, 5);
    EXPECT_EQ(p.script.clock, "2025-01-01");  // the first one holds
}

TEST(ScriptParse, AnUnreadableFileIsAnError) {
    const auto p = engine::testing::LoadScript("/nonexistent/steps.txt");
    ASSERT_EQ(p.errors.size(), 1u);
    EXPECT_EQ(p.errors[0].line, 0);
    EXPECT_TRUE(p.script.steps.empty());
}

TEST(ScriptParse, GarbageNeverCrashes) {
    // Pieces of real steps and stray bytes, shuffled: every outcome is steps or errors.
    const std::string pieces[] = {
        "tap",  "drag", "wait-log", "expect-log", "key", "text", "clock", "size", " ",  "\n",
        "\t",   "1",    "-3",       "1e5",        "(",   "[",    "\\",    "#",    "\r", std::string(1, '\0'),
        "\xff", "é",    "wait"};
    // The fixed seed gives the same 2000 texts in each run, so a failure can be repeated. The NUL
    // piece above is built with an explicit length, because a plain literal would end at the NUL
    // and add nothing.
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        // Between 0 and 39 pieces, so the empty text is tried too.
        const int n = static_cast<int>(rng() % 40);
        for (int i = 0; i < n; ++i) text += pieces[rng() % std::size(pieces)];
        const auto p = ParseScript(text);
        for (const auto& e : p.errors) EXPECT_GE(e.line, 1);
        for (const auto& st : p.script.steps) EXPECT_GE(st.line, 1);
    }
}

}  // namespace
