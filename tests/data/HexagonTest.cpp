/*
 * Checks the hexagon grid: index to position, position back to index, and the mesh built for a
 * cell. Positions come in two spaces, Self and World, which differ by a base transform held
 * statically in Hexagon. The tests share that transform, so the fixture clears it after each one
 * and a test that needs an offset sets its own.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "data/Hexagon.h"

using namespace Utility::Export;

namespace {
struct Cell : IHexagonPos {
    int c = 0, r = 0;
    int nCol() const override { return c; }
    void nCol(int v) override { c = v; }
    int nRow() const override { return r; }
    void nRow(int v) override { r = v; }
};
struct Hex : ::testing::Test {
    // Without this reset a translation set by one test would leak into the next, where World is
    // expected to equal Self.
    void TearDown() override { Hexagon::TransformBase(std::nullopt); }
};
}  // namespace

TEST_F(Hex, CentresAndSpaces) {
    EXPECT_EQ(Hexagon::GetHex3DPosByIndex(0, 0, Space::Self), glm::vec3(0));
    const glm::vec3 c = Hexagon::GetHex3DPosByIndex(1, 0, Space::Self);
    EXPECT_FLOAT_EQ(c.x, 0.7361216f);
    EXPECT_FLOAT_EQ(c.z, 1.2749999f);
    EXPECT_EQ(Hexagon::GetHex3DPosByIndex(2, -3, Space::World),
              Hexagon::GetHex3DPosByIndex(2, -3, Space::Self));
    EXPECT_EQ(Hexagon::GetHexPosByIndex(1, 0), glm::vec2(c.x, c.z));
    EXPECT_EQ(Hexagon::GetHex3DPos(nullptr, Space::World), glm::vec3(0));
    Cell cell;
    cell.r = 1;
    EXPECT_EQ(Hexagon::GetHex3DPos(&cell, Space::Self), c);
    Hexagon::TransformBase(glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 0)));
    EXPECT_FLOAT_EQ(Hexagon::GetHex3DPosByIndex(1, 0, Space::World).x, 10.7361216f);
    EXPECT_EQ(Hexagon::GetHex3DPosByIndex(1, 0, Space::Self), c);
}

TEST_F(Hex, CellUnderAPoint) {
    for (int r = -3; r <= 3; ++r)
        for (int col = -3; col <= 3; ++col) {
            int gr = 99, gc = 99;
            // The offset is about 0.11 long while neighbouring centres lie about 1.47 apart, so
            // the point stays in its cell.
            const glm::vec3 p = Hexagon::GetHex3DPosByIndex(r, col, Space::Self) + glm::vec3(0.1f, 0, -0.05f);
            EXPECT_TRUE(Hexagon::GetHexIndexByPos(p, gr, gc));
            EXPECT_EQ(gr, r);
            EXPECT_EQ(gc, col);
        }
    // Halfway between (0,0) and (0,1): the candidate tested first wins.
    int gr, gc;
    Hexagon::GetHexIndexByPos({Hexagon::kCellSize / 2, 0, 0}, gr, gc);
    EXPECT_EQ(gr, 0);
    EXPECT_EQ(gc, 0);
    Hexagon::TransformBase(glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 0)));
    // The lookup takes World points and undoes the base transform; otherwise this point would land
    // 10 units off along x.
    Hexagon::GetHexIndexByPos(Hexagon::GetHex3DPosByIndex(2, 1, Space::World), gr, gc);
    EXPECT_EQ(gr, 2);
    EXPECT_EQ(gc, 1);
}

TEST_F(Hex, FillTwoCells) {
    std::vector<glm::vec3> v;
    std::vector<int> idx;
    std::vector<glm::vec2> uv;
    EXPECT_TRUE(Hexagon::FillHexagon(0, 0, 0.5f, v, idx, uv));
    EXPECT_TRUE(Hexagon::FillHexagon(1, 2, 0.5f, v, idx, uv));
    // Seven vertices per cell, a hub and six corners; six triangles of three indices give 18 per
    // cell.
    EXPECT_EQ(v.size(), 14u);
    EXPECT_EQ(uv.size(), 14u);
    ASSERT_EQ(idx.size(), 36u);
    EXPECT_EQ((std::vector<int>(idx.begin(), idx.begin() + 3)), (std::vector<int>{1, 0, 2}));
    // The sixth triangle closes the fan by going back to corner 1.
    EXPECT_EQ((std::vector<int>(idx.begin() + 15, idx.begin() + 18)), (std::vector<int>{6, 0, 1}));
    // The second cell's indices are shifted by the 7 vertices already in the buffer.
    EXPECT_EQ((std::vector<int>(idx.begin() + 18, idx.begin() + 21)), (std::vector<int>{8, 7, 9}));
    EXPECT_EQ(uv[2], glm::vec2(0.5f, 1.0f));
    EXPECT_FLOAT_EQ(v[2].z, -Hexagon::kCellSize * 0.57735026f);
    EXPECT_EQ(v[0].y, 0.5f);
}

TEST_F(Hex, SquareDistance) {
    EXPECT_EQ(Hexagon::SquareDistance({1, 2}, {4, 6}), 25.0f);
}
