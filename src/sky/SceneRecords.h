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

namespace engine {
class GameObject;
class Transform;
class MeshRenderer;
class CancellationTokenSource;
namespace ui { class Text; }
}  // namespace engine

namespace Game {
class DataConstellation;
}
class CelestialObject;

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
    engine::Transform* trans = nullptr;  // null for the transient record of a tapped HD star
    std::string name;
    const CelestialObject* celestialObject = nullptr;  // moons of planets only
    bool isMyStar = false;
    bool isAddStar = false;
    float ra = 0;   // hours
    float dec = 0;  // degrees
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
    engine::GameObject* sign = nullptr;  // selection marker while it exists

    void Entry() override;
    void Exit() override;
    void AddStarName();     // at the end of this frame's update stage, ask for the label
    void RemoveStarName();  // same stage, clear it
    void EntrySign();
    void ExitSign();
    void DestroySign();
    void DestoryTips();
    // Where the object is drawn now: pos through StarManager::rotationMatrix.
    glm::vec3 GetCurrentStarPosition() const;
};

class ConstellationLineCell {
public:
    engine::GameObject* gameObject = nullptr;  // the line
    float ra = 0, dec = 0;    // first end point, degrees
    float ra2 = 0, dec2 = 0;  // not filled
    glm::vec3 forward{0};     // to - from
    glm::vec3 pos{0};         // == from
    glm::vec3 from{0}, to{0};
};

class ConstellationObject : public IStarName {
public:
    ConstellationObject();
    ~ConstellationObject() override;

    engine::GameObject* gameObject = nullptr;  // holds the lines
    engine::Transform* position = nullptr;     // label anchor "pos"
    engine::MeshRenderer* texMeshRender = nullptr;  // picture, null when none
    std::string name;     // Chinese
    std::string name_en;
    float ra = 0;   // hours
    float dec = 0;  // degrees
    bool isShowTips = false;
    glm::vec3 pos{0}, pos2{0}, pos3{0};
    bool hasOtherPos = false;
    engine::ui::Text* ui = nullptr;
    std::shared_ptr<engine::CancellationTokenSource> cancellationTokenSource;
    std::vector<ConstellationLineCell> line;
    float tempAngle = 0;
    int32_t uuid = 0;
    std::string tips;
    engine::Transform* textureTransform = nullptr;  // null when no picture
    int32_t dataId = 0;

    void Entry() override;
    void Exit() override;
    void AddConstellation();
    void RemoveConstellation();
};

class NebulaObject {
public:
    int32_t uuid = 0;
    std::string name;
    std::string path;  // picture name without ".png"
    engine::Transform* trans = nullptr;
    engine::MeshRenderer* cricleMR = nullptr;
    glm::vec3 pos{0};  // mean of the four corners, star-sphere frame
    float ra = 0;      // hours
    float dec = 0;     // degrees
    float angle = 0;   // pick radius, degrees
    std::string addName;
};
