#pragma once
// Grid of regular hexagons in the scene's horizontal x-z plane. Rows step along z, each
// shifted half a cell along x against the previous one. Cell size 1.4722432 (the distance
// between neighbouring centres in a row, the width across the flat sides).
#include <optional>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace Utility::Export {

class IHexagonPos {
public:
    virtual ~IHexagonPos() = default;
    virtual int nCol() const = 0;
    virtual void nCol(int value) = 0;
    virtual int nRow() const = 0;
    virtual void nRow(int value) = 0;
};

enum class Space { World, Self };

class Hexagon {
public:
    static constexpr float kCellSize = 1.4722432f;

    // Local-to-world matrix of the grid; none at start.
    static const std::optional<glm::mat4>& TransformBase();
    static void TransformBase(std::optional<glm::mat4> transform);

    static glm::vec3 GetHex3DPosByIndex(int nRow, int nCol, Space space);
    static glm::vec2 GetHexPosByIndex(int nRow, int nCol, Space space);
    static glm::vec2 GetHexPosByIndex(int nRow, int nCol) {
        return GetHexPosByIndex(nRow, nCol, Space::Self);
    }
    // Zero for a null cell object.
    static glm::vec3 GetHex3DPos(const IHexagonPos* hexPos, Space space);
    static float SquareDistance(glm::vec2 pos1, glm::vec2 pos2);
    // The cell nearest to a world point; always true.
    static bool GetHexIndexByPos(glm::vec3 realPos, int& nRow, int& nCol);
    // Appends one cell (7 local vertices at height fY, 6 triangles); true when 7 were added.
    static bool FillHexagon(int nRow, int nCol, float fY, std::vector<glm::vec3>& listVertex,
                            std::vector<int>& listVertexIndex, std::vector<glm::vec2>& listUV);
};

}  // namespace Utility::Export
