#pragma once
// Fonts for the UI: fontconfig finds the face (one that covers Chinese by default), HarfBuzz shapes the text
// and FreeType renders the glyphs into a shared atlas. The rest of the UI sees only these types.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine::ui {

struct FontLocation {
    std::string file;
    int faceIndex = 0;  // the index within a collection (.ttc) that fontconfig reports
};

// Asks fontconfig for the best face matching `pattern` (e.g. "sans-serif:lang=zh-cn"); nothing when none
// matches.
std::optional<FontLocation> FindFont(const std::string& pattern);

// One shaped glyph, in font units (1 em = Font::UnitsPerEm()).
struct ShapedGlyph {
    uint32_t glyph = 0;    // glyph index in the face; 0 is the missing glyph
    uint32_t cluster = 0;  // byte offset of the first character it stands for, in the shaped text
    int32_t advance = 0;   // horizontal advance
    int32_t xOffset = 0, yOffset = 0;
};

class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The face fontconfig gives for Chinese text; loaded once. Nothing (and a log line) when no font is
    // found.
    static std::shared_ptr<Font> Default();
    // Loads one face of a font file; nothing (and a log line) when the file is missing or unreadable.
    static std::shared_ptr<Font> Load(const FontLocation& where);

    // Shapes one line of UTF-8 text (no line breaks inside). Results are cached per text; the reference
    // stays valid until the next TrimShapeCache.
    const std::vector<ShapedGlyph>& Shape(std::string_view utf8);
    void TrimShapeCache();

    int UnitsPerEm() const { return upem_; }
    int Ascender() const { return ascender_; }    // font units, positive above the baseline
    int Descender() const { return descender_; }  // font units, negative below the baseline
    int LineGap() const { return lineGap_; }
    bool HasGlyph(char32_t codepoint) const;
    const FontLocation& Location() const { return where_; }

    // Renders a glyph at a pixel size (8-bit coverage, rows top to bottom).
    struct Bitmap {
        int width = 0, height = 0;
        int left = 0, top = 0;  // offset of the bitmap's top-left corner from the pen, pixels, y up
        std::vector<uint8_t> pixels;
    };
    bool Render(uint32_t glyph, int pixelSize, Bitmap& out);

    // A stable number for atlas keys.
    uint32_t Id() const { return id_; }

private:
    Font() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    FontLocation where_;
    int upem_ = 1000, ascender_ = 800, descender_ = -200, lineGap_ = 0;
    uint32_t id_ = 0;
    std::unordered_map<std::string, std::vector<ShapedGlyph>> shapeCache_;
};

// A single-channel texture of rendered glyphs, packed on shelves. When it is full it starts over
// (Generation() changes), so anyone holding glyph rectangles re-asks for them.
class GlyphAtlas {
public:
    struct Entry {
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;          // texture coordinates, v down from the first row
        int width = 0, height = 0, left = 0, top = 0;  // pixels, as Font::Bitmap
    };

    explicit GlyphAtlas(int size = 2048);
    static GlyphAtlas& Shared();

    // The glyph's place, rendering it on first use; nothing when the font cannot render it.
    const Entry* Get(Font& font, uint32_t glyph, int pixelSize);

    int Size() const { return size_; }
    // Size() × Size() bytes, row by row.
    const uint8_t* Pixels() const { return pixels_.get(); }
    uint32_t Generation() const { return generation_; }
    // Rows changed since the last TakeDirtyRows (to upload); empty range when none.
    bool TakeDirtyRows(int& firstRow, int& rowCount);

private:
    void Reset();
    int size_;
    // Zeroed by the system as pages are first touched (calloc), so rows no glyph reached take
    // no memory.
    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t[], Free> pixels_;
    std::unordered_map<uint64_t, Entry> entries_;
    int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
    int dirtyMin_ = 0, dirtyMax_ = 0;  // [min, max) rows
    uint32_t generation_ = 1;
};

}  // namespace engine::ui
