#pragma once
#include <memory>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/Renderer.h"

namespace engine {

// A polyline drawn as a camera-facing strip of triangles (the core profile has no wide lines).
// Width is in world units, interpolated from startWidth to endWidth along the line; colours
// likewise, passed as vertex colours (a_color); a_uv.x runs 0..1 along the line, a_uv.y 0..1
// across it. Positions are world positions when useWorldSpace, else local to the object. The
// strip is drawn where the object's matrices place it (Mesh::DrawInView: only its parts in view).
class LineRenderer : public Behaviour<LineRenderer, Renderer> {
public:
    LineRenderer() = default;
    LineRenderer(const LineRenderer& other);

    int positionCount() const { return static_cast<int>(positions_.size()); }
    void SetPositionCount(int n);
    void SetPosition(int index, const glm::vec3& p);
    glm::vec3 GetPosition(int index) const;
    void SetPositions(std::vector<glm::vec3> positions) { positions_ = std::move(positions); }
    const std::vector<glm::vec3>& positions() const { return positions_; }

    float startWidth = 1.0f;
    float endWidth = 1.0f;
    float widthMultiplier = 1.0f;
    glm::vec4 startColor{1.0f};
    glm::vec4 endColor{1.0f};
    bool useWorldSpace = true;
    bool loop = false;

    Bounds worldBounds(bool& hasBounds) const override;
    glm::mat4 localToWorld() const override;
    bool PrepareForCamera(const DrawContext& ctx) override;
    void DrawGeometry(const DrawContext& ctx) override;

    // The strip last built (for tests).
    const Mesh* stripMesh() const { return strip_.get(); }

private:
    // What the strip was built from: it faces the camera, so it is kept while the camera stands
    // where it stood in the line's own space (a sky turning round the observer moves neither).
    struct Built {
        std::vector<glm::vec3> positions;
        glm::vec3 camera{0.0f};  // in the line's space (a direction for an orthographic camera)
        glm::mat3 metric{1.0f};  // the line's world matrix's own lengths and angles
        float startWidth = 0, endWidth = 0, widthMultiplier = 0;
        glm::vec4 startColor{0.0f}, endColor{0.0f};
        bool loop = false, useWorldSpace = false, orthographic = false;
        float reach = 0;  // the longest of the positions
    };
    bool StripStillFits(const glm::vec3& camera, const glm::mat3& metric, bool orthographic) const;

    std::vector<glm::vec3> positions_;
    std::unique_ptr<Mesh> strip_;
    std::unique_ptr<Built> built_;
};

}  // namespace engine
