#pragma once
#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Object.h"

namespace engine {

enum class MeshTopology { Triangles, Lines, Points };

// Axis-aligned box by centre and half-size (extents).
struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};
    glm::vec3 min() const { return center - extents; }
    glm::vec3 max() const { return center + extents; }
    glm::vec3 size() const { return extents * 2.0f; }
    void Encapsulate(const glm::vec3& p);
};

// Geometry built at run time: positions with optional normals, texture coordinates and
// colours (each either empty or one per vertex) and indices read by the topology (three per
// triangle, two per line, one per point). An asset: NewObject<Mesh>(), held as Ref<Mesh>.
// Changes reach the GPU at the next draw.
class Mesh : public Object {
public:
    Mesh() = default;
    Mesh(const Mesh& other);  // copies the data, not the GPU copy
    ~Mesh() override;

    const std::vector<glm::vec3>& vertices() const { return vertices_; }
    const std::vector<glm::vec3>& normals() const { return normals_; }
    const std::vector<glm::vec2>& uv() const { return uv_; }
    const std::vector<glm::vec4>& colors() const { return colors_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }
    MeshTopology topology() const { return topology_; }
    int vertexCount() const { return static_cast<int>(vertices_.size()); }

    void SetVertices(std::vector<glm::vec3> v);
    void SetNormals(std::vector<glm::vec3> n);
    void SetUVs(std::vector<glm::vec2> uv);
    void SetColors(std::vector<glm::vec4> c);
    void SetTriangles(std::vector<std::uint32_t> indices) {
        SetIndices(std::move(indices), MeshTopology::Triangles);
    }
    void SetIndices(std::vector<std::uint32_t> indices, MeshTopology topology);
    std::vector<std::uint32_t> triangles() const {
        return topology_ == MeshTopology::Triangles ? indices_ : std::vector<std::uint32_t>{};
    }
    void Clear();  // drops all data

    // Smooth normals: area-weighted sum of the faces meeting at each vertex (triangles only).
    void RecalculateNormals();
    void RecalculateBounds();
    const Bounds& bounds() const { return bounds_; }

    // Binds the vertex array (uploading when changed) and draws. Index ranges outside the
    // vertex list are not drawn (logged once).
    void Draw();
    // Draws `instanceCount` instances of the mesh.
    void DrawInstanced(int instanceCount);
    // Draws only the triangles that may reach the view volume of `objectToClip`: they are taken
    // kCullGroup at a time in index order, and a group whose box lies wholly outside is left
    // out (the pixels are the same). Only for shaders that place vertices by the object's
    // matrices; the more compact each group (triangles listed by neighbourhood), the more is
    // left out. Other topologies draw whole.
    void DrawInView(const glm::mat4& objectToClip);
    static constexpr int kCullGroup = 64;
    // Triangles sent by the last draw (tests).
    int lastTrianglesDrawn() const { return lastTriangles_; }

    // A new quad asset in the xy plane centred on the origin, facing -z (towards a camera that
    // looks along +z), uv (0, 0) at the bottom-left. See MeshShapes.h for spheres.
    static Mesh* CreateQuad(float width = 1.0f, float height = 1.0f);

private:
    struct CullGroup {
        Bounds box;
        std::uint32_t minIndex = 0, maxIndex = 0;
    };
    bool Upload();
    void BindForDraw();
    void BuildCullGroups();
    std::vector<glm::vec3> vertices_;
    std::vector<glm::vec3> normals_;
    std::vector<glm::vec2> uv_;
    std::vector<glm::vec4> colors_;
    std::vector<std::uint32_t> indices_;
    MeshTopology topology_ = MeshTopology::Triangles;
    Bounds bounds_;
    bool dirty_ = true;
    bool invalidLogged_ = false;
    unsigned vao_ = 0;
    unsigned vbo_[5] = {0, 0, 0, 0, 0};
    unsigned generation_ = 0;
    int uploadedIndexCount_ = 0;
    std::vector<CullGroup> cullGroups_;
    bool cullGroupsStale_ = true;
    int lastTriangles_ = 0;
};

}  // namespace engine
