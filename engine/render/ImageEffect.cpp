/*
 * Draws a camera's scene into a temporary target and hands it from one enabled effect to the next,
 * releasing each temporary once the effect reading it is done. The scene comes from a nested
 * RenderPipeline::RenderCamera call with the camera's target and rect swapped;
 * g_drawingThroughEffects makes this function return false for that camera meanwhile, so it is
 * drawn plainly. The final framebuffer and pixel rectangle are read before the swap, which changes
 * what both come from.
 */
#include "engine/render/ImageEffect.h"

#include <exception>
#include <typeinfo>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Gl.h"
#include "engine/render/Graphics.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {
Camera* g_drawingThroughEffects = nullptr;  // the camera whose scene goes into a temporary now
}

bool ImageEffect::RenderCamera(Camera& camera) {
    GraphicsDevice* device = GraphicsDevice::Current();
    if (!device || g_drawingThroughEffects == &camera) return false;
    if (!camera.gameObject()->GetComponent<ImageEffect>()) return false;  // most cameras: no list made
    std::vector<ImageEffect*> effects;
    for (ImageEffect* e : camera.gameObject()->GetComponents<ImageEffect>())
        if (e->isActiveAndEnabled()) effects.push_back(e);
    if (effects.empty()) return false;
    const glm::ivec4 r = camera.pixelRect();
    if (r.z <= 0 || r.w <= 0) return false;

    RenderTexture* finalTarget = camera.targetTexture.get();
    const RenderTextureFormat format = finalTarget ? finalTarget->format() : RenderTextureFormat::ARGB32;
    const unsigned finalFbo = finalTarget ? finalTarget->Framebuffer() : device->screenFramebuffer();
    RenderTexture* scene = RenderTexture::GetTemporary(r.z, r.w, 24, format);
    if (!scene || !scene->Framebuffer()) return false;
    if (camera.clearFlags == CameraClearFlags::Depth || camera.clearFlags == CameraClearFlags::Nothing) {
        // This camera draws over what is there: its effects see that too.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, finalFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scene->Framebuffer());
        // Both rectangles have the same size, so pixels copy one to one: a 640x360 viewport at
        // (100, 50) is read from x 100 to 740 and y 50 to 410.
        glBlitFramebuffer(r.x, r.y, r.x + r.z, r.y + r.w, 0, 0, r.z, r.w, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // The scene into the temporary: the camera's own target and viewport, for one draw.
    Ref<RenderTexture> ownTarget = camera.targetTexture;
    const glm::vec4 ownRect = camera.rect;
    camera.targetTexture = Ref<RenderTexture>(scene);
    // The temporary is only as large as the camera's pixel rectangle, so a partial rect kept here
    // would shrink the picture a second time.
    camera.rect = {0.0f, 0.0f, 1.0f, 1.0f};
    g_drawingThroughEffects = &camera;
    RenderPipeline::RenderCamera(camera);
    g_drawingThroughEffects = nullptr;
    camera.targetTexture = ownTarget;
    camera.rect = ownRect;

    Graphics::SetNullDestination(Graphics::Target{finalFbo, r});
    RenderTexture* source = scene;
    for (size_t i = 0; i < effects.size(); ++i) {
        const bool last = i + 1 == effects.size();
        // Three effects run scene to A, A to B, B to null. Only the scene is drawn with depth;
        // these take 0 depth bits.
        RenderTexture* destination = last ? nullptr : RenderTexture::GetTemporary(r.z, r.w, 0, format);
        try {
            effects[i]->OnRenderImage(source, destination);
        } catch (const std::exception& ex) {
            const auto& failed = *effects[i];
            Log::Error("Exception in {}.OnRenderImage: {}", typeid(failed).name(), ex.what());
            Graphics::Blit(source, destination);  // the picture goes on without this effect
        }
        RenderTexture::ReleaseTemporary(source);
        source = destination;
    }
    Graphics::SetNullDestination(std::nullopt);
    // Resets state an effect may have left: with the depth mask off, a later glClear would not
    // clear depth.
    glUseProgram(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    return true;
}

}  // namespace engine
