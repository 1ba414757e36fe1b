#pragma once
// Base of everything the scene and the resources hold: scene objects, components, assets.
//
// Lifetime rules (main thread only):
//  - An Object is owned by the engine (the scene for GameObjects and components, the object
//    store for assets made with NewObject or loaded by Resources). Never delete one yourself.
//  - Raw pointers returned by the API are valid "now"; anything kept across frames is kept as
//    a Ref<T>, which tests as absent (false, == nullptr) once its object is destroyed.
//  - Destroy(obj) takes effect at the end of the frame (the object still tests present until
//    then); DestroyImmediate(obj) at once. Destroying a GameObject takes its children and
//    components with it; destroying a Transform destroys its GameObject.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace engine {

class Object;
Object* AdoptObject(std::unique_ptr<Object> obj);

namespace detail {
// Shared between an object and its handles; `obj` becomes null when the object dies.
// Counting is not atomic: objects and handles belong to the main thread.
struct LifeBlock {
    Object* obj = nullptr;
    uint32_t refs = 0;
};
inline void Acquire(LifeBlock* b) {
    if (b) ++b->refs;
}
inline void Release(LifeBlock* b) {
    if (b && --b->refs == 0) delete b;
}
}  // namespace detail

class Object {
public:
    Object();
    // A copy is a new object with the same name (used by Instantiate).
    Object(const Object& other);
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    std::string name;

    // Unique for the run, never reused.
    int64_t GetInstanceID() const { return id_; }
    // Destroy has been asked for; the object goes at the end of the frame.
    bool IsDestroyQueued() const { return destroyQueued_; }

private:
    template <class T>
    friend class Ref;
    friend class Scene;
    friend struct ObjectAccess;
    friend Object* AdoptObject(std::unique_ptr<Object> obj);
    detail::LifeBlock* life_;
    int64_t id_;
    int32_t storeIndex_ = -1;  // slot in the object store, -1 when owned elsewhere
    bool destroyQueued_ = false;
    bool dying_ = false;  // destruction has begun
};

// A handle that knows when its object is gone. Copying is cheap (a non-atomic count).
// Testing, get() and copying work where T is only declared; making one from a T* needs T whole.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : life_(p ? static_cast<const Object*>(p)->life_ : nullptr), ptr_(p) { detail::Acquire(life_); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : Ref(o.get()) {}
    Ref(const Ref& o) : life_(o.life_), ptr_(o.ptr_) { detail::Acquire(life_); }
    Ref(Ref&& o) noexcept : life_(std::exchange(o.life_, nullptr)), ptr_(std::exchange(o.ptr_, nullptr)) {}
    Ref& operator=(Ref o) noexcept {
        std::swap(life_, o.life_);
        std::swap(ptr_, o.ptr_);
        return *this;
    }
    ~Ref() { detail::Release(life_); }

    // The object, or null once it is destroyed.
    T* get() const { return life_ && life_->obj ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return life_ && life_->obj; }
    void reset() { *this = Ref(); }

    friend bool operator==(const Ref& a, std::nullptr_t) { return !a; }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
    template <class U>
    friend bool operator==(const Ref& a, const Ref<U>& b) {
        return a.get() == b.get();
    }

private:
    template <class U>
    friend class Ref;
    detail::LifeBlock* life_ = nullptr;
    T* ptr_ = nullptr;
};

// Queue the object for destruction at the end of the frame (null is ignored).
void Destroy(Object* obj);
// Destroy the object now; handles test absent at once.
void DestroyImmediate(Object* obj);

// Make an asset-like object (material, mesh, texture...) owned by the object store;
// it lives until Destroy/DestroyImmediate or engine reset.
Object* AdoptObject(std::unique_ptr<Object> obj);
template <class T, class... A>
T* NewObject(A&&... args) {
    return static_cast<T*>(AdoptObject(std::make_unique<T>(std::forward<A>(args)...)));
}

}  // namespace engine
