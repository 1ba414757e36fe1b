/*
 * Turns queue texts into draw-order numbers through one table of lower-case names, which starts
 * with the built-in queues and grows by registration. Registering and parsing both fold the name
 * first, so a name matches in any case.
 */
#include "engine/render/RenderQueue.h"

#include <cctype>
#include <charconv>
#include <map>
#include <string>

#include "engine/core/Log.h"

namespace engine {

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::map<std::string, int, std::less<>>& Names() {
    static std::map<std::string, int, std::less<>> names = {{"background", kRenderQueueBackground},
                                                            {"geometry", kRenderQueueGeometry},
                                                            {"alphatest", kRenderQueueAlphaTest},
                                                            {"transparent", kRenderQueueTransparent},
                                                            {"overlay", kRenderQueueOverlay}};
    return names;
}

}  // namespace

bool RegisterRenderQueue(std::string_view name, int value) {
    const std::string key = Lower(name);
    // Parsing cuts a text at its sign and looks names up before numbers, so "A+1" could not be
    // found again and "3000" would hide the plain number.
    if (key.empty() || key.find_first_of("+-") != std::string::npos ||
        std::isdigit(static_cast<unsigned char>(key[0]))) {
        Log::Warning("render queue name not usable: \"{}\"", name);
        return false;
    }
    // emplace leaves an existing entry alone; the same value again counts as success.
    auto [it, added] = Names().emplace(key, value);
    if (!added && it->second != value) {
        Log::Warning("render queue {} is {} already; {} refused", name, it->second, value);
        return false;
    }
    return true;
}

std::optional<int> ParseRenderQueue(std::string_view text) {
    // Searching from index 1 leaves a leading minus to the number, so "-5" parses whole.
    // "Transparent+1" splits at 11 and gives 3000 + 1 = 3001.
    const size_t sign = text.find_first_of("+-", 1);
    int offset = 0;
    if (sign != std::string_view::npos) {
        const char* first = text.data() + sign + 1;
        auto [p, ec] = std::from_chars(first, text.data() + text.size(), offset);
        if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
        if (text[sign] == '-') offset = -offset;
    }
    const auto& names = Names();
    if (auto it = names.find(Lower(text.substr(0, sign))); it != names.end()) return it->second + offset;
    int value = 0;
    // Offsets work on names only: "2000+5" stops at the plus and gives nullopt.
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace engine
