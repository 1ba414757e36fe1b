/*
 * Finds a font file through fontconfig, opens it in both FreeType and HarfBuzz, and turns text
 * into shaped glyphs and glyphs into bitmaps. Shaping works in font units and is cached per text,
 * so one result serves every pixel size; rendering takes a glyph index and a pixel size.
 * GlyphAtlas sits on top: Get looks a glyph up, has the font render it on a miss, copies the
 * bitmap onto a shelf and widens the dirty row range, which TakeDirtyRows later hands to the
 * uploader. Nothing here locks, and shaping and rendering reuse one buffer and one face per font.
 */
#include "engine/ui/Font.h"

#include "engine/core/Log.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace engine::ui {

namespace {
// The library is started on the first call and kept for the whole run. A failed start is
// remembered as null, so the error is logged once and each later Load returns nothing.
FT_Library FreeTypeLibrary() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            Log::Error("FreeType could not start; text will not be drawn");
            return static_cast<FT_Library>(nullptr);
        }
        return l;
    }();
    return lib;
}
// Numbers start at 1; 0 is what a Font holds until Load has finished with it.
uint32_t NextFontId() {
    static uint32_t next = 1;
    return next++;
}
}  // namespace

// Works on a configuration of its own, loaded and destroyed within the call, so each call pays for
// reading the font setup again.
std::optional<FontLocation> FindFont(const std::string& pattern) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return std::nullopt;
    std::optional<FontLocation> result;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (pat) {
        // Both substitutions must run before the match: the first applies the configured aliases
        // and rules (such as what "sans-serif" stands for), the second fills in the properties the
        // pattern left open.
        FcConfigSubstitute(config, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult res = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pat, &res);
        if (match) {
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
                FcPatternGetInteger(match, FC_INDEX, 0, &index);
                // The file string belongs to the match pattern, so it is copied into the result
                // before that pattern is destroyed. The index stays 0 when the pattern carries
                // none.
                result = FontLocation{reinterpret_cast<const char*>(file), index};
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pat);
    }
    FcConfigDestroy(config);
    return result;
}

// Keeps the FreeType and HarfBuzz handles out of the header. Each may still be null, because Load
// can give up halfway and the destructor then frees only what was made.
struct Font::Impl {
    FT_Face face = nullptr;
    int faceSize = 0;  // pixel size the FreeType face is set to
    hb_font_t* hbFont = nullptr;
    hb_buffer_t* buffer = nullptr;
    ~Impl() {
        if (buffer) hb_buffer_destroy(buffer);
        if (hbFont) hb_font_destroy(hbFont);
        if (face) FT_Done_Face(face);
    }
};

// Defaulted here because the unique_ptr needs the complete Impl to destroy it.
Font::~Font() = default;

// A failed search or load is kept as a null pointer too, so it is not tried again and callers must
// check the result.
std::shared_ptr<Font> Font::Default() {
    static std::shared_ptr<Font> font = [] {
        auto where = FindFont("sans-serif:lang=zh-cn");
        if (!where) {
            Log::Error("fontconfig found no font for Chinese text; text will not be drawn");
            return std::shared_ptr<Font>();
        }
        return Load(*where);
    }();
    return font;
}

// Opens the same face twice: FreeType's copy renders and answers glyph lookups, HarfBuzz's copy
// shapes. An early return drops the half-built font, whose Impl releases what was already opened.
std::shared_ptr<Font> Font::Load(const FontLocation& where) {
    FT_Library lib = FreeTypeLibrary();
    if (!lib) return nullptr;
    std::shared_ptr<Font> font(new Font());
    font->impl_ = std::make_unique<Impl>();
    font->where_ = where;
    if (FT_New_Face(lib, where.file.c_str(), where.faceIndex, &font->impl_->face) != 0) {
        Log::Error("font {} (face {}) could not be read", where.file, where.faceIndex);
        return nullptr;
    }
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(where.file.c_str());
    if (!blob) {
        Log::Error("font {} could not be read for shaping", where.file);
        return nullptr;
    }
    hb_face_t* face = hb_face_create(blob, static_cast<unsigned>(where.faceIndex));
    // HarfBuzz objects are reference counted: the face keeps the blob and the font keeps the face,
    // so the local references can go at once.
    hb_blob_destroy(blob);
    font->impl_->hbFont = hb_font_create(face);
    hb_face_destroy(face);
    hb_ot_font_set_funcs(font->impl_->hbFont);
    FT_Face ft = font->impl_->face;
    // A face without scalable outlines reports 0 units per em; 1000 then stands in, so that
    // dividing by the em size stays possible.
    font->upem_ = ft->units_per_EM > 0 ? ft->units_per_EM : 1000;
    // With the scale equal to the em size, HarfBuzz reports positions in font units. An advance of
    // 500 in a 1000-unit em is 10 pixels at size 20 and 20 pixels at size 40.
    hb_font_set_scale(font->impl_->hbFont, font->upem_, font->upem_);
    font->ascender_ = ft->ascender;
    font->descender_ = ft->descender;
    // The descender is negative, so the subtraction gives the full glyph height. Ascender 800,
    // descender -200 and height 1200 leave a gap of 200; a height below 1000 gives 0 rather than a
    // negative gap.
    font->lineGap_ = std::max(0, ft->height - (ft->ascender - ft->descender));
    font->impl_->buffer = hb_buffer_create();
    font->id_ = NextFontId();
    return font;
}

// The single buffer is reused from call to call, so two shapings of the same font must not
// overlap. An empty text gives an empty list, cached like others.
const std::vector<ShapedGlyph>& Font::Shape(std::string_view utf8) {
    auto it = shapeCache_.find(std::string(utf8));
    if (it != shapeCache_.end()) return it->second;
    hb_buffer_t* buf = impl_->buffer;
    hb_buffer_reset(buf);
    hb_buffer_add_utf8(buf, utf8.data(), static_cast<int>(utf8.size()), 0, static_cast<int>(utf8.size()));
    // Script and direction are derived from the characters themselves, so the buffer must already
    // hold the text.
    hb_buffer_guess_segment_properties(buf);
    hb_shape(impl_->hbFont, buf, nullptr, 0);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    std::vector<ShapedGlyph> out(n);
    for (unsigned i = 0; i < n; ++i) {
        // After shaping, the codepoint field holds a glyph index and no longer a character.
        out[i] = {info[i].codepoint, info[i].cluster, pos[i].x_advance, pos[i].x_offset, pos[i].y_offset};
    }
    // Map nodes do not move when the table grows, which is why references returned earlier survive
    // later insertions.
    return shapeCache_.emplace(std::string(utf8), std::move(out)).first->second;
}

// Drops everything at once when the count passes 4096, so call it only while no result of Shape is
// still in use.
void Font::TrimShapeCache() {
    // Labels change text rarely, but a clock text changes every second: keep the cache bounded.
    if (shapeCache_.size() > 4096) shapeCache_.clear();
}

bool Font::HasGlyph(char32_t codepoint) const {
    return FT_Get_Char_Index(impl_->face, codepoint) != 0;
}

// Leaves a tightly packed copy in `out`, since FreeType overwrites its glyph slot on the next
// load. A glyph without ink, such as a space, succeeds with a width and height of 0.
bool Font::Render(uint32_t glyph, int pixelSize, Bitmap& out) {
    FT_Face face = impl_->face;
    pixelSize = std::clamp(pixelSize, 1, 512);
    // The face remembers its size between calls, so it is set only when it changes; a refused size
    // leaves faceSize as it was and the next call tries again.
    if (impl_->faceSize != pixelSize) {
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
        impl_->faceSize = pixelSize;
    }
    if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return false;
    const FT_Bitmap& bm = face->glyph->bitmap;
    out.width = static_cast<int>(bm.width);
    out.height = static_cast<int>(bm.rows);
    out.left = face->glyph->bitmap_left;
    out.top = face->glyph->bitmap_top;
    out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0);
    for (int y = 0; y < out.height; ++y) {
        // Source rows are pitch bytes apart, which may be more than the width, so the copy goes
        // row by row.
        const uint8_t* src = bm.buffer + y * bm.pitch;
        if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
            std::memcpy(&out.pixels[static_cast<size_t>(y) * out.width], src, out.width);
        } else if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
            // One bit per pixel, highest bit first: x = 10 reads byte 1 with the mask 0x80 >> 2 =
            // 0x20.
            for (int x = 0; x < out.width; ++x)
                out.pixels[static_cast<size_t>(y) * out.width + x] =
                    (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        }
    }
    return true;
}

GlyphAtlas::GlyphAtlas(int size)
    : size_(size), pixels_(static_cast<uint8_t*>(std::calloc(static_cast<size_t>(size) * size, 1))) {}

GlyphAtlas& GlyphAtlas::Shared() {
    static GlyphAtlas atlas;
    return atlas;
}

// Every Entry pointer handed out before becomes invalid here. The whole height is marked dirty so
// that the cleared rows are uploaded as well.
void GlyphAtlas::Reset() {
    entries_.clear();
    pixels_.reset(static_cast<uint8_t*>(std::calloc(static_cast<size_t>(size_) * size_, 1)));
    shelfX_ = shelfY_ = shelfH_ = 0;
    dirtyMin_ = 0;
    dirtyMax_ = size_;
    ++generation_;
}

// Fills the current shelf from left to right; a shelf is as tall as its tallest glyph, and the
// next one starts below it. The returned pointer stays good until the atlas starts over, since
// later insertions do not move map entries.
const GlyphAtlas::Entry* GlyphAtlas::Get(Font& font, uint32_t glyph, int pixelSize) {
    // Font id from bit 48 up, pixel size in bits 32 to 47, glyph index in the low 32 bits, so the
    // same glyph at two sizes takes two places.
    const uint64_t key =
        (static_cast<uint64_t>(font.Id()) << 48) | (static_cast<uint64_t>(pixelSize & 0xffff) << 32) | glyph;
    auto it = entries_.find(key);
    if (it != entries_.end()) return &it->second;
    Font::Bitmap bm;
    if (!font.Render(glyph, pixelSize, bm)) return nullptr;
    // One empty column and row after each glyph keep linear filtering from mixing in the
    // neighbour: a 20×24 glyph takes 21×25, and the next starts at x = 21.
    constexpr int pad = 1;
    const int w = bm.width + pad, h = bm.height + pad;
    // A glyph larger than the whole atlas is refused before the shelves are touched; starting over
    // could not make room for it.
    if (w > size_ || h > size_) return nullptr;
    if (shelfX_ + w > size_) {
        shelfY_ += shelfH_;
        shelfX_ = 0;
        shelfH_ = 0;
    }
    // Must come after the shelf change, which may have moved shelfY_ down. After Reset the glyph
    // goes to the top-left corner, where the size test above has shown that it fits.
    if (shelfY_ + h > size_) {
        Reset();
    }
    Entry e;
    e.width = bm.width;
    e.height = bm.height;
    e.left = bm.left;
    e.top = bm.top;
    for (int y = 0; y < bm.height; ++y)
        std::memcpy(&pixels_[static_cast<size_t>(shelfY_ + y) * size_ + shelfX_],
                    &bm.pixels[static_cast<size_t>(y) * bm.width], bm.width);
    const float inv = 1.0f / size_;
    e.u0 = shelfX_ * inv;
    e.v0 = shelfY_ * inv;
    e.u1 = (shelfX_ + bm.width) * inv;
    e.v1 = (shelfY_ + bm.height) * inv;
    // The changes are kept as one span, not a list: rows 0 to 25 and 100 to 120 become 0 to 120,
    // including the untouched rows between. An empty span is replaced, or its 0 would pull the
    // minimum down.
    if (dirtyMax_ <= dirtyMin_) {
        dirtyMin_ = shelfY_;
        dirtyMax_ = shelfY_ + h;
    } else {
        dirtyMin_ = std::min(dirtyMin_, shelfY_);
        dirtyMax_ = std::max(dirtyMax_, shelfY_ + h);
    }
    shelfX_ += w;
    shelfH_ = std::max(shelfH_, h);
    return &entries_.emplace(key, e).first->second;
}

// Taking the range also clears it, so there can be only one consumer; a caller that does not
// upload the rows loses them.
bool GlyphAtlas::TakeDirtyRows(int& firstRow, int& rowCount) {
    if (dirtyMax_ <= dirtyMin_) return false;
    firstRow = dirtyMin_;
    rowCount = std::min(dirtyMax_, size_) - dirtyMin_;
    dirtyMin_ = dirtyMax_ = 0;
    return true;
}

}  // namespace engine::ui
