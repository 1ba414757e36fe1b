/*
 * Draws the glow in four material passes: bright part, two blur directions, and the final sum.
 * OnEnable provides the material, and without one OnRenderImage only copies the picture.
 */
#include "sky/StarBloom.h"

#include <algorithm>

#include "engine/render/Graphics.h"
#include "engine/render/Texture.h"

// A material made by the other component is left behind, since two owners would destroy it twice;
// one set from outside is shared. ownsMaterial_ starts false in the copy.
StarBloom::StarBloom(const StarBloom& o)
    : engine::Behaviour<StarBloom, engine::ImageEffect>(o),
      bloomShader(o.bloomShader),
      bloomMaterial(o.ownsMaterial_ ? nullptr : o.bloomMaterial),
      threshold(o.threshold),
      intensity(o.intensity),
      iterations(o.iterations) {}

void StarBloom::OnEnable() {
    if (!bloomShader) bloomShader = engine::Shader::Find("Custom/BloomShader");
    // One material for the component's life, not a new one at every enabling.
    if (bloomShader && (!bloomMaterial || bloomMaterial->shader() != bloomShader.get())) {
        // Only a material made here is destroyed; one set from outside is merely replaced.
        if (ownsMaterial_) engine::Destroy(bloomMaterial.get());
        bloomMaterial = engine::NewObject<engine::Material>(bloomShader.get());
        ownsMaterial_ = true;
    }
}

void StarBloom::OnDestroy() {
    if (ownsMaterial_) engine::Destroy(bloomMaterial.get());
}

void StarBloom::OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) {
    using engine::Graphics;
    using engine::RenderTexture;
    engine::Material* m = bloomMaterial.get();
    if (!m) {
        // The destination must be filled even when the shader was not found.
        Graphics::Blit(source, destination);
        return;
    }
    m->SetFloat("_Threshold", threshold);
    m->SetFloat("_Intensity", intensity);
    // Integer halves; a picture of one pixel still gets a target.
    const int w = std::max(source->width() / 2, 1), h = std::max(source->height() / 2, 1);
    RenderTexture* first = RenderTexture::GetTemporary(w, h, 0, source->format());
    RenderTexture* second = RenderTexture::GetTemporary(w, h, 0, source->format());
    Graphics::Blit(source, first, m, 0);
    // Each round goes from first to second and back, so the result is in first after any number of
    // rounds. With 0 iterations it is the unblurred bright part.
    for (int i = 1; i <= iterations; ++i) {
        m->SetFloat("_BlurSize", static_cast<float>(i));
        Graphics::Blit(first, second, m, 1);
        Graphics::Blit(second, first, m, 2);
    }
    m->SetTexture("_BloomTex", first);
    Graphics::Blit(source, destination, m, 3);
    // Both targets go back only after the final blit, which still reads first.
    RenderTexture::ReleaseTemporary(first);
    RenderTexture::ReleaseTemporary(second);
}
