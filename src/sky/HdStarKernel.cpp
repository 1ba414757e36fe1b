#include "sky/HdStarKernel.h"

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

}  // namespace hdstars
