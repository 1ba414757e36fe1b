#pragma once
// Minor bodies: the comets and asteroids of "ssystem_minor.ini" as star-like objects of the
// star field (records in StarManager::Stars, objects under "Stars/StarsRoot"), with a picture
// on a black background where a section names one, and the switches of those pictures.
//
// One sky time: the bodies are placed for the observer frame's sky time and follow it. Under
// the turning star sphere they keep their place among the stars between re-placements; a
// re-placement runs once the sky time has moved on by kReplaceMinutes, spread over frames.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "app/base/Singleton.h"
#include "astro/DateTime.h"
#include "data/CelestialIniParser.h"
#include "engine/core/Object.h"
#include "sky/SceneRecords.h"

namespace engine {
class GameObject;
class MeshRenderer;
}  // namespace engine

class CelestialManager : public Singleton<CelestialManager> {
public:
    void Start() {}
    void Update() {}

    std::vector<engine::Ref<engine::MeshRenderer>> blackBG_meshRenderers;
    std::vector<StarObject*> moonObjects;

    // Creates every body (appending to StarManager::Stars) and starts following the sky time.
    void Init();
    // The object for a section and the name of its picture (empty when none); null object when
    // the picture is missing (logged).
    std::pair<engine::GameObject*, std::string> GetStarPrefab(const CelestialObject& co);
    StarObject* InstantiateStar(const std::string& hdTexName, glm::vec3 pos, float _magnitude,
                                const std::string& _starType, const std::string& _name,
                                const std::string& _desc_test, int _desc_id, engine::GameObject* obj,
                                int uuid, const CelestialObject* celestialObject);
    void SetBlackBGAlpha(float alpha);
    void SetStarYCheck(bool bIsEnable);
    void SetBlueMask(float v);

    // Scene position (radius SphereRadius + 25) of a section's body for a UTC time; false when
    // the orbit gives no place.
    static bool BodyPosition(const CelestialObject& co, DateTime utc, glm::vec3& scenePos,
                             PlanetPosData& data);
    static float SizeMagnitude(const std::string& starType, float magnitude);

    // Re-places the bodies whose turn it is (called on the observer frame's per-frame event).
    void FollowSkyTime();
    static constexpr double kReplaceMinutes = 10.0;
    static constexpr int kBodiesPerFrame = 48;
    DateTime placedAt{};  // sky time of the last full placement round's start

    struct Body {
        StarObject* record = nullptr;
        CelestialObject section;
    };
    const std::vector<Body>& bodies() const { return bodies_; }

private:
    friend class Singleton<CelestialManager>;
    CelestialManager() = default;
    void Place(Body& b, DateTime utc);
    std::vector<std::unique_ptr<StarObject>> owned_;
    std::vector<Body> bodies_;
    uint64_t fadeId_ = 0;
    size_t cursor_ = 0;          // next body of a running placement round; bodies_.size() when idle
    uint64_t mainUpdateId_ = 0;  // SkyClock::MainUpdate
};
