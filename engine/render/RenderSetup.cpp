/*
 * Builds render objects from files and JSON: textures, materials and meshes for the resource
 * system, and the fields of camera, mesh, line and particle components for templates.
 * RegisterRenderTypes only installs callbacks; the reading happens later, when a resource or
 * component is asked for. The renderer components share ReadRendererFields, which gets each
 * material through MaterialRef, either by resource path or from an inline object. Inline objects
 * and material files both end in MaterialFromJson, so they accept the same fields. The `where`
 * text passed down the chain serves to name the source in log lines.
 */
#include "engine/render/RenderSetup.h"

#include <nlohmann/json.hpp>

#include <optional>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/ComputeShader.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshShapes.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

using nlohmann::json;

std::optional<std::string> ReadFile(const std::filesystem::path& p) {
    auto bytes = ReadFileBytes(p.string());
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

// Takes 2 to 4 numbers and leaves the missing components at `fill`: [1, 0.5, 0] with fill 1
// becomes (1, 0.5, 0, 1). A single entry that is not a number rejects the whole array.
std::optional<glm::vec4> Vec(const json& j, float fill = 0.0f) {
    if (!j.is_array() || j.size() < 2 || j.size() > 4) return std::nullopt;
    glm::vec4 v(fill);
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return std::nullopt;
        v[static_cast<int>(i)] = j[i].get<float>();
    }
    return v;
}

// A colour without alpha is opaque, since the fill is 1. An absent key and a malformed value both
// give the fallback, without a log line.
glm::vec4 ColorOr(const json& j, const char* key, glm::vec4 fallback) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    auto v = Vec(*it, 1.0f);
    return v ? *v : fallback;
}

// The JSON type picks the setter, so a plain 1 becomes a float even when it is written as a whole
// number. An integer property needs {"int": 2} or a boolean, which is stored as 1 or 0. Arrays of
// a length other than 2 to 4 or 16 end in the warning.
void ReadProperty(Material& m, const std::string& name, const json& v, const char* where) {
    if (v.is_number_integer() || v.is_number_float()) {
        m.SetFloat(name, v.get<float>());
    } else if (v.is_boolean()) {
        m.SetInt(name, v.get<bool>() ? 1 : 0);
    } else if (v.is_object() && v.contains("int") && v["int"].is_number()) {
        m.SetInt(name, v["int"].get<int>());
    } else if (v.is_array() && v.size() == 16) {
        glm::mat4 mat(1.0f);
        // The first index of a glm matrix is the column: entry 13 goes to column 3, row 1, the y
        // of a translation. An entry that is not a number becomes 0.
        for (int i = 0; i < 16; ++i)
            mat[i / 4][i % 4] =
                v[static_cast<size_t>(i)].is_number() ? v[static_cast<size_t>(i)].get<float>() : 0.0f;
        m.SetMatrix(name, mat);
    } else if (auto vec = Vec(v, name == "_Color" ? 1.0f : 0.0f)) {
        // Only "_Color" gets a missing alpha of 1; under any other name [1, 0, 0] becomes (1, 0,
        // 0, 0).
        m.SetVector(name, *vec);
    } else if (v.is_string()) {
        Texture2D* tex = Resources::Load<Texture2D>(v.get<std::string>());
        if (!tex) Log::Warning("{}: texture {} for {} not found", where, v.get<std::string>(), name);
        // A texture that was not found is still set, as null, after the warning.
        m.SetTexture(name, tex);
    } else {
        Log::Warning("{}: property {} has a value of no known kind", where, name);
    }
}

// An inline object makes a new material at every call, while a text goes through Resources. A
// value of another JSON type gives null without a log line.
Material* MaterialRef(const json& j, const char* where) {
    if (j.is_string()) {
        Material* m = Resources::Load<Material>(j.get<std::string>());
        if (!m) Log::Warning("{}: material {} not found", where, j.get<std::string>());
        return m;
    }
    if (j.is_object()) return MaterialFromJson(j, where);
    return nullptr;
}

void ReadRendererFields(Renderer& r, const json& j, const char* where) {
    // An array under "materials" wins over "material". With neither key the renderer keeps the
    // materials it has.
    if (auto it = j.find("materials"); it != j.end() && it->is_array()) {
        std::vector<Material*> ms;
        // A reference that fails stays in the list as null, so the materials after it keep their
        // positions.
        for (const auto& m : *it) ms.push_back(MaterialRef(m, where));
        r.SetSharedMaterials(ms);
    } else if (auto it2 = j.find("material"); it2 != j.end()) {
        r.SetSharedMaterial(MaterialRef(*it2, where));
    }
    r.sortingOrder = j.value("sortingOrder", r.sortingOrder);
}

std::unique_ptr<Mesh> MeshFromJson(const json& j, const std::string& where) {
    auto mesh = std::make_unique<Mesh>();
    // A position of two numbers lies in the plane z = 0, as [3, 4] becomes (3, 4, 0). Entries that
    // Vec refuses are left out.
    auto vec3s = [&](const char* key) {
        std::vector<glm::vec3> out;
        if (auto it = j.find(key); it != j.end() && it->is_array())
            for (const auto& v : *it)
                if (auto x = Vec(v)) out.emplace_back(*x);
        return out;
    };
    mesh->SetVertices(vec3s("vertices"));
    mesh->SetNormals(vec3s("normals"));
    std::vector<glm::vec2> uv;
    if (auto it = j.find("uv"); it != j.end() && it->is_array())
        for (const auto& v : *it)
            if (auto x = Vec(v)) uv.emplace_back(*x);
    mesh->SetUVs(std::move(uv));
    // Vertex colours of three numbers get alpha 1.
    std::vector<glm::vec4> colors;
    if (auto it = j.find("colors"); it != j.end() && it->is_array())
        for (const auto& v : *it)
            if (auto x = Vec(v, 1.0f)) colors.push_back(*x);
    mesh->SetColors(std::move(colors));
    // Keeps whole numbers from zero up; negative numbers, fractions and other values are left out.
    auto indices = [&](const char* key) {
        std::vector<std::uint32_t> out;
        if (auto it = j.find(key); it != j.end() && it->is_array())
            for (const auto& v : *it)
                if (v.is_number_unsigned() || (v.is_number_integer() && v.get<long long>() >= 0))
                    out.push_back(v.get<std::uint32_t>());
        return out;
    };
    // The presence of a key decides the topology, in the order points, lines, triangles. A mesh
    // with none of the three gets an empty triangle list.
    if (j.contains("points"))
        mesh->SetIndices(indices("points"), MeshTopology::Points);
    else if (j.contains("lines"))
        mesh->SetIndices(indices("lines"), MeshTopology::Lines);
    else
        mesh->SetTriangles(indices("triangles"));
    // Normals from the file are kept; otherwise they are computed, which needs the vertices and
    // triangles set above. Points and lines have no faces to take normals from.
    if (mesh->normals().empty() && mesh->topology() == MeshTopology::Triangles) mesh->RecalculateNormals();
    // MeshRenderer::worldBounds passes these bounds on for culling, so they must fit the vertices
    // just set.
    mesh->RecalculateBounds();
    mesh->name = where;
    return mesh;
}

// The JSON object in a resource file; nullopt (logged) when it is not one.
std::optional<json> ReadJsonObject(const ResourceRequest& r, const char* kind) {
    auto text = ReadFile(r.file);
    // With exceptions turned off, malformed text gives a discarded value, and a file that could
    // not be read gives a JSON null. The test below catches both, so they share one log line.
    json j = text ? json::parse(*text, nullptr, false) : json();
    if (j.is_discarded() || !j.is_object()) {
        Log::Error("{} {} is not valid JSON", kind, r.file.string());
        return std::nullopt;
    }
    return j;
}

}  // namespace

// Returns null only for a value that is not an object. Unknown names in the fields below are
// logged and the rest is still read, so one bad field does not cost the whole material.
Material* MaterialFromJson(const json& j, const char* where) {
    if (!j.is_object()) {
        Log::Error("{}: a material must be a JSON object", where);
        return nullptr;
    }
    Shader* shader = nullptr;
    if (auto it = j.find("shader"); it != j.end() && it->is_string()) {
        shader = Shader::Find(it->get<std::string>());
    } else {
        Log::Error("{}: material without \"shader\"", where);
    }
    auto* m = NewObject<Material>(shader);
    // Without a "name" the material is called after its source, which for an inline one is the
    // template's path.
    m->name = j.value("name", std::string(where));
    if (auto it = j.find("queue"); it != j.end()) {
        // Stays empty for a text that does not parse and for other types, such as the fraction
        // 3000.5. The material then keeps its default queue and the warning shows the value as
        // written.
        std::optional<int> q;
        if (it->is_number_integer()) q = it->get<int>();
        if (it->is_string()) q = ParseRenderQueue(it->get<std::string>());
        if (q)
            m->renderQueue = *q;
        else
            Log::Warning("{}: render queue not understood: {}", where, it->dump());
    }
    if (auto it = j.find("blend"); it != j.end()) {
        if (it->is_string()) {
            // A scratch state: the blend name is applied to it and just the two factors are
            // carried over to the material.
            RenderState st;
            if (ApplyBlendName(it->get<std::string>(), st))
                m->SetBlend(st.srcBlend, st.dstBlend);
            else
                Log::Warning("{}: unknown blend {}", where, it->get<std::string>());
        } else if (it->is_array() && it->size() == 2 && (*it)[0].is_string() && (*it)[1].is_string()) {
            // Both factors must be known. With one unknown name the blend stays as it was, rather
            // than being half changed.
            auto s = ParseBlendFactor((*it)[0].get<std::string>()),
                 d = ParseBlendFactor((*it)[1].get<std::string>());
            if (s && d)
                m->SetBlend(*s, *d);
            else
                Log::Warning("{}: unknown blend factors", where);
        }
    }
    if (auto it = j.find("zwrite"); it != j.end() && it->is_boolean()) m->zWrite = it->get<bool>();
    if (auto it = j.find("cull"); it != j.end() && it->is_string()) {
        // An unknown name leaves the field empty, which is what the warning tests; "ztest" below
        // works the same way.
        m->cull = ParseCullMode(it->get<std::string>());
        if (!m->cull) Log::Warning("{}: unknown cull {}", where, it->get<std::string>());
    }
    if (auto it = j.find("ztest"); it != j.end() && it->is_string()) {
        m->zTest = ParseCompareFunction(it->get<std::string>());
        if (!m->zTest) Log::Warning("{}: unknown ztest {}", where, it->get<std::string>());
    }
    if (auto it = j.find("properties"); it != j.end() && it->is_object())
        for (auto p = it->begin(); p != it->end(); ++p) ReadProperty(*m, p.key(), p.value(), where);
    return m;
}

void RegisterRenderTypes() {
    // Runs when a shader's source is requested, not at registration. A path without a file gives
    // nullopt, with no log line here.
    Shader::SetSourceProvider([](const std::string& path) -> std::optional<std::string> {
        auto file = Resources::FindFile(path, {""});
        if (!file) return std::nullopt;
        return ReadFile(*file);
    });

    Resources::RegisterLoader<Texture2D>(
        {".png", ".jpg", ".jpeg"}, [](const ResourceRequest& r) -> std::unique_ptr<Texture2D> {
            // Pictures shrink on screen as the view zooms out: give them mipmaps.
            auto tex = Texture2D::LoadFile(r.file.string(), true);
            if (!tex) {
                Log::Error("picture {} is damaged or of an unknown format", r.file.string());
                return nullptr;
            }
            // Trilinear filtering blends between mip levels, so it relies on the mipmaps requested
            // by the `true` above.
            tex->filterMode = FilterMode::Trilinear;
            tex->name = r.resourcePath;
            return tex;
        });
    Resources::RegisterLoader<Material>({".mat"}, [](const ResourceRequest& r) -> std::unique_ptr<Material> {
        auto j = ReadJsonObject(r, "material");
        if (!j) return nullptr;
        Material* m = MaterialFromJson(*j, r.resourcePath.c_str());
        if (!m) return nullptr;
        // The loader hands ownership to Resources: move the values into a fresh object.
        auto out = std::make_unique<Material>(*m);
        // The resource path replaces the name that the JSON may have given.
        out->name = r.resourcePath;
        // The material made by MaterialFromJson is not the one handed over, so it is destroyed
        // once its values are copied; without this each load would leave an extra material behind.
        DestroyImmediate(m);
        return out;
    });
    Resources::RegisterLoader<Mesh>({".mesh"}, [](const ResourceRequest& r) -> std::unique_ptr<Mesh> {
        auto j = ReadJsonObject(r, "mesh");
        if (!j) return nullptr;
        return MeshFromJson(*j, r.resourcePath);
    });

    // Each field falls back on the component's present value, so a template changes just what it
    // names. The other components below follow the same rule.
    ComponentRegistry::Register<Camera>("Camera", [](Camera& c, const json& j, TemplateContext&) {
        c.fieldOfView = j.value("fieldOfView", c.fieldOfView);
        c.nearClipPlane = j.value("nearClipPlane", c.nearClipPlane);
        c.farClipPlane = j.value("farClipPlane", c.farClipPlane);
        c.depth = j.value("depth", c.depth);
        c.orthographic = j.value("orthographic", c.orthographic);
        c.orthographicSize = j.value("orthographicSize", c.orthographicSize);
        c.cullingMask = j.value("cullingMask", c.cullingMask);
        c.backgroundColor = ColorOr(j, "backgroundColor", c.backgroundColor);
        // An absent or unknown text matches none of the names and leaves the camera's clear mode
        // as it is, without a log line.
        const std::string flags = j.value("clearFlags", std::string());
        if (flags == "Depth")
            c.clearFlags = CameraClearFlags::Depth;
        else if (flags == "Nothing")
            c.clearFlags = CameraClearFlags::Nothing;
        else if (flags == "Skybox")
            c.clearFlags = CameraClearFlags::Skybox;
        else if (flags == "SolidColor")
            c.clearFlags = CameraClearFlags::SolidColor;
    });
    ComponentRegistry::Register<MeshFilter>(
        "MeshFilter", [](MeshFilter& f, const json& j, TemplateContext& ctx) {
            const std::string mesh = j.value("mesh", std::string());
            if (mesh.empty()) return;
            // The built-in names are tested before Resources, so a mesh resource with exactly one
            // of these paths is not reached from here. The built-in meshes are shared: code that
            // wants to alter one should go through MeshFilter::mesh(), which copies it first.
            if (mesh == "Quad")
                f.SetSharedMesh(SharedQuadMesh());
            else if (mesh == "Sphere")
                f.SetSharedMesh(SharedSphereMesh());
            else if (Mesh* m = Resources::Load<Mesh>(mesh))
                f.SetSharedMesh(m);
            else
                Log::Warning("{}: mesh {} not found", ctx.resourcePath(), mesh);
        });
    ComponentRegistry::Register<MeshRenderer>("MeshRenderer",
                                              [](MeshRenderer& r, const json& j, TemplateContext& ctx) {
                                                  ReadRendererFields(r, j, ctx.resourcePath().c_str());
                                              });
    ComponentRegistry::Register<LineRenderer>(
        "LineRenderer", [](LineRenderer& l, const json& j, TemplateContext& ctx) {
            ReadRendererFields(l, j, ctx.resourcePath().c_str());
            if (auto it = j.find("positions"); it != j.end() && it->is_array()) {
                // An array replaces all the points, even when it is empty; any other value leaves
                // them alone. A point of two numbers gets z 0.
                std::vector<glm::vec3> pts;
                for (const auto& p : *it)
                    if (auto v = Vec(p)) pts.emplace_back(*v);
                l.SetPositions(std::move(pts));
            }
            l.startWidth = j.value("startWidth", l.startWidth);
            l.endWidth = j.value("endWidth", l.endWidth);
            l.widthMultiplier = j.value("widthMultiplier", l.widthMultiplier);
            l.startColor = ColorOr(j, "startColor", l.startColor);
            l.endColor = ColorOr(j, "endColor", l.endColor);
            l.useWorldSpace = j.value("useWorldSpace", l.useWorldSpace);
            l.loop = j.value("loop", l.loop);
        });
    ComponentRegistry::Register<ParticleSystem>(
        "ParticleSystem", [](ParticleSystem& p, const json& j, TemplateContext& ctx) {
            ReadRendererFields(p, j, ctx.resourcePath().c_str());
            // A value, or [min, max] to pick between.
            auto range = [&](const char* key, RandomBetween<float>& out) {
                auto it = j.find(key);
                if (it == j.end()) return;
                if (it->is_number()) out = it->get<float>();
                // The size test is needed because Vec also takes 3 or 4 numbers. [0.5, 2] sets the
                // ends 0.5 and 2, while [1, 2, 3] changes nothing.
                if (auto v = Vec(*it); v && it->size() == 2) out = {v->x, v->y};
            };
            auto pair = [&](const char* key, auto& out, float fill) {
                auto it = j.find(key);
                if (it == j.end() || !it->is_array()) return;
                using T = std::decay_t<decltype(out.min)>;
                // A flat array is one fixed value and is tried first, so a startVelocity of [0, 2]
                // means (0, 2, 0) and not a range. [[0, 1, 0], [0, 3, 0]] fails in Vec, as its
                // entries are arrays, and is then read as the two ends. Both ends must parse, or
                // the old value stays.
                if (auto v = Vec(*it, fill)) {
                    out = T(*v);
                } else if (it->size() == 2) {
                    auto a = Vec((*it)[0], fill), b = Vec((*it)[1], fill);
                    if (a && b) out = {T(*a), T(*b)};
                }
            };
            p.rateOverTime = j.value("rateOverTime", p.rateOverTime);
            range("startLifetime", p.startLifetime);
            range("startSize", p.startSize);
            pair("startColor", p.startColor, 1.0f);
            pair("startVelocity", p.startVelocity, 0.0f);
            // An absent key yields a JSON null, which Vec refuses, so the extents keep their
            // value.
            if (auto v = Vec(j.value("shapeExtents", json()))) p.shapeExtents = glm::vec3(*v);
            p.maxParticles = j.value("maxParticles", p.maxParticles);
            p.playOnAwake = j.value("playOnAwake", p.playOnAwake);
            // Any text other than "World" leaves the simulation space as it is.
            if (j.value("simulationSpace", std::string()) == "World")
                p.simulationSpace = ParticleSystemSimulationSpace::World;
            p.randomSeed = j.value("randomSeed", p.randomSeed);
            p.useAutoRandomSeed = j.value("useAutoRandomSeed", p.useAutoRandomSeed);
        });
}

}  // namespace engine
