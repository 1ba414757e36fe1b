// The three-point registration of a constellation picture: pure maths, no scene.
#include <cmath>

#include "engine/core/Log.h"
#include "sky/ConstellationLine.h"

// Inverts the upper-left 3x3 block through its cofactors; the fourth row and column of the input
// are ignored. When it returns false, inverse is all zeros.
bool ConstellationTexturePos::Matrix4x4Inverse(const glm::mat4& m, glm::mat4& inverse) {
    // a[r][c] is the upper-left 3x3 block, read by row.
    const float a00 = m[0][0], a01 = m[1][0], a02 = m[2][0];
    const float a10 = m[0][1], a11 = m[1][1], a12 = m[2][1];
    const float a20 = m[0][2], a21 = m[1][2], a22 = m[2][2];
    const float c00 = a11 * a22 - a12 * a21;
    const float c01 = a12 * a20 - a10 * a22;
    const float c02 = a10 * a21 - a11 * a20;
    const float det = a00 * c00 + a01 * c01 + a02 * c02;
    inverse = glm::mat4(0.0f);
    // For the matrix built in InterpolatePosition, the determinant is twice the signed area of the
    // image triangle, so points in a line or on top of each other end here.
    if (std::fabs(det) < 1e-6f) return false;
    const float id = 1.0f / det;
    // inverse[r][c] = cofactor[c][r] / det, stored column-major.
    auto set = [&](int r, int c, float v) { inverse[c][r] = v * id; };
    set(0, 0, c00);
    set(0, 1, a02 * a21 - a01 * a22);
    set(0, 2, a01 * a12 - a02 * a11);
    set(1, 0, c01);
    set(1, 1, a00 * a22 - a02 * a20);
    set(1, 2, a02 * a10 - a00 * a12);
    set(2, 0, c02);
    set(2, 1, a01 * a20 - a00 * a21);
    set(2, 2, a00 * a11 - a01 * a10);
    inverse[3][3] = 1.0f;
    return true;
}

// Finds weights that combine the three uv points into t, then applies them to the positions.
// Targets outside the triangle extrapolate: with uv points (0,0), (1,0), (0,1) and target (1,1)
// the weights are -1, 1 and 1.
glm::vec3 ConstellationTexturePos::InterpolatePosition(glm::vec2 t, const std::array<glm::vec2, 3>& uv,
                                                       const std::array<glm::vec3, 3>& p) {
    glm::mat4 m(0.0f);
    for (int i = 0; i < 3; ++i) {
        m[i][0] = uv[i].x;
        m[i][1] = uv[i].y;
        // The row of ones makes the weights sum to 1.
        m[i][2] = 1.0f;
    }
    m[3][3] = 1.0f;
    glm::mat4 inv;
    if (!Matrix4x4Inverse(m, inv)) {
        LogDegenerate();
        return glm::vec3(0);
    }
    const glm::vec4 w = inv * glm::vec4(t.x, t.y, 1.0f, 0.0f);
    return w.x * p[0] + w.y * p[1] + w.z * p[2];
}

std::array<glm::vec3, 4> ConstellationTexturePos::FullTextureCorners(const std::array<glm::vec2, 3>& uv,
                                                                     const std::array<glm::vec3, 3>& v) {
    static const glm::vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::array<glm::vec3, 4> out;
    // A degenerate triangle puts all four corners at zero and logs once per corner.
    for (int i = 0; i < 4; ++i) out[i] = InterpolatePosition(corners[i], uv, v);
    return out;
}

void ConstellationTexturePos::LogDegenerate() {
    engine::Log::Error("UV矩阵求逆失败，三角形可能退化");
}
