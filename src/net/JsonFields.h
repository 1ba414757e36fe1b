#pragma once
// Reading a server answer's fields by name: a missing, null or wrongly typed field keeps the
// default it had.

#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "app/base/JsonNumber.h"

namespace jsonfields {

template <class T>
void Read(const nlohmann::json& j, const char* key, T& out) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return;
    if constexpr (std::is_same_v<T, std::string>) {
        if (it->is_string()) out = it->get<std::string>();
    } else if constexpr (std::is_integral_v<T>) {
        // Integers only within the type's range; a fraction is cut toward zero.
        if (auto n = jsonnumber::Whole<T>(*it)) {
            out = *n;
        } else if (it->is_number_float()) {
            if (auto t = jsonnumber::Truncated<T>(it->get<double>())) out = *t;
        }
    } else {
        if (it->is_number()) out = it->get<T>();
    }
}

}  // namespace jsonfields
