// Decoding the shipped data and the nearest-star index, on the files this build packed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>

#include "data/DataManager.h"
#include "data/HdStarDataReader.h"
#include "data/KDTree3D.h"
#include "log/LogSink.h"

namespace {

// Times decoding of csv.byte and hip_data.bin, then building the star tree and searching it, with
// a linear scan as the yardstick. Tree and scan use the same cached star positions and the same
// seeded queries, so their times can be compared directly. The decoders keep their results in
// shared state, which outlives a benchmark and is read for counts after the loops.
const std::filesystem::path kAssets = ORVANTA_ASSETS_DIR;

// A file that can't be opened yields an empty vector, not an error.
std::vector<uint8_t> FileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the log sink with one that does nothing, so log output doesn't count in the timings.
// The change holds for the rest of the process.
void Quiet() {
    LogSink::Set([](LogSink::Level, std::string_view) {});
}

// The unit vector of a direction (RA hours, Dec degrees), as the sky lays the stars out.
glm::vec3 Direction(double raHours, double decDeg) {
    // One hour of right ascension is 15 degrees.
    const double ra = raHours * 15.0 * M_PI / 180.0, dec = decDeg * M_PI / 180.0;
    // Y points to the celestial pole. RA 0 h, Dec 0 gives (0, 0, 1); RA 6 h, Dec 0 gives (1, 0,
    // 0); Dec 90 gives (0, 1, 0).
    return glm::vec3(std::cos(dec) * std::sin(ra), std::sin(dec), std::cos(dec) * std::cos(ra));
}

// Unit vectors of every catalogue star.
const std::vector<glm::vec3>& StarPositions() {
    static const std::vector<glm::vec3> positions = [] {
        Quiet();
        std::vector<glm::vec3> out;
        // A null result leaves the list empty.
        if (const auto* stars = HdStarDataReader::ReadData(kAssets / "hip_data.bin", 0))
            for (const auto& s : *stars) out.push_back(Direction(s.ra, s.dec));
        return out;
    }();
    return positions;
}

// Three normal deviates scaled to length one are spread evenly over the sphere, with no crowding
// at the poles. The fixed seed gives every caller the same queries.
std::vector<glm::vec3> Queries(std::size_t n) {
    std::mt19937 rng(7);
    std::normal_distribution<float> g;
    std::vector<glm::vec3> q(n);
    for (auto& v : q) {
        v = {g(rng), g(rng), g(rng)};
        v /= std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    }
    return q;
}

void BM_DecodeCsvByte(benchmark::State& state) {
    Quiet();
    const auto bytes = FileBytes(kAssets / "csv.byte");
    for (auto _ : state) {
        // Clears the single instance so that each pass loads into an empty manager. The reset is
        // part of the measured time.
        DataManager::Instance().ResetAll();
        benchmark::DoNotOptimize(DataManager::Instance().LoadCSV(bytes));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeCsvByte)->Unit(benchmark::kMillisecond);

void BM_ReadHipData(benchmark::State& state) {
    Quiet();
    for (auto _ : state) benchmark::DoNotOptimize(HdStarDataReader::ReadData(kAssets / "hip_data.bin", 0));
    // The star count is read after the loop, once the reads have filled the list.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * HdStarDataReader::starData.size()));
}
BENCHMARK(BM_ReadHipData)->Unit(benchmark::kMillisecond);

void BM_BuildKDTree(benchmark::State& state) {
    const auto& pts = StarPositions();
    std::vector<int32_t> idx(pts.size());
    // Point i gets index i, its place in the position list.
    for (std::size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<int32_t>(i);
    for (auto _ : state) {
        // The tree is built and destroyed inside the loop, so both costs are measured.
        KDTree3D tree(pts, idx);
        benchmark::DoNotOptimize(tree.root());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * pts.size()));
}
BENCHMARK(BM_BuildKDTree)->Unit(benchmark::kMillisecond);

void BM_NearestKDTree(benchmark::State& state) {
    const auto& pts = StarPositions();
    std::vector<int32_t> idx(pts.size());
    for (std::size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<int32_t>(i);
    const KDTree3D tree(pts, idx);
    const auto q = Queries(1024);
    std::size_t i = 0;
    // The mask stands in for a modulo because 1024 is a power of two: query 1024 wraps to 0.
    // Changing the query count means changing the mask too.
    for (auto _ : state) benchmark::DoNotOptimize(tree.FindNearest(q[i++ & 1023]));
}
BENCHMARK(BM_NearestKDTree);

void BM_NearestLinearScan(benchmark::State& state) {
    const auto& pts = StarPositions();
    const auto q = Queries(1024);
    std::size_t i = 0;
    for (auto _ : state) {
        const glm::vec3 t = q[i++ & 1023];
        float best = std::numeric_limits<float>::max();
        int32_t bestIndex = -1;
        for (std::size_t k = 0; k < pts.size(); ++k) {
            const glm::vec3 d = t - pts[k];
            // The squared distance orders points just as the distance does, so no root is needed.
            // Between unit vectors it grows with the angle, reaching 2 at 90 degrees, so the
            // smallest value is also the nearest direction.
            const float dist = d.x * d.x + d.y * d.y + d.z * d.z;
            // The strict comparison keeps the lowest index on a tie. With no stars the index stays
            // -1.
            if (dist < best) {
                best = dist;
                bestIndex = static_cast<int32_t>(k);
            }
        }
        benchmark::DoNotOptimize(bestIndex);
    }
}
BENCHMARK(BM_NearestLinearScan)->Unit(benchmark::kMicrosecond);

// What start-up spends on the catalogue: read, placed on the sphere, indexed. The shipped file,
// then damaged copies of its size: all-zero records (every star at one place), all-0xFF records
// (NaN, all rejected) and every second record all-0xFF.
void BM_StartWithHipData(benchmark::State& state) {
    Quiet();
    auto bytes = FileBytes(kAssets / "hip_data.bin");
    // Whole records only: 2050 bytes would give 102 records and leave the last 10 bytes untouched.
    const std::size_t record = 20, records = bytes.size() / record;
    for (std::size_t r = 0; r < records; ++r) {
        // Argument 0 changes nothing, 1 and 2 overwrite every record, and 3 overwrites the odd
        // ones, so record 0 stays and record 1 goes. This happens before the loop and isn't timed.
        const bool damaged = state.range(0) == 1 || state.range(0) == 2 || (state.range(0) == 3 && r % 2);
        if (damaged)
            std::fill_n(bytes.begin() + std::ptrdiff_t(r * record), record,
                        state.range(0) == 1 ? 0x00 : 0xFF);
    }
    for (auto _ : state) {
        const auto* stars = HdStarDataReader::ReadBytes(bytes, 0);
        // The list is filled by appending, so without this each pass would add another copy of the
        // catalogue. SetPosition comes after the refill, because the directions must be in place
        // before they are indexed.
        HdStarDataReader::list_position.clear();
        for (const auto& rd : HdStarDataReader::ra_dec)
            HdStarDataReader::list_position.push_back(Direction(rd.x, rd.y));
        HdStarDataReader::SetPosition();
        benchmark::DoNotOptimize(stars);
    }
    // Shows how many records survived the last read, which explains differences in time between
    // the damaged inputs.
    state.SetLabel(std::to_string(HdStarDataReader::starData.size()) + " stars kept");
}
BENCHMARK(BM_StartWithHipData)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
