#pragma once
// Constellations: one scene object per constellation with its line segments (hidden until
// the name-label service grows them) and, where there is artwork, a picture registered on
// three sky points.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include <functional>

#include "app/base/Singleton.h"
#include "engine/core/Object.h"
#include "sky/SceneRecords.h"

namespace engine {
class LineRenderer;
}

class ConstellationLine : public Singleton<ConstellationLine> {
public:
    void Start();
    void Update() {}

    engine::Ref<engine::GameObject> ConstellationParent;        // "Stars/StarsRoot/ConstellationParent"
    engine::Ref<engine::LineRenderer> ConstellationLinePrefab;  // "Models/Line"
    // One per table row, in table order. Positions (pos, lines, pictures) are in the star
    // sphere's own frame: the constellations turn with "Stars".
    std::vector<ConstellationObject*> Stars;

    // Name of the constellation whose present label point is nearest to `pos` (scene);
    // empty optional with no constellations.
    std::optional<std::string> GetConstellationNameByPos(glm::vec3 pos) const;
    void SetHighlight(ConstellationObject* co);
    void RestoreHighlight();
    template <typename T>
    void TimeUpdate(const T&) {}

private:
    friend class Singleton<ConstellationLine>;
    ConstellationLine() = default;
    void Setup();
    std::vector<std::unique_ptr<ConstellationObject>> owned_;
};

class ConstellationTexturePos : public Singleton<ConstellationTexturePos> {
public:
    // The registered picture of a table file name, or null (no row, no art installed).
    engine::GameObject* LoadTextureByName(const std::string& fileName);
    // Places the quad at the sky points' centre with a mesh that lands the three image
    // points (pixels from the top-left) on the three sky points (parent's frame).
    void PositionTextureOnThreePoints(engine::GameObject* quad, const std::array<glm::vec2, 3>& imagePoints,
                                      const std::array<glm::vec3, 3>& worldPoints, glm::vec2 textureSize);
    // Mesh vertices (relative to the picture's centre) for the texture corners
    // (0,0), (1,0), (1,1), (0,1) so that three image points land on three sky points.
    static std::array<glm::vec3, 4> FullTextureCorners(const std::array<glm::vec2, 3>& uv,
                                                       const std::array<glm::vec3, 3>& v);
    static glm::vec3 InterpolatePosition(glm::vec2 targetUV, const std::array<glm::vec2, 3>& uvPoints,
                                         const std::array<glm::vec3, 3>& positions);
    static bool Matrix4x4Inverse(const glm::mat4& m, glm::mat4& inverse);
    static void LogDegenerate();  // "the registration triangle is degenerate"

private:
    friend class Singleton<ConstellationTexturePos>;
    ConstellationTexturePos() = default;
};

class ConstellationClick : public Singleton<ConstellationClick> {
public:
    ConstellationObject* currentSelectConstellation = nullptr;
    std::function<void(ConstellationObject*)> showInfo;  // the information page shows it
    void EntryConstellation(ConstellationObject* co);
    void ExitConstellation();

private:
    friend class Singleton<ConstellationClick>;
    ConstellationClick() = default;
};
