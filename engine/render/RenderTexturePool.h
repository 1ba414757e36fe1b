#pragma once
#include "engine/render/Texture.h"

namespace engine {

// The render targets behind RenderTexture::GetTemporary. A released target is handed out again
// to the next request of its size, depth and format; one left unused for kIdleFrames frames is
// freed. Targets never released stay the caller's until released or destroyed.
class RenderTexturePool {
public:
    static constexpr int kIdleFrames = 10;

    static RenderTexture* Get(int width, int height, int depthBits, RenderTextureFormat format);
    // False (logged) for a target the pool did not hand out or that is released already.
    static bool Release(RenderTexture* texture);
    // Ages the released targets by one frame and frees the ones idle too long (the pipeline's call).
    static void EndFrame();
    // Frees every released target and forgets the others (the player's shutdown).
    static void Clear();

    static int size();   // targets held, in use or not
    static int inUse();  // handed out and not yet released
};

}  // namespace engine
