/*
 * Decodes fixed-size star records into class-wide arrays and answers which star lies nearest a
 * point. ReadData loads the file and hands its bytes to ReadBytes, which fills starData and four
 * lists that share its indexing. Once list_position has been filled in the same order, SetPosition
 * copies the positions into starData and builds kdTree, whose answers GetStarData turns back into
 * stars. ReleaseLists empties list_position, so it belongs after SetPosition.
 */
#include "data/HdStarDataReader.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "data/DataAssets.h"
#include "log/LogSink.h"

namespace {
// Records sit at arbitrary offsets in a byte buffer, so memcpy is used: dereferencing a cast
// pointer could break T's alignment.
template <typename T>
T ReadLE(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

bool Within(float v, float lo, float hi) {
    return v >= lo && v <= hi;  // false for NaN
}

// A star the sky can place: RA 0-24 h, Dec within the poles, magnitude and colour finite and
// far wider than any real star's, so that only damage is refused.
bool Plausible(const HdStarDataReader::HdStarData& s) {
    return Within(s.ra, 0.0f, 24.0f) && Within(s.dec, -90.0f, 90.0f) &&
           Within(s.apparentMagnitude, -30.0f, 30.0f) && Within(s.bv, -10.0f, 10.0f);
}
}  // namespace

const std::vector<HdStarDataReader::HdStarData>* HdStarDataReader::ReadData(int stride) {
    return ReadData(DataAssets::PathOf("hip_data.bin"), stride);
}

const std::vector<HdStarDataReader::HdStarData>* HdStarDataReader::ReadData(const std::filesystem::path& file,
                                                                            int stride) {
    const auto started = std::chrono::steady_clock::now();
    try {
        // With the error_code overload a failed status query does not throw; it yields false and
        // is reported as a file not found.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) {
            LogSink::Error("未找到hip_data.bin: " + file.string());
            return nullptr;
        }
        std::string error;
        const auto bytes = DataAssets::ReadFile(file, error);
        // Thrown only to reach the catch below, so read errors and exceptions get the same log
        // prefix.
        if (!bytes) throw std::runtime_error(error);
        const auto* result = ReadBytes(*bytes, stride);
        // ReadBytes has already logged the reason.
        if (!result) return nullptr;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        char line[160];
        std::snprintf(line, sizeof line, "读取完成，耗时 %.3f 秒，读取 %zu 颗星星 (stride=%d)", seconds,
                      result->size(), stride);
        LogSink::Info(line);
        return result;
    } catch (const std::exception& e) {
        LogSink::Error(std::string("读取hip_data.bin错误: ") + e.what());
        return nullptr;
    }
}

const std::vector<HdStarDataReader::HdStarData>* HdStarDataReader::ReadBytes(std::span<const uint8_t> bytes,
                                                                             int stride) {
    // Tested before anything is cleared, so an empty image leaves the previous catalogue intact.
    if (bytes.empty()) {
        LogSink::Error("hip_data.bin为空或加载失败");
        return nullptr;
    }
    const std::size_t total = bytes.size() / kRecordSize;
    // The stride is the number of records skipped between two kept ones. It is widened before the
    // addition, so the largest int cannot overflow.
    const std::size_t step = stride < 1 ? 1 : static_cast<std::size_t>(stride) + 1;
    // Rounds total / step up: 10 records with stride 2 give step 3 and (10 + 2) / 3 = 4, namely
    // records 0, 3, 6 and 9. Only an upper bound for the reserves, since damaged records are
    // dropped later.
    const std::size_t kept = stride < 1 ? total : (total + static_cast<std::size_t>(stride)) / step;

    std::vector<HdStarData> result;
    result.reserve(kept);
    ra_dec.clear();
    list_apparentMagnitude.clear();
    list_id.clear();
    list_bv.clear();
    ra_dec.reserve(kept);
    list_apparentMagnitude.reserve(kept);
    list_id.reserve(kept);
    list_bv.reserve(kept);
    std::size_t rejected = 0;
    for (std::size_t i = 0; i < total; i += step) {
        const uint8_t* r = bytes.data() + i * kRecordSize;
        HdStarData s;
        s.id = ReadLE<int32_t>(r);
        s.ra = ReadLE<float>(r + 4);
        s.dec = ReadLE<float>(r + 8);
        s.apparentMagnitude = ReadLE<float>(r + 12);
        s.bv = ReadLE<float>(r + 16);
        // Refused before any push, so starData and the four lists stay parallel: entry k of each
        // describes the same star.
        if (!Plausible(s)) {
            ++rejected;
            continue;
        }
        result.push_back(s);
        ra_dec.emplace_back(s.ra, s.dec);
        list_apparentMagnitude.push_back(s.apparentMagnitude);
        list_id.push_back(s.id);
        list_bv.push_back(s.bv);
    }
    // The total logged is the number of records examined, not the number in the file; those
    // skipped by the stride are not counted.
    if (rejected)
        LogSink::Warning("hip_data.bin: " + std::to_string(rejected) + " of " +
                         std::to_string(rejected + result.size()) +
                         " records rejected (coordinates, magnitude or colour not finite or out of range)");
    // The returned pointer refers to the static vector itself, so a later read or Clear changes
    // what its holder sees.
    starData = std::move(result);
    return &starData;
}

void HdStarDataReader::SetPosition() {
    if (starData.empty()) return;
    const std::size_t n = std::min(starData.size(), list_position.size());
    if (n < starData.size())
        LogSink::Warning("hip_data: " + std::to_string(list_position.size()) + " positions for " +
                         std::to_string(starData.size()) + " stars; the index covers the first " +
                         std::to_string(n));
    // Each point is labelled with its own subscript, so what the tree returns can index starData
    // directly.
    std::vector<int32_t> indices(n);
    for (std::size_t i = 0; i < n; ++i) {
        starData[i].position = list_position[i];
        indices[i] = static_cast<int32_t>(i);
    }
    kdTree = KDTree3D(
        std::vector<glm::vec3>(list_position.begin(), list_position.begin() + static_cast<std::ptrdiff_t>(n)),
        indices);
}

std::optional<HdStarDataReader::HdStarData> HdStarDataReader::GetStarData(const glm::vec3& position) {
    const int32_t i = kdTree.FindNearest(position);
    // FindNearest gives -1 when it has no star to offer. The upper bound matters because ReadBytes
    // leaves kdTree alone: after a new read, SetPosition must run before lookups match the
    // catalogue.
    if (i < 0 || static_cast<std::size_t>(i) >= starData.size()) return std::nullopt;
    return starData[static_cast<std::size_t>(i)];
}

// Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
void HdStarDataReader::ReleaseLists() {
    std::vector<glm::vec2>().swap(ra_dec);
    std::vector<float>().swap(list_apparentMagnitude);
    std::vector<int32_t>().swap(list_id);
    std::vector<float>().swap(list_bv);
    std::vector<glm::vec3>().swap(list_position);
}

void HdStarDataReader::Clear() {
    ra_dec.clear();
    list_apparentMagnitude.clear();
    list_id.clear();
    list_bv.clear();
    list_position.clear();
    kdTree = KDTree3D();
    starData.clear();
}
