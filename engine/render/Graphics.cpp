/*
 * Draws one oversized triangle over a whole target to run a material's passes as an image effect.
 * Blit picks the material, then the target (a texture, the null-destination override or the
 * screen), stores the source in the material and draws each requested pass. The triangle and the
 * copy material are made on first use and kept in static Refs.
 */
#include "engine/render/Graphics.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Gl.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

// Stays in force for each later null-destination Blit until it is set again, so whoever sets it
// has to reset it to nullopt.
std::optional<Graphics::Target> g_nullDestination;

// One triangle whose clip-space corners (-1, -1), (3, -1), (-1, 3) cover the target.
Mesh* FullTargetTriangle() {
    static Ref<Mesh> mesh;
    if (!mesh) {
        Mesh* m = NewObject<Mesh>();
        m->name = "BlitTriangle";
        m->SetVertices({{-1, -1, 0}, {3, -1, 0}, {-1, 3, 0}});
        // UVs reach 2 at the far corners so that the visible part spans 0 to 1: clip x = 1 lies
        // halfway from -1 to 3, which gives u = 1.
        m->SetUVs({{0, 0}, {2, 0}, {0, 2}});
        m->SetTriangles({0, 1, 2});
        mesh = Ref<Mesh>(m);
    }
    return mesh.get();
}

Material* CopyMaterial() {
    static Ref<Material> material;
    if (!material) {
        Shader* s = Shader::Find("engine/Blit");
        if (!s) return nullptr;
        material = Ref<Material>(NewObject<Material>(s));
    }
    return material.get();
}

}  // namespace

void Graphics::SetNullDestination(std::optional<Target> target) {
    g_nullDestination = target;
}

void Graphics::Blit(Texture* source, RenderTexture* destination, Material* material, int pass) {
    GraphicsDevice* device = GraphicsDevice::Current();
    if (!device) return;
    // Sampling a texture while rendering into it is undefined in GL.
    if (source && source == destination) {
        Log::Error("Graphics.Blit: the source is also the destination; nothing drawn");
        return;
    }
    Material* m = material ? material : CopyMaterial();
    Shader* shader = m ? m->shader() : nullptr;
    if (!shader) return;
    Target t;
    if (destination) {
        t = {destination->Framebuffer(), {0, 0, destination->width(), destination->height()}};
        // Framebuffer 0 is the window's own, so drawing on would land there instead of in the
        // texture.
        if (!t.framebuffer) return;
    } else if (g_nullDestination) {
        t = *g_nullDestination;
    } else {
        t = {device->screenFramebuffer(), {0, 0, Screen::width(), Screen::height()}};
    }
    if (t.rect.z <= 0 || t.rect.w <= 0) return;
    if (source) {
        // Written into the material itself, so these values remain after the call. With a null
        // source the material keeps the texture it had.
        m->SetTexture("_MainTex", source);
        const float w = static_cast<float>(source->width()), h = static_cast<float>(source->height());
        m->SetVector("_MainTex_TexelSize", glm::vec4(w > 0 ? 1.0f / w : 0.0f, h > 0 ? 1.0f / h : 0.0f, w, h));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glViewport(t.rect.x, t.rect.y, t.rect.z, t.rect.w);
    Shader::BuiltIns b;
    b.screenParams = {static_cast<float>(t.rect.z), static_cast<float>(t.rect.w), 1.0f / t.rect.z,
                      1.0f / t.rect.w};
    b.time = static_cast<float>(Time::time());
    Mesh* triangle = FullTargetTriangle();
    const int first = pass >= 0 ? pass : 0;
    // A pass past the end draws nothing: pass 5 of a 2-pass shader gives first = 5 and last =
    // min(6, 2) = 2.
    const int last = pass >= 0 ? std::min(pass + 1, shader->passCount()) : shader->passCount();
    for (int p = first; p < last; ++p) {
        // A copy of the pass's state, so the overrides below do not reach the material.
        RenderState state = m->StateOfPass(p);
        state.zTest = CompareFunction::Always;
        state.zWrite = false;
        state.cull = CullMode::Off;
        if (!shader->Bind(p, b, nullptr, &m->properties(), state)) continue;
        triangle->Draw();
    }
    glUseProgram(0);
}

}  // namespace engine
