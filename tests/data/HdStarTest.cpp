/*
 * Checks the star catalogue reader and the 3D nearest-neighbour tree behind its lookups, using
 * records and point clouds built in memory. The reader keeps its results in static parallel lists,
 * which the fixture clears around each test. A lookup needs three steps in order: read the bytes,
 * fill the position list, then build the index with SetPosition. The tree is tested directly
 * against a linear scan, and also for its build cost, its repeatability and its handling of equal
 * coordinates and ties.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>

#include "data/HdStarDataReader.h"
#include "data/KDTree3D.h"
#include "support/LogSinkCapture.h"

namespace {

// Builds records of 20 bytes: a 32-bit id, then right ascension, declination, magnitude and bv as
// floats, in the machine's own byte order. Record 3 is id 103 with 3, -3, 8 and 0.5, so a value
// read from the wrong field or record shows. extraBytes appends an incomplete record at the end.
std::vector<uint8_t> Records(int n, int extraBytes = 0) {
    std::vector<uint8_t> out;
    for (int i = 0; i < n; ++i) {
        const int32_t id = 100 + i;
        const float f[4] = {static_cast<float>(i), -static_cast<float>(i), 5.0f + i, 0.5f};
        const auto* p = reinterpret_cast<const uint8_t*>(&id);
        out.insert(out.end(), p, p + 4);
        p = reinterpret_cast<const uint8_t*>(f);
        out.insert(out.end(), p, p + 16);
    }
    out.insert(out.end(), static_cast<std::size_t>(extraBytes), uint8_t(0xAB));
    return out;
}

// Squared distance: it orders points as the true distance does and saves the root.
float Dist2(const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 d = b - a;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// Linear scan used as the reference answer. The first of equally near points wins, and an empty
// list gives -1.
int32_t BruteForce(const std::vector<glm::vec3>& pts, const glm::vec3& t) {
    int32_t best = -1;
    float bestD = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const float d = Dist2(t, pts[i]);
        if (d < bestD) {
            bestD = d;
            best = static_cast<int32_t>(i);
        }
    }
    return best;
}

// The reader's lists are static, so they are cleared before each test and again afterwards; stars
// from one test would otherwise show up in the next.
struct Catalogue : ::testing::Test {
    void SetUp() override { HdStarDataReader::Clear(); }
    void TearDown() override { HdStarDataReader::Clear(); }
};

}  // namespace

TEST_F(Catalogue, RecordCountsAndStride) {
    struct Case {
        int records, extra, stride;
        std::vector<int32_t> ids;
    };
    // The stride is the number of records skipped between two that are kept, so the step is stride
    // + 1: with 7 records and stride 2, records 0, 3 and 6 give ids 100, 103 and 106. A negative
    // stride behaves like 0, and a stride past the end still keeps the first record.
    const std::vector<Case> cases = {
        {1, 19, 0, {100}},           // 39 bytes: one record
        {0, 19, 0, {}},              // 19 bytes: nothing, no failure
        {7, 0, 2, {100, 103, 106}},  // every third, from the first
        {7, 0, -3, {100, 101, 102, 103, 104, 105, 106}},
        {6, 0, 1, {100, 102, 104}},
        {1, 0, 5, {100}},
    };
    for (const auto& c : cases) {
        LogSinkCapture log;
        const auto bytes = Records(c.records, c.extra);
        const auto* data = HdStarDataReader::ReadBytes(bytes, c.stride);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(HdStarDataReader::list_id, c.ids) << c.records << " stride " << c.stride;
        EXPECT_EQ(data->size(), c.ids.size());
        EXPECT_EQ(HdStarDataReader::ra_dec.size(), c.ids.size());
        // An incomplete record at the end is dropped silently, without a warning.
        EXPECT_TRUE(log.lines.empty());
    }
    const auto bytes = Records(4);
    const auto* data = HdStarDataReader::ReadBytes(bytes, 0);
    EXPECT_EQ((*data)[3].ra, 3.0f);
    EXPECT_EQ((*data)[3].dec, -3.0f);
    EXPECT_EQ((*data)[3].apparentMagnitude, 8.0f);
    EXPECT_EQ(HdStarDataReader::list_bv[3], 0.5f);
}

TEST_F(Catalogue, FailuresLogAndKeepWhatWasHeld) {
    const auto bytes = Records(3);
    // Fills the lists with three stars first, so the failed reads below have something to
    // preserve.
    HdStarDataReader::ReadBytes(bytes, 0);
    LogSinkCapture log;
    EXPECT_EQ(HdStarDataReader::ReadData("/nonexistent/hip_data.bin", 0), nullptr);
    EXPECT_TRUE(log.Contains("未找到hip_data.bin: /nonexistent/hip_data.bin"));
    const auto emptyFile = std::filesystem::temp_directory_path() / "orvanta_empty_hip.bin";
    std::ofstream(emptyFile).close();
    EXPECT_EQ(HdStarDataReader::ReadData(emptyFile, 0), nullptr);
    EXPECT_TRUE(log.Contains("hip_data.bin为空或加载失败"));
    // Both failures return nullptr, yet the three stars are still held: a failed read must not
    // clear the old catalogue.
    EXPECT_EQ(HdStarDataReader::starData.size(), 3u);
    EXPECT_EQ(HdStarDataReader::list_id.size(), 3u);

    const auto file = std::filesystem::temp_directory_path() / "orvanta_hip.bin";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    EXPECT_NE(HdStarDataReader::ReadData(file, 0), nullptr);
    EXPECT_TRUE(log.Contains("读取 3 颗星星 (stride=0)"));
    std::filesystem::remove(file);
    std::filesystem::remove(emptyFile);
}

TEST_F(Catalogue, NearestStarNeedsAnIndex) {
    EXPECT_FALSE(HdStarDataReader::GetStarData({0, 0, 1}));  // nothing read
    const auto bytes = Records(3);
    HdStarDataReader::ReadBytes(bytes, 0);
    EXPECT_FALSE(HdStarDataReader::GetStarData({0, 0, 1}));  // read, not indexed
    HdStarDataReader::SetPosition();                         // no positions yet: empty index
    EXPECT_FALSE(HdStarDataReader::GetStarData({0, 0, 1}));

    // Fewer positions than stars: only those are indexed, nothing read past the list.
    HdStarDataReader::list_position = {{1, 0, 0}, {0, 1, 0}};
    // Star data and positions are matched by list index, so the first two stars get a place and
    // the third keeps the zero vector.
    HdStarDataReader::SetPosition();
    // The squared distance to (0, 1, 0) is 0.01 + 0.01 = 0.02, against 1.62 to (1, 0, 0), so the
    // second star, id 101, is the hit.
    const auto hit = HdStarDataReader::GetStarData({0.1f, 0.9f, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->id, 101);
    EXPECT_EQ(hit->position, glm::vec3(0, 1, 0));
    EXPECT_EQ(HdStarDataReader::starData[2].position, glm::vec3(0));
}

// Damaged records (NaN from an all-0xFF record, infinities, places off the sphere, absurd
// magnitudes) are dropped from every list, counted in one warning; the rest read as usual.
TEST_F(Catalogue, DamagedRecordsAreRejectedWithOneCountingLine) {
    auto bytes = Records(8);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Pairs of record number and of byte offset with value. Offset 4 is the right ascension, 8 the
    // declination, 12 the magnitude and 16 the bv. The values 90.5 and -0.1 lie just outside the
    // accepted ranges, so the limits themselves are tested and not only NaN and infinity.
    const std::vector<std::pair<int, std::pair<int, float>>> damage = {
        {1, {4, nan}}, {2, {8, -inf}}, {3, {8, 90.5f}}, {4, {4, -0.1f}}, {6, {12, 1e30f}}, {7, {16, nan}},
    };
    for (const auto& [record, field] : damage)
        std::memcpy(bytes.data() + record * 20 + field.first, &field.second, 4);
    // Record 5 fills bytes 100 to 119. Together with the six entries above that makes seven
    // damaged records, leaving only record 0 with id 100.
    std::fill(bytes.begin() + 5 * 20, bytes.begin() + 6 * 20, uint8_t(0xFF));  // all-0xFF: NaN
    LogSinkCapture log;
    const auto* data = HdStarDataReader::ReadBytes(bytes, 0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(HdStarDataReader::list_id, (std::vector<int32_t>{100}));
    EXPECT_EQ(HdStarDataReader::ra_dec.size(), 1u);
    EXPECT_EQ(HdStarDataReader::list_bv.size(), 1u);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.Contains("hip_data.bin: 7 of 8 records rejected"));

    // A catalogue of nothing but damage reads as empty, still with its one line.
    std::fill(bytes.begin(), bytes.end(), uint8_t(0xFF));
    // Forgets the first warning so that the count below covers the second read alone.
    log.lines.clear();
    ASSERT_NE(HdStarDataReader::ReadBytes(bytes, 0), nullptr);
    EXPECT_TRUE(HdStarDataReader::starData.empty());
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.Contains("8 of 8 records rejected"));
}

// Shared coordinates (a file of all-zero records) and NaN must not make the build quadratic:
// the selections stay within a few n log2 n element visits. Before, all-equal points cost n²/4.
TEST(KDTree, BuildStaysNLogNOnDuplicatesAndNaN) {
    const int n = 50000;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // For 50,000 points log2 is about 15.6, so the bound is about 4.7 million steps; a quadratic
    // n²/4 would be 625 million. Counting steps instead of time keeps the result independent of
    // the machine.
    const double bound = 6.0 * n * std::log2(double(n));
    // A fixed seed makes the random set the same on each run.
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> few(0, 2);
    const std::vector<std::pair<const char*, std::function<glm::vec3(int)>>> sets = {
        {"all equal", [](int) { return glm::vec3(0); }},
        {"all NaN", [nan](int) { return glm::vec3(nan); }},
        {"three values", [&](int) { return glm::vec3(float(few(rng)), float(few(rng)), float(few(rng))); }},
        {"half NaN", [nan](int i) { return i % 2 ? glm::vec3(nan) : glm::vec3(float(i % 97), 0, 1); }},
    };
    for (const auto& [name, make] : sets) {
        std::vector<glm::vec3> pts(n);
        std::vector<int32_t> idx(n);
        for (int i = 0; i < n; ++i) {
            pts[i] = make(i);
            idx[i] = i;
        }
        const KDTree3D tree(pts, idx);
        EXPECT_LT(double(tree.buildSteps()), bound) << name;
        // Each point has to become a node, duplicates and NaN included; none may be dropped to
        // save work.
        EXPECT_EQ(tree.nodes().size(), std::size_t(n)) << name;
        // With nothing but NaN no distance compares as smaller than another, so a hit cannot be
        // demanded for that set.
        if (std::string(name) != "all NaN") {
            EXPECT_GE(tree.FindNearest({0, 0, 0}), 0) << name;
        }
    }
}

TEST(KDTree, EmptyTree) {
    // A result of -1 means that there is no point; a tree built from empty lists has to behave
    // like a default one.
    EXPECT_EQ(KDTree3D().FindNearest({0, 0, 0}), -1);
    EXPECT_EQ(KDTree3D({}, {}).FindNearest({0, 0, 0}), -1);
}

// Nearest equals a brute-force scan: random clouds, points on the unit sphere (as the stars
// are), grids full of ties and sets with duplicates.
TEST(KDTree, MatchesBruteForce) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> u(-1, 1);
    std::uniform_int_distribution<int> grid(-3, 3);
    for (int set = 0; set < 24; ++set) {
        // Sizes run from a single point through 38 for set 1 to 854 for set 23, with the small
        // addend varying the shape of the tree.
        const int n = set == 0 ? 1 : set * 37 + (set % 5);
        std::vector<glm::vec3> pts(n);
        for (auto& p : pts) {
            switch (set % 3) {
                case 0:
                    p = {u(rng), u(rng), u(rng)};
                    break;
                case 1: {
                    glm::vec3 v{u(rng), u(rng), u(rng)};
                    // Normalises onto the unit sphere. The floor of 1e-6 keeps a vector at or near
                    // the origin from being divided by zero.
                    p = v / std::sqrt(std::max(Dist2(v, glm::vec3(0)), 1e-6f));
                    break;
                }
                default:
                    // The grid has 7 * 7 * 7 = 343 places, so the larger sets must contain
                    // duplicates.
                    p = {float(grid(rng)), float(grid(rng)), float(grid(rng))};  // ties and duplicates
            }
        }
        std::vector<int32_t> idx(n);
        for (int i = 0; i < n; ++i) idx[i] = i;
        // The seed changes with the set, which varies the choices made while building but keeps a
        // failure repeatable.
        const KDTree3D tree(pts, idx, 1000 + set);
        for (int q = 0; q < 200; ++q) {
            // On the grid sets, half steps in x put many queries midway between two planes, which
            // provokes ties. For the other sets the factor 1.2 places some queries outside the
            // cloud.
            const glm::vec3 t = set % 3 == 2
                                    ? glm::vec3(float(grid(rng)) * 0.5f, float(grid(rng)), u(rng) * 3)
                                    : glm::vec3(u(rng), u(rng), u(rng)) * 1.2f;
            const int32_t got = tree.FindNearest(t);
            ASSERT_GE(got, 0);
            // With ties any of the equally near points is right; the distance must equal the best.
            EXPECT_EQ(Dist2(t, pts[got]), Dist2(t, pts[BruteForce(pts, t)]))
                << "set " << set << " query " << q;
        }
    }
}

TEST(KDTree, IndicesTravelWithPointsAndBuildsRepeat) {
    const std::vector<glm::vec3> pts = {{0, 0, 0}, {5, 5, 5}, {-3, 1, 2}, {5, 5, 5}};
    const std::vector<int32_t> ids = {40, 41, 42, 43};
    const KDTree3D a(pts, ids, 7), b(pts, ids, 7);
    // The answer is the caller's id, 42, and not the point's position in the list, 2.
    EXPECT_EQ(a.FindNearest({-3, 1, 2.1f}), 42);
    const int32_t dup = a.FindNearest({5, 5, 5});
    EXPECT_TRUE(dup == 41 || dup == 43);
    EXPECT_EQ(b.FindNearest({5, 5, 5}), dup);  // same seed, same tree, same winner
    // A query far outside the cloud has the duplicates as its nearest points, and the same one of
    // them has to win again.
    EXPECT_EQ(a.FindNearest({100, 100, 100}), dup);
}

// Both points have x = 1 and the root splits on x. Whichever becomes the root, the other is equal
// in that coordinate and must go right, so the left side stays empty; the eight seeds vary the
// selection.
TEST(KDTree, EqualCoordinateGoesRightOfTheMedian) {
    const std::vector<glm::vec3> pts = {{1, 0, 0}, {1, 5, 0}};
    for (uint64_t seed = 0; seed < 8; ++seed) {
        const KDTree3D t(pts, {0, 1}, seed);
        const auto& root = t.nodes()[t.root()];
        EXPECT_EQ(root.axis, 0);
        EXPECT_EQ(root.left, -1);
        ASSERT_GE(root.right, 0);
    }
}

TEST(KDTree, TieKeepsFirstVisited) {
    // Two points at the same distance: the root (visited first) wins.
    const std::vector<glm::vec3> pts = {{-1, 0, 0}, {1, 0, 0}, {3, 0, 0}};
    const KDTree3D t(pts, {0, 1, 2});
    const auto& root = t.nodes()[t.root()];
    // Sorted by x the points are -1, 1 and 3, so the median, index 1, becomes the root.
    EXPECT_EQ(root.index, 1);
    // The query at x = 2 is at distance 1 from both x = 1 and x = 3, and the one at 0 is equally
    // far from -1 and 1. A later point at an equal distance must not replace the root.
    EXPECT_EQ(t.FindNearest({2, 0, 0}), 1);
    EXPECT_EQ(t.FindNearest({0, 0, 0}), 1);
}
