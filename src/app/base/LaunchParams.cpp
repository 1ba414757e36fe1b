/*
 * Reads the host's launch text by position into static strings that LoginURL::CurrentCommon copies
 * into request forms. The text is cut at '&' first, then each part is matched against the one key
 * expected in its place.
 */
#include "app/base/LaunchParams.h"

#include <vector>

namespace {

// Empty pieces are kept and count towards the total: "a&" gives "a" and "". The views point into
// `s`, so they must not outlive it.
std::vector<std::string_view> Split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == sep) {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// The part with every occurrence of `key` removed, when it holds the key at all.
bool Take(std::string_view part, std::string_view key, std::string& out) {
    if (part.find(key) == std::string_view::npos) return false;
    std::string s;
    size_t i = 0;
    for (size_t at; (at = part.find(key, i)) != std::string_view::npos; i = at + key.size())
        s.append(part.substr(i, at - i));
    s.append(part.substr(i));
    out = std::move(s);
    return true;
}

}  // namespace

// A part without its key leaves that field as an earlier call set it; only Reset clears the
// fields.
void LaunchParams::setParams(std::string_view msg) {
    if (!msg.empty()) {
        const auto parts = Split(msg, '&');
        if (parts.size() == 2 || parts.size() == 3) {
            Take(parts[0], "app_channel=", app_channel);
            Take(parts[1], "versioncode=", versioncode);
            if (parts.size() == 3) Take(parts[2], "app_version=", app_version);
        }
    }
    paramsReceived = true;
}

void LaunchParams::Reset() {
    app_channel.clear();
    versioncode.clear();
    app_version.clear();
    paramsReceived = false;
}
