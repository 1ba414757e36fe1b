/*
 * Turns the special-star records into sky objects. ProcessVipStarData starts a pass that removes
 * the stars of the last one, fetches the pictures one after another, then handles each record: a
 * known id is dressed through StarTextureManager, any other becomes a new star. Pictures are
 * looked up in memory, then on disk, then on the network. Renderers that carry a picture are
 * collected in one list, through which the sky fade and the mask setters reach their materials. A
 * pass can be cancelled at any wait, so it checks its token after each one before touching the
 * scene.
 */
#include "sky/VipStarDataProcessor.h"

#include <algorithm>
#include <map>
#include <set>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Prefs.h"
#include "engine/net/WebTasks.h"
#include "engine/render/Image.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "sky/RenderOrder.h"
#include "sky/SkyFade.h"
#include "sky/StarManager.h"
#include "sky/StarTextureManager.h"

namespace {

engine::MeshRenderer* RendererOf(engine::GameObject* go) {
    return go ? go->GetComponentInChildren<engine::MeshRenderer>(true) : nullptr;
}

// The pictures of this run by address: decoded once, shared by every pass.
std::map<std::string, engine::Ref<engine::Texture2D>>& Pictures() {
    // Entries stay until Reset. Clearing the special stars keeps them, so the next pass finds its
    // pictures here.
    static std::map<std::string, engine::Ref<engine::Texture2D>> pictures;
    return pictures;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

engine::Texture2D* ToTexture(engine::Image image) {
    auto* t = engine::NewObject<engine::Texture2D>(std::move(image));
    t->name = "VipStarPicture";
    return t;
}

// Takes the star out of the field's list before its object is destroyed, so the list never holds a
// star whose object is gone. A star that is no longer listed or has no object is tolerated.
// StarsAdd and _previousVipStars are left to the caller.
void RemoveStar(StarObject* so) {
    auto& stars = StarManager::Instance().Stars;
    if (auto it = std::find(stars.begin(), stars.end(), so); it != stars.end()) stars.erase(it);
    if (so->trans) {
        so->DestroySign();
        so->DestoryTips();
        engine::DestroyImmediate(so->trans->gameObject());
    }
}

}  // namespace

// Cheap to call repeatedly, and the entry points do so. The fade is subscribed once and stays
// subscribed over Reset, the hook is simply set again, and the folder is made only while
// isInitialized is false.
void VipStarDataProcessor::Init() {
    if (fadeId_ == 0)
        fadeId_ = skyfade::Add([](const skyfade::Sky& s) { Instance().SetBlackBGAlpha(s.alpha); });
    // Objects the texture service re-skins join the list too.
    StarTextureManager::Instance().addPicturedRenderer = [](engine::MeshRenderer* r) {
        Instance().blackBG_meshRenderers.emplace_back(r);
    };
    if (isInitialized) return;
    localImageDirectory = engine::Paths::DataDir() / "DownloadedImages";
    std::error_code ec;
    std::filesystem::create_directories(localImageDirectory, ec);
    // Not fatal: pictures are still downloaded and used in this run, only saving them fails.
    if (ec)
        engine::Log::Warning("Special-star pictures: the folder " + localImageDirectory.string() +
                             " cannot be made (" + ec.message() + "); pictures are not kept");
    isInitialized = true;
}

// Cancels the pass and forgets lists, pictures and folder, but destroys no scene objects;
// ClearAllVipStarDataAndObjects does that. The next Init works out the folder again.
void VipStarDataProcessor::Reset() {
    if (pass_) pass_->Cancel();
    pass_.reset();
    StarsAdd.clear();
    _previousVipStars.clear();
    blackBG_meshRenderers.clear();
    Pictures().clear();
    localImageDirectory.clear();
    isInitialized = false;
}

std::string VipStarDataProcessor::GetStarTypeDescription(int starType) {
    static const char* const kTypes[] = {"恒星", "系外行星",   "星云",         "星系",
                                         "星团", "太阳系行星", "太阳系小行星", "太阳系矮行星",
                                         "彗星", "行星卫星",   "空间站",       "地球卫星"};
    // Types count from 1: 3 gives kTypes[2], the nebula. Zero, negative numbers and anything above
    // 12 get the "unknown type" text.
    if (starType >= 1 && starType <= 12) return kTypes[starType - 1];
    return "未知类型";
}

bool VipStarDataProcessor::IsPictureAddress(std::string_view url) {
    // The query and fragment are cut off first, and then only the last path segment counts.
    // "a/Star.PNG?x=1" passes as "star.png", while "a/pic?f=.png" fails because its name is just
    // "pic".
    std::string_view path = url.substr(0, url.find_first_of("?#"));
    const std::string lower =
        Lower(path.substr(path.find_last_of('/') == std::string_view::npos ? 0 : path.find_last_of('/') + 1));
    for (const char* ext : {".jpeg", ".jpg", ".png"})
        if (lower.size() > std::char_traits<char>::length(ext) && lower.ends_with(ext)) return true;
    return false;
}

std::string VipStarDataProcessor::PictureFileName(std::string_view url) {
    // FNV-1a, 64 bits, twice with different offsets: a 128-bit name that only our own
    // characters make up.
    auto fnv = [&](uint64_t h) {
        // The whole address is hashed, query included, so two addresses that differ only there get
        // separate files. The name must stay the same between runs, or stored pictures are no
        // longer found.
        for (unsigned char c : url) {
            h ^= c;
            h *= 1099511628211ull;
        }
        return h;
    };
    // Two times 16 hex digits, zero-padded, so the name always has the same length. The ending is
    // .png whatever the source format, because the picture is stored re-encoded.
    return fmt::format("{:016x}{:016x}.png", fnv(14695981039346656037ull), fnv(0x84222325cbf29ce4ull));
}

// Returns an empty reference on any failure, after logging it, and remembers nothing, so a later
// call tries again. The address is taken by value because the coroutine still needs it after it
// has been suspended.
engine::Task<engine::Ref<engine::Texture2D>> VipStarDataProcessor::GetTextureFromUrl(std::string url) {
    using Result = engine::Ref<engine::Texture2D>;
    if (url.empty()) {
        engine::Log::Error("图片URL为空。");
        co_return Result{};
    }
    if (!IsPictureAddress(url)) {
        engine::Log::Warning("不支持的图片格式URL： " + url + "。跳过。");
        co_return Result{};
    }
    if (auto it = Pictures().find(url); it != Pictures().end() && it->second) co_return it->second;
    Init();
    const std::string name = PictureFileName(url);
    const std::filesystem::path path = localImageDirectory / name;
    std::error_code ec;
    // The file decides, not the preference: a file found without a matching entry has its entry
    // written again.
    if (std::filesystem::exists(path, ec)) {
        if (engine::Prefs::GetString(url) != name) {
            engine::Prefs::SetString(url, name);
            engine::Log::Debug("在本地文件夹中找到图片： " + path.string());
        }
        std::string why;
        auto bytes = engine::ReadFileBytes(path.string());
        auto image = bytes ? engine::DecodeImage(*bytes, &why, kMaxPictureSide) : std::nullopt;
        if (image) {
            Result t(ToTexture(std::move(*image)));
            Pictures()[url] = t;
            co_return t;
        }
        engine::Log::Error("从本地文件加载图片失败： " + path.string() + "。尝试下载。" +
                           (why.empty() ? "" : " " + why));
        // The stored file could not be read or decoded. The mapping goes and the code falls
        // through to the download, which writes the same path anew.
        engine::Prefs::DeleteKey(url);
    }
    engine::Log::Debug("从URL下载图片： " + url);
    // Every awaited thing is a named local: GCC 12 destroys a co_await expression's temporaries
    // with non-trivial parts twice.
    auto download = engine::GetAsync(engine::WebClient::Default(), url, engine::CancellationToken{},
                                     engine::WebKind::Picture);
    const engine::WebResponse r = co_await download;
    if (!r.success) {
        engine::Log::Error("从 " + url + " 下载图片失败： " +
                           (r.error.empty() ? fmt::format("HTTP {}", r.statusCode) : r.error));
        co_return Result{};
    }
    std::string why;
    auto image = engine::DecodeImage(r.Bytes(), &why, kMaxPictureSide);
    if (!image) {
        engine::Log::Error("从 " + url + " 下载图片失败： " + why);
        co_return Result{};
    }
    // The file whole first, then the mapping that names it.
    const auto png = engine::EncodePng(*image);
    if (auto w = engine::Paths::WriteFileAtomic(
            path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
        !w) {
        // A failed save leaves the mapping unwritten, but the decoded picture is still returned
        // and kept in memory.
        engine::Log::Error("保存图片到本地失败： " + path.string() + " " + w.error);
    } else {
        engine::Log::Debug("图片已保存到本地： " + path.string());
        engine::Prefs::SetString(url, name);
        engine::Prefs::Save();
        engine::Log::Debug(url + " -> " + name);
    }
    Result t(ToTexture(std::move(*image)));
    Pictures()[url] = t;
    co_return t;
}

engine::Task<StarObject*> VipStarDataProcessor::InstantiateStarAndApplyPreloadedTextureAsync(
    std::string desc_starType, int starId, int data_id, float ra, float dec, std::string starName,
    std::string starDesc, float mag, bool isShowSign, std::string constellation, std::string imgUrl,
    engine::Ref<engine::Texture2D> preloadedTexture) {
    auto& sm = StarManager::Instance();
    // A star with a picture is copied from the satellite prefab, one without from the plain star
    // prefab.
    engine::MeshRenderer* prefab = preloadedTexture ? sm.satellitePrefab.get() : sm.starPrefab.get();
    engine::GameObject* copy =
        prefab ? engine::Instantiate(prefab->gameObject(), glm::vec3(0), glm::quat(1, 0, 0, 0)) : nullptr;
    StarObject* star = sm.InstantiateStarAdd_Texture(copy, starId, data_id, ra, dec, starName, starDesc, mag,
                                                     isShowSign, constellation, imgUrl);
    if (!star) {
        engine::Log::Error(fmt::format("未能实例化星星： {0} (ID: {1})。", starName, starId));
        // The copy was made before the record was refused, so it has to be removed here or it
        // would stay in the scene with no owner.
        if (copy) engine::DestroyImmediate(copy);
        co_await engine::NextFrame();
        co_return nullptr;
    }
    if (sm.StarsParent) star->trans->SetParent(sm.StarsParent->transform());
    star->desc_starType = desc_starType;
    // Registered before the wait below, so a clear that comes during that frame finds the star and
    // removes it.
    StarsAdd.push_back(star);
    engine::MeshRenderer* r = RendererOf(copy);
    if (r && r->material()) r->material()->renderQueue = renderorder::kStarPictures;
    if (preloadedTexture) {
        if (r && r->material()) {
            r->material()->SetTexture("_MainTex", preloadedTexture.get());
            // Only pictured renderers join the list, so the fade and mask setters leave plain
            // stars alone.
            blackBG_meshRenderers.emplace_back(r);
            engine::Log::Debug(fmt::format("已为星球 {0},ID:{1} 应用预加载的纹理。", starName, starId));
        } else {
            engine::Log::Warning(fmt::format(
                "无法在 {0} (ID: {1}) 的 StarObject 上找到 Renderer 或 Material 来应用预加载的纹理。",
                starName, starId));
        }
    }
    // One frame per star spreads a long list of records over time instead of stalling a single
    // frame.
    co_await engine::NextFrame();
    co_return star;
}

engine::Task<> VipStarDataProcessor::ProcessVipStarData(std::optional<VipStarRoot> starData,
                                                        Progress progress) {
    // One pass at a time: a new one ends the one before it.
    if (pass_) pass_->Cancel();
    pass_ = std::make_shared<engine::CancellationTokenSource>();
    ++passesStarted;
    return Pass(std::move(starData), std::move(progress), pass_->Token());
}

engine::Task<> VipStarDataProcessor::Pass(std::optional<VipStarRoot> starData, Progress progress,
                                          engine::CancellationToken ct) {
    auto report = [&progress](float v) {
        if (progress) progress(v);
    };
    Init();
    RemovePreviousVipStarsFromStarManager();
    // Old stars go before the data is looked at, so a call without data still removes them.
    // Objects that were dressed are not restored here; ClearAllVipStarDataAndObjects does that.
    RemoveAddStars();
    if (!starData || !starData->data) {
        engine::Log::Warning("VIP星星数据为空或数据列表为空。");
        report(1);
        co_return;
    }
    const std::vector<VipStarItem> records = *starData->data;
    std::vector<std::string> pictures;
    // Each address once, in order of first use: records that share a picture cause one fetch and
    // one progress step.
    for (const auto& r : records)
        if (!r.imgUrl.empty() && std::find(pictures.begin(), pictures.end(), r.imgUrl) == pictures.end())
            pictures.push_back(r.imgUrl);
    const size_t total = pictures.size();
    if (total > 0) report(0);
    engine::Log::Debug(fmt::format("开始预加载 {0} 张图片...", total));
    std::map<std::string, engine::Ref<engine::Texture2D>> loaded;
    for (size_t done = 0; done < total; ++done) {
        const std::string& address = pictures[done];
        auto fetch = GetTextureFromUrl(address);
        auto t = co_await fetch;
        // Tested before the result is used, since a clear or a newer pass may have run during the
        // wait. The break leads to the common exit below.
        if (ct.IsCancellationRequested()) break;
        if (t)
            loaded[address] = t;
        else
            engine::Log::Warning("图片预加载失败: " + address);
        // With four pictures this reports 0.25, 0.5, 0.75 and 1. A failed picture counts as a step
        // too, so the bar still reaches the end.
        report(float(done + 1) / float(total));
    }
    if (ct.IsCancellationRequested()) {
        ++passesCanceled;
        engine::Log::Debug("Special stars: a clear ended the pass before its stars were placed");
        co_return;
    }
    engine::Log::Debug("所有图片预加载尝试完成。");
    if (total > 0) report(1);
    engine::Log::Debug(fmt::format("开始实例化 {0} 个星球...", records.size()));
    std::set<int32_t> handled;
    auto& textures = StarTextureManager::Instance();
    for (const auto& r : records) {
        // The first record with a given id wins; later ones with the same id are skipped.
        if (!handled.insert(r.starId).second) continue;
        const std::string desc = GetStarTypeDescription(r.starType);
        engine::Ref<engine::Texture2D> texture;
        // The texture stays empty when the record has no picture or its fetch failed, and the
        // record is handled all the same.
        if (auto it = loaded.find(r.imgUrl); !r.imgUrl.empty() && it != loaded.end()) texture = it->second;
        // Known objects are changed in place and need no frame of their own. They do not enter
        // _previousVipStars, so the next pass will not destroy them.
        if (textures.IsIdInKnownRange(r.starId)) {
            textures.ApplyTextureToStar(r.starId, texture.get(), r);
            continue;
        }
        // A record at ra or dec 0 is a real place (the vernal equinox, the equator): placed.
        auto place = InstantiateStarAndApplyPreloadedTextureAsync(
            desc, r.starId, r.dataId, float(r.ra), float(r.dec), r.starName, r.starDesc, float(r.mag), false,
            r.constellation, r.imgUrl, texture);
        StarObject* star = co_await place;
        if (ct.IsCancellationRequested()) {
            // The clear came while this star was waiting for its frame: it goes too.
            if (star) {
                RemoveStar(star);
                std::erase(StarsAdd, star);
            }
            ++passesCanceled;
            engine::Log::Debug("Special stars: a clear ended the pass; the rest are not placed");
            co_return;
        }
        // Remembered so that the next pass or a clear can take this star away.
        if (star) _previousVipStars.push_back(star);
    }
    engine::Log::Debug("所有星球实例化尝试完成。");
    engine::Log::Debug(fmt::format("自定义VIP星星处理完成，总数量：{}", records.size()));
}

void VipStarDataProcessor::RemovePreviousVipStarsFromStarManager() {
    auto& stars = StarManager::Instance().Stars;
    for (StarObject* so : _previousVipStars) {
        // Compares pointers only: a star that something else already took out of the field is not
        // destroyed again.
        if (std::find(stars.begin(), stars.end(), so) == stars.end()) continue;
        RemoveStar(so);
    }
    // Dropped from StarsAdd as well, so the RemoveAddStars call that follows does not handle these
    // stars a second time.
    for (StarObject* so : _previousVipStars) std::erase(StarsAdd, so);
    _previousVipStars.clear();
}

void VipStarDataProcessor::RemoveAddStars() {
    // RemoveStar changes the star field's list, not StarsAdd, so this loop may run over StarsAdd
    // directly.
    for (StarObject* so : StarsAdd) RemoveStar(so);
    StarsAdd.clear();
}

void VipStarDataProcessor::ClearAllVipStarDataAndObjects() {
    Init();
    // Cancelled first, so a pass waiting for a picture or a frame stops when it resumes instead of
    // placing stars after the clear.
    if (pass_) pass_->Cancel();
    engine::Log::Debug("开始清空所有VIP星星数据和游戏对象...");
    RemovePreviousVipStarsFromStarManager();
    RemoveAddStars();
    // Done after the stars are destroyed, to sweep out entries whose renderer is gone. Live
    // renderers, such as those of dressed objects, remain listed.
    std::erase_if(blackBG_meshRenderers, [](const auto& r) { return !r; });
    engine::Log::Debug(fmt::format("清空后 blackBG_meshRenderers 数量: {0}", blackBG_meshRenderers.size()));
    StarTextureManager::Instance().RestoreAllChanges();
    engine::Log::Debug("所有VIP星星数据和相关游戏对象已被清空，且预存天体的外观已尝试恢复。");
    // Told last, when the stars are removed and the dressed objects have been handed back for
    // restoring.
    if (onCleared) onCleared();
}

// Called with the sky's alpha at each fade step. Entries whose renderer is gone or has no material
// are skipped, here and in the two setters below.
void VipStarDataProcessor::SetBlackBGAlpha(float alpha) {
    for (auto& r : blackBG_meshRenderers)
        if (r && r->material()) r->material()->SetFloat("_Alpha", alpha);
}

void VipStarDataProcessor::SetStarYCheck(bool bIsEnable) {
    // The shader property is a float, so the switch is passed as 1 or 0. It reaches only renderers
    // listed now; ones added later keep their own value until the next call.
    for (auto& r : blackBG_meshRenderers)
        if (r && r->material()) r->material()->SetFloat("_EnableYCheck", bIsEnable ? 1.0f : 0.0f);
}

void VipStarDataProcessor::SetBlueMask(float v) {
    for (auto& r : blackBG_meshRenderers)
        if (r && r->material()) r->material()->SetFloat("_BlueMask", v);
}
