#pragma once
// The sky dome in two parts: the triangles where the Milky Way picture may show (drawn with
// sun/Sky, which reads the picture per pixel) and those where every texel the read could reach is
// black (sun/SkyPlain: the same colours without the read, so the same pixels). A software
// rasteriser spends about a third of its frame on that read, and the picture is black over most
// of the sky. The split follows the sky's turning (SetFrame) and each camera's scale: how many
// texels one pixel spans decides which mipmap levels the filtered read takes, and so how far
// round its coordinate it reaches.

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace skydome {

// Which texels of a picture are lit (red above 0), by cells of 8 × 8 texels, for quick
// questions over rectangles.
class LitMask {
public:
    LitMask() = default;
    // `rgba`: rows of 4 bytes a texel, row 0 at texture coordinate v 0.
    LitMask(const std::uint8_t* rgba, int width, int height);
    bool known() const { return width_ > 0 && height_ > 0; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Whether a texel in [x0, x1] × [y0, y1] (inclusive; past an edge the picture repeats) may be
    // lit: exact to the cell, so true when a lit texel shares a cell with the rectangle.
    bool AnyLit(long x0, long y0, long x1, long y1) const;

private:
    static constexpr int kCell = 8;
    bool AnyLitCells(int c0, int r0, int c1, int r1) const;  // cell ranges inside the grid
    int width_ = 0, height_ = 0, cols_ = 0, rows_ = 0;
    std::vector<std::uint32_t> sum_;  // lit cells above and left of each corner, (cols_ + 1) × (rows_ + 1)
};

// The Milky Way picture's coordinates of a direction in its frame (J2000 equatorial), as sun/Sky
// works them out per vertex: u in [0, 1) from the right ascension, v in [0, 1] from the declination.
glm::vec2 PictureUv(glm::vec3 equatorial);

// Whether the shader's read of the picture (trilinear, repeating) can meet a lit texel anywhere
// inside a dome triangle whose vertices have the picture coordinates `uv`. `minHeight` is the
// triangle's smallest height as seen from the camera (radians), `pixelsPerRadian` the view's
// scale at its centre (the smallest anywhere on a perspective view). Errs towards true.
bool MayShowMilkyWay(const LitMask& mask, const glm::vec2 uv[3], float minHeight, float pixelsPerRadian);

// The dome's triangles split in two meshes of their own vertices.
class Split {
public:
    // `vertices` and `triangles` are the whole dome's; `pictureShown` false: the shader never
    // reads the picture (no picture), so every triangle is plain.
    Split(std::vector<glm::vec3> vertices, std::vector<std::uint32_t> triangles, LitMask mask,
          bool pictureShown);
    // The picture's frame: scene direction to J2000 equatorial, as the shader's uniform.
    void SetFrame(const glm::mat3& equatorialFromWorld);
    // Brings both parts up to date for a camera before it draws them.
    void Refresh(const engine::DrawContext& ctx, const glm::mat4& localToWorld);
    engine::Mesh* mesh(bool milkyWay) const { return (milkyWay ? milky_ : plain_).get(); }
    const engine::Bounds& bounds() const { return bounds_; }
    // Triangles in each part at the last refresh (for tests and benchmarks).
    size_t triangleCount(bool milkyWay) const { return milkyWay ? milkyCount_ : plainCount_; }
    // Off: every triangle reads the picture, as one dome would (for comparing the two).
    void SetSplitting(bool on) {
        splitting_ = on;
        uvStale_ = true;
    }

private:
    void Rebuild(float pixelsPerRadian);

    std::vector<glm::vec3> vertices_;
    std::vector<std::uint32_t> triangles_;
    LitMask mask_;
    bool pictureShown_ = true;
    engine::Bounds bounds_;
    engine::Ref<engine::Mesh> milky_, plain_;
    glm::mat3 frame_{1.0f};
    bool frameSet_ = false, uvStale_ = true, split_ = false, built_ = false, splitting_ = true;
    glm::mat4 localToWorld_{0.0f};
    glm::vec3 cameraPosition_{0.0f};
    std::vector<glm::vec3> dirs_;   // unit, from the camera, per vertex
    std::vector<glm::vec2> uv_;     // per vertex
    std::vector<float> heights_;    // per triangle
    float pixelsPerRadian_ = 0.0f;  // the scale the split holds for, and for any larger one
    size_t milkyCount_ = 0, plainCount_ = 0;
};

}  // namespace skydome

// One part of the sky dome: draws its part's mesh with its material. The plain part takes the
// Milky Way part's material values (`valuesFrom`) before each camera draws it.
class SkyDomePart : public engine::Behaviour<SkyDomePart, engine::Renderer> {
public:
    std::shared_ptr<skydome::Split> split;
    bool milkyWay = true;
    engine::Ref<engine::Material> valuesFrom;

    engine::Bounds worldBounds(bool& hasBounds) const override;
    bool PrepareForCamera(const engine::DrawContext& ctx) override;
    void DrawGeometry(const engine::DrawContext& ctx) override;
};
