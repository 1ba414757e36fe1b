#pragma once
// Reader of the ini files of solar-system bodies ("ssystem_major.ini": planets and their
// moons; "ssystem_minor.ini": comets and asteroids).
//
// Per line, after trimming: empty or "#"-first lines are skipped; "[name]" (at least two
// characters) opens a section (a repeated name replaces the earlier section whole, keeping
// its place); "key = value" splits at the first "=" found after the first character, both
// trimmed; anything else, and pairs before the first header, are dropped silently.
//
// Orbit epochs and perihelion times are Julian dates near 2.45e6: read them with the
// double getter, as a float is off there by up to 3 hours.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CelestialObject {
public:
    CelestialObject() = default;
    explicit CelestialObject(std::string sectionName) : SectionName(std::move(sectionName)) {}

    std::string SectionName;
    std::unordered_map<std::string, std::string> Properties;

    // Trims both and sets the entry (a repeated key keeps the last value).
    void AddProperty(std::string_view key, std::string_view value);

    // The value parsed locale-independently, or defaultValue when missing or unparsable.
    float GetFloat(const std::string& key, float defaultValue) const;
    double GetDouble(const std::string& key, double defaultValue) const;
    int32_t GetInt(const std::string& key, int32_t defaultValue) const;
    std::string GetString(const std::string& key, const std::string& defaultValue) const;
};

// Sections by name, enumerated in the order their names first appeared.
class CelestialSections {
public:
    using Iterator = std::vector<CelestialObject>::const_iterator;
    Iterator begin() const { return items_.begin(); }
    Iterator end() const { return items_.end(); }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const CelestialObject* Find(const std::string& name) const;

    // Stores a new empty section under `name` (replacing an existing one in place).
    CelestialObject& Open(const std::string& name);

private:
    std::vector<CelestialObject> items_;
    std::unordered_map<std::string, std::size_t> index_;
};

class CelestialIniParser {
public:
    // Reads DataAssets::PathOf(filePath); a missing file logs "未找到文件: " + path and gives
    // an empty map.
    static CelestialSections Parse(const std::filesystem::path& filePath);
    // The lines of DataAssets::PathOf(filePath), or none (with the same log line).
    static std::vector<std::string> ReadLines(const std::filesystem::path& filePath);
    static CelestialSections ParseText(std::string_view text);
    static CelestialSections ParseLines(const std::vector<std::string>& lines);

    // The two line tests; empty results when they do not match.
    static bool IsSectionHeader(std::string_view line, std::string& sectionName);
    static bool ParseKeyValue(std::string_view line, std::string& key, std::string& value);
};
