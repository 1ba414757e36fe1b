#pragma once
// The star field: one scene object per catalogue star, the one list of every star-like
// record of the sky, the star sphere's turn with the sky time, the fade of stars by
// daylight and zoom, and the ordered start-up chain of the sky's late layers.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "app/base/Singleton.h"
#include "engine/core/Object.h"
#include "engine/task/Task.h"
#include "sky/SceneRecords.h"

namespace engine {
class InstanceGroup;
class Material;
}  // namespace engine

class StarManager : public Singleton<StarManager> {
public:
    void Start();
    void Update() {}

    StarObject* myStar = nullptr;
    StarObject* myStarAdd = nullptr;
    int myStarGeneration = 0;  // counts ForgetMyStar calls

    engine::Ref<engine::MeshRenderer> starPrefab;       // "Models/Star4"
    engine::Ref<engine::MeshRenderer> cometPrefab;      // "Models/Comet"
    engine::Ref<engine::MeshRenderer> satellitePrefab;  // "Models/Satellite"
    // The shared materials of the star and comet templates ("_Alpha" follows daylight).
    engine::Ref<engine::Material> starMaterial;
    engine::Ref<engine::Material> cometMaterial;

    engine::Ref<engine::GameObject> StarsParent;  // "Stars": turns with the sky time
    engine::Ref<engine::Transform> StarsParentsTrans;
    engine::Ref<engine::Transform> StarsParentsTrans2;                 // "Stars/StarsRoot"
    engine::Ref<engine::Transform> SatellitesParentsTrans;             // "Stars/Satellites"
    engine::Ref<engine::Transform> ConstellationTexturesParentsTrans;  // "Stars/ConstellationTextures"
    // The catalogue stars' renderers, drawn as one by the group on "Stars/StarsRoot" (a star
    // given its own material or deactivated draws alone); null without the star template.
    engine::Ref<engine::InstanceGroup> catalogueStars;

    // Every star-like record; sorted by magnitude (brightest first) after set-up.
    std::vector<StarObject*> Stars;
    std::vector<StarObject*> StarsAdd;  // user-named stars
    std::vector<StarObject*> StarsHD;
    // Resource paths of the large and small pictures of the records in StarsHD.
    std::map<StarObject*, std::string> m_HD, m_LD;

    engine::Ref<engine::GameObject> polaris;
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
    // The account's own star forgotten at a log-out: the one placed for the account leaves the
    // sky, and a LoadMyStar still waiting places nothing.
    void ForgetMyStar();
    void ClearCustomStar() {}

    // Scene position (sky frame, radius SphereRadius) of a sky point at the present UTC time.
    glm::vec3 GetPosByRaDec(double raHours, double decDeg, float distance2 = 0) const;
    glm::vec3 GetPosByVec(glm::vec3 vec) const;  // star-sphere direction -> scene direction now
    glm::vec3 GetStaticVec(glm::vec3 v) const;
    glm::vec3 GetCurrentStarPosition(glm::vec3 p) const;
    glm::vec3 GetOriginalStarPosition(glm::vec3 p) const;

    // The sky-time update: turns the star sphere, works out the sky's fade and publishes it
    // (sky/SkyFade.h), applying the stars' own.
    void SetTimeUpdate();
    void InitStarHDState();
    void InitHipStar();
    void AddLightingStar(StarObject* obj);
    engine::Transform* GetPolaris() const;

    // The account's own star record, as LoadMyStar reads it.
    struct AccountStar {
        float ra = 0, dec = 0;  // hours, degrees
        std::string starName, starDesc, constellation, mag;
    };
    // Neighbours the star field calls, filled by their owners at start-up. An unset hook
    // means the neighbour is absent: the step is logged and skipped. A chain step whose flag
    // does not come within stepLimitSeconds is logged and the chain goes on.
    struct ChainHooks {
        std::function<int()> gpuState;  // system settings' GPU state: 0 unknown, 2 blocked
        // Why the system settings will not come (their request failed); empty while they may.
        std::function<std::string()> settingsFailure;
        std::function<void()> fetchUserStars;  // sets UserStarFinish when done
        std::function<void()> initSatellites;  // sets SatelliteInitFinish when done
        // Why the satellites will not come (their request failed); empty while they may.
        std::function<std::string()> satellitesFailure;
        std::function<bool()> clientInitSucceed;
        std::function<bool()> entryGone;          // the app's entry object is gone (the sky's loops end)
        std::function<glm::vec3()> lightForward;  // the directional light's forward (the Sun's light)
        std::function<std::optional<AccountStar>()> accountStar;
    };
    ChainHooks hooks;
    static inline double stepLimitSeconds = 20.0;  // real seconds a chain step may take
    bool chainFinished = false;                    // the start-up chain has run to its end

    // Star size and label size from the magnitude (also used by the minor bodies).
    static float ScaleByMagnitude(float magnitude);
    static float FontSizeByMagnitude(float magnitude);
    // Star alpha by daylight (d = dot(light forward, down)) and field of view (degrees).
    static float StarAlpha(float sunDot, float viewDeg, bool milkyWay);
    // Waits for a chain step's flag for at most `limitSeconds` (real), or until `failure` (when
    // set) gives a reason; logs one line unless the flag came.
    static engine::Task<> WaitStep(const bool& flag, double limitSeconds, const char* what,
                                   std::function<std::string()> failure = {});

private:
    friend class Singleton<StarManager>;
    StarManager() = default;
    engine::Task<> InitStarWait();
    glm::vec3 LocalOnSphere(glm::vec3 world) const;  // a scene point in the star sphere's frame
    uint64_t mainUpdateId_ = 0;                      // SkyClock::MainUpdate
};
