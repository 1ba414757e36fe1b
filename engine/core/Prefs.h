#pragma once
// Stored preferences: typed integer, float and string values under text keys, kept in
// "prefs.json" in the data folder.
//
// Types are strict, as in phone engines: each key holds one type, and a getter of another
// type answers its default (GetInt on a float key gives the default). Setting a key with a
// new type replaces the old value.
//
// Changes live in memory until Save(), which writes the whole file atomically; the player
// saves once more at shutdown. Damaged entries are skipped and the others kept, with one log
// line and a copy of the file; a file that is damaged as a whole is moved aside and the store
// starts from defaults with one log line. Copies are "prefs.json.damaged", then
// "prefs.json.damaged-2", "-3"...; the three newest are kept. An unreadable file is left alone
// and the store then refuses to save over it.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class PrefsStore {
public:
    // Reads `file` at once; a missing file is an empty store.
    explicit PrefsStore(std::filesystem::path file);

    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes every value; false (and a log line) when the file could not be written, in
    // which case the previous file is unchanged and the values stay in memory.
    bool Save();

    bool HasUnsavedChanges() const { return dirty_; }
    const std::filesystem::path& File() const { return file_; }

private:
    using Value = std::variant<int32_t, float, std::string>;
    void Load();
    template <class T>
    void Set(std::string_view key, T value);

    std::filesystem::path file_;
    std::map<std::string, Value, std::less<>> values_;
    bool dirty_ = false;
    bool unreadable_ = false;  // the file exists but could not be read: never overwrite it
};

// The app's store, opened on first use at Paths::DataDir() / "prefs.json".
class Prefs {
public:
    static int32_t GetInt(std::string_view key, int32_t defaultValue = 0) {
        return Store().GetInt(key, defaultValue);
    }
    static float GetFloat(std::string_view key, float defaultValue = 0.0f) {
        return Store().GetFloat(key, defaultValue);
    }
    static std::string GetString(std::string_view key, std::string_view defaultValue = {}) {
        return Store().GetString(key, defaultValue);
    }
    static void SetInt(std::string_view key, int32_t value) { Store().SetInt(key, value); }
    static void SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
    static void SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
    static bool HasKey(std::string_view key) { return Store().HasKey(key); }
    static void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
    static void DeleteAll() { Store().DeleteAll(); }
    static bool Save() { return Store().Save(); }

    static PrefsStore& Store();
    // Binds the app's store to another file (tests, or a data folder chosen late). Unsaved
    // changes of the previous store are dropped.
    static void Open(std::filesystem::path file);
    // Forgets the store; the next use opens the default file again.
    static void Close();

    static constexpr const char* kFileName = "prefs.json";
};

}  // namespace engine
