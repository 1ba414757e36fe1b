/*
 * Builds a balanced k-d tree in a flat node array and finds the point closest to a target. The
 * constructor copies its input and BuildTree reorders those copies, placing the median of each
 * range in a node and recursing on both halves. FindNearest descends through SearchNearest, which
 * carries the best distance so far and skips subtrees that cannot beat it. Searching changes no
 * member.
 */
#include "data/KDTree3D.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// splitmix64: small, fast, and the same on every platform.
uint64_t NextRandom(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Uniform integer in [lo, hi].
int32_t RandomBetween(uint64_t& state, int32_t lo, int32_t hi) {
    // Both ends can be drawn: lo 3 and hi 7 give a span of 5 and results 3 to 7. Needs hi >= lo,
    // which also keeps the divisor above zero.
    const uint64_t span = static_cast<uint64_t>(hi - lo) + 1;
    return lo + static_cast<int32_t>(NextRandom(state) % span);
}

// A point and its label must move together, or the tree would return the wrong index.
void SwapBoth(std::vector<glm::vec3>& p, std::vector<int32_t>& idx, int32_t a, int32_t b) {
    std::swap(p[a], p[b]);
    std::swap(idx[a], idx[b]);
}

// Three-way: coordinates below the pivot's go to the front, above it to the back, the rest
// (equal, or not comparable when NaN) stay in the middle. Returns that middle as [first, last],
// so runs of equal coordinates end the selection at once instead of one element per pass.
std::pair<int32_t, int32_t> Partition(std::vector<glm::vec3>& p, std::vector<int32_t>& idx, int32_t lo,
                                      int32_t hi, int32_t pivot, int32_t axis) {
    // Copied out, because the swaps may move the pivot element.
    const float value = p[pivot][axis];
    int32_t less = lo, i = lo, greater = hi;
    while (i <= greater) {
        const float v = p[i][axis];
        // An element swapped in from the front was already examined, so i advances; one from the
        // back was not, so i stays. With pivot 5, the values 5 3 5 8 become 3 5 5 8 and the middle
        // is [1, 2].
        if (v < value)
            SwapBoth(p, idx, i++, less++);
        else if (v > value)
            SwapBoth(p, idx, i, greater--);
        else
            ++i;
    }
    return {less, greater};
}

}  // namespace

KDTree3D::KDTree3D(const std::vector<glm::vec3>& points, const std::vector<int32_t>& indices, uint64_t seed) {
    const std::size_t n = std::min(points.size(), indices.size());
    if (n == 0) return;
    std::vector<glm::vec3> p(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(n));
    std::vector<int32_t> idx(indices.begin(), indices.begin() + static_cast<std::ptrdiff_t>(n));
    nodes_.reserve(n);
    uint64_t rng = seed;
    root_ = BuildTree(p, idx, 0, static_cast<int32_t>(n) - 1, 0, rng);
}

int32_t KDTree3D::BuildTree(std::vector<glm::vec3>& p, std::vector<int32_t>& idx, int32_t start, int32_t end,
                            int32_t depth, uint64_t& rng) {
    if (end < start) return -1;
    const int32_t axis = depth % 3;
    // The halves differ by at most one element, which keeps the recursion about log2 n deep.
    const int32_t median = start + (end - start) / 2;
    int32_t lo = start, hi = end;
    // Quick-select: only the part holding the median is narrowed further. It ends with smaller
    // coordinates before the median and larger ones after it; equal ones may lie on either side.
    while (lo < hi) {
        buildSteps_ += static_cast<std::size_t>(hi - lo + 1);
        const auto [first, last] = Partition(p, idx, lo, hi, RandomBetween(rng, lo, hi), axis);
        if (median < first)
            hi = first - 1;
        else if (median > last)
            lo = last + 1;
        else
            break;
    }
    // Kept as an index because the recursive calls append to nodes_; the child links are filled in
    // once both are known.
    const int32_t self = static_cast<int32_t>(nodes_.size());
    nodes_.push_back(Node{p[median], idx[median], -1, -1, axis});
    const int32_t left = BuildTree(p, idx, start, median - 1, depth + 1, rng);
    const int32_t right = BuildTree(p, idx, median + 1, end, depth + 1, rng);
    nodes_[self].left = left;
    nodes_[self].right = right;
    return self;
}

int32_t KDTree3D::FindNearest(const glm::vec3& target) const {
    // A distance must be strictly below this to count, so a target with a NaN coordinate matches
    // nothing and yields -1 even in a filled tree.
    float best = std::numeric_limits<float>::max();
    int32_t bestIndex = -1;
    SearchNearest(root_, target, best, bestIndex);
    return bestIndex;
}

void KDTree3D::SearchNearest(int32_t nodeId, const glm::vec3& target, float& best, int32_t& bestIndex) const {
    while (nodeId >= 0) {
        const Node& node = nodes_[nodeId];
        const glm::vec3 d = target - node.point;
        const float dist = d.x * d.x + d.y * d.y + d.z * d.z;
        if (dist < best) {
            best = dist;
            bestIndex = node.index;
        }
        const float diff = target[node.axis] - node.point[node.axis];
        const int32_t nearSide = diff > 0 ? node.right : node.left;
        const int32_t farSide = diff > 0 ? node.left : node.right;
        SearchNearest(nearSide, target, best, bestIndex);
        // The far side can only help if the splitting plane is closer than the best match. With
        // diff 0.3 the square is 0.09: a best of 0.05 ends the search here, a best of 0.2
        // continues across. Testing after the near side has shrunk best prunes more.
        if (!(diff * diff < best)) return;
        nodeId = farSide;
    }
}
