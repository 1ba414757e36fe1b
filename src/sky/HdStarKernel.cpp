#include "sky/HdStarKernel.h"

#include <cmath>

namespace hdstars {
namespace {
constexpr double kDegToRad = 0.017453292519943295;

glm::dvec3 SceneUnit(glm::dvec2 altAzDeg) {
    const double h = altAzDeg.x * kDegToRad, a = altAzDeg.y * kDegToRad;
    return {std::cos(h) * std::sin(a), std::sin(h), std::cos(h) * std::cos(a)};
}
}  // namespace

Mat3d EquatorToScene(const std::function<glm::dvec2(double, double)>& altAz) {
    // Columns: images of the equinox, of RA 6h on the equator and of the pole; then made
    // orthonormal (the conversion's aberration bends them by up to 20 arcseconds).
    glm::dvec3 x = SceneUnit(altAz(0.0, 0.0));
    glm::dvec3 z = SceneUnit(altAz(0.0, 90.0));
    glm::dvec3 y = SceneUnit(altAz(6.0, 0.0));
    z = glm::normalize(z);
    x = glm::normalize(x - glm::dot(x, z) * z);
    const glm::dvec3 yOrtho = glm::cross(z, x);
    // The scene frame is left-handed: keep the handedness the samples show.
    y = glm::dot(yOrtho, y) >= 0 ? yOrtho : -yOrtho;
    return Mat3d(x, y, z);
}

glm::vec3 StarPosition(const Mat3d& m, double radius, double raHours, double decDeg) {
    const double a = raHours * 15.0 * kDegToRad, d = decDeg * kDegToRad;
    const glm::dvec3 e(std::cos(d) * std::cos(a), std::cos(d) * std::sin(a), std::sin(d));
    return glm::vec3(m * e * radius);
}

void StarPositions(const Mat3d& m, double radius, const std::vector<glm::vec2>& raDec, std::vector<glm::vec3>& out) {
    out.resize(raDec.size());
    for (size_t i = 0; i < raDec.size(); ++i) out[i] = StarPosition(m, radius, raDec[i].x, raDec[i].y);
}

}  // namespace hdstars
