#pragma once
// Reading a server answer's fields by name: a missing, null or wrongly typed field keeps the
// default it had.

#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace jsonfields {

template <class T>
void Read(const nlohmann::json& j, const char* key, T& out) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return;
    if constexpr (std::is_same_v<T, std::string>) {
        if (it->is_string()) out = it->get<std::string>();
    } else if constexpr (std::is_integral_v<T>) {
        // Integers only within the type's range; a fraction is cut toward zero.
        if (it->is_number_unsigned()) {  // read as int64_t, one past its range would wrap
            const auto v = it->get<uint64_t>();
            if (v <= uint64_t(std::numeric_limits<T>::max())) out = T(v);
        } else if (it->is_number_integer()) {
            const auto v = it->get<int64_t>();
            if (v >= int64_t(std::numeric_limits<T>::min()) && v <= int64_t(std::numeric_limits<T>::max()))
                out = T(v);
        } else if (it->is_number_float()) {
            const double v = it->get<double>();
            if (v >= double(std::numeric_limits<T>::min()) && v <= double(std::numeric_limits<T>::max()))
                out = T(v);
        }
    } else {
        if (it->is_number()) out = it->get<T>();
    }
}

}  // namespace jsonfields
