#pragma once
#include <cstdint>

#include "engine/core/Object.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"

// The stars' glow: an image effect for a camera. The bright part of the picture, at half size,
// is blurred `iterations` times across and up, each round a step further, and added back.
// Attach it to a camera's object (in code or as "StarBloom" in a template).
class StarBloom : public engine::Behaviour<StarBloom, engine::ImageEffect> {
public:
    engine::Ref<engine::Shader> bloomShader;  // "Custom/BloomShader" when none is set
    engine::Ref<engine::Material> bloomMaterial;
    float threshold = 0.5f;
    float intensity = 1.0f;
    std::int32_t iterations = 3;

    StarBloom() = default;
    StarBloom(const StarBloom& other);  // the copy makes its own material

    void OnEnable() override;
    void OnDestroy() override;
    void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;

private:
    bool ownsMaterial_ = false;
};
