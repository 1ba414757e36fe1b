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
// across it. Positions are world positions when useWorldSpace, else local to the object.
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
    std::vector<glm::vec3> positions_;
    std::unique_ptr<Mesh> strip_;
};

}  // namespace engine
