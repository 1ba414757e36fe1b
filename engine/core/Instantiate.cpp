/*
 * Clones a GameObject tree in passes. CloneTree builds inactive copies and records each source
 * with its copy in a CloneMap. DoInstantiate, behind both public overloads, then places the root,
 * remaps references through that map and restores the active flags. Activation comes last, so
 * lifecycle calls meet a tree that is complete, placed and remapped.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/detail/ObjectAccess.h"

namespace engine {

namespace {

// Copies `src` and its subtree into new, not yet active, scene objects linked under `parent`.
GameObject* CloneTree(const GameObject* src, Transform* parent, CloneMap& map,
                      std::vector<Component*>& clones) {
    GameObject* go = ObjectAccess::NewGameObject(src->name, false);
    // Detached until its final Transform is installed; Link below puts it under the right parent.
    ObjectAccess::Unlink(go->transform());
    go->layer = src->layer;
    go->tag = src->tag;
    go->SetActive(false);  // no lifecycle until the whole tree exists
    map.Add(src, go);
    const auto& comps = src->components();
    for (size_t i = 0; i < comps.size(); ++i) {
        const Component* c = comps[i].get();
        std::unique_ptr<Component> copy = c->Clone();
        if (i == 0) {
            // The Transform (or its subtype) with its local values.
            auto* t = dynamic_cast<Transform*>(copy.get());
            if (t) {
                // t points to the same object, so copy must give up ownership before a second
                // unique_ptr takes it. When the cast fails, copy still owns the object and frees
                // it.
                copy.release();
                ObjectAccess::InstallTransform(go, std::unique_ptr<Transform>(t), false);
                map.Add(c, t);
            } else {
                Log::Warning("Instantiate: the transform of '{}' cannot be copied", src->name);
                auto* st = src->transform();
                go->transform()->SetLocalPosition(st->localPosition());
                go->transform()->SetLocalRotation(st->localRotation());
                go->transform()->SetLocalScale(st->localScale());
                map.Add(c, go->transform());
            }
            continue;
        }
        if (!copy) {
            Log::Warning("Instantiate: {} on '{}' cannot be copied; left out", ObjectAccess::TypeName(*c),
                         src->name);
            continue;
        }
        Component* raw = go->AddComponentPtr(std::move(copy));  // inactive: no calls yet
        map.Add(c, raw);
        clones.push_back(raw);
    }
    // Linked before the recursion, so children attach to a node already in place, in source order.
    ObjectAccess::Link(go->transform(), parent);
    for (Transform* child : src->transform()->children())
        CloneTree(child->gameObject(), go->transform(), map, clones);
    return go;
}

}  // namespace

// Returns null for a null original or a parent inside an asset. pos and rot must be given
// together, since rot is read whenever pos is set.
static GameObject* DoInstantiate(const GameObject* original, Transform* parent, bool placeInWorld,
                                 const glm::vec3* pos, const glm::quat* rot) {
    if (!original) return nullptr;
    if (parent && parent->gameObject()->isAsset()) {
        Log::Error("Instantiate: parent '{}' is not in the scene", parent->gameObject()->name);
        return nullptr;
    }
    CloneMap map;
    std::vector<Component*> clones;
    // Remember each source's active flag; clones are built inactive.
    std::vector<std::pair<const GameObject*, bool>> flags;
    // Visits parents before children, so the first entry is original itself; the last step relies
    // on that.
    auto collect = [&](auto& self, const GameObject* g) -> void {
        flags.emplace_back(g, g->activeSelf());
        for (Transform* c : g->transform()->children()) self(self, c->gameObject());
    };
    collect(collect, original);

    glm::vec3 wp = original->transform()->position();
    glm::quat wr = original->transform()->rotation();
    glm::vec3 ws = original->transform()->lossyScale();

    GameObject* root = CloneTree(original, parent, map, clones);
    root->name = original->name + "(Clone)";
    Transform* t = root->transform();
    // An explicit position wins over placeInWorld; the root then keeps original's local scale.
    if (pos) {
        t->SetPosition(*pos);
        t->SetRotation(*rot);
    } else if (!parent || placeInWorld) {
        if (parent) {
            t->SetPosition(wp);
            t->SetRotation(wr);
            glm::vec3 ps = parent->lossyScale();
            // Divides out the parent's scale per axis: world scale 6 under a parent scaled 2 gives
            // local 3. A parent axis of 0 gives 0 instead of a division by zero.
            t->SetLocalScale({ps.x != 0 ? ws.x / ps.x : 0.f, ps.y != 0 ? ws.y / ps.y : 0.f,
                              ps.z != 0 ? ws.z / ps.z : 0.f});
        } else {
            t->SetLocalPosition(wp);
            t->SetLocalRotation(wr);
            t->SetLocalScale(ws);
        }
    }
    // Needs the full map, because a component may refer to an object cloned after it.
    for (Component* c : clones) c->RemapReferences(map);
    // Restore the active flags without callbacks, then activate the tree once from its root.
    for (auto& [src, active] : flags) {
        GameObject* g = map.Map(const_cast<GameObject*>(src));
        if (g != root) ObjectAccess::SetActiveSilently(g, active);
    }
    // With an active original and one inactive child, the child was silently set inactive above,
    // and this call activates the rest. An inactive original leaves the whole clone inactive.
    root->SetActive(flags.front().second);
    if (parent) ObjectAccess::NotifyChildrenChanged(parent);
    return root;
}

GameObject* Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays) {
    return DoInstantiate(original, parent, worldPositionStays, nullptr, nullptr);
}

GameObject* Instantiate(const GameObject* original, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent) {
    return DoInstantiate(original, parent, true, &position, &rotation);
}

}  // namespace engine
