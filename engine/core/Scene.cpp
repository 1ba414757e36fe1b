/*
 * Owns the engine's objects and drives component lifecycles, the transform hierarchy and
 * destruction. GameObjects and adopted assets live in one store, and each GameObject owns its
 * components. Activity changes go through RefreshActive and RefreshComponent, which call Awake,
 * OnEnable and OnDisable and queue components for Start. RunUpdate runs those Starts, fills the
 * per-frame lists and calls Update; RunLateUpdate does the late calls, and RunEndOfFrame destroys
 * what Destroy queued. Callbacks can change all of this while a loop is running, so lists get null
 * holes instead of shifting, and Refs detect objects that are gone.
 */
#include "engine/core/Scene.h"

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/detail/ObjectAccess.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>

namespace engine {

namespace {

struct SceneData {
    std::vector<std::unique_ptr<Object>> store;  // owns GameObjects (scene and asset) and adopted assets
    // Top-level transforms of scene objects only; asset trees are not listed. The order here is
    // also the search order of Scene::Find.
    std::vector<Transform*> roots;
    std::vector<Object*> destroyQueue;
    // Entries can be null: Unlist blanks a component out instead of erasing it.
    std::vector<Component*> pendingStart;
    std::vector<Component*> starting;  // the Start round in progress
    std::vector<Component*> updates;
    std::vector<Component*> lateUpdates;
    // Set when Unlist has blanked an entry of the matching list, so Compact has work to do.
    bool updateHoles = false;
    bool lateUpdateHoles = false;
    // Counts scene GameObjects only, whereas the store also holds assets.
    int sceneObjects = 0;
};

SceneData& S() {
    // Never destroyed: objects left at exit are not torn down after the libraries they use
    // (GL, fonts) are gone; the player resets the engine before it ends.
    static auto* s = new SceneData();
    return *s;
}

// Starts at 1, so no object gets id 0.
int64_t g_nextId = 1;

// Runs one lifecycle call; an exception is logged and goes no further.
template <class F>
void Call(Component* c, const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error("Exception in {}.{}: {}", ObjectAccess::TypeName(*c), what, e.what());
    } catch (...) {
        Log::Error("Exception in {}.{}", ObjectAccess::TypeName(*c), what);
    }
}

}  // namespace

// Takes a component out of the update and Start lists before it is freed. Entries are set to null
// because RunUpdate or RunLateUpdate may be walking the same list by index; erasing would shift
// the entries behind it and make the walk skip one.
void ObjectAccess::Unlist(Component* c) {
    auto& s = S();
    if (c->updateIndex_ >= 0) {
        s.updates[c->updateIndex_] = nullptr;
        c->updateIndex_ = -1;
        s.updateHoles = true;
    }
    if (c->lateUpdateIndex_ >= 0) {
        s.lateUpdates[c->lateUpdateIndex_] = nullptr;
        c->lateUpdateIndex_ = -1;
        s.lateUpdateHoles = true;
    }
    if (c->startQueued_) {
        // A queued component can be in either list: RunUpdate swaps pendingStart into starting at
        // the beginning of a round.
        for (auto* list : {&s.pendingStart, &s.starting}) {
            auto it = std::find(list->begin(), list->end(), c);
            if (it != list->end()) *it = nullptr;
        }
        c->startQueued_ = false;
    }
}

void ObjectAccess::NotifyParentChanged(Transform* t) {
    GameObject* go = t->gameObject();
    if (!go || go->dying_) return;
    Ref<GameObject> alive(go);
    for (size_t i = 0; i < go->components_.size() && alive; ++i) {
        Component* c = go->components_[i].get();
        Call(c, "OnTransformParentChanged", [&] { c->OnTransformParentChanged(); });
    }
}

void ObjectAccess::NotifyChildrenChanged(Transform* t) {
    // Callers pass the old parent without checking it; for a root object it is null.
    if (!t) return;
    GameObject* go = t->gameObject();
    if (!go || go->dying_) return;
    Ref<GameObject> alive(go);
    for (size_t i = 0; i < go->components_.size() && alive; ++i) {
        Component* c = go->components_[i].get();
        Call(c, "OnTransformChildrenChanged", [&] { c->OnTransformChildrenChanged(); });
    }
}

// Closes the holes and keeps the order. Each survivor gets its new index, since Unlist finds
// entries by it: from {A, null, B}, B moves from index 2 to 1. This runs after the update loops,
// not within them, because it moves entries.
void ObjectAccess::Compact(std::vector<Component*>& list, bool& holes, bool late) {
    if (!holes) return;
    size_t n = 0;
    for (Component* c : list) {
        if (!c) continue;
        (late ? c->lateUpdateIndex_ : c->updateIndex_) = static_cast<int32_t>(n);
        list[n++] = c;
    }
    list.resize(n);
    holes = false;
}

namespace {

// Parents come before their children, and siblings keep their order.
void PreOrder(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* c : go->transform()->children()) PreOrder(c->gameObject(), out);
}

// For the segments A, B and a transform named B, the loop checks B, steps to the parent and checks
// A. If the parents run out first, t is null and the match fails. Ancestors above the first
// segment are not looked at, so "A/B" also matches Root/A/B.
bool MatchesPathUp(const Transform* t, const std::vector<std::string_view>& segs) {
    // t's name is the last segment; walk up matching the rest.
    for (size_t i = segs.size(); i-- > 0;) {
        if (!t || t->gameObject()->name != segs[i]) return false;
        t = t->parent();
    }
    return true;
}

GameObject* FindIn(Transform* t, const std::vector<std::string_view>& segs) {
    GameObject* go = t->gameObject();
    // An inactive object hides its whole subtree from the search.
    if (!go->activeSelf()) return nullptr;
    if (go->name == segs.back() && MatchesPathUp(t, segs)) return go;
    for (Transform* c : t->children())
        if (GameObject* r = FindIn(c, segs)) return r;
    return nullptr;
}

}  // namespace

// ------------------------------------------------------------------------- Object

Object::Object() : life_(new detail::LifeBlock{this, 1}), id_(g_nextId++) {}
// A copy takes over only the name. It gets its own life block and id, so a Ref to the source does
// not follow the copy.
Object::Object(const Object& other)
    : name(other.name), life_(new detail::LifeBlock{this, 1}), id_(g_nextId++) {}
Object::~Object() {
    // Clearing the pointer turns the remaining Refs null; after that the object gives up its own
    // share of the block.
    life_->obj = nullptr;
    detail::Release(life_);
}

std::string ObjectAccess::TypeName(const Object& o) {
    const char* mangled = typeid(o).name();
    int status = 0;
    char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = status == 0 && d ? d : mangled;
    // __cxa_demangle returns memory from malloc, so it goes back with free; a null pointer is fine
    // there.
    std::free(d);
    // Only a leading namespace is cut, 8 characters long: "engine::Transform" becomes "Transform".
    if (out.rfind("engine::", 0) == 0) out.erase(0, 8);
    return out;
}

// Takes ownership and records the slot in the object itself, so that DestroyNow can remove it
// without a search. A stored object's storeIndex_ must always match its position.
Object* AdoptObject(std::unique_ptr<Object> obj) {
    auto& s = S();
    Object* raw = obj.get();
    raw->storeIndex_ = static_cast<int32_t>(s.store.size());
    s.store.push_back(std::move(obj));
    return raw;
}

// Only queues the object; it stays usable until RunEndOfFrame. DestroyImmediate frees it before
// returning.
void Destroy(Object* obj) {
    ObjectAccess::QueueDestroy(obj);
}
void DestroyImmediate(Object* obj) {
    ObjectAccess::DestroyNow(obj);
}

// ------------------------------------------------------------------------- Component

Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}
Component::~Component() = default;

Transform* Component::transform() const {
    return gameObject_ ? gameObject_->transform() : nullptr;
}

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    // In an asset, or before the component is attached, only the flag changes and no callback
    // runs.
    if (gameObject_ && !gameObject_->isAsset()) ObjectAccess::RefreshComponent(this);
}

// Brings one component in line with its current flags, and does nothing if they already agree.
// Awake depends only on the object being active, so a disabled component still gets it, once. Each
// state flag is set before its callback, so a callback that leads back here does not repeat the
// call.
void ObjectAccess::RefreshComponent(Component* c) {
    GameObject* go = c->gameObject_;
    if (!go || go->isAsset_ || c->dying_) return;
    Ref<Component> keep(c);
    if (go->activeInHierarchy_ && !c->awoken_) {
        c->awoken_ = true;
        Call(c, "Awake", [&] { c->Awake(); });
        // Awake may have destroyed the component, so it is checked before being touched again.
        if (!keep || c->dying_) return;
    }
    // Computed after Awake, which may have disabled the component or deactivated its object.
    bool want = go->activeInHierarchy_ && c->enabled_ && !c->dying_;
    if (want == c->activeAndEnabled_) return;
    c->activeAndEnabled_ = want;
    if (want) {
        if (!c->started_ && !c->startQueued_) {
            // A component that reports no per-frame calls never has Start called; it has to report
            // at least one to be queued.
            if (c->PerFrameCalls() == 0) {
                c->started_ = true;  // nothing to start, nothing to list
            } else {
                c->startQueued_ = true;
                S().pendingStart.push_back(c);
            }
        }
        Call(c, "OnEnable", [&] { c->OnEnable(); });
    } else {
        Call(c, "OnDisable", [&] { c->OnDisable(); });
    }
}

// ------------------------------------------------------------------------- GameObject

GameObject::GameObject() {
    name = "GameObject";
}
GameObject::~GameObject() {
    // Components go in reverse order, the Transform last.
    while (!components_.empty()) components_.pop_back();
}

// The Transform is the first component and stays at index 0, which InstallTransform relies on. A
// scene object begins as a root; Create moves it under its parent afterwards.
GameObject* ObjectAccess::NewGameObject(std::string_view name, bool asset) {
    auto* go = static_cast<GameObject*>(AdoptObject(std::unique_ptr<Object>(new GameObject())));
    go->name = std::string(name);
    go->isAsset_ = asset;
    auto t = std::make_unique<Transform>();
    t->gameObject_ = go;
    go->transform_ = t.get();
    go->components_.push_back(std::move(t));
    if (!asset) {
        ++S().sceneObjects;
        S().roots.push_back(go->transform_);
    }
    return go;
}

GameObject* GameObject::Create(std::string_view name, Transform* parent) {
    // A child of an asset is an asset too, so asset trees and scene trees do not mix here.
    bool asset = parent && parent->gameObject()->isAsset();
    GameObject* go = ObjectAccess::NewGameObject(name, asset);
    if (parent) {
        ObjectAccess::Unlink(go->transform_);
        ObjectAccess::Link(go->transform_, parent);
    }
    // Runs after linking, because the result depends on whether the parent is active.
    if (!asset) ObjectAccess::RefreshActive(go);
    if (parent) ObjectAccess::NotifyChildrenChanged(parent);
    return go;
}

GameObject* GameObject::Find(std::string_view nameOrPath) {
    return Scene::Find(nameOrPath);
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    if (!isAsset_) ObjectAccess::RefreshActive(this);
}

Component* GameObject::AddComponentPtr(std::unique_ptr<Component> c) {
    if (!c) return nullptr;
    Component* raw = c.get();
    raw->gameObject_ = this;
    // Keeps track of the component while its callbacks run, as they may destroy it before the
    // return.
    Ref<Component> alive(raw);
    if (dynamic_cast<Transform*>(raw)) {
        // Ownership passes to a pointer of the Transform type; without the release two owners
        // would free the same object.
        c.release();
        ObjectAccess::InstallTransform(this, std::unique_ptr<Transform>(static_cast<Transform*>(raw)), true);
    } else {
        components_.push_back(std::move(c));
    }
    if (activeInHierarchy_ && !isAsset_) ObjectAccess::RefreshComponent(raw);
    return alive.get();  // null when its Awake or OnEnable destroyed it
}

// Puts a new Transform in the place of the old one. Pointers to the old one in its children, its
// parent's lists and the scene roots are redirected before it is freed at the end; any left behind
// would dangle.
void ObjectAccess::InstallTransform(GameObject* go, std::unique_ptr<Transform> t, bool keepValues) {
    Transform* nt = t.get();
    Transform* old = go->transform_;
    nt->gameObject_ = go;
    if (keepValues) {
        nt->localPosition_ = old->localPosition_;
        nt->localRotation_ = old->localRotation_;
        nt->localScale_ = old->localScale_;
    }
    nt->parent_ = old->parent_;
    nt->children_ = std::move(old->children_);
    old->children_.clear();
    for (Transform* ch : nt->children_) ch->parent_ = nt;
    if (nt->parent_ || !go->isAsset_) {
        auto& siblings = nt->parent_ ? nt->parent_->children_ : S().roots;
        // Replaced in place, so the object keeps its position among its siblings.
        for (auto& sib : siblings)
            if (sib == old) sib = nt;
        if (nt->parent_)
            std::replace(nt->parent_->cleanChildren_.begin(), nt->parent_->cleanChildren_.end(), old, nt);
    }
    old->parent_ = nullptr;
    old->cleanChildren_.clear();
    nt->dirty_ = false;
    nt->cleanAll_ = true;
    nt->MarkDirty();  // forces the whole subtree dirty
    go->transform_ = nt;
    old->dying_ = true;
    Unlist(old);  // the old one may wait for Start: it must leave every list before it is freed
    // This assignment frees the old Transform, so nothing after it may use `old`.
    go->components_[0] = std::move(t);
}

void ObjectAccess::RefreshActive(GameObject* root) {
    // Flags first for the whole subtree, so that callbacks see a consistent hierarchy.
    std::vector<Ref<GameObject>> changed;
    auto walk = [&](auto& self, GameObject* go, bool parentActive) -> void {
        bool want = parentActive && go->activeSelf_;
        // An inactive child under a parent that is being switched off already has the right flag,
        // so the walk stops there and its components get no second OnDisable.
        if (want == go->activeInHierarchy_) {
            // Children can still differ only if this node changed; nothing to do below.
            return;
        }
        go->activeInHierarchy_ = want;
        changed.emplace_back(go);
        for (Transform* c : go->transform_->children_) self(self, c->gameObject(), want);
    };
    Transform* p = root->transform_->parent_;
    walk(walk, root, p ? p->gameObject()->activeInHierarchy_ : true);
    for (auto& ref : changed) {
        GameObject* go = ref.get();
        // Callbacks of objects earlier in the list may have destroyed this one.
        if (!go || go->dying_) continue;
        for (size_t i = 0; i < go->components_.size(); ++i) {
            // Tested right after the callbacks, before the loop condition reads `go` again.
            Ref<GameObject> alive(go);
            RefreshComponent(go->components_[i].get());
            if (!alive || go->dying_) break;
        }
    }
}

// ------------------------------------------------------------------------- hierarchy links

void ObjectAccess::Link(Transform* child, Transform* parent) {
    child->parent_ = parent;
    if (parent) {
        parent->children_.push_back(child);
        if (!child->dirty_) parent->NoteCleanChild(child);
    } else if (!child->gameObject()->isAsset_) {
        S().roots.push_back(child);
    }
}

void ObjectAccess::Unlink(Transform* child) {
    if (child->parent_) {
        child->parent_->RemoveChild(child);
    } else if (!child->gameObject()->isAsset_) {
        auto& r = S().roots;
        for (size_t i = r.size(); i-- > 0;)  // most often the newest root
            if (r[i] == child) {
                r.erase(r.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
    }
    child->parent_ = nullptr;
}

// ------------------------------------------------------------------------- destruction

void ObjectAccess::QueueDestroy(Object* obj) {
    if (!obj || obj->dying_ || obj->destroyQueued_) return;
    // An object cannot exist without its Transform, so destroying the Transform means destroying
    // the object.
    if (auto* t = dynamic_cast<Transform*>(obj)) {
        QueueDestroy(t->gameObject());
        return;
    }
    // Components are owned by their GameObject and have no slot in the store, so the ownership
    // test is for other objects only.
    if (!dynamic_cast<Component*>(obj) && obj->storeIndex_ < 0) {
        Log::Warning("Destroy: {} '{}' is not owned by the engine", TypeName(*obj), obj->name);
        return;
    }
    // Together with the check at the top, this keeps repeated Destroy calls from queuing an object
    // twice.
    obj->destroyQueued_ = true;
    S().destroyQueue.push_back(obj);
}

// Frees a component, a GameObject with its subtree, or an adopted asset at once. dying_ is set
// before callbacks run, so a nested call for the same object returns immediately.
void ObjectAccess::DestroyNow(Object* obj) {
    if (!obj || obj->dying_) return;
    auto& s = S();
    if (auto* t = dynamic_cast<Transform*>(obj)) obj = t->gameObject();

    // Removes in constant time by moving the last entry into the gap: with five entries and i = 1,
    // the entry at 4 moves to 1 and its storeIndex_ becomes 1. The object is freed last, when the
    // store is consistent again, because its destructor may run arbitrary code.
    auto dropFromStore = [&](Object* o) {
        int32_t i = o->storeIndex_;
        if (i < 0) return;
        std::unique_ptr<Object> owned = std::move(s.store[i]);
        if (static_cast<size_t>(i) != s.store.size() - 1) {
            s.store[i] = std::move(s.store.back());
            s.store[i]->storeIndex_ = i;
        }
        s.store.pop_back();
        o->storeIndex_ = -1;
        owned.reset();
    };

    if (auto* c = dynamic_cast<Component*>(obj)) {
        GameObject* go = c->gameObject_;
        c->dying_ = true;
        // Assets never had Awake or OnEnable called, so they get no closing callbacks either.
        if (go && !go->isAsset_) {
            if (c->activeAndEnabled_) {
                c->activeAndEnabled_ = false;
                Call(c, "OnDisable", [&] { c->OnDisable(); });
            }
            if (c->awoken_) Call(c, "OnDestroy", [&] { c->OnDestroy(); });
        }
        ObjectAccess::Unlist(c);
        if (go) {
            auto& v = go->components_;
            for (size_t i = 0; i < v.size(); ++i)
                if (v[i].get() == c) {
                    // Held in a local so that the destructor runs only after the vector has
                    // dropped the entry.
                    std::unique_ptr<Component> owned = std::move(v[i]);
                    v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
        }
        return;
    }

    auto* root = dynamic_cast<GameObject*>(obj);
    if (!root) {
        obj->dying_ = true;
        dropFromStore(obj);
        return;
    }

    std::vector<GameObject*> all;
    PreOrder(root, all);
    // The whole subtree is marked before the first callback, so destroying any part of it from a
    // callback has no effect.
    for (GameObject* go : all) go->dying_ = true;
    bool scene = !root->isAsset_;
    if (scene) {
        for (GameObject* go : all)
            for (auto& c : go->components_)
                if (c->activeAndEnabled_) {
                    c->activeAndEnabled_ = false;
                    Component* cp = c.get();
                    Call(cp, "OnDisable", [&] { cp->OnDisable(); });
                }
        // A second pass, so that the OnDisable calls of the whole subtree come before the first
        // OnDestroy. Components that never woke get no OnDestroy.
        for (GameObject* go : all)
            for (size_t i = 0; i < go->components_.size(); ++i) {
                Component* cp = go->components_[i].get();
                if (cp->awoken_) Call(cp, "OnDestroy", [&] { cp->OnDestroy(); });
            }
    }
    // Callbacks may have added children; take them too.
    all.clear();
    PreOrder(root, all);
    // Remembered here because Unlink clears it, and the parent is notified at the very end.
    Transform* oldParent = root->transform_->parent_;
    Unlink(root->transform_);
    for (GameObject* go : all) {
        for (auto& c : go->components_) {
            c->dying_ = true;
            ObjectAccess::Unlist(c.get());
        }
        // All links inside the subtree are cut before anything is freed, so no destructor meets a
        // pointer to a freed relative.
        go->transform_->children_.clear();
        go->transform_->cleanChildren_.clear();
        go->transform_->parent_ = nullptr;
        if (!go->isAsset_) --s.sceneObjects;
    }
    for (GameObject* go : all) dropFromStore(go);
    NotifyChildrenChanged(oldParent);
}

// ------------------------------------------------------------------------- Scene

const std::vector<Transform*>& Scene::roots() {
    return S().roots;
}
int Scene::rootCount() {
    return static_cast<int>(S().roots.size());
}
int Scene::objectCount() {
    return S().sceneObjects;
}

// Counts GameObjects of both kinds and adopted assets, so it can exceed objectCount.
int Scene::ownedCount() {
    return static_cast<int>(S().store.size());
}

// Without a leading slash, the path may begin at any depth and the first match in depth-first
// order wins. With one, the first segment must be a root's name. Inactive objects are skipped in
// both cases.
GameObject* Scene::Find(std::string_view nameOrPath) {
    if (nameOrPath.empty()) return nullptr;
    bool anchored = nameOrPath.front() == '/';
    if (anchored) nameOrPath.remove_prefix(1);
    std::vector<std::string_view> segs;
    size_t start = 0;
    while (true) {
        size_t slash = nameOrPath.find('/', start);
        // "A/B" gives two segments. A trailing slash adds an empty one, so "A/" looks for a child
        // with an empty name under A.
        segs.push_back(nameOrPath.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    for (Transform* r : S().roots) {
        if (anchored) {
            if (r->gameObject()->activeSelf() && r->gameObject()->name == segs[0]) {
                Transform* t = r;
                for (size_t i = 1; i < segs.size() && t; ++i) {
                    Transform* next = nullptr;
                    for (Transform* c : t->children())
                        if (c->gameObject()->name == segs[i] && c->gameObject()->activeSelf()) {
                            next = c;
                            break;
                        }
                    t = next;
                }
                if (t) return t->gameObject();
            }
            // The anchored path failed under this root, but another root may carry the same name.
            continue;
        }
        if (GameObject* g = FindIn(r, segs)) return g;
    }
    return nullptr;
}

void Scene::ForEach(const std::function<void(GameObject*)>& fn) {
    std::vector<GameObject*> all;
    for (Transform* r : S().roots) PreOrder(r->gameObject(), all);
    // `fn` may destroy or create objects, so the loop works on a snapshot: destroyed ones are
    // skipped and new ones are not visited. Inactive objects are included.
    std::vector<Ref<GameObject>> refs(all.begin(), all.end());
    for (auto& r : refs)
        if (r) fn(r.get());
}

void Scene::RunUpdate() {
    auto& s = S();
    // Start calls, including components that appear during other Starts.
    for (int round = 0; !s.pendingStart.empty() && round < 64; ++round) {
        s.starting.swap(s.pendingStart);
        for (size_t i = 0; i < s.starting.size(); ++i) {
            Component* c = s.starting[i];
            if (!c) continue;
            s.starting[i] = nullptr;
            c->startQueued_ = false;
            if (c->dying_ || c->started_ || !c->activeAndEnabled_)
                continue;  // queued again when next enabled
            c->started_ = true;
            Ref<Component> alive(c);
            Call(c, "Start", [&] { c->Start(); });
            if (!alive || c->dying_) continue;
            uint8_t calls = c->PerFrameCalls();
            // Listed only after Start, so Update never comes first. The index check prevents a
            // second entry.
            if ((calls & Component::kUpdate) && c->updateIndex_ < 0) {
                c->updateIndex_ = static_cast<int32_t>(s.updates.size());
                s.updates.push_back(c);
            }
            if ((calls & Component::kLateUpdate) && c->lateUpdateIndex_ < 0) {
                c->lateUpdateIndex_ = static_cast<int32_t>(s.lateUpdates.size());
                s.lateUpdates.push_back(c);
            }
        }
        s.starting.clear();
    }
    // The count is fixed before the loop, so entries added during it wait for the next call.
    // Disabled components stay listed and are merely skipped.
    size_t n = s.updates.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = s.updates[i];
        if (c && c->activeAndEnabled_) Call(c, "Update", [&] { c->Update(); });
    }
    ObjectAccess::Compact(s.updates, s.updateHoles, false);
}

void Scene::RunLateUpdate() {
    auto& s = S();
    size_t n = s.lateUpdates.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = s.lateUpdates[i];
        if (c && c->activeAndEnabled_) Call(c, "LateUpdate", [&] { c->LateUpdate(); });
    }
    ObjectAccess::Compact(s.lateUpdates, s.lateUpdateHoles, true);
}

void Scene::RunEndOfFrame() {
    auto& s = S();
    // Objects queued by callbacks during a round are handled in the next one. Beyond 64 rounds
    // they remain queued for the next frame.
    for (int round = 0; !s.destroyQueue.empty() && round < 64; ++round) {
        std::vector<Ref<Object>> queue;
        for (Object* o : s.destroyQueue) queue.emplace_back(o);
        s.destroyQueue.clear();
        for (auto& r : queue)
            if (r) ObjectAccess::DestroyNow(r.get());
    }
}

void Scene::Clear() {
    auto& s = S();
    s.destroyQueue.clear();
    while (!s.roots.empty()) ObjectAccess::DestroyNow(s.roots.back()->gameObject());
    // Assets and adopted objects.
    while (!s.store.empty()) {
        Object* o = s.store.back().get();
        if (auto* go = dynamic_cast<GameObject*>(o)) {
            // The climb to the top lets the whole asset tree go in one call, whichever of its
            // objects is last in the store.
            Transform* r = go->transform_;
            while (r->parent_) r = r->parent_;
            ObjectAccess::DestroyNow(r->gameObject());
        } else {
            ObjectAccess::DestroyNow(o);
        }
    }
    // Unlist left null entries behind in these lists, so they are emptied here, along with their
    // hole flags.
    s.pendingStart.clear();
    s.starting.clear();
    s.updates.clear();
    s.lateUpdates.clear();
    s.updateHoles = s.lateUpdateHoles = false;
    s.sceneObjects = 0;
}

}  // namespace engine
