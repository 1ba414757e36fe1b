#pragma once
// The high-definition star catalogue "hip_data.bin" and its nearest-star index.
//
// File: no header; 20-byte little-endian records (Int32 id, Float32 RA hours, Float32 Dec
// degrees, Float32 V magnitude, Float32 B-V); count = length / 20, trailing bytes ignored.
// Class-wide data, as there is one catalogue per app.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "data/KDTree3D.h"

class HdStarDataReader {
public:
    struct HdStarData {
        int32_t id = 0;
        float ra = 0;   // hours
        float dec = 0;  // degrees
        float apparentMagnitude = 0;
        float bv = 0;
        glm::vec3 position{0.0f};  // unrotated star-sphere frame, set by SetPosition
    };

    static constexpr std::size_t kRecordSize = 20;

    // Reads DataAssets::PathOf("hip_data.bin"), keeping every (stride + 1)-th record from the
    // first (all of them for stride < 1). Fills starData and the four lists and logs
    // "读取完成，耗时 ... 秒，读取 N 颗星星 (stride=S)". On failure logs why and returns
    // nullptr, keeping what was held before.
    static const std::vector<HdStarData>* ReadData(int stride);
    static const std::vector<HdStarData>* ReadData(const std::filesystem::path& file, int stride);
    // The decoding step on a whole file image (no file access, no timing).
    static const std::vector<HdStarData>* ReadBytes(std::span<const uint8_t> bytes, int stride);

    // Copies list_position into starData (as many as both hold) and builds kdTree over them.
    // Does nothing without stars.
    static void SetPosition();
    // Frees the four lists and list_position once the stars are placed (starData and kdTree
    // keep what picking needs).
    static void ReleaseLists();

    // The star nearest to `position` (unrotated star-sphere frame); none before SetPosition
    // or with an empty catalogue.
    static std::optional<HdStarData> GetStarData(const glm::vec3& position);

    // Forgets everything (tests; a new catalogue).
    static void Clear();

    static inline std::vector<glm::vec2> ra_dec;  // (RA hours, Dec degrees)
    static inline std::vector<float> list_apparentMagnitude;
    static inline std::vector<int32_t> list_id;
    static inline std::vector<float> list_bv;
    static inline std::vector<glm::vec3> list_position;  // filled by the GPU placement pass
    static inline KDTree3D kdTree;
    static inline std::vector<HdStarData> starData;
};
