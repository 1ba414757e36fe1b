/*
 * Turns tagged UTF-8 text into positioned, coloured glyphs in a rectangle. ParseRichText strips
 * the tags and keeps one colour per remaining byte; Arrange splits that text at newlines, has the
 * font shape each paragraph and lets BreakLines cut the glyphs into lines. LayoutText then scales
 * the lines and aligns them, while PreferredTextSize uses the same steps for measuring only. Byte
 * offsets link the stages: a glyph's cluster plus its paragraph's start finds both its character
 * and its colour. Breaking works in font units, and sizes become canvas units through fontSize /
 * UnitsPerEm.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace engine::ui {

namespace {

// Decodes the code point whose first byte is at i, which must be inside s. Bytes E4 B8 AD give
// 0x4000 | 0xe00 | 0x2d = U+4E2D. Continuation bytes missing at the end of the string count as 0,
// and a byte that cannot start a sequence gives U+FFFD.
char32_t DecodeAt(const std::string& s, size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    auto cont = [&](size_t k) -> char32_t {
        return i + k < s.size() ? (static_cast<unsigned char>(s[i + k]) & 0x3f) : 0;
    };
    if (c < 0x80) return c;
    if ((c >> 5) == 0x6) return ((c & 0x1f) << 6) | cont(1);
    if ((c >> 4) == 0xe) return ((c & 0x0f) << 12) | (cont(1) << 6) | cont(2);
    if ((c >> 3) == 0x1e) return ((c & 0x07) << 18) | (cont(1) << 12) | (cont(2) << 6) | cont(3);
    return 0xfffd;
}

// Scripts written without spaces between words, plus full-width forms; BreakLines allows a break
// on either side of these.
bool IsWide(char32_t c) {
    return (c >= 0x2e80 && c <= 0x9fff) || (c >= 0xac00 && c <= 0xd7af) || (c >= 0xf900 && c <= 0xfaff) ||
           (c >= 0xfe30 && c <= 0xfe4f) || (c >= 0xff00 && c <= 0xffef) || (c >= 0x20000 && c <= 0x2fa1f);
}

// Punctuation that must not start a line.
bool NoBreakBefore(char32_t c) {
    switch (c) {
        case U'，':
        case U'。':
        case U'、':
        case U'！':
        case U'？':
        case U'；':
        case U'：':
        case U'）':
        case U'」':
        case U'』':
        case U'》':
        case U'〉':
        case U'】':
        case U'”':
        case U'’':
        case U'…':
        case U'·':
        case U',':
        case U'.':
        case U'!':
        case U'?':
        case U';':
        case U':':
        case U')':
        case U']':
        case U'}':
            return true;
        default:
            return false;
    }
}

bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x3000;
}

// Accepts #rrggbb, #rrggbbaa or a lower-case name from the table, with an optional quote at either
// end. "#ff000080" gives red with alpha 128 / 255, about 0.5. An empty result makes ParseRichText
// keep the tag as visible text.
std::optional<glm::vec4> ParseColor(std::string_view v) {
    static const struct {
        const char* name;
        glm::vec4 c;
    } named[] = {
        {"red", {1, 0, 0, 1}},           {"green", {0, 0.5f, 0, 1}},    {"blue", {0, 0, 1, 1}},
        {"white", {1, 1, 1, 1}},         {"black", {0, 0, 0, 1}},       {"yellow", {1, 0.92f, 0.016f, 1}},
        {"cyan", {0, 1, 1, 1}},          {"magenta", {1, 0, 1, 1}},     {"grey", {0.5f, 0.5f, 0.5f, 1}},
        {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"orange", {1, 0.647f, 0, 1}}, {"lime", {0, 1, 0, 1}},
    };
    if (!v.empty() && (v.front() == '"' || v.front() == '\'')) v = v.substr(1);
    if (!v.empty() && (v.back() == '"' || v.back() == '\'')) v.remove_suffix(1);
    if (!v.empty() && v[0] == '#') {
        v = v.substr(1);
        if (v.size() != 6 && v.size() != 8) return std::nullopt;
        glm::vec4 c{0, 0, 0, 1};
        for (size_t k = 0; k < v.size() / 2; ++k) {
            unsigned byte = 0;
            auto r = std::from_chars(v.data() + 2 * k, v.data() + 2 * k + 2, byte, 16);
            // from_chars stops at the first bad digit without an error, so "1g" would pass as 1
            // without the pointer check.
            if (r.ec != std::errc() || r.ptr != v.data() + 2 * k + 2) return std::nullopt;
            c[static_cast<int>(k)] = byte / 255.0f;
        }
        return c;
    }
    for (auto& n : named)
        if (v == n.name) return n.c;
    return std::nullopt;
}

struct LineSpan {
    size_t first = 0, last = 0;  // glyph range [first, last) in the paragraph's shaped glyphs
    float width = 0;             // font units, trailing spaces excluded
};

}  // namespace

// Counts the bytes that are not continuation bytes (10xxxxxx), so a three-byte character adds 1.
size_t CodePointCount(const std::string& utf8) {
    size_t n = 0;
    for (unsigned char c : utf8) n += (c & 0xc0) != 0x80;
    return n;
}

StyledText ParseRichText(const std::string& source, glm::vec4 baseColor, bool richText) {
    StyledText out;
    out.text.reserve(source.size());
    out.colors.reserve(source.size());
    // The bottom entry is the base colour and is never popped, so a surplus </color> has no effect
    // and back() is valid throughout.
    std::vector<glm::vec4> stack{baseColor};
    size_t i = 0;
    while (i < source.size()) {
        if (richText && source[i] == '<') {
            const size_t close = source.find('>', i);
            if (close != std::string::npos) {
                std::string_view tag(source.data() + i + 1, close - i - 1);
                bool known = true;
                if (tag.starts_with("color=")) {
                    auto c = ParseColor(tag.substr(6));
                    // The tag replaces the base RGB but multiplies the base alpha, so fading the
                    // whole text also fades its tagged parts.
                    if (c)
                        stack.push_back(glm::vec4(glm::vec3(*c), (*c).a * baseColor.a));
                    else
                        known = false;
                } else if (tag == "/color") {
                    if (stack.size() > 1) stack.pop_back();
                } else if (!(tag == "b" || tag == "/b" || tag == "i" || tag == "/i" ||
                             tag.starts_with("size=") || tag == "/size")) {
                    known = false;
                }
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // An unknown or unclosed tag is kept one byte at a time, and scanning resumes just after
        // its '<'. So "1<2 <b>x" becomes "1<2 x": "2 <b" is no tag, but the later <b> is still
        // found.
        out.text.push_back(source[i]);
        out.colors.push_back(stack.back());
        ++i;
    }
    return out;
}

namespace {

// Breaks one shaped paragraph into lines no wider than maxWidth (font units; <= 0 for no limit).
std::vector<LineSpan> BreakLines(const std::string& text, size_t paraStart,
                                 const std::vector<ShapedGlyph>& glyphs, float maxWidth) {
    // Greedy breaking. With advances of 1 and maxWidth 5, "ab cde" records a break before c with
    // visible width 2. At e the width would be 6, so the line [0, 3) is closed, c and d are
    // carried over with pen = 2, and e follows them. An empty paragraph still yields one line of
    // width 0.
    std::vector<LineSpan> lines;
    LineSpan line{0, 0, 0};
    float pen = 0;           // width of the line up to the current glyph
    size_t lastBreak = 0;    // glyph index before which the line may break (0: none yet)
    float widthAtBreak = 0;  // the line's visible width when broken at lastBreak
    char32_t prev = 0;
    auto visibleWidth = [&](size_t from, size_t to) {
        // width of [from, to) without trailing spaces
        float w = 0, trimmed = 0;
        for (size_t k = from; k < to; ++k) {
            w += glyphs[k].advance;
            if (!IsSpace(DecodeAt(text, paraStart + glyphs[k].cluster))) trimmed = w;
        }
        return trimmed;
    };
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const char32_t c = DecodeAt(text, paraStart + glyphs[i].cluster);
        if (i > line.first) {
            // Spaces cannot start a line, so the break falls after the whole run and they hang at
            // the end of the previous line. This test comes before the width test, so glyph i
            // itself can open the new line.
            const bool can = !NoBreakBefore(c) && !IsSpace(c) && (IsSpace(prev) || IsWide(c) || IsWide(prev));
            if (can) {
                lastBreak = i;
                widthAtBreak = visibleWidth(line.first, i);
            }
        }
        const float next = pen + glyphs[i].advance;
        // Without a recorded break the word is cut at i. Requiring i > line.first leaves at least
        // one glyph on each line, even one wider than maxWidth.
        if (maxWidth > 0 && next > maxWidth && !IsSpace(c) && i > line.first) {
            size_t at = lastBreak > line.first ? lastBreak : i;
            line.last = at;
            line.width = lastBreak > line.first ? widthAtBreak : visibleWidth(line.first, i);
            lines.push_back(line);
            line = {at, at, 0};
            // The latest break was just used, so the carried glyphs contain no other.
            lastBreak = 0;
            pen = 0;
            for (size_t k = at; k < i; ++k) pen += glyphs[k].advance;
        }
        pen += glyphs[i].advance;
        prev = c;
    }
    line.last = glyphs.size();
    line.width = visibleWidth(line.first, line.last);
    lines.push_back(line);
    return lines;
}

struct Laid {
    // per line: paragraph index, span
    struct Line {
        size_t para;
        LineSpan span;
    };
    std::vector<Line> lines;
    // Holds pointers to the vectors Font::Shape returns, not copies, so a Laid must not be used
    // after the font drops them.
    std::vector<std::pair<size_t, const std::vector<ShapedGlyph>*>> paras;  // start byte, glyphs
};

Laid Arrange(Font& font, const std::string& text, float maxWidthUnits) {
    Laid laid;
    // Trimmed before the first Shape call, since the loop below stores pointers to shaped glyphs.
    font.TrimShapeCache();
    size_t start = 0;
    while (true) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        size_t len = end - start;
        // Drops the '\r' of a "\r\n" line end so that it is not shaped as a character.
        if (len > 0 && text[start + len - 1] == '\r') --len;
        const auto& glyphs = font.Shape(std::string_view(text).substr(start, len));
        laid.paras.emplace_back(start, &glyphs);
        for (const auto& span : BreakLines(text, start, glyphs, maxWidthUnits))
            laid.lines.push_back({laid.paras.size() - 1, span});
        // Tested after the paragraph is added, so empty text gives one line and "a\n" gives two.
        if (end >= text.size()) break;
        start = end + 1;
    }
    return laid;
}

// The descender is subtracted because it is negative below the baseline: 800 - (-200) + 90 = 1090.
float LineHeightUnits(const Font& font) {
    return static_cast<float>(font.Ascender() - font.Descender() + font.LineGap());
}

}  // namespace

TextLayoutResult LayoutText(Font& font, const std::string& source, const Rect& rect,
                            const TextSettings& settings) {
    TextLayoutResult result;
    const StyledText styled = ParseRichText(source, settings.color, settings.richText);
    const std::string& text = styled.text;
    const float scale = settings.fontSize / static_cast<float>(font.UnitsPerEm());
    if (scale <= 0) return result;
    const Laid laid = Arrange(font, text, settings.wrap ? rect.width / scale : 0.0f);
    const float lineHeight = LineHeightUnits(font) * scale * settings.lineSpacing;
    result.lineCount = static_cast<int>(laid.lines.size());
    result.height = lineHeight * static_cast<float>(laid.lines.size());

    const int a = static_cast<int>(settings.alignment);
    // Relies on TextAnchor listing three columns per row, top row first: MiddleRight is 5, so col
    // = 2 and row = 1.
    const int col = a % 3, row = a / 3;
    float top = rect.yMax();
    if (row == 1) top = rect.center().y + result.height * 0.5f;
    if (row == 2) top = rect.yMin() + result.height;
    // The first baseline sits one ascender below the top; extra line spacing goes below each line.
    const float ascent = font.Ascender() * scale;
    size_t total = 0;
    for (auto& l : laid.lines) total += l.span.last - l.span.first;
    result.glyphs.reserve(total);
    for (size_t li = 0; li < laid.lines.size(); ++li) {
        const auto& line = laid.lines[li];
        const auto& [paraStart, glyphs] = laid.paras[line.para];
        const float width = line.span.width * scale;
        result.width = std::max(result.width, width);
        float x = rect.xMin();
        if (col == 1) x = rect.center().x - width * 0.5f;
        if (col == 2) x = rect.xMax() - width;
        // y points up, so later lines get smaller values: top 100, ascent 24 and line height 30
        // put baselines at 76 and 46.
        const float baseline = top - ascent - lineHeight * static_cast<float>(li);
        float pen = 0;
        for (size_t g = line.span.first; g < line.span.last; ++g) {
            const ShapedGlyph& sg = (*glyphs)[g];
            const size_t byte = paraStart + sg.cluster;
            // Glyph 0 marks a character the font lacks. It is counted here and, unless it is a
            // space, still placed.
            if (sg.glyph == 0) ++result.missingGlyphs;
            if (!IsSpace(DecodeAt(text, byte)))
                result.glyphs.push_back({sg.glyph,
                                         {x + (pen + sg.xOffset) * scale, baseline + sg.yOffset * scale},
                                         byte < styled.colors.size() ? styled.colors[byte] : settings.color});
            // Spaces are not placed as glyphs, but they must still move the pen.
            pen += sg.advance;
        }
    }
    return result;
}

glm::vec2 PreferredTextSize(Font& font, const std::string& source, const TextSettings& settings,
                            float wrapWidth) {
    const StyledText styled = ParseRichText(source, settings.color, settings.richText);
    const float scale = settings.fontSize / static_cast<float>(font.UnitsPerEm());
    if (scale <= 0) return {0, 0};
    float width = 0;
    // The width comes from an unwrapped pass, so it can exceed wrapWidth; only the line count
    // below depends on wrapping.
    for (auto& l : Arrange(font, styled.text, 0).lines) width = std::max(width, l.span.width * scale);
    const size_t lines = (settings.wrap && wrapWidth > 0)
                             ? Arrange(font, styled.text, wrapWidth / scale).lines.size()
                             : Arrange(font, styled.text, 0).lines.size();
    return {width, LineHeightUnits(font) * scale * settings.lineSpacing * static_cast<float>(lines)};
}

}  // namespace engine::ui
