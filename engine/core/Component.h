#pragma once
// Components: the behaviour attached to a GameObject, with the engine's lifecycle.
//
// Declaring a component:
//
//     class Spinner : public engine::Behaviour<Spinner> {      // or Behaviour<Self, SomeBase>
//     public:
//         float degreesPerSecond = 90;                          // copied by Instantiate
//         engine::Ref<engine::GameObject> target;               // remapped, see RemapReferences
//         void Update() override { transform()->Rotate({0, degreesPerSecond * engine::Time::deltaTime(), 0});
//         }
//     };
//     go->AddComponent<Spinner>();
//
// Behaviour<Self> supplies Clone() (through Self's copy constructor) and tells the scene which
// per-frame calls Self overrides, so an object without Update costs nothing per frame.
// Lifecycle overrides must be public for that detection. Derive every concrete class through
// Behaviour<Self, Base> (class B : public Behaviour<B, A>); a class that derives from A directly
// still gets every call but cannot be copied by Instantiate.
//
// Lifecycle (calls made by the scene; see Frame.h for where they fall in the frame):
//   Awake      once, when the object is first active in the hierarchy (at AddComponent or
//              Instantiate if active, else when it is activated); even if disabled.
//   OnEnable   each time it becomes active-and-enabled (after Awake the first time).
//   Start      once, before its first Update, at the next scene update phase; only when enabled.
//   Update / LateUpdate  every frame while active-and-enabled, after Start.
//   OnDisable  each time it stops being active-and-enabled (SetActive(false), enabled = false,
//              destruction).
//   OnDestroy  when destroyed, if Awake was called.
//   OnTransformParentChanged / OnTransformChildrenChanged  after SetParent, sibling moves,
//              children created, instantiated or destroyed under a transform.
// An exception out of any of these is logged ("Exception in <Type>.<call>: <what>") and goes no
// further: the other components still get their calls.
//
// Registration for templates (JSON) is in ComponentRegistry.h.

#include "engine/core/Object.h"

#include <cstdint>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>

namespace engine {

class GameObject;
class Transform;
class Component;

// Original -> clone, for the objects of one Instantiate call.
class CloneMap {
public:
    // The clone of `original` when it was part of the cloned tree, else `original` itself.
    template <class T>
    T* Map(T* original) const {
        if (!original) return nullptr;
        auto it = map_.find(static_cast<const Object*>(original));
        return it == map_.end() ? original : static_cast<T*>(it->second);
    }
    template <class T>
    Ref<T> Map(const Ref<T>& original) const {
        return Ref<T>(Map(original.get()));
    }

    void Add(const Object* original, Object* clone) { map_[original] = clone; }

private:
    std::unordered_map<const Object*, Object*> map_;
};

class Component : public Object {
public:
    Component() = default;
    // A copy belongs to no object yet and has run no lifecycle step; `enabled` is copied.
    Component(const Component& other);
    ~Component() override;

    // The object this component is on (its `name` is the one to use; a component's own is unused).
    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;

    // Only meaningful for behaviours; a disabled component gets no per-frame calls.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const { return activeAndEnabled_; }

    template <class T>
    T* GetComponent() const;

    // Lifecycle hooks (see the table above).
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Hierarchy notices, sent to every component of the object concerned (scene and assets):
    // its transform got a new parent / its transform's children were added, removed or reordered.
    virtual void OnTransformParentChanged() {}
    virtual void OnTransformChildrenChanged() {}

    // Instantiate copies each component, then calls this on every copy so that references
    // into the cloned tree point at the clones (references outside it stay).
    virtual void RemapReferences(const CloneMap& map) {}

    // A copy of this component, not yet attached; null when the type cannot be cloned
    // (Instantiate then leaves it out and logs a warning). Behaviour<Self> implements it.
    virtual std::unique_ptr<Component> Clone() const { return nullptr; }

    // Which of Start, Update and LateUpdate the type overrides (bits of PerFrame); a component
    // with none is never queued or listed. Types not made with Behaviour<Self> get all three.
    enum PerFrame : uint8_t { kUpdate = 1, kLateUpdate = 2, kStart = 4 };
    virtual uint8_t PerFrameCalls() const { return kUpdate | kLateUpdate | kStart; }

private:
    friend class GameObject;
    friend class Scene;
    friend struct ObjectAccess;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool activeAndEnabled_ = false;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    int32_t updateIndex_ = -1;  // slot in the scene's update list, -1 when not listed
    int32_t lateUpdateIndex_ = -1;
};

// CRTP helper: Clone() by copy constructor, and per-frame call detection.
template <class Self, class Base = Component>
class Behaviour : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override {
        // A class derived from Self without its own Behaviour<> would be copied as a Self.
        if (typeid(*this) != typeid(Self)) return nullptr;
        if constexpr (std::is_copy_constructible_v<Self>)
            return std::make_unique<Self>(static_cast<const Self&>(*this));
        else
            return nullptr;
    }
    uint8_t PerFrameCalls() const override {
        if (typeid(*this) != typeid(Self))
            return Component::kUpdate | Component::kLateUpdate | Component::kStart;
        uint8_t m = 0;
        if constexpr (!std::is_same_v<decltype(&Self::Update), void (Component::*)()>)
            m |= Component::kUpdate;
        if constexpr (!std::is_same_v<decltype(&Self::LateUpdate), void (Component::*)()>)
            m |= Component::kLateUpdate;
        if constexpr (!std::is_same_v<decltype(&Self::Start), void (Component::*)()>) m |= Component::kStart;
        return m;
    }
};

}  // namespace engine
