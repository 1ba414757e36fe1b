#pragma once
// The few UTF-8 steps the packet format needs.
#include <cstddef>
#include <string>
#include <string_view>

namespace Utf8 {

// Copies `bytes`, replacing every ill-formed sequence by U+FFFD.
std::string Sanitize(std::string_view bytes);

// Appends one UTF-16 code unit as UTF-8 (1 to 3 bytes); a lone surrogate becomes U+FFFD.
void AppendCodeUnit(std::string& out, char16_t unit);

// Length of the well-formed sequence starting at s[0] (1 to 4), or 0 when it is ill-formed or cut short.
std::size_t SequenceLength(std::string_view s);

// Decodes the well-formed sequence of length `len` at s[0] (as given by SequenceLength).
char32_t Decode(std::string_view s, std::size_t len);

}  // namespace Utf8
