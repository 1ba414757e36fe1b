#pragma once

// The user-named stars: the server's list, kept in the cache "user_star_data.bin" of the app's
// data folder and refreshed at most once a week, new records merged in by id.
//
// The cache is written whole (temporary file, then rename) before "maxStarId" is set, so the
// preference never runs ahead of the file. The freshness stamp "lastTimeGetStar2" is ISO 8601 UTC,
// stored only once an answer was read; a stamp in the future, or a cache that is missing or does
// not read, counts as stale.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class StarDataStorage {
public:
    struct DataItem {
        int32_t id = 0;
        double ra = 0, dec = 0, mag = 0;
        std::string constellation, starName, starDesc;
        bool operator==(const DataItem&) const = default;
    };
    struct Data {
        std::vector<DataItem> allStar;
    };
    struct UserStarRoot {
        int32_t code = 0;
        std::string msg;
        std::optional<Data> data;
    };

    static std::filesystem::path StarDataPath();
    static bool FileExists();
    static void SaveStarDataToBinary(const std::optional<UserStarRoot>& starData);
    static std::optional<UserStarRoot> LoadStarDataFromBinary();
    static bool CheckTimeObsolete();
    static bool HasValidLocalData();

    // The file's bytes for a list, and a list from bytes (throws CacheFile::Damaged).
    static std::string Encode(const std::vector<DataItem>& stars);
    static std::vector<DataItem> Decode(std::string_view bytes);
    // The answer's JSON; nullopt when it is not a JSON object.
    static std::optional<UserStarRoot> ParseRoot(std::string_view json);
};

class StarDataUpdater {
public:
    using Done = std::function<void(std::optional<StarDataStorage::UserStarRoot>)>;
    // The cache, refreshed from the server when it is stale; nothing when neither gives a list.
    // `done` runs once, at once or when the download ends. Call once start-up has succeeded.
    static void GetStarData(Done done);
    static void RequestStarDataFromServer(Done done);
    // The download's address; `forLog` writes the device code as "***".
    static std::string StarDataUrl(int32_t maxStarId, bool forLog);
};

// Base64 (standard alphabet, padded); nullopt when `text` is not valid Base64.
std::optional<std::string> DecodeBase64(std::string_view text);
