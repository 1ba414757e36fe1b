#pragma once
// High-definition stars: every catalogue star's scene position computed once at start,
// on the GPU where compute shaders exist and on the CPU otherwise with the same result,
// then drawn as sized, coloured sprites turned with the sky by "_RotationMatrix".

#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "app/Singleton.h"
#include "engine/core/Object.h"

namespace engine {
class Material;
class ComputeShader;
class ComputeBuffer;
class CommandBuffer;
class Camera;
class Mesh;
class Renderer;
}  // namespace engine

struct HdStarTriple {
    std::vector<glm::vec3> positions;  // star-sphere frame, radius SphereRadius
    std::vector<float> sizes;          // 1 - 0.04 (m + 5), clamped to [0, 1]
    std::vector<glm::vec4> colors;     // from B-V
};

class HdStarManager : public Singleton<HdStarManager> {
public:
    // raDec: (ra hours, dec degrees) per star, J2000. Laid out for the observer frame's start
    // time and place (the frame the sky's rotation carries to the present).
    HdStarTriple CalculateStarPositions(const std::vector<glm::vec2>& raDec, const std::vector<float>& magnitudes,
                                        const std::vector<float>& bv);

    // Size of one star sprite from its magnitude: 1 brighter than -5, 0 at 20 and fainter.
    static float SizeByMagnitude(float magnitude);
    static int GroupCount(int count);  // thread groups of 64, at least one

    // The draw material ("_RotationMatrix", "_Alpha"), made on first use.
    engine::Ref<engine::Material> hd_material;
    engine::Material* Material();
    engine::Ref<engine::ComputeShader> computeShader;
    bool forceCpu = false;      // tests: take the CPU path even where the GPU could run
    bool lastRunOnGpu = false;  // where the last pass ran

private:
    friend class Singleton<HdStarManager>;
    HdStarManager() = default;
    bool RunOnGpu(const std::vector<glm::vec2>& raDec, const std::vector<float>& magnitudes,
                  const std::vector<glm::vec4>& colors, const glm::dmat3& m, std::vector<glm::vec3>& out);
};

// Keeps the HD star buffers and draws them every frame after the transparent objects, with
// the planets, the Moon and the ground drawn again over them.
class C_StarPositionCalculator : public Singleton<C_StarPositionCalculator> {
public:
    void Start(const HdStarTriple& triple);
    int StarCount() const { return _actualStarCount; }
    // The ground renderer to draw over the stars (the atmosphere layer sets it).
    std::function<engine::Renderer*()> groundRenderer;
    void Teardown();
    // Re-issues the draws of the bodies and the ground over the stars for their present
    // visibility (the star field calls it on every sky-time update).
    void RefreshBodyDraws();
    // Takes the star draw off the camera or puts it back (the bodies' draws stay).
    void SetDrawn(bool on);

private:
    friend class Singleton<C_StarPositionCalculator>;
    C_StarPositionCalculator() = default;
    void InitializeRenderer();
    void AddBodyDraw(engine::Renderer* r);
    struct BodyDraw {
        engine::Ref<engine::Renderer> renderer;
        engine::Ref<engine::CommandBuffer> cmd;
    };
    std::vector<BodyDraw> _bodyDraws;
    int _actualStarCount = 0;
    std::shared_ptr<engine::ComputeBuffer> _starBuffer, _sizeBuffer, _colorBuffer;
    engine::Ref<engine::Mesh> _mesh;  // without storage buffers: one quad per star
    engine::Ref<engine::CommandBuffer> _commandBuffer;
    engine::Ref<engine::Camera> _camera;
    bool _procedural = false;
};
