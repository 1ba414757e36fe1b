#include "engine/core/Prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"

namespace engine {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// File layout: {"key": {"int": 5}, "other": {"float": 0.5}, "name": {"string": "x"}}.
// JSON has no NaN or infinity, so those floats are written as the texts below.
constexpr const char* kInt = "int";
constexpr const char* kFloat = "float";
constexpr const char* kString = "string";

enum class ReadStatus { Ok, Missing, Failed };

ReadStatus ReadWholeFile(const fs::path& path, std::string& out, int& err) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return err == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
    }
    out.clear();
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            ::close(fd);
            return ReadStatus::Failed;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return ReadStatus::Ok;
}

json FloatToJson(float v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    return static_cast<double>(v);
}

std::optional<float> FloatFromJson(const json& j) {
    if (j.is_number()) return static_cast<float>(j.get<double>());
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s == "nan") return std::numeric_limits<float>::quiet_NaN();
        if (s == "inf") return std::numeric_limits<float>::infinity();
        if (s == "-inf") return -std::numeric_limits<float>::infinity();
    }
    return std::nullopt;
}

}  // namespace

PrefsStore::PrefsStore(fs::path file) : file_(std::move(file)) {
    Load();
}

void PrefsStore::Load() {
    std::string text;
    int err = 0;
    switch (ReadWholeFile(file_, text, err)) {
        case ReadStatus::Missing:
            return;
        case ReadStatus::Failed:
            unreadable_ = true;
            Log::Error(
                "Cannot read the stored preferences {}: {}; using defaults and leaving the file as it is",
                file_.string(), std::strerror(err));
            return;
        case ReadStatus::Ok:
            break;
    }

    std::string problem;
    decltype(values_) loaded;
    json root = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) {
        problem = text.empty() ? "the file is empty" : "the file is not valid JSON";
    } else if (!root.is_object()) {
        problem = "the file does not hold an object";
    } else {
        for (const auto& [key, entry] : root.items()) {
            if (!entry.is_object() || entry.size() != 1) {
                problem = fmt::format("the entry \"{}\" is malformed", key);
                break;
            }
            // Through the object's own iterator: the proxy of items() would die with this statement.
            const auto first = entry.begin();
            const std::string& type = first.key();
            const json& value = first.value();
            if (type == kInt && value.is_number_integer() && !value.is_number_unsigned() &&
                value.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                value.get<int64_t>() <= std::numeric_limits<int32_t>::max()) {
                loaded.emplace(key, static_cast<int32_t>(value.get<int64_t>()));
            } else if (type == kInt && value.is_number_unsigned() &&
                       value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
                loaded.emplace(key, static_cast<int32_t>(value.get<uint64_t>()));
            } else if (type == kFloat && FloatFromJson(value)) {
                loaded.emplace(key, *FloatFromJson(value));
            } else if (type == kString && value.is_string()) {
                loaded.emplace(key, value.get<std::string>());
            } else {
                problem = fmt::format("the entry \"{}\" has a bad value", key);
                break;
            }
        }
    }

    if (problem.empty()) {
        values_ = std::move(loaded);
        return;
    }

    // Keep the damaged file for a person to look at; the next save writes a fresh one.
    fs::path aside = file_;
    aside += ".damaged";
    std::string keptNote;
    if (::rename(file_.c_str(), aside.c_str()) == 0)
        keptNote = fmt::format("it was kept as {}", aside.string());
    else {
        keptNote = fmt::format("it could not be set aside ({}), so it will not be overwritten",
                               std::strerror(errno));
        unreadable_ = true;
    }
    Log::Warning("The stored preferences {} are damaged ({}); using defaults, {}", file_.string(), problem,
                 keptNote);
}

int32_t PrefsStore::GetInt(std::string_view key, int32_t defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const auto* v = std::get_if<int32_t>(&it->second);
    return v ? *v : defaultValue;
}

float PrefsStore::GetFloat(std::string_view key, float defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const auto* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(defaultValue);
    const auto* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(defaultValue);
}

template <class T>
void PrefsStore::Set(std::string_view key, T value) {
    auto it = values_.find(key);
    if (it == values_.end())
        values_.emplace(std::string(key), Value(std::move(value)));
    else
        it->second = Value(std::move(value));
    dirty_ = true;
}

void PrefsStore::SetInt(std::string_view key, int32_t value) {
    Set(key, value);
}
void PrefsStore::SetFloat(std::string_view key, float value) {
    Set(key, value);
}
void PrefsStore::SetString(std::string_view key, std::string_view value) {
    Set(key, std::string(value));
}

bool PrefsStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void PrefsStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
}

void PrefsStore::DeleteAll() {
    values_.clear();
    dirty_ = true;
}

bool PrefsStore::Save() {
    if (unreadable_) {
        Log::Error("Not saving the stored preferences: {} could not be read at start and is kept as it is",
                   file_.string());
        return false;
    }
    json root = json::object();
    for (const auto& [key, value] : values_) {
        if (const auto* i = std::get_if<int32_t>(&value))
            root[key] = {{kInt, *i}};
        else if (const auto* f = std::get_if<float>(&value))
            root[key] = {{kFloat, FloatToJson(*f)}};
        else
            root[key] = {{kString, std::get<std::string>(value)}};
    }
    // Texts that are not valid UTF-8 cannot go into JSON; replacing the bad bytes beats failing.
    std::string text = root.dump(1, ' ', false, json::error_handler_t::replace);
    text += '\n';
    if (FileWriteResult r = Paths::WriteFileAtomic(file_, text); !r) {
        Log::Error("Saving the stored preferences failed: {}", r.error);
        return false;
    }
    dirty_ = false;
    return true;
}

namespace {
std::unique_ptr<PrefsStore>& AppStore() {
    static std::unique_ptr<PrefsStore> store;
    return store;
}
}  // namespace

PrefsStore& Prefs::Store() {
    auto& store = AppStore();
    if (!store) store = std::make_unique<PrefsStore>(Paths::DataDir() / kFileName);
    return *store;
}

void Prefs::Open(fs::path file) {
    AppStore() = std::make_unique<PrefsStore>(std::move(file));
}

void Prefs::Close() {
    AppStore().reset();
}

}  // namespace engine
