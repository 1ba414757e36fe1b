/*
 * Builds a textured sphere, with a flat ring around it when a ring picture is named, and lights
 * both from one direction. The reader set up in Register fills the fields from JSON, and Awake
 * uses them once to make meshes and materials, so later changes to radius or map do not alter the
 * body. The component keeps what it made so that SetLightDirection can reach the materials and
 * OnDestroy can release everything.
 */
#include "ui/home/Body3D.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshShapes.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace {
// Null only when the shader is missing. A missing or unnamed picture is logged, but the material
// is still returned without a main texture.
engine::Material* MaterialOf(const char* shaderName, const std::string& texture) {
    engine::Shader* shader = engine::Shader::Find(shaderName);
    if (!shader) {
        engine::Log::ErrorOnce(std::string("Missing shader: Shaders/") + shaderName + ".glsl");
        return nullptr;
    }
    auto* m = engine::NewObject<engine::Material>(shader);
    if (engine::Texture2D* t =
            texture.empty() ? nullptr : engine::Resources::Load<engine::Texture2D>(texture))
        m->SetMainTexture(t);
    else
        engine::Log::ErrorOnce("3D view: picture " + texture + " missing; the body is drawn white");
    return m;
}

// A flat ring in the body's equator plane (x, z), u from the inner edge (0) to the outer (1).
engine::Mesh* RingMesh(float inner, float outer, int segments = 128) {
    std::vector<glm::vec3> v, n;
    std::vector<glm::vec2> uv;
    std::vector<std::uint32_t> tri;
    // Runs one step past the last segment: the final pair of vertices repeats the first position
    // with v at 1 instead of 0, so the picture closes without a jump. 128 segments give 258
    // vertices.
    for (int i = 0; i <= segments; ++i) {
        const float a = float(i) / float(segments) * 6.2831853f;
        const glm::vec3 d(std::cos(a), 0, std::sin(a));
        v.push_back(d * inner);
        v.push_back(d * outer);
        n.insert(n.end(), 2, glm::vec3(0, 1, 0));
        uv.push_back({0, float(i) / float(segments)});
        uv.push_back({1, float(i) / float(segments)});
        if (i < segments) {
            const std::uint32_t k = std::uint32_t(2 * i);
            // Two triangles join this inner and outer pair to the next: for i = 0 they are 0, 1, 2
            // and 1, 3, 2. The last pair has no successor, hence the test above.
            tri.insert(tri.end(), {k, k + 1, k + 2, k + 1, k + 3, k + 2});
        }
    }
    auto* mesh = engine::NewObject<engine::Mesh>();
    mesh->SetVertices(std::move(v));
    mesh->SetNormals(std::move(n));
    mesh->SetUVs(std::move(uv));
    mesh->SetTriangles(std::move(tri));
    return mesh;
}
}  // namespace

void Body3D::Register() {
    engine::ComponentRegistry::Register<Body3D>(
        "Body3D", [](Body3D& b, const nlohmann::json& j, engine::TemplateContext&) {
            b.map = j.value("map", std::string());
            b.rings = j.value("rings", std::string());
            b.radius = j.value("radius", b.radius);
            b.ringInner = j.value("ringInner", b.ringInner);
            b.ringOuter = j.value("ringOuter", b.ringOuter);
            b.emissive = j.value("emissive", b.emissive);
            // A pole that is not exactly two numbers is ignored and the default stays. The value()
            // calls above fall back only when a key is absent; a key of the wrong type throws.
            if (const auto it = j.find("pole"); it != j.end() && it->is_array() && it->size() == 2 &&
                                                (*it)[0].is_number() && (*it)[1].is_number())
                b.pole = {(*it)[0].get<float>(), (*it)[1].get<float>()};
        });
}

void Body3D::Awake() {
    engine::GameObject* go = gameObject();
    sphere_ = engine::CreateSphereMesh(radius, 96, 48);
    // The sphere's u runs from +z through +x, which shows a map mirrored from outside; run it the
    // other way, so that east lies to the right of north as on the body.
    std::vector<glm::vec2> uv = sphere_->uv();
    // A vertex at u 0.25 moves to 0.75, while 0 and 1 trade places, so the whole map is still
    // covered.
    for (glm::vec2& t : uv) t.x = 1.0f - t.x;
    sphere_->SetUVs(std::move(uv));
    go->AddComponent<engine::MeshFilter>()->SetSharedMesh(sphere_.get());
    bodyMaterial = MaterialOf("view3d/Planet", map);
    if (bodyMaterial && emissive) bodyMaterial->SetFloat("_Emissive", 1.0f);
    go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(bodyMaterial.get());
    // Without rings, ring_ and ringMaterial stay null, which the methods below test for.
    if (rings.empty()) return;
    engine::GameObject* ringGo = engine::GameObject::Create("Rings", go->transform());
    // The ring's edges are given in body radii: radius 2 with ringInner 1.5 puts the inner edge at
    // 3.
    ring_ = RingMesh(radius * ringInner, radius * ringOuter);
    ringGo->AddComponent<engine::MeshFilter>()->SetSharedMesh(ring_.get());
    ringMaterial = MaterialOf("view3d/Rings", rings);
    ringGo->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(ringMaterial.get());
}

void Body3D::OnDestroy() {
    // Frees the objects created for this body; the pictures come from Resources and are left
    // alone. The casts give the list's four pointers one common type.
    for (engine::Object* o :
         {static_cast<engine::Object*>(bodyMaterial.get()), static_cast<engine::Object*>(ringMaterial.get()),
          static_cast<engine::Object*>(sphere_.get()), static_cast<engine::Object*>(ring_.get())})
        if (o) engine::Destroy(o);
}

// The vector must not be zero, as it is normalised: (0, 0, 5) becomes (0, 0, 1). The direction is
// not stored, so a call before Awake has made the materials has no effect.
void Body3D::SetLightDirection(glm::vec3 towardsSun) {
    const glm::vec4 d(glm::normalize(towardsSun), 0);
    if (bodyMaterial) bodyMaterial->SetVector("_LightDirection", d);
    if (ringMaterial) ringMaterial->SetVector("_LightDirection", d);
}
