#pragma once
// Three-dimensional k-d tree for the nearest catalogue star to a direction.
// Built in place on copies of the points by three-way quick-select around the median with a
// random pivot (seedable, so a build is reproducible; equal or NaN coordinates cost no more); searched with
// squared-distance pruning. Ties keep the point visited first.
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

class KDTree3D {
public:
    struct Node {
        glm::vec3 point{0.0f};
        int32_t index = -1;  // position in the caller's array
        int32_t left = -1;   // child nodes, as indices into the node store; -1 for none
        int32_t right = -1;
        int32_t axis = 0;  // 0 = x, 1 = y, 2 = z
    };

    static constexpr uint64_t kDefaultSeed = 0x5eed5eedULL;

    KDTree3D() = default;
    // Copies both arrays (indices[i] names points[i]); sizes must match, else the tree is
    // built over the common prefix. Empty points give an empty tree.
    KDTree3D(const std::vector<glm::vec3>& points, const std::vector<int32_t>& indices,
             uint64_t seed = kDefaultSeed);

    // Index of the nearest point (Euclidean), -1 for an empty tree.
    int32_t FindNearest(const glm::vec3& target) const;

    bool Empty() const { return root_ < 0; }
    int32_t root() const { return root_; }
    const std::vector<Node>& nodes() const { return nodes_; }
    static constexpr int32_t dimensions = 3;
    // Elements the build's selections passed over: about 2-3 n log2 n on any data, duplicates
    // and NaN included.
    std::size_t buildSteps() const { return buildSteps_; }

private:
    int32_t BuildTree(std::vector<glm::vec3>& points, std::vector<int32_t>& indices, int32_t start,
                      int32_t end, int32_t depth, uint64_t& rng);
    void SearchNearest(int32_t node, const glm::vec3& target, float& bestDistance, int32_t& bestIndex) const;

    std::vector<Node> nodes_;
    int32_t root_ = -1;
    std::size_t buildSteps_ = 0;
};
