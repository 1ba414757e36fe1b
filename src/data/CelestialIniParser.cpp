/*
 * Turns ini text into named sections of string properties, kept in the order the names first
 * appear. Parse and ParseText differ only in where the lines come from; both end in ParseLines, so
 * files and in-memory text follow the same rules. Values stay text until a getter asks for a
 * number, so a malformed number goes unnoticed at load time and shows up as the default value.
 */
#include "data/CelestialIniParser.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "data/DataAssets.h"
#include "data/TextLines.h"
#include "log/LogSink.h"

namespace {

// The result is a view into the caller's text and must not outlive it; text of blanks alone gives
// an empty view.
std::string_view Trim(std::string_view s) {
    constexpr std::string_view ws = " \t\r\n\v\f";
    const auto b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// Whole-text number parse: an optional leading "+", nothing left over.
template <typename T>
bool ParseWhole(std::string_view text, T& out) {
    text = Trim(text);
    // std::from_chars accepts a leading minus but not a plus, so "+5" would fail without this.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The error code catches overflow, such as 3000000000 for an int32_t; the pointer test catches
    // leftovers such as "12abc". out is written only on success.
    if (ec != std::errc() || ptr != end) return false;
    out = value;
    return true;
}

}  // namespace

void CelestialObject::AddProperty(std::string_view key, std::string_view value) {
    Properties[std::string(Trim(key))] = std::string(Trim(value));
}

float CelestialObject::GetFloat(const std::string& key, float defaultValue) const {
    auto it = Properties.find(key);
    float v;
    // v has no initial value, but the && reads it only after ParseWhole has filled it.
    return it != Properties.end() && ParseWhole(it->second, v) ? v : defaultValue;
}

double CelestialObject::GetDouble(const std::string& key, double defaultValue) const {
    auto it = Properties.find(key);
    double v;
    return it != Properties.end() && ParseWhole(it->second, v) ? v : defaultValue;
}

int32_t CelestialObject::GetInt(const std::string& key, int32_t defaultValue) const {
    auto it = Properties.find(key);
    int32_t v;
    // A fraction is not cut to a whole number: "3.7" stops at the point, fails the parse and gives
    // the default.
    return it != Properties.end() && ParseWhole(it->second, v) ? v : defaultValue;
}

std::string CelestialObject::GetString(const std::string& key, const std::string& defaultValue) const {
    auto it = Properties.find(key);
    return it != Properties.end() ? it->second : defaultValue;
}

const CelestialObject* CelestialSections::Find(const std::string& name) const {
    auto it = index_.find(name);
    // The pointer goes into the vector, so opening a further section may invalidate it.
    return it == index_.end() ? nullptr : &items_[it->second];
}

CelestialObject& CelestialSections::Open(const std::string& name) {
    auto it = index_.find(name);
    if (it != index_.end()) {
        // Assigning into the old slot drops the earlier properties while the index and the place
        // in the order stay valid.
        items_[it->second] = CelestialObject(name);
        return items_[it->second];
    }
    // The size before the append is the new element's position. Positions are stored because they
    // survive the vector's growth, where pointers would not.
    index_.emplace(name, items_.size());
    items_.emplace_back(name);
    return items_.back();
}

bool CelestialIniParser::IsSectionHeader(std::string_view line, std::string& sectionName) {
    sectionName.clear();
    // The length test comes first: front() and back() need a non-empty view, and size() - 2 must
    // not wrap. "[]" passes and gives an empty name.
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return false;
    sectionName = std::string(line.substr(1, line.size() - 2));
    return true;
}

bool CelestialIniParser::ParseKeyValue(std::string_view line, std::string& key, std::string& value) {
    key.clear();
    value.clear();
    const auto eq = line.find('=');
    // A line that starts with "=" has no key and is refused. Otherwise the first "=" splits, so
    // "a=b=c" gives key "a" and value "b=c".
    if (eq == std::string_view::npos || eq == 0) return false;
    key = std::string(Trim(line.substr(0, eq)));
    value = std::string(Trim(line.substr(eq + 1)));
    return true;
}

CelestialSections CelestialIniParser::ParseLines(const std::vector<std::string>& lines) {
    CelestialSections sections;
    CelestialObject* current = nullptr;
    std::string name, key, value;
    for (const std::string& raw : lines) {
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == '#') continue;
        if (IsSectionHeader(line, name)) {
            // Open may move the stored sections, so current is taken afresh at each header;
            // nothing else in the loop adds one.
            current = &sections.Open(name);
        } else if (ParseKeyValue(line, key, value) && current) {
            current->AddProperty(key, value);
        }
    }
    return sections;
}

CelestialSections CelestialIniParser::ParseText(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::vector<std::string> lines;
    TextLines::ForEachLine(in, [&](const std::string& l) { lines.push_back(l); });
    return ParseLines(lines);
}

std::vector<std::string> CelestialIniParser::ReadLines(const std::filesystem::path& filePath) {
    const auto path = DataAssets::PathOf(filePath);
    std::vector<std::string> lines;
    std::error_code ec;
    std::ifstream in;
    // The error_code overload reports a failed lookup as false instead of throwing, so a missing
    // path ends in the log line below.
    if (std::filesystem::is_regular_file(path, ec)) in.open(path, std::ios::binary);
    if (!in.is_open()) {
        LogSink::Error("未找到文件: " + path.string());
        return lines;
    }
    TextLines::ForEachLine(in, [&](const std::string& l) { lines.push_back(l); });
    return lines;
}

CelestialSections CelestialIniParser::Parse(const std::filesystem::path& filePath) {
    return ParseLines(ReadLines(filePath));
}
