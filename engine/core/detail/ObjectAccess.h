#pragma once
// Internal: the scene's bookkeeping, shared by the core .cpp files. Not for other modules.

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

#include <string>

namespace engine {

struct ObjectAccess {
    // A new GameObject in the store with a default Transform; a scene root unless asset.
    static GameObject* NewGameObject(std::string_view name, bool asset);
    // Recompute activeInHierarchy below `go` and send Awake/OnEnable/OnDisable as needed.
    static void RefreshActive(GameObject* go);
    // Awake/OnEnable/OnDisable/Start queueing for one component after a state change.
    static void RefreshComponent(Component* c);
    // Link `child` under `parent` (or as a root when null) at the end; no value changes.
    static void Link(Transform* child, Transform* parent);
    static void Unlink(Transform* child);
    static void DestroyNow(Object* obj);
    static void Unlist(Component* c);  // out of the update and start lists
    static void NotifyParentChanged(Transform* t);
    static void NotifyChildrenChanged(Transform* t);  // null is ignored
    static void Compact(std::vector<Component*>& list, bool& holes, bool late);
    static void QueueDestroy(Object* obj);
    // Put `t` in place of go's Transform (same links; local values kept when asked).
    static void InstallTransform(GameObject* go, std::unique_ptr<Transform> t, bool keepValues);
    static void SetActiveSilently(GameObject* go, bool active) { go->activeSelf_ = active; }
    static std::string TypeName(const Object& o);
};

}  // namespace engine
