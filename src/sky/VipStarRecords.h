#pragma once
// The special-star records as the server sends them and "vip_star_data.bin" keeps them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct VipStarItem {
    int32_t id = 0;      // the record's own identifier
    int32_t starId = 0;  // the sky object it names: one the scene holds, or the new star's
    double ra = 0;       // hours, of a new star
    double dec = 0;      // degrees
    double mag = 0;
    std::string track;  // carried and cached only
    std::string constellation;
    std::string starName;
    std::string starDesc;
    int32_t dataId = 0;  // information page identifier
    std::string imgUrl;  // may be empty
    int32_t starType = 0;
    bool operator==(const VipStarItem&) const = default;
};

struct VipStarRoot {
    int32_t code = 0;
    std::string msg;
    std::optional<std::vector<VipStarItem>> data;  // absent when the answer had no list
};
