#pragma once
// Man-made satellites in the sky: element sets from the server, one pictured object per set
// under "Stars/Satellites" (in the star field's list, so picking, search and labels treat
// them as stars), moved along their SGP4 orbits while the view is zoomed in or a page is open.
//
// Places: a satellite's object stands at its topocentric altitude and azimuth for the
// observer (scene frame), at SphereRadius + 25, whatever turn its parent has.

#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "app/base/Singleton.h"
#include "astro/AstroTypes.h"
#include "astro/DateTime.h"
#include "engine/core/Object.h"
#include "engine/task/Task.h"
#include "sky/SceneRecords.h"

namespace engine {
class GameObject;
class MeshRenderer;
}  // namespace engine

class SatelliteDataParser {
public:
    // The categories in the order they are read, and their Chinese names for the log.
    static constexpr const char* kCategories[] = {"habo", "kjz", "beidou", "gps", "jd"};
    // The element sets of an answer, the first of each category first; an unreadable answer
    // gives an empty list (logged), another `code` or no `data` an empty list (not logged).
    // A set that cannot be read as one is logged and left out; the others follow.
    static std::vector<SatelliteData> ParseFromJson(const std::string& jsonData);
};

class SatelliteManager : public Singleton<SatelliteManager> {
public:
    static constexpr float kMagnitude = 11;
    static constexpr float kMaxUpdateHalfView = 5;  // degrees: narrower views move them every frame

    // Asks the server for the element sets; their arrival sets everything up.
    void Init();
    // The steps of the answer's arrival, in order (callable directly).
    void InitializeSatelliteData(const std::string& jsonData);
    void CreateSatelliteObjects();
    void InitSatelliteHDState();
    void UpdateSatellitePositions();

    // The copy of the satellite template with its picture, and the picture's name.
    engine::GameObject* GetStarPrefab(const SatelliteData& co);
    StarObject* InstantiateStar(glm::vec3 pos, float magnitude, const std::string& starType,
                                const std::string& name, int infoId, engine::GameObject* obj,
                                const std::string& satelliteType, int uuid);
    // The scene position of a set at a UTC time for the observer; none when the set gives no
    // orbit (unreadable EPOCH, no propagation), with the reason in *error.
    static std::optional<glm::vec3> ScenePosition(const SatelliteData& s, DateTime utc,
                                                  std::string* error = nullptr);

    void SetBlackBGAlpha(float alpha);
    void SetStarYCheck(bool bIsEnable);
    void SetBlueMask(float v);

    const std::vector<StarObject*>& Stars() const { return starObjects; }

    std::vector<SatelliteData> satellites;
    std::vector<StarObject*> starObjects;  // index i belongs to satellites[i]
    std::vector<engine::MeshRenderer*> blackBG_meshRenderers;
    static inline bool IsInit = false;
    // Why the last request brought no element sets (no server, transport or HTTP error); empty
    // while it is pending or after it was answered.
    static inline std::string initFailure;
    int updateCount = 0;  // passes of UpdateSatellitePositions

    // Whether the information page is shown (the satellites keep moving while it is).
    std::function<bool()> pageVisible;

private:
    friend class Singleton<SatelliteManager>;
    SatelliteManager() = default;
    engine::Task<> UpdateLoop();
    bool loopStarted_ = false;
    uint64_t fadeId_ = 0;
    std::vector<std::unique_ptr<StarObject>> owned_;
};
