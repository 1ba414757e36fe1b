/*
 * Turns a list of points into a triangle strip that faces the camera, with two vertices per point
 * and two triangles per segment. PrepareForCamera must run before DrawGeometry: it builds the
 * strip for that camera, or keeps the last one when StripStillFits finds that nothing it depends
 * on has changed. Side vectors and widths are worked out in world space, but vertices are stored
 * in the line's own space, and DrawGeometry applies the object's matrix again. Setters touch only
 * the points, so a change shows at the next PrepareForCamera.
 */
#include "engine/render/LineRenderer.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace engine {

// The strip and its build record are left out, so the copy builds its own the first time it is
// prepared.
LineRenderer::LineRenderer(const LineRenderer& o)
    : Behaviour<LineRenderer, Renderer>(o),
      startWidth(o.startWidth),
      endWidth(o.endWidth),
      widthMultiplier(o.widthMultiplier),
      startColor(o.startColor),
      endColor(o.endColor),
      useWorldSpace(o.useWorldSpace),
      loop(o.loop),
      positions_(o.positions_) {}

// Points already set survive a resize, new ones start at the origin, and a negative count empties
// the line.
void LineRenderer::SetPositionCount(int n) {
    positions_.resize(static_cast<size_t>(std::max(n, 0)), glm::vec3(0.0f));
}

void LineRenderer::SetPosition(int index, const glm::vec3& p) {
    if (index >= 0 && index < positionCount()) positions_[static_cast<size_t>(index)] = p;
}

glm::vec3 LineRenderer::GetPosition(int index) const {
    return index >= 0 && index < positionCount() ? positions_[static_cast<size_t>(index)] : glm::vec3(0.0f);
}

glm::mat4 LineRenderer::localToWorld() const {
    return useWorldSpace ? glm::mat4(1.0f) : transform()->localToWorldMatrix();
}

// An empty line has no box, and hasBounds tells the caller so.
Bounds LineRenderer::worldBounds(bool& hasBounds) const {
    hasBounds = !positions_.empty();
    if (!hasBounds) return {};
    // Every line is tested every frame for every camera: the box of the points as they are
    // turned, by their least and greatest coordinates.
    const glm::mat4 m = localToWorld();
    const glm::vec3 c0(m[0]), c1(m[1]), c2(m[2]), c3(m[3]);
    glm::vec3 lo = c0 * positions_[0].x + c1 * positions_[0].y + c2 * positions_[0].z + c3, hi = lo;
    for (const auto& p : positions_) {
        const glm::vec3 w = c0 * p.x + c1 * p.y + c2 * p.z + c3;
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    Bounds b{(lo + hi) * 0.5f, (hi - lo) * 0.5f};
    // Widths are in world units, so the padding goes on after the transform, unscaled. Half the
    // wider end is enough for the whole line: widths 1 and 3 with multiplier 2 add 3 on every
    // axis.
    const float w = std::max(startWidth, endWidth) * widthMultiplier * 0.5f;
    b.extents += glm::vec3(w);
    return b;
}

// Needs built_ to be set; the caller checks that first. Settings and points must match exactly,
// while the camera and metric may differ by rounding.
bool LineRenderer::StripStillFits(const glm::vec3& camera, const glm::mat3& metric, bool orthographic) const {
    const Built& b = *built_;
    if (b.orthographic != orthographic || b.loop != loop || b.useWorldSpace != useWorldSpace ||
        b.startWidth != startWidth || b.endWidth != endWidth || b.widthMultiplier != widthMultiplier ||
        b.startColor != startColor || b.endColor != endColor || b.positions != positions_)
        return false;
    // Within rounding of the matrices a turning sky brings (far below a pixel).
    constexpr float kTolerance = 1e-5f;
    float scale = 1.0f;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            scale = std::max(scale, std::abs(metric[i][j]));
            // The tolerance is relative for entries above 1 and absolute below, so small entries
            // are not held to an impossible precision.
            if (std::abs(metric[i][j] - b.metric[i][j]) > kTolerance * std::max(1.0f, std::abs(metric[i][j])))
                return false;
        }
    // Rounding error grows with the size of the coordinates, so the allowed camera shift does too:
    // with a reach of 1000 it is 0.01.
    const float reach = std::max(glm::length(camera), b.reach);
    return glm::length(camera - b.camera) <= kTolerance * std::max(reach, 1.0f);
}

bool LineRenderer::PrepareForCamera(const DrawContext& ctx) {
    if (positions_.size() < 2) return false;
    const glm::mat4 m = localToWorld();
    const glm::mat4 inv = glm::inverse(m);
    const bool orthographic = ctx.camera && ctx.camera->orthographic;
    // An orthographic view has one direction for all points, so w = 0 drops the translation; a
    // perspective camera is a place and takes w = 1.
    const glm::vec3 camera = orthographic
                                 ? glm::normalize(glm::vec3(inv * glm::vec4(-ctx.cameraForward, 0.0f)))
                                 : glm::vec3(inv * glm::vec4(ctx.cameraPosition, 1.0f));
    // The transpose times the matrix cancels any rotation and keeps scale and shear. A line that
    // turns together with the camera therefore gives the same metric and keeps its strip.
    const glm::mat3 metric = glm::transpose(glm::mat3(m)) * glm::mat3(m);
    // A zero-length line leaves an empty strip behind, so reusing it must answer false again.
    if (strip_ && built_ && StripStillFits(camera, metric, orthographic)) return strip_->vertexCount() > 0;
    std::vector<glm::vec3> pts = positions_;
    // Closing the loop repeats the first point at the end. Two points would only run back over
    // themselves, so they stay an open line.
    if (loop && pts.size() > 2) pts.push_back(pts.front());
    // Lengths along the line, for width, colour and uv.
    std::vector<float> along(pts.size(), 0.0f);
    // Points at 0, 1 and 4 along a line give 0, 1, 4 here, hence t = 0, 0.25, 1 below; with widths
    // 2 and 4 the middle point is 2.5 wide.
    for (size_t i = 1; i < pts.size(); ++i) along[i] = along[i - 1] + glm::distance(pts[i], pts[i - 1]);
    const float total = along.back();
    if (!built_) built_ = std::make_unique<Built>();
    float reach = 0.0f;
    for (const glm::vec3& p : positions_) reach = std::max(reach, glm::length(p));
    *built_ = {positions_, camera,   metric, startWidth,    endWidth,     widthMultiplier,
               startColor, endColor, loop,   useWorldSpace, orthographic, reach};
    if (!strip_) {
        strip_ = std::make_unique<Mesh>();
        strip_->name = "LineStrip";
    }
    if (total <= 0.0f) {  // zero length: nothing to see
        strip_->SetTriangles({});
        strip_->SetVertices({});
        return false;
    }

    std::vector<glm::vec3> verts;
    std::vector<glm::vec4> colors;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> idx;
    verts.reserve(pts.size() * 2);
    for (size_t i = 0; i < pts.size(); ++i) {
        const glm::vec3 wp = glm::vec3(m * glm::vec4(pts[i], 1.0f));
        // The end points have one neighbour and use themselves for the other, so their tangent is
        // that of the single segment.
        const glm::vec3 prev = glm::vec3(m * glm::vec4(pts[i > 0 ? i - 1 : i], 1.0f));
        const glm::vec3 next = glm::vec3(m * glm::vec4(pts[i + 1 < pts.size() ? i + 1 : i], 1.0f));
        glm::vec3 tangent = next - prev;
        if (glm::length(tangent) < 1e-12f) tangent = glm::vec3(1, 0, 0);
        const glm::vec3 toCamera =
            ctx.camera && ctx.camera->orthographic ? -ctx.cameraForward : ctx.cameraPosition - wp;
        glm::vec3 side = glm::cross(tangent, toCamera);
        const float len = glm::length(side);
        // The cross product vanishes when the line points straight at the camera; a fixed side
        // avoids dividing by zero.
        side = len > 1e-12f ? side / len : glm::vec3(0, 1, 0);
        const float t = along[i] / total;
        const float width = (startWidth + (endWidth - startWidth) * t) * widthMultiplier;
        const glm::vec4 color = startColor + (endColor - startColor) * t;
        const glm::vec3 a = wp - side * (width * 0.5f), b = wp + side * (width * 0.5f);
        // Back to the line's space, because DrawGeometry multiplies by localToWorld again.
        // Offsetting in world space first keeps the width free of the object's scale.
        verts.push_back(glm::vec3(inv * glm::vec4(a, 1.0f)));
        verts.push_back(glm::vec3(inv * glm::vec4(b, 1.0f)));
        colors.push_back(color);
        colors.push_back(color);
        uvs.emplace_back(t, 0.0f);
        uvs.emplace_back(t, 1.0f);
        if (i + 1 < pts.size()) {
            const auto k = static_cast<std::uint32_t>(i * 2);
            // Point i owns vertices 2i and 2i + 1, so segment 1 gives the triangles 2, 3, 4 and 4,
            // 3, 5.
            idx.insert(idx.end(), {k, k + 1, k + 2, k + 2, k + 1, k + 3});
        }
    }
    strip_->SetVertices(std::move(verts));
    strip_->SetColors(std::move(colors));
    strip_->SetUVs(std::move(uvs));
    strip_->SetTriangles(std::move(idx));
    return true;
}

void LineRenderer::DrawGeometry(const DrawContext& ctx) {
    if (strip_) strip_->DrawInView(ctx.projection * ctx.view * localToWorld());
}

}  // namespace engine
