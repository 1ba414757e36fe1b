#pragma once
#include "engine/core/Component.h"

namespace engine {

class Camera;
class RenderTexture;

// A component on a camera's object that works on what the camera drew. A camera with enabled
// effects draws its scene into a temporary target of its pixel size (what lies in its viewport
// first, when it clears neither colour nor depth); its effects then run in component order, each
// reading the one before's output as `source` and writing `destination`, a temporary target of
// the same size and format. The last one's destination is null: the camera's own target, inside
// its viewport (Graphics::Blit with a null destination draws there). An effect must write its
// destination: nothing else will. Temporary targets an effect takes for its passes it releases.
//
//     class Tint : public engine::Behaviour<Tint, engine::ImageEffect> {
//     public:
//         engine::Ref<engine::Material> material;
//         void OnRenderImage(engine::RenderTexture* src, engine::RenderTexture* dst) override {
//             engine::Graphics::Blit(src, dst, material.get());
//         }
//     };
class ImageEffect : public Component {
public:
    virtual void OnRenderImage(RenderTexture* source, RenderTexture* destination) = 0;

    // The pipeline's call for a camera: when it has enabled effects, draws it through them and
    // returns true; false leaves the camera to be drawn as usual.
    static bool RenderCamera(Camera& camera);
};

}  // namespace engine
