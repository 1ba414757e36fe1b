/*
 * Builds a latitude/longitude sphere on the CPU and keeps one lazily made quad and one sphere for
 * callers to share. The shared meshes sit in function-local handles tested on each call, so a mesh
 * is built on first use and again once its handle tests empty.
 */
#include "engine/render/MeshShapes.h"

#include <algorithm>
#include <cmath>

namespace engine {

Mesh* CreateSphereMesh(float radius, int segments, int rings) {
    // Zero would divide by zero in the angles below, and fewer than 3 segments or 2 rings would
    // enclose no volume.
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    auto* m = NewObject<Mesh>();
    m->name = "Sphere";
    std::vector<glm::vec3> v, n;
    std::vector<glm::vec2> uv;
    constexpr float kPi = 3.14159265358979f;
    for (int r = 0; r <= rings; ++r) {
        const float lat = -kPi / 2 + kPi * r / rings;
        for (int s = 0; s <= segments; ++s) {
            // The last column repeats the first one's position so that u can reach 1 there instead
            // of wrapping.
            const float lon = 2 * kPi * s / segments;
            const glm::vec3 d(std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon));
            n.push_back(d);
            v.push_back(d * radius);
            uv.emplace_back(static_cast<float>(s) / segments, static_cast<float>(r) / rings);
        }
    }
    std::vector<std::uint32_t> idx;
    const int row = segments + 1;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // With 48 segments a row holds 49 vertices, so r = 1, s = 2 gives a = 51, b = 52, c =
            // 100, d = 101.
            const auto a = static_cast<std::uint32_t>(r * row + s), b = a + 1;
            const auto c = static_cast<std::uint32_t>((r + 1) * row + s), d = c + 1;
            // Clockwise seen from outside.
            idx.insert(idx.end(), {a, b, c, b, d, c});
        }
    m->SetVertices(std::move(v));
    m->SetNormals(std::move(n));
    m->SetUVs(std::move(uv));
    m->SetTriangles(std::move(idx));
    m->RecalculateBounds();
    return m;
}

Mesh* SharedQuadMesh() {
    static Ref<Mesh> quad;
    if (!quad) quad = Ref<Mesh>(Mesh::CreateQuad());
    return quad.get();
}

Mesh* SharedSphereMesh() {
    static Ref<Mesh> sphere;
    if (!sphere) sphere = Ref<Mesh>(CreateSphereMesh());
    return sphere.get();
}

}  // namespace engine
