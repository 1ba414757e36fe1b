#pragma once
#include <optional>

#include <glm/vec4.hpp>

namespace engine {

class Material;
class RenderTexture;
class Texture;

// Drawing without a scene: full-target passes for image effects.
class Graphics {
public:
    // Draws `source` through `material` (every pass, or only `pass` when ≥ 0; the engine's copy
    // when null) over the whole of `destination`. The material's "_MainTex" becomes `source` and
    // "_MainTex_TexelSize" (1/width, 1/height, width, height) its size. Depth is neither tested
    // nor written and nothing is culled; blending is the pass's. A null destination is the
    // camera's own target and viewport while its image effects run, else the whole screen.
    // Shaders for it include "engine/BlitVertex.inc" and read `in vec2 v_uv`.
    static void Blit(Texture* source, RenderTexture* destination, Material* material = nullptr,
                     int pass = -1);

    // Where a null destination draws (the image-effect chain sets it; nullopt: the screen).
    struct Target {
        unsigned framebuffer = 0;
        glm::ivec4 rect{0};  // x, y, width, height in pixels
    };
    static void SetNullDestination(std::optional<Target> target);
};

}  // namespace engine
