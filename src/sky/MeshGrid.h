#pragma once
// Coordinate grids on a sphere just inside the sky sphere, in four density levels that
// appear as the view narrows; upright (horizon) or on the earth axis (equatorial).

#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "app/base/Singleton.h"
#include "astro/DateTime.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class LineRenderer;
}  // namespace engine

class MeshGrid : public Singleton<MeshGrid> {
public:
    enum class GridStatus { EquatorialCoordinate = 0, HorizonCoordinate = 1, Hide = 2 };

    void Start();
    void Update();

    void SetStatus(GridStatus status);
    GridStatus GetStatus() const { return MeshStatus; }
    GridStatus GetPreStatus() const { return PreMeshStatus; }

    GridStatus MeshStatus = GridStatus::Hide;
    GridStatus PreMeshStatus = GridStatus::HorizonCoordinate;
    bool GridActive = true;

    // (cos az cos alt, sin alt, sin az cos alt) * radius, degrees.
    static glm::vec3 GetPosition(float azimuthDeg, float altitudeDeg, float radius);
    static glm::vec2 GetAngle(glm::vec3 position);  // (azimuth 0..360, altitude) degrees
    static int LevelOf(int degrees);                // 1..4
    // Which of lv2..lv4 are on at this field of view (lv1 always).
    static int VisibleLevels(float viewDeg);
    engine::GameObject* Root() const;
    engine::GameObject* Level(int i) const;  // 0..3

private:
    friend class Singleton<MeshGrid>;
    MeshGrid() = default;
    void UpdateLevel();
    void GenerateLines();
    static glm::quat EquatorialFrame();
    engine::Ref<engine::LineRenderer> linePrefab;  // "Models/GridLine"
    engine::Ref<engine::GameObject> root;          // "grid_root"
    engine::Ref<engine::GameObject> lv[4];
    std::vector<engine::Ref<engine::LineRenderer>> lineRenderers;
    DateTime m_time;
    float curView = -1;
    bool initFinish = false;
    float m_latitude = 0, m_longitude = 0;
    glm::quat m_equatorialCoordinateUp{1, 0, 0, 0};
};
