#pragma once
// Lays out UTF-8 text in a rectangle: rich-text colour tags, line breaks (at spaces and between Chinese
// characters), alignment. Positions are canvas units, y up; no GPU work.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Font.h"
#include "engine/ui/LayoutMath.h"

namespace engine::ui {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct TextSettings {
    float fontSize = 30;    // canvas units per em
    float lineSpacing = 1;  // multiple of the font's line height
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;  // break lines that are wider than the rectangle
    bool richText =
        true;  // <color=#rrggbb[aa]> or <color=name> ... </color>; <b>, <i>, <size=..> are dropped
    glm::vec4 color{1, 1, 1, 1};
};

struct PlacedGlyph {
    uint32_t glyph = 0;
    glm::vec2 pen{0, 0};  // the glyph's origin on the baseline, canvas units in the text's rectangle space
    glm::vec4 color{1, 1, 1, 1};
};

struct TextLayoutResult {
    std::vector<PlacedGlyph> glyphs;
    int lineCount = 0;
    float width = 0;        // widest line, canvas units
    float height = 0;       // lines × line height
    int missingGlyphs = 0;  // characters the font has no glyph for
};

// The plain text with the recognised rich-text tags taken out, and a colour per byte of it.
struct StyledText {
    std::string text;
    std::vector<glm::vec4> colors;  // one per byte of text
};
StyledText ParseRichText(const std::string& source, glm::vec4 baseColor, bool richText);

// Lays out `text` inside `rect` (the rectangle's own coordinates). With wrap off, lines break only at "\n".
TextLayoutResult LayoutText(Font& font, const std::string& text, const Rect& rect,
                            const TextSettings& settings);

// The size the text wants: its widest line without wrapping (width) and, wrapped at `wrapWidth` when that is
// positive, its height.
glm::vec2 PreferredTextSize(Font& font, const std::string& text, const TextSettings& settings,
                            float wrapWidth);

// Number of code points in UTF-8 text.
size_t CodePointCount(const std::string& utf8);

}  // namespace engine::ui
