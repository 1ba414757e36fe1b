/*
 * Builds the vertices for sprites, plain textures and text, and supplies the texture each of them
 * samples. Every PopulateMesh takes its rectangle from the RectTransform and appends groups of
 * four vertices in local units to the VertexHelper. Text first gets pen positions from its cached
 * layout, then asks the shared GlyphAtlas for each glyph at its on-screen size and points its
 * quads there. AtlasTexture sends changed atlas rows to the GPU when NativeTexture is called, so
 * text meshes have to be filled before that call for new glyphs to show in the same draw.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Gl.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/ui/Canvas.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::ui {

// ---------------------------------------------------------------- sprites

Sprite* Sprite::Create(Texture2D* texture, glm::vec4 border) {
    // Without a texture the sprite keeps its default rectangle; with one, the rectangle covers the
    // whole texture in pixels.
    auto* s = NewObject<Sprite>();
    if (texture)
        s->rect = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    s->texture = texture;
    s->border = border;
    return s;
}

// Returns left, bottom, right, top as fractions of the texture. The full range is the fallback for
// a missing or zero-sized texture, which also avoids dividing by zero.
glm::vec4 Sprite::uv() const {
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return {0, 0, 1, 1};
    const float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
    return {rect.xMin() / w, rect.yMin() / h, rect.xMax() / w, rect.yMax() / h};
}

// Returns one shared sprite per path. Failures are not cached, so a missing file is searched for
// and logged again on every call.
Sprite* LoadSprite(std::string_view path) {
    const std::string key(path);
    static std::unordered_map<std::string, Ref<Sprite>> cache;
    // The handle is tested as well as the key: a cached sprite that has been destroyed since reads
    // as null and is loaded again.
    if (auto it = cache.find(key); it != cache.end() && it->second) return it->second.get();
    auto file = Resources::FindFile(path, {".png", ".jpg", ".jpeg"});
    if (!file) {
        Log::Warning("sprite \"{}\" not found", key);
        return nullptr;
    }
    auto tex = Texture2D::FromFile(file->string());
    if (!tex) {
        Log::Warning("sprite \"{}\" could not be decoded", key);
        return nullptr;
    }
    tex->name = key;
    glm::vec4 border(0);
    // The settings file is optional, and without it the border stays zero with no warning. Parsing
    // runs with exceptions off, so broken JSON arrives as a value that is not an object and ends
    // in the warning below.
    if (auto meta = Resources::ReadText(key + ".sprite")) {
        auto j = nlohmann::json::parse(*meta, nullptr, false);
        if (j.is_object() && j.contains("border") && j["border"].is_array() && j["border"].size() == 4)
            for (int i = 0; i < 4; ++i)
                border[i] = j["border"][i].is_number() ? j["border"][i].get<float>() : 0.0f;
        else
            Log::Warning("sprite settings \"{}.sprite.json\" are malformed; no border used", key);
    }
    Sprite* s = Sprite::Create(tex, border);
    s->name = key;
    cache[key] = s;
    return s;
}

// ---------------------------------------------------------------- mesh helper

void VertexHelper::AddQuad(glm::vec2 mn, glm::vec2 mx, glm::vec2 uvMin, glm::vec2 uvMax, glm::vec4 color,
                           float mode) {
    // The corners run lower left, upper left, upper right, lower right, with y up.
    vertices.push_back({{mn.x, mn.y}, {uvMin.x, uvMin.y}, color, mode});
    vertices.push_back({{mn.x, mx.y}, {uvMin.x, uvMax.y}, color, mode});
    vertices.push_back({{mx.x, mx.y}, {uvMax.x, uvMax.y}, color, mode});
    vertices.push_back({{mx.x, mn.y}, {uvMax.x, uvMin.y}, color, mode});
}

// The last vertex is repeated so that a triangle also takes four vertices, like a quad; the extra
// half has no area and draws nothing.
void VertexHelper::AddTriangle(const UIVertex& a, const UIVertex& b, const UIVertex& c) {
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    vertices.push_back(c);
}

// Looked up through the parents on each call, not stored, so it follows a change of parent.
Canvas* Graphic::canvas() const {
    return gameObject() ? gameObject()->GetComponentInParent<Canvas>() : nullptr;
}

// ---------------------------------------------------------------- Image

Texture* Image::mainTexture() const {
    return sprite && sprite->texture ? sprite->texture.get() : nullptr;
}

// 100 pixels per unit means one local unit per sprite pixel: a sprite 64 pixels wide prefers 64,
// or 32 at 200 pixels per unit. Without a sprite the answer is 0.
float Image::preferredWidth() const {
    return sprite ? sprite->rect.width / (sprite->pixelsPerUnit / 100.0f) : 0;
}
float Image::preferredHeight() const {
    return sprite ? sprite->rect.height / (sprite->pixelsPerUnit / 100.0f) : 0;
}

void Image::SetNativeSize() {
    if (auto* rt = rectTransform(); rt && sprite) {
        // The anchors are brought together first, so that the size delta gives the size itself and
        // not a difference from a stretched parent area.
        rt->SetAnchorMax(rt->anchorMin());
        rt->SetSizeDelta({preferredWidth(), preferredHeight()});
    }
}

namespace {

// Draws up to nine quads: corners at border size, edges stretched along one axis, the centre along
// both. The caller makes sure that the sprite has a texture.
void AddSliced(VertexHelper& vh, const Rect& r, const Sprite& s, glm::vec4 color, bool fillCenter,
               float multiplier) {
    const glm::vec4 uv = s.uv();
    const float tw = static_cast<float>(s.texture->width()), th = static_cast<float>(s.texture->height());
    // A border of 10 pixels at 100 pixels per unit is drawn 10 units wide, or 5 with a multiplier
    // of 2. A multiplier of zero or less counts as 1.
    const float scale = 100.0f / s.pixelsPerUnit / (multiplier > 0 ? multiplier : 1.0f);
    // Border sizes in local units, shrunk when the rectangle is smaller than both borders together.
    float l = s.border.x * scale, b = s.border.y * scale, rr = s.border.z * scale, t = s.border.w * scale;
    // Both sides shrink by the same factor, so they meet without crossing. Borders of 20 and 20 in
    // a width of 30 give a factor of 0.75 and 15 each, leaving no centre column.
    if (l + rr > r.width && l + rr > 0) {
        const float k = r.width / (l + rr);
        l *= k;
        rr *= k;
    }
    if (b + t > r.height && b + t > 0) {
        const float k = r.height / (b + t);
        b *= k;
        t *= k;
    }
    const float xs[4] = {r.xMin(), r.xMin() + l, r.xMax() - rr, r.xMax()};
    const float ys[4] = {r.yMin(), r.yMin() + b, r.yMax() - t, r.yMax()};
    // Texture cuts use the unshrunk border in texels, so a narrow rectangle squeezes the corners
    // instead of cropping them.
    const float us[4] = {uv.x, uv.x + s.border.x / tw, uv.z - s.border.z / tw, uv.z};
    const float vs[4] = {uv.y, uv.y + s.border.y / th, uv.w - s.border.w / th, uv.w};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            if (x == 1 && y == 1 && !fillCenter) continue;
            // Cells without area are skipped, which covers sides with a zero border and a centre
            // used up by shrunken borders.
            if (xs[x + 1] - xs[x] <= 0 || ys[y + 1] - ys[y] <= 0) continue;
            vh.AddQuad({xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, {us[x], vs[y]}, {us[x + 1], vs[y + 1]}, color);
        }
}

// The caller returns early for an amount of 0 and clamps it to at most 1. Angles grow
// counter-clockwise, so a clockwise fill sweeps in the negative direction.
void AddRadial(VertexHelper& vh, const Rect& r, glm::vec4 uv, glm::vec4 color, float amount, int origin,
               bool clockwise) {
    // A fan from the centre, starting at the origin side's middle and sweeping `amount` of a full turn.
    constexpr float pi = std::numbers::pi_v<float>;
    const glm::vec2 c = r.center();
    const float startAngle[] = {-pi / 2, 0, pi / 2, pi};  // bottom, right, top, left
    const float a0 = startAngle[std::clamp(origin, 0, 3)];
    const float sweep = 2 * pi * amount * (clockwise ? -1.0f : 1.0f);
    // A full turn takes 64 triangles and a quarter 16, so the angle per step stays about the same;
    // a tiny amount still gets one.
    const int steps = std::max(1, static_cast<int>(std::ceil(64 * amount)));
    auto point = [&](float a) {
        // Project the direction onto the rectangle's border.
        const glm::vec2 d(std::cos(a), std::sin(a));
        const float sx = std::fabs(d.x) > 1e-6f ? (r.width * 0.5f) / std::fabs(d.x) : 1e30f;
        const float sy = std::fabs(d.y) > 1e-6f ? (r.height * 0.5f) / std::fabs(d.y) : 1e30f;
        return c + d * std::min(sx, sy);
    };
    auto vert = [&](glm::vec2 p) {
        // The position as a fraction of the rectangle picks the texture coordinate, so the image
        // stays in place while the fan uncovers it. The lower bound on the size avoids dividing by
        // zero.
        const glm::vec2 f = (p - r.min()) / glm::max(r.size(), glm::vec2(1e-6f));
        return UIVertex{p, {uv.x + (uv.z - uv.x) * f.x, uv.y + (uv.w - uv.y) * f.y}, color, 0};
    };
    for (int i = 0; i < steps; ++i) {
        const float a = a0 + sweep * static_cast<float>(i) / steps;
        const float b = a0 + sweep * static_cast<float>(i + 1) / steps;
        vh.AddTriangle(vert(c), vert(point(a)), vert(point(b)));
    }
}

}  // namespace

// Fits the rectangle first and then builds by type, so sliced and filled images keep the aspect as
// well. Without a sprite the shape is still drawn, with texture coordinates from 0 to 1.
void Image::PopulateMesh(VertexHelper& vh) {
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    const bool hasSprite = sprite && sprite->texture;
    const glm::vec4 uv = hasSprite ? sprite->uv() : glm::vec4(0, 0, 1, 1);
    if (preserveAspect && hasSprite && sprite->rect.height > 0 && r.height > 0) {
        const float aspect = sprite->rect.width / sprite->rect.height;
        // A rectangle too wide for the sprite loses width, otherwise height, and the pivot decides
        // where the spare space goes. A square sprite in 200×100 becomes 100×100; with pivot x =
        // 0.5 it moves 50 to the right, with 0 it stays at the left edge.
        if (r.width / r.height > aspect) {
            const float w = r.height * aspect;
            r.x += (r.width - w) * rt->pivot().x;
            r.width = w;
        } else {
            const float h = r.width / aspect;
            r.y += (r.height - h) * rt->pivot().y;
            r.height = h;
        }
    }
    switch (type) {
        case Type::Sliced:
            // A sprite with no border has nothing to slice and falls through to the plain quad at
            // the end.
            if (hasSprite && sprite->border != glm::vec4(0)) {
                AddSliced(vh, r, *sprite, color, fillCenter, pixelsPerUnitMultiplier);
                return;
            }
            break;
        case Type::Filled: {
            const float amount = std::clamp(fillAmount, 0.0f, 1.0f);
            if (amount <= 0) return;
            if (fillMethod == FillMethod::Radial360) {
                AddRadial(vh, r, uv, color, amount, fillOrigin, fillClockwise);
                return;
            }
            glm::vec2 mn = r.min(), mx = r.max();
            glm::vec2 uvMin(uv.x, uv.y), uvMax(uv.z, uv.w);
            // Anything other than Horizontal fills along y here, Radial360 having returned
            // already.
            const int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
            // Origin 0 keeps the left or bottom end, any other value the right or top. For a width
            // of 100 and an amount of 0.25 that is 0 to 25 or 75 to 100. The texture coordinates
            // are cut by the same fraction, so the picture is uncovered and not squeezed.
            if (fillOrigin == 0) {
                mx[axis] = mn[axis] + (mx[axis] - mn[axis]) * amount;
                uvMax[axis] = uvMin[axis] + (uvMax[axis] - uvMin[axis]) * amount;
            } else {
                mn[axis] = mx[axis] - (mx[axis] - mn[axis]) * amount;
                uvMin[axis] = uvMax[axis] - (uvMax[axis] - uvMin[axis]) * amount;
            }
            vh.AddQuad(mn, mx, uvMin, uvMax, color);
            return;
        }
        case Type::Simple:
            break;
    }
    vh.AddQuad(r.min(), r.max(), {uv.x, uv.y}, {uv.z, uv.w}, color);
}

// ---------------------------------------------------------------- RawImage

Texture* RawImage::mainTexture() const {
    // The component's own texture wins over the material's; null when neither is set.
    if (texture) return texture.get();
    if (material) return material->mainTexture();
    return nullptr;
}

void RawImage::PopulateMesh(VertexHelper& vh) {
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    const Rect r = rt->rect();
    vh.AddQuad(r.min(), r.max(), uvRect.min(), uvRect.max(), color);
}

// Sizes to the part of the texture that is shown: 256 pixels with a uvRect width of 0.5 give 128.
// Only the component's own texture counts, not one that comes from the material.
void RawImage::SetNativeSize() {
    if (auto* rt = rectTransform(); rt && texture) {
        rt->SetAnchorMax(rt->anchorMin());
        rt->SetSizeDelta({texture->width() * uvRect.width, texture->height() * uvRect.height});
    }
}

// ---------------------------------------------------------------- Text

Font* Text::ResolvedFont() const {
    return font ? font.get() : Font::Default().get();
}

TextSettings Text::Settings() const {
    TextSettings s;
    s.fontSize = static_cast<float>(fontSize);
    s.lineSpacing = lineSpacing;
    s.alignment = alignment;
    s.wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
    s.richText = supportRichText;
    s.color = color;
    return s;
}

// Lays the text out again only when an input differs from the cached one. Any new setting that
// affects the layout must be added to both the comparison and the copies below, or a change to it
// will show stale text. The reference points into the cache and changes with the next layout.
const TextLayoutResult& Text::Layout() {
    Font* f = ResolvedFont();
    const RectTransform* rt = rectTransform();
    const Rect r = rt ? rt->rect() : Rect{};
    const TextSettings s = Settings();
    if (!f) {
        cache_.result = {};
        return cache_.result;
    }
    if (cache_.font != f || cache_.text != text || cache_.fontSize != fontSize ||
        cache_.lineSpacing != lineSpacing || cache_.alignment != alignment || cache_.wrap != s.wrap ||
        cache_.rich != s.richText || !(cache_.rect == r) || cache_.color != color) {
        cache_.font = f;
        cache_.text = text;
        cache_.fontSize = fontSize;
        cache_.lineSpacing = lineSpacing;
        cache_.alignment = alignment;
        cache_.wrap = s.wrap;
        cache_.rich = s.richText;
        cache_.rect = r;
        cache_.color = color;
        cache_.result = LayoutText(*f, text, r, s);
    }
    return cache_.result;
}

// Measures with the caller's wrap mode in place of the component's. Colour and alignment are not
// part of the key, so changing them does not measure again.
glm::vec2 Text::PreferredSize(SizeCache& c, bool wrap, float wrapWidth) const {
    Font* f = ResolvedFont();
    if (!f) return {0, 0};
    TextSettings s = Settings();
    s.wrap = wrap;
    if (c.fontId != f->Id() || c.text != text || c.fontSize != fontSize || c.lineSpacing != lineSpacing ||
        c.wrap != s.wrap || c.rich != s.richText || c.wrapWidth != wrapWidth) {
        c.fontId = f->Id();
        c.text = text;
        c.fontSize = fontSize;
        c.lineSpacing = lineSpacing;
        c.wrap = s.wrap;
        c.rich = s.richText;
        c.wrapWidth = wrapWidth;
        c.size = PreferredTextSize(*f, text, s, wrapWidth);
    }
    return c.size;
}

// Measured without wrapping, so the width does not depend on the current rectangle. Width and
// height have a cache each; with a shared one their different wrap settings would push each other
// out.
float Text::preferredWidth() const {
    return PreferredSize(widthCache_, false, 0).x;
}

// With wrapping on, the height depends on the current width, so the width has to be settled before
// this is asked.
float Text::preferredHeight() const {
    const RectTransform* rt = rectTransform();
    return PreferredSize(heightCache_, horizontalOverflow == HorizontalWrapMode::Wrap,
                         rt ? rt->rect().width : 0)
        .y;
}

Texture* Text::mainTexture() const {
    return FontAtlasTexture();
}

void Text::PopulateMesh(VertexHelper& vh) {
    Font* f = ResolvedFont();
    const RectTransform* rt = rectTransform();
    if (!f || !rt || text.empty()) return;
    const TextLayoutResult& laid = Layout();
    // Glyphs are rendered at the size they take on the screen, so they stay sharp at any canvas scale.
    const float scale = std::max(1e-3f, std::fabs(rt->lossyScale().x));
    // Font size 20 at a scale of 1.5 is rendered at 30 pixels, and toLocal (about 0.667) brings
    // the bitmap back to local units. The lower bounds keep the size at 1 pixel or more and
    // toLocal finite.
    const int pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
    const float toLocal = 1.0f / scale;
    const Rect r = rt->rect();
    const bool truncate = verticalOverflow == VerticalWrapMode::Truncate;
    GlyphAtlas& atlas = GlyphAtlas::Shared();
    // Truncation drops the lines that fall below the rectangle, but never the first one (a label whose
    // rectangle is a little short still shows its text).
    const float firstBaseline = laid.glyphs.empty() ? 0.0f : laid.glyphs.front().pen.y;
    for (const PlacedGlyph& g : laid.glyphs) {
        // A glyph is dropped only if its baseline is more than 0.3 of the font size below the
        // bottom edge: at size 20 and a bottom of -50, below -56. The half unit of slack keeps the
        // whole first line in.
        if (truncate && g.pen.y < firstBaseline - 0.5f && g.pen.y < r.yMin() - fontSize * 0.3f) continue;
        const GlyphAtlas::Entry* e = atlas.Get(*f, g.glyph, pixelSize);
        // Spaces have an entry without pixels; they need no quad, as the pen positions already
        // include their advance.
        if (!e || e->width == 0 || e->height == 0) continue;
        // Snap the pen to whole pixels to keep small text crisp.
        const glm::vec2 pen = glm::round(g.pen * scale) * toLocal;
        // The entry's top is measured upwards from the baseline, so the lower edge is top minus
        // height.
        const glm::vec2 mn(pen.x + e->left * toLocal, pen.y + (e->top - e->height) * toLocal);
        const glm::vec2 mx(mn.x + e->width * toLocal, mn.y + e->height * toLocal);
        // The atlas stores its first row at the top, hence v1 at the quad's lower edge and v0 at
        // the upper one.
        vh.AddQuad(mn, mx, {e->u0, e->v1}, {e->u1, e->v0}, g.color, 1);
    }
}

// ---------------------------------------------------------------- font atlas texture

namespace {

// Presents the CPU-side atlas as an engine texture. The GPU copy is made and updated lazily in
// NativeTexture, so the object can be created before there is a graphics device.
class AtlasTexture : public Texture {
public:
    AtlasTexture() {
        width_ = height_ = GlyphAtlas::Shared().Size();
        name = "UI font atlas";
    }
    unsigned NativeTexture() override {
        // Checked before the dirty rows are taken, so changes made while there is no device are
        // not lost.
        if (!GraphicsDevice::Current()) return 0;
        GlyphAtlas& atlas = GlyphAtlas::Shared();
        const int size = atlas.Size();
        // A texture name means something only in the device generation it was made in; after a
        // change of generation the whole atlas is uploaded again from memory.
        if (tex_ == 0 || generation_ != GraphicsDevice::Generation()) {
            glGenTextures(1, &tex_);
            generation_ = GraphicsDevice::Generation();
            glBindTexture(GL_TEXTURE_2D, tex_);
            // Rows are one byte per pixel without padding, while GL assumes rows aligned to 4
            // bytes by default.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, atlas.Pixels());
            // GL's default minification filter expects mipmaps; with only level 0 present the
            // texture would be incomplete.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            int first, rows;
            // The full upload already contains the pending rows, so the range is taken just to
            // clear it; otherwise the next call would send them again.
            atlas.TakeDirtyRows(first, rows);
            return tex_;
        }
        int first = 0, rows = 0;
        if (atlas.TakeDirtyRows(first, rows)) {
            glBindTexture(GL_TEXTURE_2D, tex_);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            // Whole rows are sent, since only a row range is tracked; the data pointer skips
            // `first` rows of `size` bytes.
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, size, rows, GL_RED, GL_UNSIGNED_BYTE,
                            atlas.Pixels() + static_cast<size_t>(first) * size);
        }
        return tex_;
    }

private:
    unsigned tex_ = 0;
    unsigned generation_ = 0;
};

}  // namespace

// One texture object serves all text. If it has been destroyed, a new one is made, and with no GPU
// name yet it uploads the full atlas on first use.
Texture* FontAtlasTexture() {
    static Ref<Texture> tex;
    if (!tex) tex = NewObject<AtlasTexture>();
    return tex.get();
}

}  // namespace engine::ui
