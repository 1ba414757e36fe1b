/*
 * Turns star coordinates into scene positions through one double-precision matrix, and assigns
 * directions to cells on the faces of a cube so that stars can be grouped by piece of sky.
 */
#include "sky/HdStarKernel.h"

#include <algorithm>
#include <cmath>

namespace hdstars {
namespace {
constexpr double kDegToRad = 0.017453292519943295;
}  // namespace

glm::vec3 StarPosition(const Mat3d& m, double radius, double raHours, double decDeg) {
    const double a = raHours * 15.0 * kDegToRad, d = decDeg * kDegToRad;
    const glm::dvec3 e(std::cos(d) * std::cos(a), std::cos(d) * std::sin(a), std::sin(d));
    return glm::vec3(m * e * radius);
}

void StarPositions(const Mat3d& m, double radius, const std::vector<glm::vec2>& raDec,
                   std::vector<glm::vec3>& out) {
    out.resize(raDec.size());
    for (size_t i = 0; i < raDec.size(); ++i) out[i] = StarPosition(m, radius, raDec[i].x, raDec[i].y);
}

int SkyCell(const glm::vec3& d) {
    const glm::vec3 a = glm::abs(d);
    // On equal components the earlier axis wins, so an edge direction gets one definite face.
    // Negative y, for example, is face 3.
    const int axis = a.x >= a.y && a.x >= a.z ? 0 : (a.y >= a.z ? 1 : 2);
    const int face = 2 * axis + (d[axis] < 0 ? 1 : 0);
    // The floor avoids a division by zero for a zero vector.
    const float major = std::max(a[axis], 1e-30f);
    const auto cell = [](float t) {
        // A value of 1 would give cell 16, so it is clamped to 15. Non-finite values are caught
        // first because converting them to int is undefined.
        return std::isfinite(t) ? std::clamp(int((t + 1.0f) * 0.5f * kFaceCells), 0, kFaceCells - 1) : 0;
    };
    const int u = cell(d[(axis + 1) % 3] / major), v = cell(d[(axis + 2) % 3] / major);
    return (face * kFaceCells + v) * kFaceCells + u;
}

}  // namespace hdstars
