#pragma once
// Component types by name, so that JSON templates can name them.
//
// Registering (engine/ui and the app each call their own registration once at start-up,
// before the first template load; registering a name again replaces it):
//
//     engine::ComponentRegistry::Register<Spinner>("Spinner",
//         [](Spinner& c, const nlohmann::json& j, engine::TemplateContext& ctx) {
//             c.degreesPerSecond = j.value("degreesPerSecond", 90.f);
//             // references to other nodes are resolved once the whole tree exists:
//             ctx.Defer([&c, &ctx, path = j.value("target", "")] { c.target = ctx.Find(path); });
//         });
//
// Template format (one JSON object per node; every key optional but "name"):
//
//     { "name": "DlgHomeNew", "active": true, "layer": 5, "tag": "",
//       "transform": { "type": "Transform",             // or a registered Transform subtype
//                      "position": [0,0,0], "euler": [0,0,0],   // or "rotation": [x,y,z,w]
//                      "scale": [1,1,1], ...fields of the subtype },
//       "components": [ { "type": "Image", "enabled": true, ...fields }, ... ],
//       "children": [ { ...node... }, ... ] }
//
// An unknown component type is logged and left out; the rest of the template still loads.
// A Transform subtype's loader receives the "transform" object (after position/euler/scale).

#include "engine/core/Component.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

// What a component loader may use while a template is built.
class TemplateContext {
public:
    // The node at `path` relative to the template's root ("" is the root itself;
    // "Panel/Button" a descendant), or null. Complete only inside Defer.
    GameObject* Find(std::string_view path) const;
    // Run `fn` after every node and component of the template exists.
    void Defer(std::function<void()> fn) { deferred_.push_back(std::move(fn)); }
    // The resource path of the template ("UI/DlgHomeNew/DlgHomeNew").
    const std::string& resourcePath() const { return resourcePath_; }
    GameObject* root() const { return root_; }

private:
    friend class TemplateBuilder;
    GameObject* root_ = nullptr;
    std::string resourcePath_;
    std::vector<std::function<void()>> deferred_;
};

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    using Loader = std::function<void(Component&, const nlohmann::json&, TemplateContext&)>;

    template <class T>
    static void Register(std::string typeName,
                         std::function<void(T&, const nlohmann::json&, TemplateContext&)> load = {}) {
        Loader l;
        if (load)
            l = [load](Component& c, const nlohmann::json& j, TemplateContext& ctx) {
                load(static_cast<T&>(c), j, ctx);
            };
        RegisterRaw(
            std::move(typeName), [] { return std::unique_ptr<Component>(std::make_unique<T>()); },
            std::move(l));
    }
    static void RegisterRaw(std::string typeName, Factory factory, Loader load);
    static bool IsRegistered(std::string_view typeName);

    // A new component of that type with its fields read from `j`, attached to `go`;
    // null (and a log line) when the type is unknown.
    static Component* AddTo(GameObject& go, std::string_view typeName, const nlohmann::json& j,
                            TemplateContext& ctx);
};

// Builds GameObject trees from template JSON.
class TemplateBuilder {
public:
    // An asset tree (not in the scene) from one node; null and a log line when malformed.
    static GameObject* Build(const nlohmann::json& node, std::string_view resourcePath);
};

}  // namespace engine
