/*
 * Keeps a star list in a binary file and renews it from the server. GetStarData serves the file
 * when HasValidLocalData accepts its id mark, time stamp and contents. Otherwise
 * RequestStarDataFromServer sends the highest stored id, and TakeAnswer turns the reply into text,
 * a parsed root and a merged file, which it then reads back. No object holds state: what the
 * functions share is the file and the preferences maxStarId and lastTimeGetStar2. A missing file,
 * a damaged file or a failed download is logged and becomes the cached list or an empty optional,
 * so callers test the result instead of catching.
 */
#include "net/StarDataStorage.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/base/Global.h"
#include "app/base/LoginURL.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Prefs.h"
#include "engine/net/FormEncoding.h"
#include "engine/net/WebClient.h"
#include "net/CacheFile.h"
#include "net/JsonFields.h"

using jsonfields::Read;
using nlohmann::json;

namespace {
// Comes to 32 bytes, with an empty text counted as one byte. It must follow the fields Encode
// writes, because Decode hands it to Count as the least a record can take.
constexpr size_t kMinRecordBytes = 4 + 8 * 3 + 3 + 1;  // id, three floats, three empty texts, flag
constexpr double kFreshDays = 7.0;

}  // namespace

// Doubles as the test of whether an answer is Base64 at all. A JSON object starts with a brace,
// which is outside the alphabet, so it gives nullopt and the caller keeps the text as it came.
// Spaces and line breaks are refused too.
std::optional<std::string> DecodeBase64(std::string_view text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    // Empty text is refused, not decoded to nothing. A length such as 6 cannot be made of whole
    // groups of four.
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // Padding may stand only in the last two places of the last group, and once it has
            // begun no other character may follow: "TQ==" passes, "TQ=A" does not.
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                v[k] = 0;
                ++pad;
            } else if (pad || (v[k] = value(c)) < 0) {
                return std::nullopt;
            }
        }
        // Four 6-bit values make 24 bits, cut into three bytes. For "TWE=" the values 19, 22, 4
        // and 0 give 0x4D6100: bytes 4D and 61 are kept, and the single pad drops the third.
        const uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out.push_back(char(n >> 16));
        if (pad < 2) out.push_back(char(n >> 8 & 0xFF));
        if (pad < 1) out.push_back(char(n & 0xFF));
    }
    return out;
}

std::filesystem::path StarDataStorage::StarDataPath() {
    return engine::Paths::DataDir() / "user_star_data.bin";
}

bool StarDataStorage::FileExists() {
    // The error_code overload does not throw; a path that cannot be examined counts as no file.
    std::error_code ec;
    return std::filesystem::exists(StarDataPath(), ec);
}

// Writes one block, the count and then the records. Field order and widths are the file format: a
// change here needs the same change in Decode and in kMinRecordBytes, and files already on disk
// would no longer match.
std::string StarDataStorage::Encode(const std::vector<DataItem>& stars) {
    CacheFile::Writer w;
    w.Int32(int32_t(stars.size()));
    for (const auto& s : stars) {
        w.Int32(s.id);
        w.Double(s.ra);
        w.Double(s.dec);
        w.Double(s.mag);
        w.Text(s.constellation);
        w.Text(s.starName);
        w.Text(s.starDesc);
        w.Byte(0);  // isUserStar: always written as 0
    }
    return w.Bytes();
}

std::vector<StarDataStorage::DataItem> StarDataStorage::Decode(std::string_view bytes) {
    CacheFile::Reader r(bytes);
    std::vector<DataItem> out;
    // Encode writes a single block, but several in a row are accepted and joined into one list.
    while (!r.AtEnd()) {
        const int32_t count = r.Count(kMinRecordBytes);
        for (int32_t i = 0; i < count; ++i) {
            DataItem s;
            s.id = r.Int32();
            s.ra = r.FiniteDouble();
            s.dec = r.FiniteDouble();
            s.mag = r.FiniteDouble();
            s.constellation = r.Text();
            s.starName = r.Text();
            s.starDesc = r.Text();
            // The byte still has to be consumed, or the next record would be read one byte too
            // early.
            r.Byte();  // isUserStar: ignored
            out.push_back(std::move(s));
        }
    }
    return out;
}

// A returned root has its data set even when the list is empty, so nullopt means that the file is
// missing, unreadable or damaged. Decode's exception stops here.
std::optional<StarDataStorage::UserStarRoot> StarDataStorage::LoadStarDataFromBinary() {
    if (!FileExists()) {
        engine::Log::Warning("星星数据文件不存在，无法加载");
        return std::nullopt;
    }
    auto bytes = engine::Paths::ReadFile(StarDataPath());
    if (!bytes) {
        engine::Log::Error("从二进制文件加载星星数据失败: the file cannot be read");
        return std::nullopt;
    }
    try {
        UserStarRoot root;
        root.data = Data{Decode(*bytes)};
        engine::Log::Debug(fmt::format("从二进制文件加载了星星数据:{}个", root.data->allStar.size()));
        return root;
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("从二进制文件加载星星数据失败: ") + e.what());
        return std::nullopt;
    }
}

// Merges the new records into the file and raises the id mark. A root without data is treated like
// an empty list: file and preference stay as they are, so an answer with nothing new costs no
// write.
void StarDataStorage::SaveStarDataToBinary(const std::optional<UserStarRoot>& starData) {
    if (!starData) {
        engine::Log::Error("<color=red>starData为null，无法保存</color>");
        return;
    }
    const std::vector<DataItem> fresh = starData->data ? starData->data->allStar : std::vector<DataItem>{};
    if (fresh.empty()) {
        engine::Log::Debug("<color=orange>userStar和allStar都为空，跳过保存操作</color>");
        return;
    }
    engine::Log::Debug(fmt::format("<color=orange>新数据: {}个</color>", fresh.size()));
    // The new records alone are the target unless an old list can be loaded. A damaged file is
    // therefore replaced, not merged.
    std::vector<DataItem> target = fresh;
    size_t added = fresh.size();
    if (FileExists()) {
        engine::Log::Debug("<color=cyan>发现现有数据文件，准备合并数据</color>");
        if (auto old = LoadStarDataFromBinary(); old && old->data) {
            auto merged = old->data->allStar;
            engine::Log::Debug(fmt::format("<color=cyan>合并前: 现有数据有{}个</color>", merged.size()));
            added = CacheFile::MergeById(merged, fresh);
            engine::Log::Debug(fmt::format("<color=cyan>合并后: 总数据有{}个</color>", merged.size()));
            target = std::move(merged);
        }
    }
    const int32_t before = engine::Prefs::GetInt("maxStarId", 0);
    engine::Log::Debug(fmt::format(
        "<color=orange>开始保存二进制数据，当前maxStarId={}, isFirstSave={}</color>", before, before == 0));
    engine::Log::Debug(fmt::format("<color=blue>写入所有星星数量: {}</color>", target.size()));
    // The file first, whole: the preference must never name records the file does not hold.
    if (auto w = engine::Paths::WriteFileAtomic(StarDataPath(), Encode(target)); !w) {
        engine::Log::Error("<color=red>保存星星数据到二进制文件失败: " + w.error + "</color>");
        return;
    }
    // The list cannot be empty here, since an empty set of new records returned earlier;
    // max_element would otherwise give an end iterator that must not be dereferenced. The maximum
    // covers the merged list: cached ids 1 and 5 with a new id 3 keep the mark at 5.
    const int32_t maxId =
        std::max_element(target.begin(), target.end(), [](auto& a, auto& b) { return a.id < b.id; })->id;
    engine::Prefs::SetInt("maxStarId", maxId);
    engine::Prefs::Save();
    engine::Log::Debug(fmt::format("<color=green>保存最大星星ID: {}</color>", maxId));
    engine::Log::Debug("<color=green>星星数据已保存到二进制文件: " + StarDataPath().string() + "</color>");
    engine::Log::Debug(fmt::format("<color=yellow>保存完成 - 总星星数量: {}</color>", target.size()));
    engine::Log::Debug(fmt::format("<color=yellow>本次新增: 系统星星 +{}个</color>", added));
}

// True means stale. A stamp that is absent, not in UTC form or unparsable leads to a new download,
// not to an error.
bool StarDataStorage::CheckTimeObsolete() {
    const std::string stamp = engine::Prefs::GetString("lastTimeGetStar2", "");
    if (stamp.empty()) return true;
    // Only a UTC stamp counts; older local-text stamps are taken as stale.
    if (stamp.back() != 'Z') return true;
    const auto at = DateTime::Parse(stamp);
    if (!at) return true;
    const double days = (Global::GetUtcNow() - *at).TotalDays();
    // The limit itself is already stale: 6.9 days is fresh, 7.0 is not.
    return days < 0 || days >= kFreshDays;  // a stamp in the future keeps nothing fresh
}

// The two preferences are tested first because they are cheap; the file is read only when they
// pass.
bool StarDataStorage::HasValidLocalData() {
    if (engine::Prefs::GetInt("maxStarId", 0) <= 0 || CheckTimeObsolete()) return false;
    // A missing or unreadable cache is stale, whatever the preferences say.
    auto bytes = engine::Paths::ReadFile(StarDataPath());
    if (!bytes) return false;
    try {
        // The decoded list is dropped. What counts is whether decoding throws.
        Decode(*bytes);
        return true;
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("user_star_data.bin does not read, downloading anew: ") + e.what());
        return false;
    }
}

// Tolerant of single fields, strict about the outer shape. The parser is called with exceptions
// off, so bad text comes back as a discarded value and gives nullopt.
std::optional<StarDataStorage::UserStarRoot> StarDataStorage::ParseRoot(std::string_view text) {
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    UserStarRoot root;
    Read(j, "code", root.code);
    Read(j, "msg", root.msg);
    // An object under "data" sets root.data even without an "allStar" array, which gives an empty
    // list. With "data": null, root.data stays unset.
    if (auto d = j.find("data"); d != j.end() && d->is_object()) {
        root.data = Data{};
        if (auto list = d->find("allStar"); list != d->end() && list->is_array()) {
            for (const auto& e : *list) {
                if (!e.is_object()) continue;
                DataItem s;
                Read(e, "id", s.id);
                Read(e, "ra", s.ra);
                Read(e, "dec", s.dec);
                Read(e, "mag", s.mag);
                Read(e, "constellation", s.constellation);
                Read(e, "starName", s.starName);
                Read(e, "starDesc", s.starDesc);
                root.data->allStar.push_back(std::move(s));
            }
        }
    }
    return root;
}

// Trailing slashes of the base are removed so that the path is joined with exactly one. The server
// is told the highest id already held through starid.
std::string StarDataUpdater::StarDataUrl(int32_t maxStarId, bool forLog) {
    std::string base = LoginURL::ServerBase;
    while (!base.empty() && base.back() == '/') base.pop_back();
    const auto c = LoginURL::CurrentCommon();
    std::string url = base + "/celvane/getStar?&uid=0";
    // Empty values leave their parameter out; the others are escaped because they go into a query
    // string.
    if (!c.app_channel.empty()) url += "&app_channel=" + engine::FormEscape(c.app_channel);
    if (!c.versioncode.empty()) url += "&versioncode=" + engine::FormEscape(c.versioncode);
    if (!c.app_version.empty()) url += "&app_version=" + engine::FormEscape(c.app_version);
    url += "&deviceCode=" + (forLog ? std::string("***") : engine::FormEscape(c.deviceCode));
    url += fmt::format("&starid={}", maxStarId);
    return url;
}

namespace {
// Gives the list to show for one finished request. A failed request or an unreadable answer falls
// back to the cache, which may itself be nullopt. The id m is the one the request was sent with,
// kept for the log.
std::optional<StarDataStorage::UserStarRoot> TakeAnswer(const engine::WebResponse& r, int32_t m) {
    if (!r.success) {
        engine::Log::Error("从服务器获取星星数据失败: " +
                           (r.error.empty() ? fmt::format("HTTP {}", r.statusCode) : r.error));
        return StarDataStorage::LoadStarDataFromBinary();
    }
    std::string text = r.body;
    if (auto decoded = DecodeBase64(text)) {
        text = std::move(*decoded);
        engine::Log::Debug("<color=cyan>成功解码base64数据</color>");
    } else {
        engine::Log::Debug("Base64解码失败: not Base64");
        engine::Log::Debug("尝试字符串解码，URL: " + StarDataUpdater::StarDataUrl(m, true));
    }
    auto root = StarDataStorage::ParseRoot(text);
    if (!root) {
        engine::Log::Error("<color=red>JSON解析失败: the answer is not a JSON object</color>");
        return StarDataStorage::LoadStarDataFromBinary();
    }
    const size_t n = root->data ? root->data->allStar.size() : 0;
    engine::Log::Debug(fmt::format("<color=magenta>解析Root对象结果: allStar={}个</color>", n));
    if (!root->data)
        engine::Log::Debug("<color=red>解析后allStar为null，检查类定义与JSON结构是否匹配</color>");
    StarDataStorage::SaveStarDataToBinary(root);
    // Stamped only now that an answer was read and stored.
    engine::Prefs::SetString("lastTimeGetStar2", Global::GetUtcNow().ToString("yyyy-MM-dd'T'HH:mm:ss'Z'"));
    engine::Prefs::Save();
    // An empty list with no cache yet leaves no file: the answer itself is the (empty) list.
    if (!StarDataStorage::FileExists()) return root;
    // Read back from the file because the answer may hold only part of the list, while the file
    // holds the merged whole.
    return StarDataStorage::LoadStarDataFromBinary();
}
}  // namespace

void StarDataUpdater::RequestStarDataFromServer(Done done) {
    const int32_t m = engine::Prefs::GetInt("maxStarId", 0);
    engine::Log::Debug(fmt::format("<color=orange>当前maxStarId: {}</color>", m));
    if (LoginURL::ServerBase.empty()) {
        // Offline is a normal way to run: one line, and the cache (or no stars) without errors.
        if (!StarDataStorage::FileExists()) {
            engine::Log::Debug(
                "User-named stars: no server address is set (offline) and no cache yet; none shown");
            // The data is set but empty, so the caller sees a list without stars and not a
            // failure.
            done(StarDataStorage::UserStarRoot{0, "", StarDataStorage::Data{}});
            return;
        }
        auto cached = StarDataStorage::LoadStarDataFromBinary();
        engine::Log::Debug(
            fmt::format("User-named stars: no server address is set (offline); {} from the cache",
                        cached && cached->data ? cached->data->allStar.size() : 0));
        done(std::move(cached));
        return;
    }
    engine::Log::Debug("<color=yellow>star data quest url:" + StarDataUrl(m, true) + "</color>");
    // The callback is moved into the handler, which outlives this call. The real address goes to
    // the client; the masked one was logged above.
    engine::WebClient::Default().Get(
        StarDataUrl(m, false),
        [done = std::move(done), m](const engine::WebResponse& r) { done(TakeAnswer(r, m)); });
}

// With a valid cache the callback runs before this function returns, so a caller must be ready for
// it at once.
void StarDataUpdater::GetStarData(Done done) {
    const bool valid = StarDataStorage::HasValidLocalData();
    engine::Log::Debug(std::string("检测是否存在本地数据：") + (valid ? "True" : "False"));
    if (valid) {
        done(StarDataStorage::LoadStarDataFromBinary());
        return;
    }
    // Every failure of the download is logged there and gives the old cache.
    RequestStarDataFromServer(std::move(done));
}
