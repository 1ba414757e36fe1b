/*
 * Brings a second star list up to date and hands it to VipStarDataProcessor. An update waits for
 * the satellites, the server's settings and any earlier update, then DetermineDataSource chooses
 * between the cache and a download. The download path asks the user first, then fetches, stores
 * and processes the list; if that fails, the cached list is processed instead. The storage
 * functions share the file and the id preference, while the updater adds the last installed
 * version, the _isUpdating flag and a cancellation source that CancelRunning replaces. The
 * preferences are written after the file, and the version after both.
 */
#include "net/VipStarData.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/base/LoginURL.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/net/FormEncoding.h"
#include "engine/net/WebTasks.h"
#include "net/CacheFile.h"
#include "net/DlgVIP.h"
#include "net/JsonFields.h"
#include "net/StarDataStorage.h"
#include "sky/StarManager.h"
#include "sky/VipStarDataProcessor.h"

using nlohmann::json;

namespace {
// id, starId, three doubles, four empty texts, dataId, an empty text, starType.
constexpr size_t kMinRecordBytes = 4 + 4 + 8 * 3 + 4 + 4 + 1 + 4;
}  // namespace

// ---------------------------------------------------------------- the cache

std::filesystem::path VipStarDataStorage::VipStarDataPath() {
    return engine::Paths::DataDir() / fileName;
}

bool VipStarDataStorage::FileExists() {
    // With an error_code the check does not throw, and an error reads as no file.
    std::error_code ec;
    return std::filesystem::exists(VipStarDataPath(), ec);
}

// Looks at the id mark alone and not at the file. DetermineDataSource does the decoding test
// before it relies on the cache.
bool VipStarDataStorage::HasValidLocalData() {
    return engine::Prefs::GetInt(VipStarDataUpdater::MaxStarIdKey, 0) > 0;
}

// The order of these calls is the record format. ReadVipStarData must read the same fields in the
// same order, and a new field also changes kMinRecordBytes, which now comes to 45.
void VipStarDataStorage::WriteVipStarData(CacheFile::Writer& w, const VipStarItem& s) {
    w.Int32(s.id);
    w.Int32(s.starId);
    w.Double(s.ra);
    w.Double(s.dec);
    w.Double(s.mag);
    w.Text(s.track);
    w.Text(s.constellation);
    w.Text(s.starName);
    w.Text(s.starDesc);
    w.Int32(s.dataId);
    w.Text(s.imgUrl);
    w.Int32(s.starType);
}

// Each value is read in its own statement, which fixes the order; the reader moves on with every
// call.
VipStarItem VipStarDataStorage::ReadVipStarData(CacheFile::Reader& r) {
    VipStarItem s;
    s.id = r.Int32();
    s.starId = r.Int32();
    s.ra = r.FiniteDouble();
    s.dec = r.FiniteDouble();
    s.mag = r.FiniteDouble();
    s.track = r.Text();
    s.constellation = r.Text();
    s.starName = r.Text();
    s.starDesc = r.Text();
    s.dataId = r.Int32();
    s.imgUrl = r.Text();
    s.starType = r.Int32();
    return s;
}

std::string VipStarDataStorage::Encode(const std::vector<VipStarItem>& stars) {
    CacheFile::Writer w;
    w.Int32(int32_t(stars.size()));
    for (const auto& s : stars) WriteVipStarData(w, s);
    return w.Bytes();
}

std::vector<VipStarItem> VipStarDataStorage::Decode(std::string_view bytes) {
    std::vector<VipStarItem> out;
    // A file of no bytes is an empty list and not damage; without this test the reader would be
    // asked for a count that is not there.
    if (bytes.empty()) return out;
    CacheFile::Reader r(bytes);
    // One block is read: a count, then that many records.
    const int32_t count = r.Count(kMinRecordBytes);
    for (int32_t i = 0; i < count; ++i) out.push_back(ReadVipStarData(r));
    return out;
}

// Sets data even for an empty list, so a caller can tell "no stars" from nullopt, which stands for
// a missing, unreadable or damaged file.
std::optional<VipStarRoot> VipStarDataStorage::LoadVipStarDataFromBinary() {
    if (!FileExists()) {
        engine::Log::Warning("VIP星星数据文件不存在，无法加载");
        return std::nullopt;
    }
    auto bytes = engine::Paths::ReadFile(VipStarDataPath());
    if (!bytes) {
        engine::Log::Error("从二进制文件加载VIP星星数据失败: the file cannot be read");
        return std::nullopt;
    }
    try {
        VipStarRoot root;
        root.data = Decode(*bytes);
        engine::Log::Debug(fmt::format("从二进制文件加载了VIP星星数据:{}个", root.data->size()));
        return root;
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("从二进制文件加载VIP星星数据失败: ") + e.what());
        return std::nullopt;
    }
}

// Returns false for a missing root or a failed write. An empty list returns true without touching
// the file, so the download that brought it still counts as done and its version is recorded. With
// replaceById the new record wins over a cached one of the same id.
bool VipStarDataStorage::SaveVipStarDataToBinary(const std::optional<VipStarRoot>& starData,
                                                 bool replaceById) {
    if (!starData) {
        engine::Log::Error("<color=red>starData为null，无法保存</color>");
        return false;
    }
    const std::vector<VipStarItem> fresh = starData->data ? *starData->data : std::vector<VipStarItem>{};
    if (fresh.empty()) {
        engine::Log::Debug("<color=orange>VIP星星数据列表为空，跳过保存操作</color>");
        return true;
    }
    engine::Log::Debug(fmt::format("<color=orange>新VIP数据: {}个</color>", fresh.size()));
    // Stays as it is when there is no old file or the old one does not decode; the write below
    // then replaces that file with the new records.
    std::vector<VipStarItem> target = fresh;
    size_t added = fresh.size();
    if (FileExists()) {
        engine::Log::Debug("<color=cyan>发现现有VIP数据文件，准备合并数据</color>");
        if (auto old = LoadVipStarDataFromBinary(); old && old->data) {
            auto merged = *old->data;
            engine::Log::Debug(fmt::format("<color=cyan>合并前: 现有VIP数据有{}个</color>", merged.size()));
            // A new version: the server's record of an id takes the cached one's place.
            added = CacheFile::MergeById(merged, fresh, replaceById);
            engine::Log::Debug(fmt::format("<color=cyan>合并后: 总VIP数据有{}个</color>", merged.size()));
            target = std::move(merged);
        }
    }
    const int32_t before = engine::Prefs::GetInt(VipStarDataUpdater::MaxStarIdKey, 0);
    engine::Log::Debug(
        fmt::format("<color=orange>开始保存VIP二进制数据，当前maxVipStarId={}, isFirstSave={}</color>",
                    before, before == 0));
    engine::Log::Debug(fmt::format("<color=blue>写入所有VIP星星数量: {}</color>", target.size()));
    // The file first, whole: the preference must never name records the file does not hold.
    if (auto w = engine::Paths::WriteFileAtomic(VipStarDataPath(), Encode(target)); !w) {
        engine::Log::Error("<color=red>保存VIP星星数据到二进制文件失败: " + w.error + "</color>");
        return false;
    }
    // The new records are not empty at this point, so there is a maximum to dereference. It is
    // taken over the merged list, so a batch of lower ids does not pull the mark back.
    const int32_t maxId =
        std::max_element(target.begin(), target.end(), [](auto& a, auto& b) { return a.id < b.id; })->id;
    engine::Prefs::SetInt(VipStarDataUpdater::MaxStarIdKey, maxId);
    engine::Prefs::Save();
    engine::Log::Debug(fmt::format("<color=green>保存最大VIP星星ID: {}</color>", maxId));
    engine::Log::Debug("<color=green>VIP星星数据已保存到二进制文件: " + VipStarDataPath().string() +
                       "</color>");
    engine::Log::Debug(fmt::format("<color=yellow>保存完成 - 总VIP星星数量: {}</color>", target.size()));
    engine::Log::Debug(fmt::format("<color=yellow>本次新增: VIP星星 +{}个</color>", added));
    return true;
}

// Here "data" must be the array itself. An empty array sets root.data to an empty list, which is a
// valid answer; null or an object leaves it unset, which RequestVipStarDataFromServer reports as a
// failure.
std::optional<VipStarRoot> VipStarDataStorage::ParseRoot(std::string_view text) {
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    using jsonfields::Read;
    VipStarRoot root;
    Read(j, "code", root.code);
    Read(j, "msg", root.msg);
    if (auto d = j.find("data"); d != j.end() && d->is_array()) {
        root.data.emplace();
        for (const auto& e : *d) {
            // An element that is not an object is skipped, so one bad entry does not cost the rest
            // of the list.
            if (!e.is_object()) continue;
            VipStarItem s;
            Read(e, "id", s.id);
            Read(e, "starId", s.starId);
            Read(e, "ra", s.ra);
            Read(e, "dec", s.dec);
            Read(e, "mag", s.mag);
            Read(e, "track", s.track);
            Read(e, "constellation", s.constellation);
            Read(e, "starName", s.starName);
            Read(e, "starDesc", s.starDesc);
            Read(e, "dataId", s.dataId);
            Read(e, "imgUrl", s.imgUrl);
            Read(e, "starType", s.starType);
            root.data->push_back(std::move(s));
        }
    }
    return root;
}

// ---------------------------------------------------------------- the update

std::string VipStarDataUpdater::UpdateVersion() {
    // Version 3 gives "3vip". This text is what gets stored and compared, so changing the form
    // would make installed lists look outdated.
    return fmt::format("{}vip", DlgVIP::starUpdateVersion);
}

void VipStarDataUpdater::ReportTextureDownloadProgress(float progress) {
    // The hook is optional, and calling an empty std::function would throw.
    if (hooks.setProgress) hooks.setProgress(progress);
}

// Ends the current update and makes room for the next. The source is replaced because a cancelled
// one stays cancelled, and later updates would stop at once. The flag is cleared here because a
// cancelled pass leaves it alone when it ends.
void VipStarDataUpdater::CancelRunning() {
    run_->Cancel();
    run_ = std::make_shared<engine::CancellationTokenSource>();
    _isUpdating = false;
}

// Beyond cancelling, this forgets the prompt and its answer, so the next update that needs a
// download asks again.
void VipStarDataUpdater::Reset() {
    CancelRunning();
    promptQueued_ = false;
    installConfirmed_ = false;
}

// Shares its shape with StarDataUpdater::StarDataUrl: one slash after the base, empty values left
// out, the others escaped. Pass forLog as true for any text that goes to the log.
std::string VipStarDataUpdater::VipStarDataUrl(int32_t m, bool forLog) {
    std::string base = LoginURL::ServerBase;
    while (!base.empty() && base.back() == '/') base.pop_back();
    const auto c = LoginURL::CurrentCommon();
    std::string url = base + fmt::format("/celvane/expand?&uid=0&starid={}", m);
    if (!c.app_channel.empty()) url += "&app_channel=" + engine::FormEscape(c.app_channel);
    if (!c.versioncode.empty()) url += "&versioncode=" + engine::FormEscape(c.versioncode);
    if (!c.app_version.empty()) url += "&app_version=" + engine::FormEscape(c.app_version);
    url += "&deviceCode=" + (forLog ? std::string("***") : engine::FormEscape(c.deviceCode));
    url += "&type=0";
    return url;
}

// Network means that the version differs or no cache can be read; Local means that the cache is
// enough, or that no download can be offered in this run. Besides choosing, it resets the id mark
// of a damaged cache and sets versionChanged_ for the later save.
VipStarDataUpdater::DataSource VipStarDataUpdater::DetermineDataSource() {
    // Local data is a cache that reads, whatever the preference says.
    bool hasLocal = VipStarDataStorage::HasValidLocalData();
    if (hasLocal) {
        auto bytes = engine::Paths::ReadFile(VipStarDataStorage::VipStarDataPath());
        try {
            // Thrown so that a missing file takes the same way as a damaged one: warn, drop the
            // cache, reset the mark.
            if (!bytes) throw CacheFile::Damaged("the file is missing or cannot be read");
            VipStarDataStorage::Decode(*bytes);
        } catch (const std::exception& e) {
            engine::Log::Warning(std::string("vip_star_data.bin does not read, downloading anew: ") +
                                 e.what());
            hasLocal = false;
            // The lower mark named records the file no longer holds: all of them are fetched.
            engine::Prefs::SetInt(MaxStarIdKey, 0);
            engine::Prefs::Save();
        }
    }
    engine::Log::Debug(std::string("检测是否存在本地VIP数据：") + (hasLocal ? "True" : "False"));
    const std::string current = UpdateVersion();
    const std::string last = engine::Prefs::GetString(LastUpdateVersionKey, "");
    const bool changed = current != last;
    engine::Log::Debug(fmt::format("VIP星星数据版本 - 当前版本: {0}, 上次版本: {1}, 是否改变: {2}", current,
                                   last, changed ? "True" : "False"));
    // Without the server's settings the version is unknown, and version 0 announces no
    // database: nothing to ask the user about, the cache alone is shown.
    if (LoginURL::ServerBase.empty() || !DlgVIP::settingsApplied || DlgVIP::starUpdateVersion <= 0) {
        engine::Log::Debug(
            "Special stars: the server announced no version in this run; the cache alone is shown");
        return DataSource::Local;
    }
    // Tells the save to let server records replace cached ones. Without a readable cache there is
    // nothing to replace, so it is false then.
    versionChanged_ = changed && hasLocal;
    // With "2vip" stored and "3vip" announced, a readable cache gives Network with replacement.
    // With equal versions a damaged cache gives Network without it, and a readable one gives
    // Local.
    return changed || !hasLocal ? DataSource::Network : DataSource::Local;
}

// Reports each failure as an exception, which Update catches and turns into the fallback. It
// relies on Update having set running_ and on DetermineDataSource having settled versionChanged_
// and the id mark.
engine::Task<std::optional<VipStarRoot>> VipStarDataUpdater::RequestVipStarDataFromServer() {
    const int32_t m = engine::Prefs::GetInt(MaxStarIdKey, 0);
    engine::Log::Debug("<color=yellow>vip star data quest url:" + VipStarDataUrl(m, true) + "</color>");
    // Every awaited thing is a named local: GCC 12 destroys a co_await expression's temporaries
    // with non-trivial parts twice.
    auto request = engine::GetAsync(engine::WebClient::Default(), VipStarDataUrl(m, false), running_,
                                    engine::WebKind::Data);
    const engine::WebResponse r = co_await request;
    if (!r.success)
        throw std::runtime_error(r.error.empty() ? fmt::format("HTTP {}", r.statusCode) : r.error);
    std::string text = r.body;
    // The answer may come as Base64 or as plain JSON. Text that does not decode is parsed as it
    // is.
    if (auto decoded = DecodeBase64(text)) {
        text = std::move(*decoded);
        engine::Log::Debug("<color=cyan>成功解码base64数据</color>");
    } else {
        engine::Log::Debug("Base64解码失败: not Base64");
        engine::Log::Debug("Base64解码失败URL: " + VipStarDataUrl(m, true));
    }
    auto root = VipStarDataStorage::ParseRoot(text);
    if (!root) {
        engine::Log::Error("<color=red>JSON解析失败: the answer is not a JSON object</color>");
        throw std::runtime_error("the answer is not JSON");
    }
    engine::Log::Debug(fmt::format("<color=magenta>解析vip Root对象结果: data={}个</color>",
                                   root->data ? root->data->size() : 0));
    if (!root->data) {
        engine::Log::Error("<color=red>解析后data为null，检查类定义与JSON结构是否匹配</color>");
        throw std::runtime_error(fmt::format("the answer holds no list (code {})", root->code));
    }
    // The root was checked above, so false can only mean that the write failed. Throwing here
    // keeps the new version from being recorded.
    if (!VipStarDataStorage::SaveVipStarDataToBinary(root, versionChanged_))
        throw std::runtime_error("the cache could not be written");
    // Recorded only now that the list was read and stored: a failed download asks again.
    engine::Prefs::SetString(LastUpdateVersionKey, UpdateVersion());
    engine::Prefs::Save();
    // The file is returned in place of the answer because it also holds the records cached
    // earlier.
    co_return VipStarDataStorage::LoadVipStarDataFromBinary();
}

// Storing comes before processing, so the processor gets the merged list. An exception from either
// step passes through to Update.
engine::Task<std::optional<VipStarRoot>> VipStarDataUpdater::FetchAndProcessVipStarData(std::string) {
    engine::Log::Debug("版本已更新或无本地数据，从服务器获取VIP星星数据");
    auto request = RequestVipStarDataFromServer();
    auto data = co_await request;
    auto process = VipStarDataProcessor::Instance().ProcessVipStarData(data, Progress());
    co_await process;
    co_return data;
}

std::function<void(float)> VipStarDataUpdater::Progress() {
    // Goes through Instance() and captures nothing, so the callback holds no pointer to this
    // object.
    return [](float p) { Instance().ReportTextureDownloadProgress(p); };
}

engine::Task<std::optional<VipStarRoot>> VipStarDataUpdater::ProcessLocal(engine::CancellationToken ct) {
    std::optional<VipStarRoot> local;
    // Either a file or an id mark is reason to try loading; the loader then warns if the file is
    // gone. With neither, an empty list is processed.
    if (VipStarDataStorage::FileExists() || VipStarDataStorage::HasValidLocalData()) {
        local = VipStarDataStorage::LoadVipStarDataFromBinary();
    } else {
        // Nothing cached yet (a first run without the server's version): no stars, no alarm.
        engine::Log::Debug("Special stars: nothing cached yet; none shown");
        local = VipStarRoot{0, "", std::vector<VipStarItem>{}};
    }
    // A pass cancelled by now must not hand its list to the processor.
    if (ct.IsCancellationRequested()) co_return std::nullopt;
    auto process = VipStarDataProcessor::Instance().ProcessVipStarData(local, Progress());
    co_await process;
    co_return local;
}

engine::Task<std::optional<VipStarRoot>> VipStarDataUpdater::GetVipStarData() {
    // The token is taken at the moment of the call, so a later CancelRunning stops this update and
    // not those started after it.
    return Update(run_->Token());
}

// The token is passed by value because the coroutine outlives the call and needs its own copy.
// Each wait takes it, so a cancelled pass does not linger in one.
engine::Task<std::optional<VipStarRoot>> VipStarDataUpdater::Update(engine::CancellationToken ct) {
    // The satellites first (a record may re-skin one), then the server's settings (the version),
    // each for a bounded time: a failed satellite download must not hold the special stars back.
    const double until = engine::Time::realtimeSinceStartup() + waitLimitSeconds;
    auto wait1 = engine::WaitUntil(
        [until] {
            return StarManager::SatelliteInitFinish || LoginURL::ServerBase.empty() ||
                   engine::Time::realtimeSinceStartup() >= until;
        },
        engine::Stage::Update, ct);
    co_await wait1;
    if (!StarManager::SatelliteInitFinish && !LoginURL::ServerBase.empty())
        engine::Log::Warning(fmt::format(
            "Special stars: the satellites did not load within {} s; going on without", waitLimitSeconds));
    auto wait2 = engine::WaitUntil(
        [until] {
            // A recorded failure of the settings request ends the wait early, as does having no
            // server address.
            return DlgVIP::settingsApplied || !LoginURL::starSystemFailure.empty() ||
                   LoginURL::ServerBase.empty() || engine::Time::realtimeSinceStartup() >= until;
        },
        engine::Stage::Update, ct);
    co_await wait2;
    // This wait has no deadline: an earlier pass may be held up by the user's prompt. It ends when
    // that pass finishes or CancelRunning clears the flag.
    auto wait3 = engine::WaitUntil([] { return !Instance()._isUpdating; }, engine::Stage::Update, ct);
    co_await wait3;
    _isUpdating = true;
    // Kept in a member for RequestVipStarDataFromServer, and set only after the flag is taken so
    // that it belongs to the pass now running.
    running_ = ct;
    // A clear hands the flag to the next update; only a pass that was not cleared gives it back.
    struct Finally {
        engine::CancellationToken ct;
        // Runs on every way out of the coroutine, by return or by exception. Had a cancelled pass
        // cleared the flag, it could release one that a newer pass already holds.
        ~Finally() {
            if (!ct.IsCancellationRequested()) Instance()._isUpdating = false;
            engine::Log::Debug("VIP星星数据更新结束");
        }
    } finally{ct};

    // Must come before the source is chosen. A mark of 0 asks the server for the list from the
    // start, and a leftover file would otherwise be merged into the answer or shown as the cache.
    if (engine::Prefs::GetInt(MaxStarIdKey, 0) == 0) {
        const auto path = VipStarDataStorage::VipStarDataPath();
        std::error_code ec;
        if (std::filesystem::exists(path, ec)) {
            if (std::filesystem::remove(path, ec))
                engine::Log::Debug("Special stars: a cache no preference names was deleted: " +
                                   path.string());
            else
                engine::Log::Error("Special stars: the cache " + path.string() +
                                   " cannot be deleted: " + ec.message());
        } else {
            engine::Log::Debug("Special stars: no cache file at " + path.string());
        }
    }

    if (DetermineDataSource() == DataSource::Local) {
        engine::Log::Debug("版本未变更，使用本地VIP星星数据");
        auto local = ProcessLocal(ct);
        co_return co_await local;
    }

    // The download path waits until this dialog is closed and then two more seconds of scaled
    // time, so the prompt does not appear over it.
    if (DlgVIP::Instance().IsVisible()) {
        auto wait4 =
            engine::WaitUntil([] { return !DlgVIP::Instance().IsVisible(); }, engine::Stage::Update, ct);
        co_await wait4;
        auto settle = engine::Delay(2.0, engine::TimeKind::Scaled, engine::Stage::Update, ct);
        co_await settle;
    }
    // The prompt is shown once per run; a later update waits for that one answer, and once the
    // user has installed in this run no further prompt is needed.
    if (!hooks.showAddStarVip) installConfirmed_ = true;
    // The answer only sets a flag, which the wait below polls. Because the flag outlives a
    // cancelled pass, a later one can use an answer given in the meantime; Reset clears it.
    if (!installConfirmed_) {
        if (!promptQueued_) {
            promptQueued_ = true;
            hooks.showAddStarVip([] { Instance().installConfirmed_ = true; });
        }
        auto wait5 =
            engine::WaitUntil([] { return Instance().installConfirmed_; }, engine::Stage::Update, ct);
        co_await wait5;
    }

    // The message is carried out of the handler because co_await is not allowed inside a catch
    // block, and the fallback has to await.
    std::string failure;
    try {
        auto fetch = FetchAndProcessVipStarData(UpdateVersion());
        // Awaited inside the try block, so that an exception from the download or the processing
        // reaches the handlers below.
        co_return co_await fetch;
    } catch (const engine::TaskCanceled&) {
        // Cancelling is not a failure: it passes on to the awaiting caller without a message to
        // the user and without processing the cache.
        throw;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    engine::Log::Error("从服务器获取VIP星星数据失败: " + failure);
    // The user asked for the installation: say that it did not happen.
    if (hooks.showPop) hooks.showPop("特殊星库更新失败，请稍后重试");
    // The cached list is still processed after a failure. It runs before the coroutine ends, so
    // _isUpdating stays set until the processor is done.
    auto local = ProcessLocal(ct);
    co_return co_await local;
}
