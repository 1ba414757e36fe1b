#pragma once
// The records behind every pickable, searchable and labelled object of the sky.
// They are nested in SunSystemManager by name (SunSystemManager::StarObject, ...) through
// aliases there; they live here so every sky layer can use them without the solar system.
//
// Frames: `pos` fields are on the star sphere in its own unrotated frame (radius
// Global::SphereRadius); right ascension in hours, declination in degrees unless a name says.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "astro/AstroTypes.h"
#include "engine/core/Object.h"
#include "engine/task/Task.h"

namespace engine {
class GameObject;
class Transform;
class MeshRenderer;
namespace ui {
class Text;
}
}  // namespace engine

namespace Game {
struct DataConstellation;
}
class CelestialObject;

// Scene references are engine::Ref handles: they test absent once their object is destroyed.

// Shown/hidden by the look-at loop as objects come in front of the camera and leave.
class IStarName {
public:
    virtual ~IStarName() = default;
    virtual void Entry() = 0;  // came in front of the camera: show the name
    virtual void Exit() = 0;   // left: hide the name
};

class StarObject : public IStarName {
public:
    int32_t uuid = 0;
    // The bright featured stars, filled once at set-up; the search dialog lists them.
    static std::vector<StarObject*> starList;
    engine::Ref<engine::Transform> trans;  // null for the transient record of a tapped HD star
    std::string name;
    const CelestialObject* celestialObject = nullptr;  // moons of planets only
    bool isMyStar = false;
    bool isAddStar = false;
    float ra = 0;        // hours
    float dec = 0;       // degrees
    float scale = 0;     // drawn size factor, also "_Size"
    float fontSize = 0;  // the name label uses half of it
    glm::vec3 pos{0};    // star-sphere frame, unrotated
    bool isShowTips = false;
    bool isShowSign = false;
    const Game::DataConstellation* data = nullptr;  // catalogue row, null for other kinds
    std::string constellationAddStar;
    std::string tipsAddStar;
    bool isSelected = false;
    float tempAngle = 0;
    std::string alias;
    int32_t dataId = 0;
    std::string starDesc;
    glm::vec4 color{1, 1, 1, 1};  // also "_Color"
    bool isHip = false;
    std::string hdTexName;  // empty when none
    bool hasHdTex = false;  // hdTexName is set (the creators' "not null")
    float magnitude = 0;
    float alpha = 0;
    std::string starType;  // empty for stars
    std::string satelliteType;
    std::string desc_starType;
    engine::Ref<engine::GameObject> sign;  // selection marker while it exists

    void Entry() override;
    void Exit() override;
    engine::Task<> AddStarName();     // at the end of this frame's update stage, ask for the label
    engine::Task<> RemoveStarName();  // same stage, clear it
    void EntrySign();
    void ExitSign();
    void DestroySign();
    void DestoryTips();
    // Where the object is drawn now: pos through StarManager::rotationMatrix.
    glm::vec3 GetCurrentStarPosition() const;
};

class ConstellationLineCell {
public:
    engine::Ref<engine::GameObject> gameObject;  // the line
    float ra = 0, dec = 0;                       // first end point, degrees
    float ra2 = 0, dec2 = 0;                     // not filled
    glm::vec3 forward{0};                        // to - from
    glm::vec3 pos{0};                            // == from
    glm::vec3 from{0}, to{0};
};

class ConstellationObject : public IStarName {
public:
    engine::Ref<engine::GameObject> gameObject;       // holds the lines
    engine::Ref<engine::Transform> position;          // label anchor "pos"
    engine::Ref<engine::MeshRenderer> texMeshRender;  // picture, null when none
    std::string name;                                 // Chinese
    std::string name_en;
    float ra = 0;   // hours
    float dec = 0;  // degrees
    bool isShowTips = false;
    glm::vec3 pos{0}, pos2{0}, pos3{0};
    bool hasOtherPos = false;
    engine::Ref<engine::ui::Text> ui;
    engine::CancellationTokenSource cancellationTokenSource;  // the running line animation's
    std::vector<ConstellationLineCell> line;
    float tempAngle = 0;
    int32_t uuid = 0;
    std::string tips;
    engine::Ref<engine::Transform> textureTransform;  // null when no picture
    int32_t dataId = 0;

    void Entry() override;
    void Exit() override;
    engine::Task<> AddConstellation();
    engine::Task<> RemoveConstellation();
    // Lines at full length and the picture at full strength, or both hidden: what the label
    // service's animation ends in (used when no label service is there).
    void ShowFigure(bool on);
};

class PlanetObject {
public:
    int32_t uuid = 0;
    engine::Ref<engine::GameObject> gameObject;
    PlanetName name = PlanetName::SUN;
    std::string name_ch;
    PlanetPosData data;  // degrees, AU
    bool isShowSign = false;
    float clickRect = 0;  // tap tolerance added by touch picking
    std::string planetTips;
    std::string alias;
    int32_t dataId = 0;
    float alpha = 0;  // opacity by field of view

    void ShowSign();
    void HideSign();
};

class NebulaObject {
public:
    int32_t uuid = 0;
    std::string name;
    std::string path;  // picture name without ".png"
    engine::Ref<engine::Transform> trans;
    engine::Ref<engine::MeshRenderer> cricleMR;
    glm::vec3 pos{0};  // mean of the four corners, star-sphere frame
    float ra = 0;      // hours
    float dec = 0;     // degrees
    float angle = 0;   // pick radius, degrees
    std::string addName;
};

// The name-label service (the label dialog registers itself). Without one, the records keep
// their label flags as the service would, so the look-at loop behaves the same.
class IStarTipsService {
public:
    virtual ~IStarTipsService() = default;
    virtual void AddStarName(StarObject* so) = 0;     // sets isShowTips
    virtual void RemoveStarName(StarObject* so) = 0;  // clears isShowTips
    virtual void ShowStarTips(StarObject* so) = 0;    // sets isShowSign and sign
    virtual void ShowPlanetTips(PlanetObject* po) = 0;
    virtual void HidePlanetTips(PlanetObject* po) = 0;  // clears isShowSign
    virtual void AddConstellation(ConstellationObject* co) = 0;
    virtual void RemoveConstellation(ConstellationObject* co) = 0;

    static IStarTipsService* Current() { return s_current; }
    static void Set(IStarTipsService* service) { s_current = service; }

private:
    static inline IStarTipsService* s_current = nullptr;
};
