#pragma once
// The view-volume test the pipeline culls renderers with (and InstanceGroup its members).
#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

#include "engine/render/Mesh.h"

namespace engine {

// Planes (normal, d) of the view volume from a view-projection matrix; inside when n·p + d ≥ 0.
inline void FrustumPlanes(const glm::mat4& m, glm::vec4 planes[6]) {
    const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    planes[0] = r3 + r0;
    planes[1] = r3 - r0;
    planes[2] = r3 + r1;
    planes[3] = r3 - r1;
    planes[4] = r3 + r2;
    planes[5] = r3 - r2;
}

// Wholly on the outer side of one of the planes.
inline bool Outside(const glm::vec4 planes[6], const Bounds& b) {
    for (int i = 0; i < 6; ++i) {
        const glm::vec3 n(planes[i]);
        const float r = glm::dot(b.extents, glm::abs(n));
        if (glm::dot(n, b.center) + planes[i].w < -r) return true;
    }
    return false;
}

}  // namespace engine
