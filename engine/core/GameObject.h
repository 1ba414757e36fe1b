#pragma once
// Scene objects: a name, an active flag, a layer, a tag, a Transform and components.
//
//   auto* go = engine::GameObject::Create("Stars");          // a root of the scene, active
//   auto* child = engine::GameObject::Create("Star", go->transform());
//   auto* r = child->AddComponent<MyRenderer>();
//   engine::GameObject::Find("Stars/Star");                  // active objects only
//   go->transform()->Find("Star");                            // relative, inactive included
//   auto* copy = engine::Instantiate(go);                     // "Stars(Clone)", a new root
//   engine::Destroy(copy);                                    // gone at the end of the frame

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace engine {

class Transform;

namespace detail {
// Whether a component's dynamic type converts to T, remembered per type: look-ups by type run
// on every node of every UI pass, and a failing dynamic_cast is slow.
template <class T>
bool IsA(const Component& c) {
    static std::unordered_map<const std::type_info*, bool> cache;
    const std::type_info* ti = &typeid(c);
    auto it = cache.find(ti);
    if (it != cache.end()) return it->second;
    bool yes = dynamic_cast<const T*>(&c) != nullptr;
    cache.emplace(ti, yes);
    return yes;
}
template <class T>
T* As(Component* c) {
    if constexpr (std::is_base_of_v<Component, T>)
        return static_cast<T*>(c);
    else
        return dynamic_cast<T*>(c);  // an interface: a cross-cast
}
}  // namespace detail

class GameObject final : public Object {
public:
    // A new active root object of the scene (or a child of `parent`, local values identity).
    static GameObject* Create(std::string_view name = "GameObject", Transform* parent = nullptr);

    // Global find among active objects, roots in order, depth first: a name (first match), or a
    // path "A/B/C" (a C whose parent is B whose parent is A; "/A/B/C" anchors A at a root).
    // Inactive objects and assets are never found.
    static GameObject* Find(std::string_view nameOrPath);

    Transform* transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);

    int layer = 0;
    std::string tag;
    bool CompareTag(std::string_view t) const { return tag == t; }

    // Part of a loaded template (Resources), not of the scene: no lifecycle calls, no find.
    bool isAsset() const { return isAsset_; }

    // Adds a component; a Transform subtype replaces the current Transform (keeping its place
    // in the hierarchy and its local values). Awake/OnEnable run at once when active; null
    // when they destroyed the component or its object.
    template <class T, class... A>
    T* AddComponent(A&&... args) {
        return static_cast<T*>(AddComponentPtr(std::make_unique<T>(std::forward<A>(args)...)));
    }
    Component* AddComponentPtr(std::unique_ptr<Component> c);

    // T may be a component type or an interface some components implement.
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (detail::IsA<T>(*c)) return detail::As<T>(c.get());
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (detail::IsA<T>(*c)) out.push_back(detail::As<T>(c.get()));
        return out;
    }
    // Depth first, this object included.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // This object, then its parents.
    template <class T>
    T* GetComponentInParent() const;

    // All components, Transform first.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    ~GameObject() override;

private:
    friend class Scene;
    friend class Transform;
    friend class Component;
    friend struct ObjectAccess;
    GameObject();
    GameObject(const GameObject&) = delete;

    std::vector<std::unique_ptr<Component>> components_;
    Transform* transform_ = nullptr;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool isAsset_ = false;
};

// Clone `original` (its whole tree, components copied with Clone and remapped). The clone of
// a scene object or asset is a scene object; its Awake/OnEnable run before this returns, when
// active. The clone's root is named original's name + "(Clone)".
//  - no parent: a root with original's world position/rotation/scale;
//  - parent given, worldPositionStays false: original's local values under the parent;
//  - parent given, worldPositionStays true: original's world values kept.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr,
                        bool worldPositionStays = false);
GameObject* Instantiate(const GameObject* original, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent = nullptr);
// Instantiate the object of a component and return the matching component of the clone.
template <class T>
T* Instantiate(const T* original, Transform* parent = nullptr,
               bool worldPositionStays = false) requires(!std::is_same_v<T, GameObject> &&
                                                         std::is_base_of_v<Component, T>);

}  // namespace engine

#include "engine/core/Transform.h"

namespace engine {

template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && !isAsset_) return nullptr;
    if (auto* p = GetComponent<T>()) return p;
    for (int i = 0; i < transform_->childCount(); ++i) {
        const GameObject* c = transform_->GetChild(i)->gameObject();
        if (!includeInactive && !c->activeSelf()) continue;
        if (auto* p = c->GetComponentInChildren<T>(includeInactive)) return p;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    auto walk = [&](auto& self, const GameObject* g) -> void {
        if (!includeInactive && !g->activeSelf()) return;
        for (auto* p : g->GetComponents<T>()) out.push_back(p);
        for (int i = 0; i < g->transform()->childCount(); ++i)
            self(self, g->transform()->GetChild(i)->gameObject());
    };
    if (includeInactive || activeInHierarchy_ || isAsset_) walk(walk, this);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (auto* p = t->gameObject()->GetComponent<T>()) return p;
    return nullptr;
}

template <class T>
T* Instantiate(const T* original, Transform* parent,
               bool worldPositionStays) requires(!std::is_same_v<T, GameObject> &&
                                                 std::is_base_of_v<Component, T>) {
    if (!original) return nullptr;
    const GameObject* src = original->gameObject();
    GameObject* clone = Instantiate(src, parent, worldPositionStays);
    if (!clone) return nullptr;
    // Same position in the component list.
    const auto& a = src->components();
    const auto& b = clone->components();
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i].get() == original) return dynamic_cast<T*>(b[i].get());
    return clone->GetComponent<T>();
}

}  // namespace engine
