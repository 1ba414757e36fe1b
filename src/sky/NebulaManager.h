#pragma once
// Nebulae: each row of the nebula table as a picture stretched over four sky corners,
// faded in below 10 degrees of field of view.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include <functional>

#include "app/base/Singleton.h"
#include "engine/core/Object.h"
#include "sky/SceneRecords.h"

namespace engine {
class MeshFilter;
class Texture2D;
}  // namespace engine

class NebulaManager : public Singleton<NebulaManager> {
public:
    void Start();
    void Update() {}

    engine::Ref<engine::GameObject> imagePrefab;   // "Models/Nebula"
    engine::Ref<engine::GameObject> circlePrefab;  // "Models/NebulaCircle"
    engine::Ref<engine::GameObject> root;          // "Stars/StarsRoot/Nebula": turns with the sky
    // Keyed by the picture object's name; walked in insertion order.
    std::vector<std::pair<std::string, NebulaObject*>> nebulas;
    std::vector<engine::MeshRenderer*> nebulaPrefabMR;
    float curAlpha = 0;

    const std::vector<std::pair<std::string, NebulaObject*>>& GetNebulaData() const { return nebulas; }
    NebulaObject* Find(const std::string& key) const;
    void SetNebulaAlphaByView(float viewDeg);
    void ClearSelect();
    static void SetQuadMesh(engine::MeshFilter* mf, glm::vec3 v1, glm::vec3 v2, glm::vec3 v3, glm::vec3 v4);
    // The nebula whose selection circle is shown (touch picking's curNebula).
    std::function<NebulaObject*()> pickedNebula;
    // A picture name of two parts (split at '-' and '_') whose second holds a digit: a tile.
    static bool IsTileName(const std::string& name);
    // A picture's file name without its credit mark: the nebula's designation ("m51-vasey" → "m51").
    static std::string DesignationOf(std::string_view pictureStem);

    static float AlphaByView(float viewDeg);  // 0 at 10 degrees and wider, 1 at 5 and narrower

private:
    friend class Singleton<NebulaManager>;
    NebulaManager() = default;
    std::vector<std::unique_ptr<NebulaObject>> owned_;
    struct Image {
        engine::Ref<engine::GameObject> go;
        glm::vec3 centre;                           // star-sphere frame
        engine::Ref<engine::MeshRenderer> picture;  // fades with the view (its circle does not)
        engine::Ref<engine::Texture2D> texture;     // asked for when the picture can show
    };
    std::vector<Image> images_;  // every picture, tiles included
};
