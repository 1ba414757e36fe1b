#pragma once
// The high-definition star placement kernel, CPU form. The GPU kernel
// (Shaders/sky/HdStarPositions.comp) evaluates the same double-precision steps; only the
// final scene position is rounded to float (a float kernel loses ~0.25 degrees).
//
// The sky's orientation for one UTC time and place is one matrix taking a J2000 equatorial
// unit vector (cos d cos a, cos d sin a, sin d) to the scene frame (x east, y zenith,
// z north): the astronomy's star conversion as a matrix, so both star layers stand at the
// same places (precession and nutation included; annual aberration, <= 20.5", is the only
// term a rotation cannot hold).

#include <vector>

#include <glm/glm.hpp>

namespace hdstars {

using Mat3d = glm::dmat3;

// Scene position (radius) of one star; ra hours, dec degrees.
glm::vec3 StarPosition(const Mat3d& m, double radius, double raHours, double decDeg);
// All stars; raDec holds (ra hours, dec degrees).
void StarPositions(const Mat3d& m, double radius, const std::vector<glm::vec2>& raDec,
                   std::vector<glm::vec3>& out);

// The sky split into pieces for the star draw: each face of a cube round the observer cut
// into kFaceCells × kFaceCells cells. The cell of a direction (any length but zero).
inline constexpr int kFaceCells = 16;
inline constexpr int kSkyCells = 6 * kFaceCells * kFaceCells;
int SkyCell(const glm::vec3& direction);

// Threads per group of the GPU kernel, and the groups for a count (at least one).
inline constexpr int kGroupSize = 64;
inline int GroupCount(int count) {
    return count <= 0 ? 1 : (count + kGroupSize - 1) / kGroupSize;
}

}  // namespace hdstars
