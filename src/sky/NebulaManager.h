#pragma once
// Nebulae: each row of the nebula table as a picture stretched over four sky corners,
// faded in below 10 degrees of field of view.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "app/Singleton.h"
#include "sky/SceneRecords.h"

class NebulaManager : public Singleton<NebulaManager> {
public:
    void Start();
    void Update() {}

    engine::GameObject* root = nullptr;  // "Stars/StarsRoot/Nebula"
    // Keyed by the picture object's name; walked in insertion order.
    std::vector<std::pair<std::string, NebulaObject*>> nebulas;
    std::vector<engine::MeshRenderer*> nebulaPrefabMR;
    float curAlpha = 0;

    const std::vector<std::pair<std::string, NebulaObject*>>& GetNebulaData() const { return nebulas; }
    NebulaObject* Find(const std::string& key) const;
    void SetNebulaAlphaByView(float viewDeg);
    void ClearSelect();

    static float AlphaByView(float viewDeg);  // 0 at 10 degrees and wider, 1 at 5 and narrower

private:
    friend class Singleton<NebulaManager>;
    NebulaManager() = default;
    std::vector<std::unique_ptr<NebulaObject>> owned_;
};
