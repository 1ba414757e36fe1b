/*
 * Turns template JSON into GameObject trees, using a process-wide table from type names to
 * factories and loaders. TemplateBuilder::Build makes one context and hands it to BuildNode, which
 * creates an object, links it to its parent, reads its flags and transform, adds its components
 * through the table, then recurses into its children. Loaders run during that walk, when later
 * nodes don't exist yet, so they queue lookups of other nodes on the context. Build runs that
 * queue once the walk is over and the root is set. Types must be registered before a template
 * naming them is built.
 */
#include "engine/core/ComponentRegistry.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/core/detail/ObjectAccess.h"

#include <nlohmann/json.hpp>

#include <map>

namespace engine {

namespace {
struct Entry {
    ComponentRegistry::Factory factory;
    ComponentRegistry::Loader load;
};
// The transparent comparator std::less<> lets find take a string_view without building a
// std::string.
std::map<std::string, Entry, std::less<>>& Registry() {
    // Never destroyed: registrations are read until the very end of the program.
    static auto* r = new std::map<std::string, Entry, std::less<>>();
    return *r;
}

// All or nothing: [1, 2] or [1, "a", 3] gives nullopt, so the caller skips its setter and the
// transform keeps its current value.
std::optional<glm::vec3> Vec3Of(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_array() || it->size() != 3) return std::nullopt;
    for (auto& v : *it)
        if (!v.is_number()) return std::nullopt;
    return glm::vec3((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>());
}

void ReadTransform(Transform& t, const nlohmann::json& j) {
    if (auto p = Vec3Of(j, "position")) t.SetLocalPosition(*p);
    if (auto e = Vec3Of(j, "euler")) t.SetLocalRotation(Quat::Euler(*e));
    // Read after "euler", so a valid "rotation" wins when a node has both.
    auto r = j.find("rotation");
    if (r != j.end() && r->is_array() && r->size() == 4) {
        bool ok = true;
        for (auto& v : *r) ok = ok && v.is_number();
        if (ok)
            t.SetLocalRotation(glm::quat((*r)[3].get<float>(), (*r)[0].get<float>(), (*r)[1].get<float>(),
                                         (*r)[2].get<float>()));
    }
    if (auto s = Vec3Of(j, "scale")) t.SetLocalScale(*s);
}

// Runs a loader; a malformed field (a JSON type error) is logged and the component keeps its defaults.
bool RunLoader(const ComponentRegistry::Loader& load, Component& c, const nlohmann::json& j,
               TemplateContext& ctx, std::string_view type) {
    // A type registered without a loader has an empty function here, and calling that would throw.
    if (!load) return true;
    try {
        load(c, j, ctx);
        return true;
    } catch (const std::exception& e) {
        Log::Error("Template {}: component {} has a bad field: {}", ctx.resourcePath(), type, e.what());
        return false;
    }
}
}  // namespace

void ComponentRegistry::RegisterRaw(std::string typeName, Factory factory, Loader load) {
    Registry()[std::move(typeName)] = Entry{std::move(factory), std::move(load)};
}

bool ComponentRegistry::IsRegistered(std::string_view typeName) {
    // The plain name counts as known without a table entry because BuildNode handles it without a
    // lookup.
    return Registry().find(typeName) != Registry().end() || typeName == "Transform";
}

Component* ComponentRegistry::AddTo(GameObject& go, std::string_view typeName, const nlohmann::json& j,
                                    TemplateContext& ctx) {
    auto it = Registry().find(typeName);
    if (it == Registry().end()) {
        Log::Warning("Template {}: unknown component type '{}' on '{}'", ctx.resourcePath(), typeName,
                     go.name);
        return nullptr;
    }
    std::unique_ptr<Component> c = it->second.factory();
    if (!c) return nullptr;
    // Set before attaching, so that a component meant to be disabled is never attached as enabled.
    if (auto en = j.find("enabled"); en != j.end() && en->is_boolean()) c->SetEnabled(en->get<bool>());
    Component* raw = go.AddComponentPtr(std::move(c));
    // The result is ignored: a component whose loader threw stays attached, with whatever fields
    // were assigned before the throw.
    RunLoader(it->second.load, *raw, j, ctx, typeName);
    return raw;
}

GameObject* TemplateContext::Find(std::string_view path) const {
    if (!root_) return nullptr;
    Transform* t = root_->transform()->Find(path);
    return t ? t->gameObject() : nullptr;
}

namespace {
GameObject* BuildNode(const nlohmann::json& node, Transform* parent, TemplateContext& ctx) {
    if (!node.is_object()) {
        Log::Error("Template {}: a node is not a JSON object", ctx.resourcePath());
        return nullptr;
    }
    std::string name = node.value("name", std::string("GameObject"));
    GameObject* go = ObjectAccess::NewGameObject(name, true);
    // Linked before any loader runs, so a loader can already reach its ancestors, though not its
    // own children.
    if (parent) ObjectAccess::Link(go->transform(), parent);
    if (auto a = node.find("active"); a != node.end() && a->is_boolean()) go->SetActive(a->get<bool>());
    if (auto l = node.find("layer"); l != node.end() && l->is_number_integer()) go->layer = l->get<int>();
    if (auto t = node.find("tag"); t != node.end() && t->is_string()) go->tag = t->get<std::string>();

    if (auto tj = node.find("transform"); tj != node.end() && tj->is_object()) {
        std::string type = tj->value("type", std::string("Transform"));
        if (type != "Transform") {
            auto it = Registry().find(type);
            std::unique_ptr<Component> c = it != Registry().end() ? it->second.factory() : nullptr;
            // The cast gives null for an unregistered name, a null factory result or a component
            // that isn't a Transform; all three end in the warning below.
            if (auto* nt = dynamic_cast<Transform*>(c.get())) {
                // Ownership moves to the new unique_ptr on the next line; without the release,
                // both would delete the object.
                c.release();
                ObjectAccess::InstallTransform(go, std::unique_ptr<Transform>(nt), false);
                // Common fields go first, so the subtype's loader sees them and may override them.
                ReadTransform(*nt, *tj);
                RunLoader(it->second.load, *nt, *tj, ctx, type);
            } else {
                Log::Warning("Template {}: '{}' is not a registered transform type; '{}' keeps a plain one",
                             ctx.resourcePath(), type, name);
                ReadTransform(*go->transform(), *tj);
            }
        } else {
            ReadTransform(*go->transform(), *tj);
        }
    }
    if (auto cs = node.find("components"); cs != node.end() && cs->is_array()) {
        for (auto& cj : *cs) {
            if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
                Log::Warning("Template {}: a component of '{}' has no type", ctx.resourcePath(), name);
                continue;
            }
            ComponentRegistry::AddTo(*go, cj["type"].get<std::string>(), cj, ctx);
        }
    }
    // The transform is fetched again here, after any subtype was installed, so children hang under
    // the final one. A malformed child is logged and its siblings still load.
    if (auto ch = node.find("children"); ch != node.end() && ch->is_array())
        for (auto& cj : *ch) BuildNode(cj, go->transform(), ctx);
    return go;
}
}  // namespace

GameObject* TemplateBuilder::Build(const nlohmann::json& node, std::string_view resourcePath) {
    TemplateContext ctx;
    ctx.resourcePath_ = std::string(resourcePath);
    if (!node.is_object()) {
        Log::Error("Template {}: the root is not a JSON object", resourcePath);
        return nullptr;
    }
    // The root exists before its components load so that ctx.Find works in Defer.
    GameObject* root = BuildNode(node, nullptr, ctx);
    // Until this point Find returns null, even for a loader running on the root itself.
    ctx.root_ = root;
    // Callbacks run in queue order, a node's own before its children's. They run while ctx is
    // still alive, so they may capture it by reference. One that throws is logged and the rest
    // still run.
    for (size_t i = 0; i < ctx.deferred_.size(); ++i) {
        try {
            ctx.deferred_[i]();
        } catch (const std::exception& e) {
            Log::Error("Template {}: {}", resourcePath, e.what());
        }
    }
    return root;
}

}  // namespace engine
