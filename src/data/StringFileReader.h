#pragma once
// Reader of key-value text files: per line, the first space separates the key from the
// value (nothing trimmed); lines without a space are skipped; a later key wins.
#include <filesystem>
#include <functional>
#include <istream>
#include <map>
#include <optional>
#include <string>

class StringFileReader {
public:
    static constexpr const char* ErrorFlag = "null=";

    // Loads a text resource of the app by name; the app installs one (default: none found).
    using ResourceLoader = std::function<std::optional<std::string>(const std::string&)>;
    static void SetResourceLoader(ResourceLoader loader);

    // True when the file exists and was parsed; otherwise the contents stay as they were.
    bool ReadFile(const std::filesystem::path& file);
    bool ReadResource(const std::string& file);
    // Replaces the dictionary by the contents of `reader` (a UTF-8 byte-order mark is dropped).
    void ParseString(std::istream& reader);
    void ParseString(const std::string& text);

    // The value, or "null=" + key when nothing was read or the key is absent.
    std::string GetString(const std::string& key) const;

private:
    std::optional<std::map<std::string, std::string>> values_;
};
