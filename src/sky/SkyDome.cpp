#include "sky/SkyDome.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Material.h"

namespace skydome {

namespace {
constexpr float kPi = 3.14159265358979f;

// Splits [lo, hi] of a repeating axis of `size` into at most two ranges inside [0, size).
int WrapRanges(long lo, long hi, long size, long out[2][2]) {
    if (hi - lo + 1 >= size) {
        out[0][0] = 0;
        out[0][1] = size - 1;
        return 1;
    }
    const auto mod = [size](long x) { return ((x % size) + size) % size; };
    const long a = mod(lo), b = mod(hi);
    if (a <= b) {
        out[0][0] = a;
        out[0][1] = b;
        return 1;
    }
    out[0][0] = a;
    out[0][1] = size - 1;
    out[1][0] = 0;
    out[1][1] = b;
    return 2;
}
}  // namespace

LitMask::LitMask(const std::uint8_t* rgba, int width, int height) {
    if (!rgba || width <= 0 || height <= 0) return;
    width_ = width;
    height_ = height;
    cols_ = (width + kCell - 1) / kCell;
    rows_ = (height + kCell - 1) / kCell;
    std::vector<std::uint8_t> lit(static_cast<size_t>(cols_) * rows_, 0);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = rgba + static_cast<size_t>(y) * width * 4;
        std::uint8_t* cells = lit.data() + static_cast<size_t>(y / kCell) * cols_;
        for (int x = 0; x < width; ++x)
            if (row[4 * x]) cells[x / kCell] = 1;
    }
    sum_.assign(static_cast<size_t>(cols_ + 1) * (rows_ + 1), 0);
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < cols_; ++c)
            sum_[(r + 1) * (cols_ + 1) + c + 1] = lit[static_cast<size_t>(r) * cols_ + c] +
                                                  sum_[r * (cols_ + 1) + c + 1] +
                                                  sum_[(r + 1) * (cols_ + 1) + c] - sum_[r * (cols_ + 1) + c];
}

bool LitMask::AnyLitCells(int c0, int r0, int c1, int r1) const {
    const auto at = [&](int r, int c) { return sum_[static_cast<size_t>(r) * (cols_ + 1) + c]; };
    return at(r1 + 1, c1 + 1) - at(r0, c1 + 1) - at(r1 + 1, c0) + at(r0, c0) > 0;
}

bool LitMask::AnyLit(long x0, long y0, long x1, long y1) const {
    if (!known()) return true;
    long xs[2][2], ys[2][2];
    const int nx = WrapRanges(x0, x1, width_, xs), ny = WrapRanges(y0, y1, height_, ys);
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            if (AnyLitCells(int(xs[i][0] / kCell), int(ys[j][0] / kCell), int(xs[i][1] / kCell),
                            int(ys[j][1] / kCell)))
                return true;
    return false;
}

glm::vec2 PictureUv(glm::vec3 e) {
    e = glm::normalize(e);
    float u = std::atan2(e.y, e.x) / (2.0f * kPi);
    if (u < 0.0f) u += 1.0f;
    return {u, std::asin(std::clamp(e.z, -1.0f, 1.0f)) / kPi + 0.5f};
}

bool MayShowMilkyWay(const LitMask& mask, const glm::vec2 uv[3], float minHeight, float pixelsPerRadian) {
    if (!mask.known()) return true;
    const float w = float(mask.width()), h = float(mask.height());
    float uLo = uv[0].x, uHi = uv[0].x, zLo = 2, zHi = -1, vLo = uv[0].y, vHi = uv[0].y;
    for (int i = 0; i < 3; ++i) {
        uLo = std::min(uLo, uv[i].x);
        uHi = std::max(uHi, uv[i].x);
        const float z = std::fmod(uv[i].x + 0.5f, 1.0f);
        zLo = std::min(zLo, z);
        zHi = std::max(zHi, z);
        vLo = std::min(vLo, uv[i].y);
        vHi = std::max(vHi, uv[i].y);
    }
    // Across the picture's seam (u from 1 back to 0) or the opposite meridian, or round a pole,
    // the shader's choice between its two u may run over any u.
    const bool anyU = uHi - uLo >= 0.5f || zHi - zLo >= 0.5f;
    const float spanX = anyU ? w : (uHi - uLo) * w, spanY = (vHi - vLo) * h;
    if (!(minHeight > 0.0f) || !(pixelsPerRadian > 0.0f)) return mask.AnyLit(0, 0, long(w), long(h));
    // Texels a pixel spans: a linear coordinate on a triangle changes by at most twice its spread
    // over the triangle's smallest height; doubled for the perspective's and the driver's
    // estimates, and one mipmap level more for the driver's rounding.
    const float perPixel = 4.0f * std::max(spanX, spanY) / (minHeight * pixelsPerRadian);
    const float lod = std::log2(std::max(perPixel, 1e-6f)) + 1.0f;
    // The read's reach round its coordinate: bilinear at level 0, else 1.5 texels of the highest
    // level trilinear filtering takes, in texels of level 0; and a margin for rounding.
    float reach = 2.0f;
    if (lod > 0.0f) reach = 1.5f * std::exp2(std::floor(lod) + 1.0f) + 2.0f;
    if (reach >= w) return mask.AnyLit(0, 0, long(w), long(h));
    const long y0 = long(std::floor(vLo * h - reach)), y1 = long(std::ceil(vHi * h + reach));
    if (anyU) return mask.AnyLit(0, y0, long(w) - 1, y1);
    return mask.AnyLit(long(std::floor(uLo * w - reach)), y0, long(std::ceil(uHi * w + reach)), y1);
}

Split::Split(std::vector<glm::vec3> vertices, std::vector<std::uint32_t> triangles, LitMask mask,
             bool pictureShown)
    : vertices_(std::move(vertices)),
      triangles_(std::move(triangles)),
      mask_(std::move(mask)),
      pictureShown_(pictureShown),
      milky_(engine::NewObject<engine::Mesh>()),
      plain_(engine::NewObject<engine::Mesh>()) {
    milky_->name = "SkyDome/MilkyWay";
    plain_->name = "SkyDome/Plain";
    if (!vertices_.empty()) {
        bounds_.center = vertices_[0];
        bounds_.extents = glm::vec3(0);
        for (const glm::vec3& v : vertices_) bounds_.Encapsulate(v);
    }
    Rebuild(0.0f);
}

void Split::SetFrame(const glm::mat3& equatorialFromWorld) {
    if (frameSet_ && equatorialFromWorld == frame_) return;
    frame_ = equatorialFromWorld;
    frameSet_ = true;
    uvStale_ = true;
}

void Split::Refresh(const engine::DrawContext& ctx, const glm::mat4& localToWorld) {
    // Pixels per radian at the view's centre; 0 when the view is not a perspective one.
    const float ppr = ctx.projection[2][3] != 0.0f ? ctx.projection[1][1] * ctx.screenParams.y * 0.5f : 0.0f;
    if (dirs_.empty() || localToWorld != localToWorld_ || ctx.cameraPosition != cameraPosition_) {
        localToWorld_ = localToWorld;
        cameraPosition_ = ctx.cameraPosition;
        dirs_.resize(vertices_.size());
        for (size_t i = 0; i < vertices_.size(); ++i)
            dirs_[i] =
                glm::normalize(glm::vec3(localToWorld * glm::vec4(vertices_[i], 1.0f)) - ctx.cameraPosition);
        heights_.resize(triangles_.size() / 3);
        for (size_t t = 0; t < heights_.size(); ++t) {
            const glm::vec3 a = dirs_[triangles_[3 * t]], b = dirs_[triangles_[3 * t + 1]],
                            c = dirs_[triangles_[3 * t + 2]];
            const float longest = std::max({glm::length(b - a), glm::length(c - b), glm::length(a - c)});
            heights_[t] = longest > 0.0f ? glm::length(glm::cross(b - a, c - a)) / longest : 0.0f;
        }
        uvStale_ = true;
    }
    if (uvStale_ && frameSet_) {
        uv_.resize(dirs_.size());
        for (size_t i = 0; i < dirs_.size(); ++i) uv_[i] = PictureUv(frame_ * dirs_[i]);
    }
    // A split made for a scale holds for any larger one; made anew when the view zoomed out past
    // it, or in a long way (where it would read more than it needs). Without a frame, a mask or a
    // perspective view every triangle reads the picture.
    bool fits = built_;
    if (pictureShown_) {
        if (ppr <= 0.0f || !frameSet_ || !mask_.known() || !splitting_)
            fits = built_ && !split_;
        else
            fits = split_ && ppr >= pixelsPerRadian_ && ppr <= 4.0f * pixelsPerRadian_;
    }
    if (!uvStale_ && fits) return;
    uvStale_ = false;
    Rebuild(ppr / 1.5f);
}

void Split::Rebuild(float pixelsPerRadian) {
    const size_t count = triangles_.size() / 3;
    std::vector<bool> milky(count, true);
    const bool know =
        frameSet_ && uv_.size() == vertices_.size() && heights_.size() == count && pixelsPerRadian > 0;
    if (!pictureShown_) {
        std::fill(milky.begin(), milky.end(), false);
    } else if (know && mask_.known() && splitting_) {
        for (size_t t = 0; t < count; ++t) {
            const std::uint32_t* k = &triangles_[3 * t];
            // Below the horizon the shader's Milky Way strength is 0 at every vertex.
            if (dirs_[k[0]].y <= 0.0f && dirs_[k[1]].y <= 0.0f && dirs_[k[2]].y <= 0.0f) {
                milky[t] = false;
                continue;
            }
            const glm::vec2 uv[3] = {uv_[k[0]], uv_[k[1]], uv_[k[2]]};
            milky[t] = MayShowMilkyWay(mask_, uv, heights_[t], pixelsPerRadian);
        }
    }
    split_ = know && pictureShown_ && mask_.known() && splitting_;
    built_ = true;
    pixelsPerRadian_ = pixelsPerRadian;
    // Each part keeps only the vertices it uses, so that the driver shades each vertex about once.
    const auto fill = [&](engine::Mesh& mesh, bool want, size_t& made) {
        std::vector<std::int32_t> remap(vertices_.size(), -1);
        std::vector<glm::vec3> v;
        std::vector<std::uint32_t> idx;
        for (size_t t = 0; t < count; ++t) {
            if (milky[t] != want) continue;
            for (int j = 0; j < 3; ++j) {
                const std::uint32_t k = triangles_[3 * t + j];
                if (remap[k] < 0) {
                    remap[k] = std::int32_t(v.size());
                    v.push_back(vertices_[k]);
                }
                idx.push_back(std::uint32_t(remap[k]));
            }
        }
        made = idx.size() / 3;
        // A part with no triangles keeps one vertex: its renderer stays ready for the next split.
        if (v.empty()) v.push_back(vertices_.empty() ? glm::vec3(0) : vertices_[0]);
        mesh.SetTriangles({});
        mesh.SetVertices(std::move(v));
        mesh.SetTriangles(std::move(idx));
    };
    fill(*milky_, true, milkyCount_);
    fill(*plain_, false, plainCount_);
}

}  // namespace skydome

engine::Bounds SkyDomePart::worldBounds(bool& hasBounds) const {
    hasBounds = split != nullptr;
    if (!split) return {};
    // The whole dome's, whichever triangles this part holds: the split may change after culling.
    return engine::TransformBounds(split->bounds(), localToWorld());
}

bool SkyDomePart::PrepareForCamera(const engine::DrawContext& ctx) {
    if (!split) return false;
    split->Refresh(ctx, localToWorld());
    if (valuesFrom)
        if (engine::Material* m = sharedMaterial()) m->CopyPropertiesFrom(*valuesFrom);
    return split->mesh(milkyWay)->vertexCount() > 0;
}

void SkyDomePart::DrawGeometry(const engine::DrawContext& ctx) {
    if (split) split->mesh(milkyWay)->DrawInView(ctx.projection * ctx.view * localToWorld());
}
