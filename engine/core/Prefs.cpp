/*
 * Loads typed values from a JSON file into a map in memory, answers reads and writes from that
 * map, and writes the whole map back on Save. The constructor runs Load, which sorts the file into
 * missing, unreadable, damaged in some entries or damaged as a whole; that outcome decides whether
 * Save may write later. EntryValue reads the same one-member type objects that Save produces, so
 * the two must change together. SetAside keeps numbered copies of damaged files. The static Prefs
 * functions share one store, and a reference from Prefs::Store() is valid only until Open or Close
 * replaces that store.
 */
#include "engine/core/Prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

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

// Missing and Failed are kept apart because a store without a file may save normally, while a file
// that exists but cannot be read blocks saving.
enum class ReadStatus { Ok, Missing, Failed };

// `err` is set for Missing and Failed and left alone for Ok. After Failed, `out` may hold part of
// the file, so its content counts only with Ok.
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
            // A signal can interrupt the read before any data arrives; that is no failure, so the
            // read is tried again.
            if (errno == EINTR) continue;
            // errno is saved before close, which may overwrite it.
            err = errno;
            ::close(fd);
            return ReadStatus::Failed;
        }
        // Only 0 means the end of the file. A read shorter than the buffer does not, so the loop
        // goes on until it sees 0.
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return ReadStatus::Ok;
}

// A float fits a double exactly, so finite values survive the round trip: 0.1f is written as
// roughly 0.10000000149, and the cast in FloatFromJson gives 0.1f again.
json FloatToJson(float v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    return static_cast<double>(v);
}

std::optional<float> FloatFromJson(const json& j) {
    // is_number also accepts integers, so {"float": 2} reads as 2.0f.
    if (j.is_number()) return static_cast<float>(j.get<double>());
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s == "nan") return std::numeric_limits<float>::quiet_NaN();
        if (s == "inf") return std::numeric_limits<float>::infinity();
        if (s == "-inf") return -std::numeric_limits<float>::infinity();
    }
    return std::nullopt;
}

// One entry of the file, or nothing when it is not {"int": n}, {"float": x} or {"string": s}.
std::optional<std::variant<int32_t, float, std::string>> EntryValue(const json& entry) {
    // An entry with two members, say both an int and a float, would leave the type open, so it is
    // refused as a whole.
    if (!entry.is_object() || entry.size() != 1) return std::nullopt;
    const auto first = entry.begin();
    const std::string& type = first.key();
    const json& value = first.value();
    // The parser stores a number without a minus sign as unsigned, so this branch takes -5 and the
    // next one takes 5. The range is tested before the narrowing cast: 3000000000 is above
    // 2147483647, passes neither branch and falls through to the last nullopt, as does 2.5.
    if (type == kInt && value.is_number_integer() && !value.is_number_unsigned() &&
        value.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
        value.get<int64_t>() <= std::numeric_limits<int32_t>::max())
        return static_cast<int32_t>(value.get<int64_t>());
    if (type == kInt && value.is_number_unsigned() &&
        value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        return static_cast<int32_t>(value.get<uint64_t>());
    if (type == kFloat) {
        if (auto f = FloatFromJson(value)) return *f;
        return std::nullopt;
    }
    if (type == kString && value.is_string()) return value.get<std::string>();
    return std::nullopt;
}

// A key as it may go into the log: bounded, control and non-ASCII bytes as \xNN.
std::string Printable(std::string_view s, size_t limit) {
    std::string out;
    // The limit counts input bytes, not output characters: one byte can become four, as a newline
    // becomes \x0a. The backslash is escaped too, so an escape in the log cannot be confused with
    // the same characters in a key.
    for (unsigned char c : s.substr(0, limit))
        out += c >= 0x20 && c < 0x7f && c != '\\' ? std::string(1, char(c)) : fmt::format("\\x{:02x}", c);
    if (s.size() > limit) out += "...";
    return out;
}

// Damaged copies: "<file>.damaged", then "<file>.damaged-2", "-3", ...; the lowest numbers are
// the oldest, and only the newest kMaxDamaged are kept.
constexpr int kMaxDamaged = 3;

// Gives the number of a damaged copy, or 0 for a name that is not one. With base
// "prefs.json.damaged", the base itself is 1, "-2" after it is 2, and "-1", "-x" or a bare "-"
// give 0, because the first copy carries no number.
int DamagedNumber(const std::string& name, const std::string& base) {
    if (name == base) return 1;
    if (name.size() <= base.size() + 1 || name.compare(0, base.size(), base) != 0 || name[base.size()] != '-')
        return 0;
    int n = 0;
    for (size_t i = base.size() + 1; i < name.size(); ++i) {
        // The bound is tested before the multiplication, so n is at most 1000000 there and the
        // result at most 10000009, which fits an int.
        if (!std::isdigit(static_cast<unsigned char>(name[i])) || n > 1000000) return 0;
        n = n * 10 + (name[i] - '0');
    }
    return n >= 2 ? n : 0;
}

// Moves (or copies) `file` to the next damaged name, never over an earlier copy, and removes
// the oldest copies beyond the limit. Returns the new name; `ec` tells a failure.
fs::path SetAside(const fs::path& file, bool move, std::error_code& ec) {
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    const std::string base = file.filename().string() + ".damaged";
    std::vector<int> taken;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (int n = DamagedNumber(it->path().filename().string(), base)) taken.push_back(n);
    if (ec) return {};
    std::sort(taken.begin(), taken.end());
    // Numbering goes on from the highest number and leaves gaps unfilled, so that a higher number
    // stays the newer copy: with 1 and 3 present the next is 4.
    const int next = taken.empty() ? 1 : taken.back() + 1;
    const fs::path aside = folder / (next == 1 ? base : fmt::format("{}-{}", base, next));
    if (move) {
        // link + unlink, so that an existing name is never replaced.
        const bool linked = ::link(file.c_str(), aside.c_str()) == 0;
        // Where the file system has no hard links, a rename to the name just found free.
        if (!linked && (errno == EEXIST || ::rename(file.c_str(), aside.c_str()) != 0)) {
            ec = std::error_code(errno, std::generic_category());
            return {};
        }
        // After a successful link the file has two names. If the old one cannot be removed, the
        // new one is taken away again, so a failed move leaves the file where it was.
        if (linked && ::unlink(file.c_str()) != 0) {
            ec = std::error_code(errno, std::generic_category());
            ::unlink(aside.c_str());
            return {};
        }
    } else if (!fs::copy_file(file, aside, fs::copy_options::none, ec)) {
        return {};
    }
    taken.push_back(next);
    // `taken` is in ascending order with the new number last, so the entries removed are the
    // oldest: with 1, 2, 3 and the new 4, only i = 0 passes the test and copy 1 goes. A failed
    // removal does not fail the call, because the new copy already exists.
    for (size_t i = 0; i + kMaxDamaged < taken.size(); ++i) {
        std::error_code ignored;
        fs::remove(folder / (taken[i] == 1 ? base : fmt::format("{}-{}", base, taken[i])), ignored);
    }
    return aside;
}

}  // namespace

PrefsStore::PrefsStore(fs::path file) : file_(std::move(file)) {
    Load();
}

// Runs once, from the constructor, while values_ is still empty. The early returns for a missing
// or unreadable file therefore leave a store that answers every getter with its default.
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
    // Entries are gathered here first, and values_ is replaced only when the file as a whole
    // proved usable.
    decltype(values_) loaded;
    std::vector<std::string> skipped;
    json root = json::parse(text, nullptr, /*allow_exceptions=*/false);
    // With exceptions turned off, a parse error comes back as a discarded value. Empty text is a
    // parse error as well, so it is told apart by looking at the text.
    if (root.is_discarded()) {
        problem = text.empty() ? "the file is empty" : "the file is not valid JSON";
    } else if (!root.is_object()) {
        problem = "the file does not hold an object";
    } else {
        for (const auto& [key, entry] : root.items()) {
            if (auto value = EntryValue(entry))
                loaded.emplace(key, std::move(*value));
            else
                skipped.push_back(key);
        }
    }

    if (problem.empty()) {
        values_ = std::move(loaded);
        if (skipped.empty()) return;
        // The good entries stay; the file keeps the bad ones until the next save, and a copy
        // of it keeps them for a person to look at.
        dirty_ = true;
        std::string names;
        // The log line stays bounded however many entries are bad: with seven, five names are
        // listed, followed by ", ...".
        for (size_t i = 0; i < skipped.size() && i < 5; ++i)
            names += fmt::format("{}\"{}\"", i ? ", " : "", Printable(skipped[i], 40));
        if (skipped.size() > 5) names += ", ...";
        std::error_code ec;
        const fs::path copy = SetAside(file_, /*move=*/false, ec);
        Log::Warning("The stored preferences {} have {} damaged entr{} ({}), skipped; {}", file_.string(),
                     skipped.size(), skipped.size() == 1 ? "y" : "ies", names,
                     ec ? fmt::format("no copy could be kept ({})", ec.message())
                        : fmt::format("a copy of the file was kept as {}", copy.string()));
        return;
    }

    // Keep the damaged file for a person to look at; the next save writes a fresh one.
    std::error_code ec;
    const fs::path aside = SetAside(file_, /*move=*/true, ec);
    std::string keptNote;
    if (!ec)
        keptNote = fmt::format("it was kept as {}", aside.string());
    else {
        keptNote = fmt::format("it could not be set aside ({}), so it will not be overwritten", ec.message());
        // The damaged file still sits at file_, so this flag makes Save refuse rather than destroy
        // the only copy.
        unreadable_ = true;
    }
    Log::Warning("The stored preferences {} are damaged ({}); using defaults, {}", file_.string(), problem,
                 keptNote);
}

int32_t PrefsStore::GetInt(std::string_view key, int32_t defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    // get_if gives null when the key holds another type; nothing is converted, so a stored float
    // 2.0 does not answer GetInt.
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

// Looks the key up as a view first, so a std::string key is built only for a new entry. Assigning
// a whole Value also switches the stored type. The store counts as changed even when the new value
// equals the old one.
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
    // The text is copied into a std::string here because the map outlives the caller's view.
    Set(key, std::string(value));
}

bool PrefsStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void PrefsStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    // Deleting a key that is not there changes nothing, so the store does not become dirty.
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
    // Starting from an explicit object makes an empty store write "{}"; a default json value would
    // be written as null, which Load treats as a damaged file.
    json root = json::object();
    // The double braces make an object, not an array: nlohmann turns a list of pairs that begin
    // with a string into members, so an int 5 becomes {"int": 5}.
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
    // On failure dirty_ is left as it was, so HasUnsavedChanges still reports the changes and a
    // later Save can try again.
    if (FileWriteResult r = Paths::WriteFileAtomic(file_, text); !r) {
        Log::Error("Saving the stored preferences failed: {}", r.error);
        return false;
    }
    dirty_ = false;
    return true;
}

namespace {
// Holding the pointer inside a function creates it on first call, whatever the order of static
// initialisation. The reference lets Open and Close swap the store.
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

// The new store has read its file before the old one is destroyed.
void Prefs::Open(fs::path file) {
    AppStore() = std::make_unique<PrefsStore>(std::move(file));
}

void Prefs::Close() {
    AppStore().reset();
}

}  // namespace engine
