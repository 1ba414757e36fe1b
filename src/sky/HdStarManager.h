#pragma once
// High-definition stars: every catalogue star's scene position computed once at start,
// on the GPU where compute shaders exist and on the CPU otherwise with the same result,
// then drawn as sized, coloured point sprites turned with the sky by "_RotationMatrix".

#include <vector>

#include <glm/glm.hpp>

#include "app/Singleton.h"

struct HdStarTriple {
    std::vector<glm::vec3> positions;  // sky frame at set-up, radius SphereRadius
    std::vector<float> sizes;
    std::vector<glm::vec4> colors;
};

class HdStarManager : public Singleton<HdStarManager> {
public:
    // raDec: (ra hours, dec degrees) per star. Time is the present UTC, place the observer's.
    HdStarTriple CalculateStarPositions(const std::vector<glm::vec2>& raDec, const std::vector<float>& magnitudes,
                                        const std::vector<float>& bv);

    // Size of one star sprite from its magnitude: 1 brighter than -5, 0 at 20 and fainter.
    static float SizeByMagnitude(float magnitude);
    static int GroupCount(int count);  // thread groups of 64

private:
    friend class Singleton<HdStarManager>;
    HdStarManager() = default;
};

// Keeps the HD star buffers and draws them every frame after the transparent objects.
class C_StarPositionCalculator : public Singleton<C_StarPositionCalculator> {
public:
    void Start(const HdStarTriple& triple);
    int StarCount() const { return _actualStarCount; }

private:
    friend class Singleton<C_StarPositionCalculator>;
    C_StarPositionCalculator() = default;
    void InitializeRenderer();
    int _actualStarCount = 0;
};
