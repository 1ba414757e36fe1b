/*
 * Lends out render targets and takes them back, so that repeated requests of one kind reuse a
 * target instead of making a new one. Get marks an entry as used, Release marks it idle, and
 * EndFrame ages the idle ones until they are destroyed. A target may also be destroyed by other
 * code; its Ref then tests empty, and DropDestroyed removes such entries before the list is
 * searched or counted.
 */
#include "engine/render/RenderTexturePool.h"

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

struct Entry {
    Ref<RenderTexture> texture;
    int width, height, depthBits;
    RenderTextureFormat format;
    bool inUse;
    int idleFrames;
};

std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}

void DropDestroyed() {
    auto& e = Entries();
    e.erase(std::remove_if(e.begin(), e.end(), [](const Entry& x) { return !x.texture; }), e.end());
}

}  // namespace

RenderTexture* RenderTexturePool::Get(int width, int height, int depthBits, RenderTextureFormat format) {
    if (width <= 0 || height <= 0) {
        Log::Error("RenderTexture.GetTemporary: no target of {}x{} pixels", width, height);
        return nullptr;
    }
    // Must come before the search: requests for 16 and 32 bits both become 24 and can share an
    // entry.
    depthBits = depthBits > 0 ? 24 : 0;  // the targets have a 24-bit depth buffer or none
    DropDestroyed();
    // Nothing here clears a reused target, so the borrower must not count on its contents.
    for (Entry& e : Entries()) {
        if (e.inUse || e.width != width || e.height != height || e.depthBits != depthBits ||
            e.format != format)
            continue;
        e.inUse = true;
        e.idleFrames = 0;
        return e.texture.get();
    }
    auto* t = NewObject<RenderTexture>(width, height, depthBits, format);
    t->name = "TempBuffer";
    Entries().push_back({Ref<RenderTexture>(t), width, height, depthBits, format, true, 0});
    return t;
}

bool RenderTexturePool::Release(RenderTexture* texture) {
    if (!texture) return false;
    for (Entry& e : Entries()) {
        if (e.texture.get() != texture) continue;
        if (!e.inUse) {
            Log::Warning("RenderTexture.ReleaseTemporary: {}x{} released twice", e.width, e.height);
            return false;
        }
        e.inUse = false;
        e.idleFrames = 0;
        return true;
    }
    Log::Warning("RenderTexture.ReleaseTemporary: not a temporary target");
    return false;
}

void RenderTexturePool::EndFrame() {
    DropDestroyed();
    auto& entries = Entries();
    for (Entry& e : entries) {
        // Targets in use do not age. One released now survives ten calls, as 10 <= 10, and goes at
        // the eleventh.
        if (e.inUse || ++e.idleFrames <= kIdleFrames) continue;
        DestroyImmediate(e.texture.get());
    }
    // Entries are erased only after the loop, which would otherwise run over a changing vector.
    DropDestroyed();
}

void RenderTexturePool::Clear() {
    // Targets still lent out stay alive but are forgotten, so releasing one later gives the "not a
    // temporary target" warning.
    for (Entry& e : Entries())
        if (!e.inUse && e.texture) DestroyImmediate(e.texture.get());
    Entries().clear();
}

int RenderTexturePool::size() {
    DropDestroyed();
    return static_cast<int>(Entries().size());
}

int RenderTexturePool::inUse() {
    DropDestroyed();
    return static_cast<int>(
        std::count_if(Entries().begin(), Entries().end(), [](const Entry& e) { return e.inUse; }));
}

RenderTexture* RenderTexture::GetTemporary(int width, int height, int depthBits, RenderTextureFormat format) {
    return RenderTexturePool::Get(width, height, depthBits, format);
}

void RenderTexture::ReleaseTemporary(RenderTexture* texture) {
    RenderTexturePool::Release(texture);
}

}  // namespace engine
