/*
 * Converts between hexagon cell indices and positions, and builds cell meshes. Index to position
 * goes through LocalCentre, then ToSpace, which applies the one matrix shared by the whole class.
 * GetHexIndexByPos runs the other way: it undoes that matrix, solves for a fractional row and
 * column, and picks the closest of the surrounding centres. FillHexagon stays in local
 * coordinates.
 */
#include "data/Hexagon.h"

#include <cmath>
#include <cstdlib>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/mat4x4.hpp>

namespace Utility::Export {
namespace {

constexpr float kSqrt3 = 1.7320508f;

// A function-local static is constructed on first use, so it is ready even for callers that run
// during static initialisation.
std::optional<glm::mat4>& Base() {
    static std::optional<glm::mat4> base;
    return base;
}

// The half-cell shift accumulates instead of alternating, so the axes are skewed by 60 degrees:
// row 2, column 1 lies at x = 2 cells, z = 1.732 cells, or about (2.944, 2.55).
glm::vec3 LocalCentre(int r, int c) {
    const float s = Hexagon::kCellSize;
    return {s * static_cast<float>(c) + s * static_cast<float>(r) * 0.5f, 0.0f,
            s * static_cast<float>(r) * (kSqrt3 / 2.0f)};
}

glm::vec3 ToSpace(glm::vec3 local, Space space) {
    // Without a matrix, World gives the same result as Self.
    if (space == Space::World && Base()) return glm::vec3(*Base() * glm::vec4(local, 1.0f));
    return local;
}

// Zero counts as positive, so the outward step in GetHexIndexByPos is never lost.
int SignOf(float v) {
    return v >= 0 ? 1 : -1;
}

}  // namespace

const std::optional<glm::mat4>& Hexagon::TransformBase() {
    return Base();
}
void Hexagon::TransformBase(std::optional<glm::mat4> transform) {
    Base() = transform;
}

glm::vec3 Hexagon::GetHex3DPosByIndex(int nRow, int nCol, Space space) {
    return ToSpace(LocalCentre(nRow, nCol), space);
}

glm::vec2 Hexagon::GetHexPosByIndex(int nRow, int nCol, Space space) {
    const glm::vec3 p = GetHex3DPosByIndex(nRow, nCol, space);
    return {p.x, p.z};
}

glm::vec3 Hexagon::GetHex3DPos(const IHexagonPos* hexPos, Space space) {
    if (!hexPos) return glm::vec3(0.0f);
    return GetHex3DPosByIndex(hexPos->nRow(), hexPos->nCol(), space);
}

float Hexagon::SquareDistance(glm::vec2 a, glm::vec2 b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

bool Hexagon::GetHexIndexByPos(glm::vec3 realPos, int& nRow, int& nCol) {
    glm::vec3 p = realPos;
    if (Base()) p = glm::vec3(glm::inverse(*Base()) * glm::vec4(realPos, 1.0f));
    const float s = kCellSize;
    // LocalCentre solved for row (rho) and column (gamma), both still fractional.
    const float rho = p.z / (s * kSqrt3 / 2.0f);
    const float gamma = (p.x - p.z / kSqrt3) / s;
    // The casts truncate towards zero and r1, c1 lie one step further out, so the four pairs
    // surround the point. For rho 1.2 and gamma -0.4 they combine rows 1 and 2 with columns 0 and
    // -1; row 1, column 0 wins with a squared distance of 0.12 cells.
    const int r0 = static_cast<int>(rho), c0 = static_cast<int>(gamma);
    const int r1 = SignOf(rho) * (std::abs(r0) + 1), c1 = SignOf(gamma) * (std::abs(c0) + 1);
    const glm::vec2 point(p.x, p.z);
    const int candidates[4][2] = {{r0, c0}, {r1, c0}, {r0, c1}, {r1, c1}};
    int bestR = r0, bestC = c0;
    float best = SquareDistance(point, GetHexPosByIndex(r0, c0));
    for (int i = 1; i < 4; ++i) {
        const float d = SquareDistance(point, GetHexPosByIndex(candidates[i][0], candidates[i][1]));
        if (d < best) {
            best = d;
            bestR = candidates[i][0];
            bestC = candidates[i][1];
        }
    }
    nRow = bestR;
    nCol = bestC;
    return true;
}

bool Hexagon::FillHexagon(int nRow, int nCol, float fY, std::vector<glm::vec3>& listVertex,
                          std::vector<int>& listVertexIndex, std::vector<glm::vec2>& listUV) {
    const std::size_t before = listVertex.size();
    // Indices are offset by the vertices already present, so many cells can share one mesh.
    const int b = static_cast<int>(before);
    const glm::vec3 c = LocalCentre(nRow, nCol);
    // For a width s the corners lie s / √3 from the centre (k, about 0.85), and the side corners
    // half that along z (h).
    const float s = kCellSize, h = s * 0.28867513f, k = s * 0.57735026f;
    const glm::vec3 v[7] = {{c.x, fY, c.z},
                            {c.x - s / 2, fY, c.z - h},
                            {c.x, fY, c.z - k},
                            {c.x + s / 2, fY, c.z - h},
                            {c.x + s / 2, fY, c.z + h},
                            {c.x, fY, c.z + k},
                            {c.x - s / 2, fY, c.z + h}};
    const glm::vec2 uv[7] = {{0.5f, 0.5f},  {0.0f, 0.75f}, {0.5f, 1.0f}, {1.0f, 0.75f},
                             {1.0f, 0.25f}, {0.5f, 0.0f},  {0.0f, 0.25f}};
    for (int i = 0; i < 7; ++i) {
        listVertex.push_back(v[i]);
        listUV.push_back(uv[i]);
    }
    for (int i = 1; i <= 6; ++i) {
        // The last triangle closes the ring: with b = 7, i = 6 gives 13, 7, 8. The fixed order
        // keeps one winding for all six.
        const int next = i == 6 ? 1 : i + 1;
        listVertexIndex.insert(listVertexIndex.end(), {b + i, b, b + next});
    }
    return listVertex.size() == before + 7;
}

}  // namespace Utility::Export
