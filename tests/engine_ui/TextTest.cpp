/*
 * Tests font lookup, shaping, text layout, rich text and the glyph atlas against the machine's
 * default font. Since that font can differ between machines, widths and positions are checked
 * within tolerances taken from the font size, while counts of glyphs and lines are exact. Shaping
 * works in font units and layout in the units of the font size.
 */
#include <gtest/gtest.h>

#include "engine/ui/Font.h"
#include "engine/ui/TextLayout.h"

using namespace engine::ui;

namespace {

// ADD_FAILURE records the failure but lets the code run on, so a null pointer can be returned.
// Each caller therefore asserts the result before dereferencing it.
std::shared_ptr<Font> DefaultFont() {
    auto f = Font::Default();
    if (!f) ADD_FAILURE() << "no default font";
    return f;
}

TEST(Font, FontconfigFindsAChineseFaceWithItsIndex) {
    auto where = FindFont("sans-serif:lang=zh-cn");
    ASSERT_TRUE(where);
    EXPECT_FALSE(where->file.empty());
    // A font file can be a collection of several faces, and the index tells which one to load.
    EXPECT_GE(where->faceIndex, 0);
    auto font = DefaultFont();
    ASSERT_TRUE(font);
    for (char32_t c : {U'天', U'狼', U'星', U'A', U'z', U'0', U'，'})
        EXPECT_TRUE(font->HasGlyph(c)) << static_cast<int>(c);
}

TEST(Font, ShapesChineseAndLatinIntoRealGlyphs) {
    auto font = DefaultFont();
    ASSERT_TRUE(font);
    const auto& zh = font->Shape("天狼星");
    ASSERT_EQ(zh.size(), 3u);
    for (auto& g : zh) {
        EXPECT_NE(g.glyph, 0u);
        // CJK ideographs are about one em wide.
        EXPECT_NEAR(g.advance, font->UnitsPerEm(), font->UnitsPerEm() * 0.1);
    }
    // Each of these characters takes three bytes in UTF-8, so the second one starts at byte 3.
    EXPECT_EQ(zh[1].cluster, 3u);  // byte offsets of UTF-8 code points
    const auto& latin = font->Shape("Sirius");
    ASSERT_EQ(latin.size(), 6u);
    for (auto& g : latin) {
        EXPECT_NE(g.glyph, 0u);
        EXPECT_GT(g.advance, 0);
        EXPECT_LT(g.advance, font->UnitsPerEm());
    }
}

TEST(TextLayout, MeasuredWidthsAreSensible) {
    auto font = DefaultFont();
    ASSERT_TRUE(font);
    TextSettings s;
    s.fontSize = 40;
    s.wrap = false;
    const glm::vec2 zh = PreferredTextSize(*font, "天狼星", s, 0);
    EXPECT_NEAR(zh.x, 120, 12);  // three ideographs of 40 units
    const glm::vec2 mixed = PreferredTextSize(*font, "M31 仙女座星系", s, 0);
    // Five ideographs of 40 units are about 200 wide, with a tenth allowed off for the lower
    // bound. The upper bound adds 120 for "M31" and the space.
    EXPECT_GT(mixed.x, 5 * 40 * 0.9f);
    EXPECT_LT(mixed.x, 5 * 40 + 3 * 40);
    EXPECT_GT(zh.y, 40);  // one line is at least the em
    EXPECT_LT(zh.y, 40 * 1.6f);
    // Twice the size, twice the width.
    s.fontSize = 80;
    EXPECT_NEAR(PreferredTextSize(*font, "天狼星", s, 0).x, zh.x * 2, 1);
}

TEST(TextLayout, WrapsChineseBetweenCharactersAndLatinAtSpaces) {
    auto font = DefaultFont();
    ASSERT_TRUE(font);
    TextSettings s;
    s.fontSize = 40;
    // Room for about five ideographs per line.
    const Rect rect{0, 0, 205, 1000};
    auto zh = LayoutText(*font, "北斗七星是大熊座的一部分", rect, s);
    // 205 units hold five characters of 40, so twelve characters break into lines of 5, 5 and 2.
    EXPECT_EQ(zh.glyphs.size(), 12u);
    EXPECT_EQ(zh.lineCount, 3);
    EXPECT_LE(zh.width, rect.width);
    // The Chinese comma never starts a line.
    auto punct = LayoutText(*font, "北斗七星是，大熊座", rect, s);
    // The comma is the sixth character, right where a line of five would break. All nine
    // characters still have to fit on two lines.
    ASSERT_EQ(punct.lineCount, 2);
    TextSettings one = s;
    one.wrap = false;
    // Measured without wrapping to get a width that just holds two words. The extra unit used
    // below absorbs rounding and leaves no room for "star".
    const float twoWords = PreferredTextSize(*font, "the brightest", one, 0).x;
    auto en = LayoutText(*font, "the brightest star", Rect{0, 0, twoWords + 1, 1000}, s);
    ASSERT_EQ(en.lineCount, 2);
    // "star" goes whole to the second line, starting at the left edge.
    const float firstLineY = en.glyphs.front().pen.y;
    int onFirst = 0;
    for (auto& g : en.glyphs) onFirst += g.pen.y == firstLineY;
    // "the" and "brightest" have 3 + 9 letters; spaces give no glyph in the result. Glyph 12 is
    // therefore the "s" of "star".
    EXPECT_EQ(onFirst, 12);
    EXPECT_NEAR(en.glyphs[12].pen.x, 0, 3);
    EXPECT_LE(en.width, twoWords + 1);
    auto nl = LayoutText(*font, "一\n二", rect, s);
    // The line break in the text splits the line although both characters would fit on one, and it
    // must not be counted as a missing glyph.
    EXPECT_EQ(nl.lineCount, 2);
    EXPECT_EQ(nl.missingGlyphs, 0);
}

TEST(TextLayout, AlignmentPlacesLinesInTheRectangle) {
    auto font = DefaultFont();
    ASSERT_TRUE(font);
    TextSettings s;
    s.fontSize = 40;
    // Centred on the origin, running from -200 to 200 across and -50 to 50 up, with y growing
    // upwards. A centred line therefore starts at minus half its width, and a right-aligned one at
    // 200 minus its width.
    const Rect rect{-200, -50, 400, 100};
    struct Case {
        TextAnchor a;
        float expectLeft;
    };
    s.alignment = TextAnchor::MiddleCenter;
    auto mc = LayoutText(*font, "星", rect, s);
    ASSERT_EQ(mc.glyphs.size(), 1u);
    EXPECT_NEAR(mc.glyphs[0].pen.x, -mc.width / 2, 0.5);
    // The line box is centred vertically: the baseline lies below the centre by about half the em.
    EXPECT_LT(mc.glyphs[0].pen.y, 0);
    EXPECT_GT(mc.glyphs[0].pen.y, -40);
    s.alignment = TextAnchor::UpperRight;
    auto ur = LayoutText(*font, "星", rect, s);
    EXPECT_NEAR(ur.glyphs[0].pen.x, 200 - ur.width, 0.5);
    EXPECT_GT(ur.glyphs[0].pen.y, mc.glyphs[0].pen.y);
    s.alignment = TextAnchor::LowerLeft;
    auto ll = LayoutText(*font, "星", rect, s);
    EXPECT_NEAR(ll.glyphs[0].pen.x, -200, 0.5);
    EXPECT_LT(ll.glyphs[0].pen.y, mc.glyphs[0].pen.y);
}

TEST(TextLayout, RichTextColoursAndDropsTags) {
    const glm::vec4 white{1, 1, 1, 1};
    auto st = ParseRichText("a<color=red>bc</color>d<b>e</b><unknown>", white, true);
    // Known tags are removed and an unknown one stays as plain text. Colour indexes refer to the
    // text that is left, so 1 is the "b" inside the red tag and 3 is the "d" after it.
    EXPECT_EQ(st.text, "abcde<unknown>");
    EXPECT_EQ(st.colors[1], glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(st.colors[3], white);
    auto hex = ParseRichText("<color=#00FFFF80>x</color>", white, true);
    EXPECT_EQ(hex.text, "x");
    EXPECT_NEAR(hex.colors[0].a, 128 / 255.0f, 1e-6);
    // With the last argument false the markup is kept as written.
    EXPECT_EQ(ParseRichText("<color=red>x", white, false).text, "<color=red>x");
    EXPECT_EQ(CodePointCount("天a狼"), 3u);
}

TEST(GlyphAtlas, RendersOncePerGlyphAndSizeAndStartsOverWhenFull) {
    auto font = DefaultFont();
    ASSERT_TRUE(font);
    GlyphAtlas atlas(128);
    const uint32_t g = font->Shape("星")[0].glyph;
    const auto* e = atlas.Get(*font, g, 32);
    ASSERT_NE(e, nullptr);
    EXPECT_GT(e->width, 20);
    // The same pointer means the second request was served from the atlas.
    EXPECT_EQ(atlas.Get(*font, g, 32), e);
    int first = 0, rows = 0;
    // Taking the dirty rows also clears them, so a second call with nothing newly drawn returns
    // false.
    EXPECT_TRUE(atlas.TakeDirtyRows(first, rows));
    EXPECT_FALSE(atlas.TakeDirtyRows(first, rows));
    // Some coverage was written inside the glyph's rectangle.
    int ink = 0;
    // Scales the entry's texture coordinates by the atlas side of 128 to find its first pixel,
    // then counts the pixels that are not blank. This is done before the atlas is filled below,
    // while the entry still describes what is stored there.
    for (int y = 0; y < e->height; ++y)
        for (int x = 0; x < e->width; ++x)
            ink += atlas.Pixels()[(static_cast<int>(e->v0 * 128) + y) * 128 + static_cast<int>(e->u0 * 128) +
                                  x] > 0;
    EXPECT_GT(ink, 50);
    const uint32_t gen = atlas.Generation();
    // Asks for one glyph at forty sizes, 20 to 59. Their em squares add up to 67740 pixels against
    // the 16384 of a 128 by 128 atlas, so it has to start over and raise its generation.
    for (uint32_t i = 0; i < 40; ++i) atlas.Get(*font, g, 20 + i);
    EXPECT_GT(atlas.Generation(), gen);
}

}  // namespace
