#pragma once
// The one scene: its root objects, the global finds and the per-frame calls of components.
// The frame driver (Frame.h) calls the phases; other code rarely needs more than the finds.

#include "engine/core/GameObject.h"

#include <functional>
#include <string_view>
#include <vector>

namespace engine {

class Scene {
public:
    // Root objects in order (assets excluded).
    static const std::vector<Transform*>& roots();
    static int rootCount();

    // See GameObject::Find.
    static GameObject* Find(std::string_view nameOrPath);
    // Active objects with a component of type T (includeInactive: all scene objects), depth first.
    template <class T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
        std::vector<T*> out;
        for (Transform* r : roots())
            for (T* c : r->gameObject()->GetComponentsInChildren<T>(includeInactive)) out.push_back(c);
        return out;
    }
    template <class T>
    static T* FindObjectOfType(bool includeInactive = false) {
        for (Transform* r : roots())
            if (T* c = r->gameObject()->GetComponentInChildren<T>(includeInactive)) return c;
        return nullptr;
    }
    // Visit every scene object (depth first, inactive included).
    static void ForEach(const std::function<void(GameObject*)>& fn);

    // --- phases, called by the frame driver ---
    // Pending Start calls, then Update of every active-and-enabled component.
    static void RunUpdate();
    static void RunLateUpdate();
    // Destroy what Destroy queued during the frame.
    static void RunEndOfFrame();

    // Destroy every scene object and asset at once (tests, shutdown).
    static void Clear();

    // Number of live scene objects (assets excluded).
    static int objectCount();
    // Number of live objects the engine owns: scene objects and assets (leak checks).
    static int ownedCount();
};

}  // namespace engine
