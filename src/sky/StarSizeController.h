#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"

// Holds the star material and the camera a star-size rule would use; it changes nothing.
class StarSizeController : public engine::Behaviour<StarSizeController> {
public:
    engine::Ref<engine::Material> starMaterial;  // its own renderer's material when none is set
    float baseStarSize = 1.0f;
    engine::Ref<engine::Camera> cam;

    void Start() override;
};
