/*
 * Escapes names and values byte by byte and joins them into one form body.
 */
#include "engine/net/FormEncoding.h"

namespace engine {

std::string FormEscape(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Read as unsigned, a byte of 0x80 or more still gives table indices 0 to 15 below: "é" in
    // UTF-8 is C3 A9 and becomes "%C3%A9".
    for (unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '*' || c == '-' || c == '.' || c == '_';
        if (plain) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string EncodeForm(const WebForm& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        // Even an empty name adds "=", so the body is empty only before the first field.
        if (!body.empty()) body += '&';
        body += FormEscape(name);
        body += '=';
        body += FormEscape(value);
    }
    return body;
}

}  // namespace engine
