#pragma once
// High-definition stars: every catalogue star's scene position computed once at start,
// on the GPU where compute shaders exist and on the CPU otherwise with the same result,
// then drawn as sized, coloured sprites turned with the sky by "_RotationMatrix".

#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "app/base/Singleton.h"
#include "engine/core/Object.h"

namespace engine {
class Material;
class ComputeShader;
class ComputeBuffer;
class CommandBuffer;
class Camera;
class Mesh;
class Renderer;
struct DrawContext;
}  // namespace engine

struct HdStarTriple {
    std::vector<glm::vec3> positions;  // star-sphere frame, radius SphereRadius
    std::vector<float> sizes;          // 1 - 0.04 (m + 5), clamped to [0, 1]
    std::vector<glm::vec4> colors;     // from B-V
};

namespace skyfade {
struct Sky;
}

class HdStarManager : public Singleton<HdStarManager> {
public:
    // raDec: (ra hours, dec degrees) per star, J2000. Laid out for the observer frame's start
    // time and place (the frame the sky's rotation carries to the present).
    HdStarTriple CalculateStarPositions(const std::vector<glm::vec2>& raDec,
                                        const std::vector<float>& magnitudes, const std::vector<float>& bv);

    // Size of one star sprite from its magnitude: 1 brighter than -5, 0 at 20 and fainter.
    static float SizeByMagnitude(float magnitude);
    static int GroupCount(int count);  // thread groups of 64, at least one
    // The faintest magnitude the draw shows at a projection's [1][1] element: fainter stars
    // fade below the draw's alpha threshold (with a margin of kLimitMargin).
    static float VisibleMagnitudeLimit(float projectionYY);
    // The draw's own fade (alpha of the star's core, 0..1) for a magnitude and projection.
    static float DrawnIntensity(float magnitude, float projectionYY);
    static constexpr float kDrawnAlphaMin = 0.004f;  // the draw skips stars below this
    static constexpr float kLimitMargin = 0.3f;      // magnitudes; also covers a frame's zoom lag
    // Stars at least this bright are drawn as quads (their glow may reach past the screen's
    // edge); fainter ones as single points, a few pixels wide.
    static constexpr float kQuadMagnitude = 6.5f;

    // The draw material ("_RotationMatrix", "_Alpha"), made on first use.
    engine::Ref<engine::Material> hd_material;
    engine::Material* Material();
    // The placement kernel ("sky/HdStarPositions"), found once; null without compute shaders.
    engine::ComputeShader* PositionKernel();
    // The layer's part of the sky's fade (added with the draw material): the stars' alpha, and
    // the draws fitted to the view and to the bodies' visibility.
    void ApplySkyFade(const skyfade::Sky& sky);
    // The same draw for the faint stars as points (a copy of hd_material made at set-up).
    engine::Ref<engine::Material> hd_pointMaterial;
    // Sets a property on both draw materials.
    void SetFloat(const char* name, float v);
    void SetMatrix(const char* name, const glm::mat4& m);
    engine::Ref<engine::ComputeShader> computeShader;
    bool forceCpu = false;      // tests: take the CPU path even where the GPU could run
    bool lastRunOnGpu = false;  // where the last pass ran

private:
    friend class Singleton<HdStarManager>;
    HdStarManager() = default;
    uint64_t fadeId_ = 0;
    bool RunOnGpu(const std::vector<glm::vec2>& raDec, const std::vector<float>& magnitudes,
                  const std::vector<glm::vec4>& colors, const glm::dmat3& m, std::vector<glm::vec3>& out);
};

// Keeps the HD star buffers and draws them every frame after the transparent objects, with
// the planets, the Moon and the ground drawn again over them. The buffers hold the quads first,
// then the points; each of the two is ordered by piece of sky (hdstars::SkyCell), brightest
// first within a piece, so that a frame draws only the pieces its view meets and, of each, the
// stars its field of view can show.
class C_StarPositionCalculator : public Singleton<C_StarPositionCalculator> {
public:
    void Start(const HdStarTriple& triple);
    int StarCount() const { return _actualStarCount; }
    // Stars the magnitude cut keeps for the present field of view (in every piece of sky), and
    // the stars drawn as quads.
    int DrawnCount() const { return drawnCount_; }
    int QuadCount() const { return quadCount_; }
    // Sizes in the buffers' order.
    const std::vector<float>& SortedSizes() const { return sortedSizes_; }
    // One piece of sky of the draw: its stars' ranges in the buffers (0 the quads, 1 the points)
    // and, of each, how many the magnitude cut keeps (the brightest, at the range's start).
    struct Chunk {
        glm::vec3 centre{0.0f};  // star-sphere frame; every star of the piece within `radius`
        float radius = 0.0f;
        int begin[2]{}, end[2]{}, shown[2]{};
    };
    const std::vector<Chunk>& Chunks() const { return chunks_; }
    // The stars' positions in the buffers' order, read back from the GPU (tests).
    std::vector<glm::vec3> DrawPositions() const;
    // The vertex ranges (first, count) of one of the two draws (0 quads, 1 points) whose stars
    // the view of `ctx` may show, neighbours joined. `rotation` is the draw's "_RotationMatrix".
    void VisibleRanges(const engine::DrawContext& ctx, const glm::mat4& rotation, int draw,
                       std::vector<glm::ivec2>& out) const;
    // Fits the draw to the camera's present field of view (on every sky-time update, with the
    // layer's fade).
    void UpdateVisible();
    // The ground renderer to draw over the stars (the atmosphere layer sets it).
    std::function<engine::Renderer*()> groundRenderer;
    void Teardown();
    // Re-issues the draws of the bodies and the ground over the stars for their present
    // visibility (on every sky-time update, with the layer's fade).
    void RefreshBodyDraws();
    // Takes the star draw off the camera or puts it back (the bodies' draws stay).
    void SetDrawn(bool on);

private:
    friend class Singleton<C_StarPositionCalculator>;
    C_StarPositionCalculator() = default;
    void InitializeRenderer();
    void AddBodyDraw(engine::Renderer* r);
    void IssueStarDraws();
    struct BodyDraw {
        engine::Ref<engine::Renderer> renderer;
        engine::Ref<engine::CommandBuffer> cmd;
    };
    std::vector<BodyDraw> bodyDraws_;
    int _actualStarCount = 0;
    int drawnCount_ = 0, quadCount_ = 0;
    std::vector<float> sortedSizes_;
    std::vector<Chunk> chunks_;
    float shownLimit_ = -1.0f;  // the sprite size the shown counts were cut at
    std::shared_ptr<engine::ComputeBuffer> _starBuffer, _sizeBuffer, _colorBuffer;
    engine::Ref<engine::Mesh> mesh_;  // without storage buffers: one quad per star
    engine::Ref<engine::CommandBuffer> _commandBuffer;
    engine::Ref<engine::Camera> _camera;
    bool procedural_ = false;
};
