#pragma once
// The star field: one scene object per catalogue star, the one list of every star-like
// record of the sky, the star sphere's turn with the sky time, the fade of stars by
// daylight and zoom, and the ordered start-up chain of the sky's late layers.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "app/Singleton.h"
#include "sky/SceneRecords.h"

class StarManager : public Singleton<StarManager> {
public:
    void Start();
    void Update() {}

    StarObject* myStar = nullptr;
    StarObject* myStarAdd = nullptr;

    engine::MeshRenderer* starPrefab = nullptr;       // "Models/Star4"
    engine::MeshRenderer* cometPrefab = nullptr;      // "Models/Comet"
    engine::MeshRenderer* satellitePrefab = nullptr;  // "Models/Satellite"

    engine::GameObject* StarsParent = nullptr;        // "Stars"
    engine::Transform* StarsParentsTrans = nullptr;
    engine::Transform* StarsParentsTrans2 = nullptr;  // "Stars/StarsRoot"
    engine::Transform* SatellitesParentsTrans = nullptr;             // "Stars/Satellites"
    engine::Transform* ConstellationTexturesParentsTrans = nullptr;  // "Stars/ConstellationTextures"

    // Every star-like record; sorted by magnitude (brightest first) after set-up.
    std::vector<StarObject*> Stars;
    std::vector<StarObject*> StarsAdd;  // user-named stars
    std::vector<StarObject*> StarsHD;

    engine::GameObject* polaris = nullptr;
    glm::vec3 polarisVec{0};

    // Star sphere's present rotation; all zeros until the first sky-time update.
    glm::mat4 rotationMatrix{0.0f};

    static inline bool InitStarHDStateFinish = false;
    static inline bool ChangeLDFinish = false;
    static inline bool UserStarFinish = false;
    static inline bool SatelliteInitFinish = false;

    void SetupStars();
    StarObject* InstantiateStar(float raHours, float decDeg, float magnitude, const std::string& name,
                                const std::string& id, const Game::DataConstellation* data, bool isAddStar,
                                const std::string& starDesc, bool isMyStar, const std::string& constellation);
    StarObject* InstantiateStarAdd(int id, float raHours, float decDeg, const std::string& name,
                                   const std::string& starDesc, float magnitude, bool isMyStar,
                                   const std::string& constellation);
    StarObject* InstantiateStarAdd_Texture(engine::GameObject* obj, int starId, int data_id, float raHours,
                                           float decDeg, const std::string& name, const std::string& starDesc,
                                           float magnitude, bool isMyStar, const std::string& constellation,
                                           const std::string& textureName);
    void RemoveAddStars();
    void LoadMyStar(int starId);  // asynchronous; returns at once
    void ClearCustomStar() {}

    // Scene position (sky frame, radius SphereRadius) of a sky point at the present UTC time.
    glm::vec3 GetPosByRaDec(double raHours, double decDeg, float distance2 = 0) const;
    glm::vec3 GetPosByVec(glm::vec3 vec) const;    // star-sphere direction -> scene direction now
    glm::vec3 GetStaticVec(glm::vec3 v) const;
    glm::vec3 GetCurrentStarPosition(glm::vec3 p) const;
    glm::vec3 GetOriginalStarPosition(glm::vec3 p) const;

    void SetTimeUpdate();
    void InitStarHDState();
    void InitHipStar();
    void AddLightingStar(StarObject* obj);
    engine::Transform* GetPolaris() const;

    // Outside steps of the start-up chain, filled by their owners. An unset hook (or one
    // whose flag never comes within its limit) is logged and the chain goes on.
    struct ChainHooks {
        std::function<int()> gpuState;         // system settings' GPU state: 0 unknown, 2 blocked
        std::function<void()> fetchUserStars;  // sets UserStarFinish when done
        std::function<void()> initSatellites;  // sets SatelliteInitFinish when done
        std::function<bool()> clientInitSucceed;
    };
    ChainHooks hooks;

    // Star size and label size from the magnitude (also used by the minor bodies).
    static float ScaleByMagnitude(float magnitude);
    static float FontSizeByMagnitude(float magnitude);
    // Star alpha by daylight (d = dot(light forward, down)) and field of view (degrees).
    static float StarAlpha(float sunDot, float viewDeg, bool milkyWay);

private:
    friend class Singleton<StarManager>;
    StarManager() = default;
    void InitStarWait();
};
