// The star catalogue "hip_data.bin" and the nearest-star index built over it.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include <glm/geometric.hpp>

#include "data/HdStarDataReader.h"
#include "log/LogSink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (LogSink::Set([](LogSink::Level, std::string_view) {}), true);
    (void)quiet;
    const int stride = size ? data[0] % 4 - 1 : 0;  // -1 (all records) to 2
    const auto* stars = HdStarDataReader::ReadBytes({data, size}, stride);
    if (stars) {
        // Where the GPU pass would place them: the unit sphere from (RA, Dec).
        HdStarDataReader::list_position.clear();
        for (const auto& rd : HdStarDataReader::ra_dec) {
            const double ra = rd.x * M_PI / 12, dec = rd.y * M_PI / 180;
            HdStarDataReader::list_position.emplace_back(std::cos(dec) * std::cos(ra), std::sin(dec),
                                                         std::cos(dec) * std::sin(ra));
        }
        HdStarDataReader::SetPosition();
        for (const glm::vec3 q :
             {glm::vec3(0, 0, 1), glm::vec3(1, 0, 0), glm::vec3(0, -1, 0), glm::vec3(0.3f)}) {
            const auto hit = HdStarDataReader::GetStarData(q);
            if (!stars->empty() && !hit) __builtin_trap();  // a catalogue with stars always answers
        }
    }
    HdStarDataReader::Clear();
    return 0;
}
