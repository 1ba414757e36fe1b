/*
 * Checks, decodes and writes UTF-8 at byte level. SequenceLength decides what is well formed:
 * Sanitize copies the sequences it accepts, and Decode relies on a length it returned without
 * checking anything again. AppendCodeUnit goes the other way, from one UTF-16 unit to bytes.
 */
#include "data/Utf8.h"

namespace Utf8 {

namespace {
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}
}  // namespace

std::size_t SequenceLength(std::string_view s) {
    if (s.empty()) return 0;
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 < 0x80) return 1;
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    // C0 and C1 are left out because they could only encode values below 0x80, which must take one
    // byte.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        // After F0 a second byte below 90 would be overlong; after F4 one above 8F would pass
        // U+10FFFF.
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (s.size() < len) return 0;
    const auto b1 = static_cast<unsigned char>(s[1]);
    if (b1 < lo || b1 > hi) return 0;
    for (std::size_t i = 2; i < len; ++i)
        if (!IsContinuation(static_cast<unsigned char>(s[i]))) return 0;
    return len;
}

char32_t Decode(std::string_view s, std::size_t len) {
    const auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[i])); };
    switch (len) {
        case 1:
            return b(0);
        case 2:
            return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
        case 3:
            // E2 82 AC gives 0x2000 | 0x80 | 0x2C = U+20AC.
            return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
        default:
            return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    }
}

std::string Sanitize(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t len = SequenceLength(bytes.substr(i));
        if (len == 0) {
            out += kReplacement;
            // Skip the lead byte and any continuation bytes that belong to the broken sequence.
            ++i;
            // E2 82 41 becomes one U+FFFD and "A": 82 is skipped with its lead, 41 is read afresh.
            while (i < bytes.size() && IsContinuation(static_cast<unsigned char>(bytes[i])) &&
                   SequenceLength(bytes.substr(i)) == 0)
                ++i;
        } else {
            out.append(bytes.substr(i, len));
            i += len;
        }
    }
    return out;
}

void AppendCodeUnit(std::string& out, char16_t unit) {
    const auto c = static_cast<unsigned>(unit);
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c >= 0xD800 && c <= 0xDFFF) {
        // A surrogate pair passed as two units therefore yields two U+FFFD.
        out += kReplacement;
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace Utf8
