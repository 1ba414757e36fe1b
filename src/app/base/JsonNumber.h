#pragma once
// A whole number of a JSON answer within the type it is read into. nlohmann keeps a value above
// INT64_MAX as unsigned and converts it to int64_t by wrapping (2^64 - 1 reads as -1), and a
// narrowing get<int>() wraps as well (2^32 reads as 0): such a value is past its type, not read.

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

namespace jsonnumber {

template <class T>
std::optional<T> Whole(const nlohmann::json& v) {
    if (v.is_number_unsigned()) {
        const auto n = v.get<uint64_t>();
        if (std::in_range<T>(n)) return T(n);
    } else if (v.is_number_integer()) {
        const auto n = v.get<int64_t>();
        if (std::in_range<T>(n)) return T(n);
    }
    return std::nullopt;
}

// A fraction cut toward zero when that is within T, else nothing (NaN included).
template <class T>
std::optional<T> Truncated(double v) {
    // Open bounds one past the range, as doubles: within them T(v) is defined for every integer
    // type up to 64 bits (for int64_t the lower one rounds to INT64_MIN, which is then left out).
    const double below = double(std::numeric_limits<T>::min()) - 1.0;
    const double above = double(std::numeric_limits<T>::max()) + 1.0;
    if (v > below && v < above) return T(v);
    return std::nullopt;
}

}  // namespace jsonnumber
