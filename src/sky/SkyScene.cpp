/*
 * Finds or builds the sky layers' scene objects by path, loads their templates and shaders, and
 * places points on the star sphere. Both loaders register the render order before anything else.
 * The two position functions share one calculation and differ only in the time they pass to it.
 */
#include "sky/SkyScene.h"

#include <set>

#include "app/base/Global.h"
#include "astro/CelestialCoordinates.h"
#include "astro/UtilsAstro.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "sky/RenderOrder.h"
#include "sky/SkyMath.h"

namespace skyscene {
namespace {
// Compares names among the scene's roots only and returns the first match.
engine::Transform* FindRoot(std::string_view name) {
    for (auto* t : engine::Scene::roots())
        if (t->gameObject()->name == name) return t;
    return nullptr;
}

glm::vec3 PositionAt(double raHours, double decDeg, DateTime utc) {
    const glm::vec2 altAz = CelestialCoordinates::CalculateHorizontalCoordinatesStar(
        UtilsAstro::m_Longitude, UtilsAstro::m_Latitude, raHours, decDeg, utc);
    // altAz.x is the altitude and altAz.y the azimuth, both in degrees, as AltAzToScene takes
    // them.
    return skymath::AltAzToScene(altAz.x, altAz.y, Global::SphereRadius);
}
}  // namespace

engine::GameObject* FindOrCreate(std::string_view path) {
    const size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    engine::Transform* root = FindRoot(rootName);
    if (!root) root = engine::GameObject::Create(rootName)->transform();
    engine::Transform* cur = root;
    // For "Stars/StarsRoot" the root is Stars; one round cuts the path to "StarsRoot", finds or
    // makes that child and stops, as no slash is left. A path without a slash skips the loop and
    // gives the root itself.
    while (slash != std::string_view::npos && !path.empty()) {
        path = path.substr(path.find('/') + 1);
        const size_t next = path.find('/');
        const std::string_view part = path.substr(0, next);
        engine::Transform* child = cur->Find(part);
        if (!child) child = engine::GameObject::Create(part, cur)->transform();
        cur = child;
        if (next == std::string_view::npos) break;
    }
    return cur->gameObject();
}

engine::GameObject* LoadTemplate(const std::string& path) {
    renderorder::Register();
    // A template found missing is not looked for again: its path is logged once.
    static std::set<std::string> missing;
    if (missing.count(path)) return nullptr;
    auto* go = engine::Resources::Load<engine::GameObject>(path);
    if (!go) {
        missing.insert(path);
        engine::Log::Error("Missing template: Resources/" + path);
    }
    return go;
}

engine::Material* NewMaterial(const std::string& shaderName) {
    renderorder::Register();
    engine::Shader* shader = engine::Shader::Find(shaderName);
    if (!shader) {
        engine::Log::ErrorOnce("Missing shader: Shaders/" + shaderName + ".glsl");
        return nullptr;
    }
    // Each call makes a new material, so a caller can set its values without changing another
    // caller's.
    return engine::NewObject<engine::Material>(shader);
}

// Taking the start time instead of the present lets points laid out at different moments fit
// together, as long as the observer's place and start time stay the same.
glm::vec3 LayoutPosition(double raHours, double decDeg) {
    return PositionAt(raHours, decDeg, UtilsAstro::m_StartTime);
}

glm::vec3 ScenePositionNow(double raHours, double decDeg) {
    return PositionAt(raHours, decDeg, UtilsAstro::SkyTime());
}

}  // namespace skyscene
