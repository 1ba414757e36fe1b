/*
 * Both the file and the resource path end in the stream overload of ParseString, which fills a
 * fresh map and moves it into values_ only after the last line. Each early "return false" comes
 * before that point, so a failed load leaves the earlier dictionary usable by GetString.
 */
#include "data/StringFileReader.h"

#include <fstream>
#include <sstream>

#include "data/TextLines.h"

namespace {
StringFileReader::ResourceLoader& Loader() {
    static StringFileReader::ResourceLoader loader;
    return loader;
}
}  // namespace

void StringFileReader::SetResourceLoader(ResourceLoader loader) {
    Loader() = std::move(loader);
}

bool StringFileReader::ReadFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    ParseString(in);
    return true;
}

bool StringFileReader::ReadResource(const std::string& file) {
    if (!Loader()) return false;
    auto text = Loader()(file);
    if (!text) return false;
    ParseString(*text);
    return true;
}

void StringFileReader::ParseString(const std::string& text) {
    std::istringstream in(text);
    ParseString(in);
}

void StringFileReader::ParseString(std::istream& reader) {
    std::map<std::string, std::string> values;
    TextLines::ForEachLine(reader, [&](const std::string& line) {
        const auto space = line.find(' ');
        if (space == std::string::npos) return;
        // "title Big Dipper" gives key "title" and value "Big Dipper"; a line that starts with a
        // space gets an empty key.
        values[line.substr(0, space)] = line.substr(space + 1);
    });
    values_ = std::move(values);
}

std::string StringFileReader::GetString(const std::string& key) const {
    if (values_) {
        auto it = values_->find(key);
        if (it != values_->end()) return it->second;
    }
    return ErrorFlag + key;
}
