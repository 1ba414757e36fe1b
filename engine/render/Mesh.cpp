/*
 * Keeps geometry in CPU arrays and mirrors it to OpenGL buffers on demand. Setters only mark the
 * mesh dirty; each draw goes through Upload, which creates the buffers, checks the indices and
 * sends the data when something changed. DrawInView also splits the triangles into groups with
 * boxes, rebuilt after an upload, and skips those outside the view. Bounds and normals are not
 * kept up to date by the setters: the Recalculate methods have to be called after the vertices
 * change.
 */
#include "engine/render/Mesh.h"

#include <algorithm>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "engine/core/Log.h"
#include "engine/render/Culling.h"
#include "engine/render/Gl.h"
#include "engine/render/GraphicsDevice.h"

namespace engine {

// A box from -1 to 1 that takes in 3 becomes centre 1, extents 2. A default box is the point at
// the origin, so seed the centre first if the origin should not count.
void Bounds::Encapsulate(const glm::vec3& p) {
    const glm::vec3 lo = glm::min(min(), p), hi = glm::max(max(), p);
    center = (lo + hi) * 0.5f;
    extents = (hi - lo) * 0.5f;
}

// The GL names stay zero and the dirty flag starts true, so the copy uploads into buffers of its
// own.
Mesh::Mesh(const Mesh& other)
    : Object(other),
      vertices_(other.vertices_),
      normals_(other.normals_),
      uv_(other.uv_),
      colors_(other.colors_),
      indices_(other.indices_),
      topology_(other.topology_),
      bounds_(other.bounds_) {}

Mesh::~Mesh() {
    // Names made under another device generation may belong to something else by now, so they are
    // deleted only while their own generation is current.
    if (!vao_ || !GraphicsDevice::Current() || generation_ != GraphicsDevice::Generation()) return;
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(5, vbo_);
}

void Mesh::SetVertices(std::vector<glm::vec3> v) {
    vertices_ = std::move(v);
    dirty_ = true;
}
void Mesh::SetNormals(std::vector<glm::vec3> n) {
    normals_ = std::move(n);
    dirty_ = true;
}
void Mesh::SetUVs(std::vector<glm::vec2> uv) {
    uv_ = std::move(uv);
    dirty_ = true;
}
void Mesh::SetColors(std::vector<glm::vec4> c) {
    colors_ = std::move(c);
    dirty_ = true;
}
void Mesh::SetIndices(std::vector<std::uint32_t> indices, MeshTopology topology) {
    indices_ = std::move(indices);
    topology_ = topology;
    dirty_ = true;
    // New indices may log their own error once.
    invalidLogged_ = false;
}

// The topology is kept.
void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    uv_.clear();
    colors_.clear();
    indices_.clear();
    bounds_ = {};
    dirty_ = true;
}

void Mesh::RecalculateNormals() {
    std::vector<glm::vec3> n(vertices_.size(), glm::vec3(0.0f));
    if (topology_ == MeshTopology::Triangles) {
        for (size_t i = 0; i + 2 < indices_.size(); i += 3) {
            const std::uint32_t a = indices_[i], b = indices_[i + 1], c = indices_[i + 2];
            // A face with an index beyond the vertices is skipped, as it would read outside the
            // array.
            if (a >= n.size() || b >= n.size() || c >= n.size()) continue;
            // Left-handed: clockwise winding seen from the front gives the outward normal.
            const glm::vec3 face = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
            n[a] += face;
            n[b] += face;
            n[c] += face;
        }
    }
    for (auto& v : n) {
        const float len = glm::length(v);
        // Vertices used by no face, or whose faces cancel out, get a zero normal instead of a
        // division by zero.
        v = len > 1e-12f ? v / len : glm::vec3(0.0f);
    }
    normals_ = std::move(n);
    dirty_ = true;
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = {};
        return;
    }
    glm::vec3 lo = vertices_[0], hi = vertices_[0];
    for (const auto& v : vertices_) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    bounds_.center = (lo + hi) * 0.5f;
    bounds_.extents = (hi - lo) * 0.5f;
}

// Returns false only without a device. True does not mean there is something to draw: callers must
// also check uploadedIndexCount_.
bool Mesh::Upload() {
    if (!GraphicsDevice::Current()) return false;
    if (vao_ && generation_ != GraphicsDevice::Generation()) {
        // Names from an earlier generation are forgotten, not deleted, and the data is sent again
        // from the CPU arrays.
        vao_ = 0;
        std::fill(std::begin(vbo_), std::end(vbo_), 0u);
        dirty_ = true;
    }
    if (!vao_) {
        glGenVertexArrays(1, &vao_);
        glGenBuffers(5, vbo_);
        generation_ = GraphicsDevice::Generation();
    }
    if (!dirty_) return true;
    const size_t n = vertices_.size();
    const size_t maxIndex = indices_.empty() ? 0 : *std::max_element(indices_.begin(), indices_.end());
    if (!indices_.empty() && maxIndex >= n) {
        if (!invalidLogged_)
            Log::Error("mesh {}: index {} beyond its {} vertices; not drawn", name, maxIndex, n);
        invalidLogged_ = true;
        // A count of zero makes the draws return early, and clearing the dirty flag avoids
        // scanning the indices again until the data changes.
        uploadedIndexCount_ = 0;
        dirty_ = false;
        return true;
    }
    glBindVertexArray(vao_);
    auto attribute = [&](int slot, const void* data, size_t count, int components, size_t expected) {
        glBindBuffer(GL_ARRAY_BUFFER, vbo_[slot]);
        // An array whose length differs from the vertex count would be read past its end, so its
        // slot is switched off and the constant value is used.
        if (count == expected && count > 0) {
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * components * sizeof(float)), data,
                         GL_STATIC_DRAW);
            glEnableVertexAttribArray(slot);
            glVertexAttribPointer(slot, components, GL_FLOAT, GL_FALSE, 0, nullptr);
        } else {
            glDisableVertexAttribArray(slot);
        }
    };
    attribute(0, vertices_.data(), n, 3, n);
    attribute(1, normals_.data(), normals_.size(), 3, n);
    attribute(2, uv_.data(), uv_.size(), 2, n);
    attribute(3, colors_.data(), colors_.size(), 4, n);
    // Missing attributes read these constants: no normal, uv 0, colour white.
    if (normals_.size() != n) glVertexAttrib3f(1, 0.0f, 0.0f, 0.0f);
    if (uv_.size() != n) glVertexAttrib2f(2, 0.0f, 0.0f);
    if (colors_.size() != n) glVertexAttrib4f(3, 1.0f, 1.0f, 1.0f, 1.0f);
    // The element buffer binding is stored in the vertex array object, so it must be made while
    // vao_ is bound; later draws bind only vao_.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, vbo_[4]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(std::uint32_t)),
                 indices_.empty() ? nullptr : indices_.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    uploadedIndexCount_ = static_cast<int>(indices_.size());
    dirty_ = false;
    cullGroupsStale_ = true;
    return true;
}

namespace {
GLenum GlTopology(MeshTopology t) {
    switch (t) {
        case MeshTopology::Lines:
            return GL_LINES;
        case MeshTopology::Points:
            return GL_POINTS;
        default:
            return GL_TRIANGLES;
    }
}
}  // namespace

void Mesh::Draw() {
    DrawInstanced(1);
}

// Call after a successful Upload, which creates vao_.
void Mesh::BindForDraw() {
    glBindVertexArray(vao_);
    // Constant attributes are context state, not VAO state: restate them for this mesh.
    const size_t n = vertices_.size();
    if (normals_.size() != n) glVertexAttrib3f(1, 0.0f, 0.0f, 0.0f);
    if (uv_.size() != n) glVertexAttrib2f(2, 0.0f, 0.0f);
    if (colors_.size() != n) glVertexAttrib4f(3, 1.0f, 1.0f, 1.0f, 1.0f);
}

// Relies on Upload having checked the indices, since they are used on the vertices unchecked. With
// 192 indices a group, 450 indices make groups starting at 0, 192 and 384, the last holding 22
// triangles.
void Mesh::BuildCullGroups() {
    cullGroupsStale_ = false;
    cullGroups_.clear();
    const size_t count = static_cast<size_t>(uploadedIndexCount_);
    for (size_t first = 0; first < count; first += kCullGroup * 3) {
        const size_t end = std::min(count, first + kCullGroup * 3);
        CullGroup g;
        g.minIndex = g.maxIndex = indices_[first];
        // Starting at a vertex of the group keeps the origin out of its box.
        g.box.center = vertices_[indices_[first]];
        for (size_t i = first; i < end; ++i) {
            g.box.Encapsulate(vertices_[indices_[i]]);
            g.minIndex = std::min(g.minIndex, indices_[i]);
            g.maxIndex = std::max(g.maxIndex, indices_[i]);
        }
        cullGroups_.push_back(g);
    }
}

void Mesh::DrawInView(const glm::mat4& objectToClip) {
    // Groups are cut in threes of indices, which fits triangles only.
    if (topology_ != MeshTopology::Triangles) {
        Draw();
        return;
    }
    lastTriangles_ = 0;
    if (!Upload() || uploadedIndexCount_ == 0) return;
    if (cullGroupsStale_) BuildCullGroups();
    glm::vec4 planes[6];
    // The planes come from the object's matrix, so the boxes are tested in mesh space without
    // being transformed.
    FrustumPlanes(objectToClip, planes);
    BindForDraw();
    const size_t groups = cullGroups_.size(), count = static_cast<size_t>(uploadedIndexCount_);
    for (size_t g = 0; g < groups;) {
        if (Outside(planes, cullGroups_[g].box)) {
            ++g;
            continue;
        }
        // Neighbouring groups in view go in one draw.
        std::uint32_t lo = cullGroups_[g].minIndex, hi = cullGroups_[g].maxIndex;
        // With groups 1 and 2 in view and 3 outside, e stops at 3 and one draw covers indices 192
        // to 576, 128 triangles.
        size_t e = g + 1;
        for (; e < groups && !Outside(planes, cullGroups_[e].box); ++e) {
            lo = std::min(lo, cullGroups_[e].minIndex);
            hi = std::max(hi, cullGroups_[e].maxIndex);
        }
        // The last group may be short, so its end is held to the index count.
        const size_t first = g * kCullGroup * 3, last = std::min(count, e * kCullGroup * 3);
        // Every index drawn must lie within lo and hi, which is why they are merged over the run.
        // The offset is in bytes into the bound element buffer.
        glDrawRangeElements(GL_TRIANGLES, lo, hi, static_cast<GLsizei>(last - first), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(first * sizeof(std::uint32_t)));
        lastTriangles_ += static_cast<int>((last - first) / 3);
        g = e;
    }
    glBindVertexArray(0);
}

void Mesh::DrawInstanced(int instanceCount) {
    // Reset first, so a draw that returns early reports no triangles.
    lastTriangles_ = 0;
    if (!Upload() || uploadedIndexCount_ == 0 || instanceCount <= 0) return;
    BindForDraw();
    if (topology_ == MeshTopology::Triangles) lastTriangles_ = uploadedIndexCount_ / 3 * instanceCount;
    if (instanceCount == 1)
        glDrawElements(GlTopology(topology_), uploadedIndexCount_, GL_UNSIGNED_INT, nullptr);
    else
        glDrawElementsInstanced(GlTopology(topology_), uploadedIndexCount_, GL_UNSIGNED_INT, nullptr,
                                instanceCount);
    glBindVertexArray(0);
}

Mesh* Mesh::CreateQuad(float width, float height) {
    auto* m = NewObject<Mesh>();
    m->name = "Quad";
    const float w = width * 0.5f, h = height * 0.5f;
    m->SetVertices({{-w, -h, 0}, {w, -h, 0}, {w, h, 0}, {-w, h, 0}});
    m->SetUVs({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    m->SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
    // Clockwise seen from -z (the front, facing a camera that looks along +z).
    m->SetTriangles({0, 2, 1, 0, 3, 2});
    // SetVertices leaves the bounds alone, so without this the quad would keep an empty box.
    m->RecalculateBounds();
    return m;
}

}  // namespace engine
