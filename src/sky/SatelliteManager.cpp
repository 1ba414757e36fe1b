/*
 * Turns the server's satellite list into pictured objects among the stars and keeps them on their
 * orbits. Init sends the request; its answer is parsed, objects are created, the update loop is
 * started and the pictures are entered in the star tables, in that order. After creation,
 * satellites and starObjects run in parallel, and each update pairs them by index. ScenePosition
 * does the placing for both creation and updates, so a set meets the same tests each time.
 */
#include "sky/SatelliteManager.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/base/Global.h"
#include "app/base/JsonNumber.h"
#include "app/base/LoginURL.h"
#include "astro/SatelliteCoordinates.h"
#include "astro/UtilsAstro.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "sky/SkyFade.h"
#include "sky/SkyLinks.h"
#include "sky/StarManager.h"
#include "sky/SunSystemManager.h"

namespace {
using json = nlohmann::json;

// One field of a set: absent keeps the default; present with another kind fails the set.
template <class T>
bool Read(const json& o, const char* key, T& out, std::string& error) {
    auto it = o.find(key);
    // A JSON null counts as absent, so the member keeps its default and the set is still accepted.
    if (it == o.end() || it->is_null()) return true;
    if constexpr (std::is_same_v<T, std::string>) {
        if (!it->is_string()) return error = fmt::format("{} is not a text", key), false;
        out = it->get<std::string>();
    } else if constexpr (std::is_integral_v<T>) {
        const auto n = jsonnumber::Whole<T>(*it);
        if (!n) return error = fmt::format("{} is not a whole number within its type", key), false;
        out = *n;
    } else {
        if (!it->is_number()) return error = fmt::format("{} is not a number", key), false;
        out = it->get<T>();
    }
    return true;
}

std::optional<SatelliteData> ReadSet(const json& o, std::string& error) {
    if (!o.is_object()) {
        error = "not an object";
        return std::nullopt;
    }
    SatelliteData s;
    // The && chain stops at the first field that fails, so error names that field alone. Absent
    // fields pass, which lets even an empty object through with its defaults.
    const bool ok =
        Read(o, "OBJECT_NAME", s.OBJECT_NAME, error) && Read(o, "OBJECT_ID", s.OBJECT_ID, error) &&
        Read(o, "EPOCH", s.EPOCH, error) && Read(o, "MEAN_MOTION", s.MEAN_MOTION, error) &&
        Read(o, "ECCENTRICITY", s.ECCENTRICITY, error) && Read(o, "INCLINATION", s.INCLINATION, error) &&
        Read(o, "RA_OF_ASC_NODE", s.RA_OF_ASC_NODE, error) &&
        Read(o, "ARG_OF_PERICENTER", s.ARG_OF_PERICENTER, error) &&
        Read(o, "MEAN_ANOMALY", s.MEAN_ANOMALY, error) &&
        Read(o, "EPHEMERIS_TYPE", s.EPHEMERIS_TYPE, error) &&
        Read(o, "CLASSIFICATION_TYPE", s.CLASSIFICATION_TYPE, error) &&
        Read(o, "NORAD_CAT_ID", s.NORAD_CAT_ID, error) &&
        Read(o, "ELEMENT_SET_NO", s.ELEMENT_SET_NO, error) &&
        Read(o, "REV_AT_EPOCH", s.REV_AT_EPOCH, error) && Read(o, "BSTAR", s.BSTAR, error) &&
        Read(o, "MEAN_MOTION_DOT", s.MEAN_MOTION_DOT, error) &&
        Read(o, "MEAN_MOTION_DDOT", s.MEAN_MOTION_DDOT, error) && Read(o, "INFO_ID", s.INFO_ID, error) &&
        Read(o, "SatelliteType", s.SatelliteType, error) && Read(o, "UUID", s.UUID, error) &&
        Read(o, "IMG_NAME", s.IMG_NAME, error);
    if (!ok) return std::nullopt;
    return s;
}

engine::MeshRenderer* RendererOf(engine::GameObject* go) {
    return go ? go->GetComponentInChildren<engine::MeshRenderer>(true) : nullptr;
}

engine::Texture2D* Picture(const std::string& path) {
    return engine::Resources::FindFile(path, {".png", ".jpg"})
               ? engine::Resources::Load<engine::Texture2D>(path)
               : nullptr;
}
}  // namespace

std::vector<SatelliteData> SatelliteDataParser::ParseFromJson(const std::string& jsonData) {
    json root;
    try {
        root = json::parse(jsonData);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("解析卫星数据时出错: ") + e.what());
        return {};
    }
    if (!root.is_object()) {
        engine::Log::Error("解析卫星数据时出错: the answer is not an object");
        return {};
    }
    const auto code = root.find("code");
    // An optional without a value is unequal to 0, so a code that cannot be read as a whole number
    // ends here like any non-zero code.
    if (code == root.end() || jsonnumber::Whole<int>(*code) != 0) return {};
    const auto data = root.find("data");
    if (data == root.end() || !data->is_object()) return {};

    std::vector<SatelliteData> working;
    std::map<std::string, int> counts;
    for (const char* key : kCategories) {
        const auto list = data->find(key);
        if (list == data->end() || list->is_null()) continue;
        if (!list->is_array()) {
            engine::Log::Error(
                fmt::format("解析卫星数据时出错: {} is not a list; its satellites are left out", key));
            continue;
        }
        for (std::size_t i = 0; i < list->size(); ++i) {
            std::string error;
            auto s = ReadSet((*list)[i], error);
            if (!s) {
                engine::Log::Error(
                    fmt::format("解析卫星数据时出错: {}[{}]: {}; this satellite is left out", key, i, error));
                continue;
            }
            // The category key replaces whatever SatelliteType the set carried; the grouping below
            // depends on it.
            s->SatelliteType = key;
            working.push_back(std::move(*s));
            ++counts[key];
        }
    }
    engine::Log::Debug(fmt::format("解析成功：哈勃={0}颗, 空间站={1}颗, GPS={2}颗, 北斗={3}颗, JD={4}颗",
                                   counts["habo"], counts["kjz"], counts["gps"], counts["beidou"],
                                   counts["jd"]));

    // Groups in the order of their first member: every group's first set, then the rest.
    std::vector<std::string> groups;
    for (const auto& s : working)
        if (std::find(groups.begin(), groups.end(), s.SatelliteType) == groups.end())
            groups.push_back(s.SatelliteType);
    std::vector<SatelliteData> out;
    out.reserve(working.size());
    // Puts one set of each category in front. With habo a, b and gps c, d the result is a, c, b,
    // d: this loop adds a and c, the next one b and d.
    for (const auto& g : groups)
        for (const auto& s : working)
            if (s.SatelliteType == g) {
                out.push_back(s);
                break;
            }
    for (const auto& g : groups) {
        bool first = true;
        for (const auto& s : working) {
            if (s.SatelliteType != g) continue;
            if (first) {
                first = false;
                continue;
            }
            out.push_back(s);
        }
    }
    return out;
}

void SatelliteManager::Init() {
    if (fadeId_ == 0)
        fadeId_ = skyfade::Add([](const skyfade::Sky& s) { Instance().SetBlackBGAlpha(s.alpha); });
    initFailure.clear();
    LoginURL::Instance().PostSatelliteAsync(
        [this](const std::string& text) {
            // The steps build on each other: objects need the parsed sets, and
            // InitSatelliteHDState walks the starObjects that creation filled. SatelliteInitFinish
            // comes last, after all of them.
            InitializeSatelliteData(text);
            CreateSatelliteObjects();
            if (!loopStarted_) UpdateLoop().Forget();
            InitSatelliteHDState();
            StarManager::SatelliteInitFinish = true;
        },
        [](const std::string& why) { initFailure = why.empty() ? "request failed" : why; });
}

void SatelliteManager::InitializeSatelliteData(const std::string& jsonData) {
    satellites = SatelliteDataParser::ParseFromJson(jsonData);
    engine::Log::Debug(fmt::format("成功解析卫星数据，共{0}颗卫星", satellites.size()));
    // Set for an empty or unreadable answer too, so it tells that an answer was handled, not that
    // there are satellites.
    IsInit = true;
}

// Checks the elements, computes the place for the observer's longitude and latitude, and converts
// it to a scene point. The negated comparisons turn NaN away too, since comparing with NaN gives
// false; an eccentricity of 0.001 passes, 1 does not. error may be null when the caller does not
// need the reason.
std::optional<glm::vec3> SatelliteManager::ScenePosition(const SatelliteData& s, DateTime utc,
                                                         std::string* error) {
    // Elements that describe no orbit would give no place (or a meaningless one).
    if (!(s.MEAN_MOTION > 0) || !std::isfinite(s.MEAN_MOTION) ||
        !(s.ECCENTRICITY >= 0 && s.ECCENTRICITY < 1)) {
        if (error)
            *error = fmt::format("no orbit (mean motion {}, eccentricity {})", s.MEAN_MOTION, s.ECCENTRICITY);
        return std::nullopt;
    }
    PlanetPosData pd;
    const auto h = SatelliteCoordinates::CalculateSatellitePositionFromTLE(
        UtilsAstro::m_Longitude, UtilsAstro::m_Latitude, s, utc, pd, error);
    if (!h || !std::isfinite(h->x) || !std::isfinite(h->y)) {
        if (error && error->empty()) *error = "no place";
        return std::nullopt;
    }
    return SunSystemManager::GetPlanetsGamePositionFromAltAz(h->x, h->y);
}

void SatelliteManager::CreateSatelliteObjects() {
    const DateTime time = Global::GetDateTime();
    std::vector<SatelliteData> placed;
    for (const SatelliteData& rec : satellites) {
        std::string error;
        const auto pos = ScenePosition(rec, time, &error);
        if (!pos) {
            // One set that gives no place must not keep the others out of the sky.
            engine::Log::Error(fmt::format("卫星 {} 无法定位，已跳过: {}", rec.OBJECT_NAME, error));
            continue;
        }
        // Without a template this is null; InstantiateStar then logs it and returns null, and the
        // set is left out of placed.
        engine::GameObject* obj = GetStarPrefab(rec);
        StarObject* so = InstantiateStar(*pos, kMagnitude, "satellite", rec.OBJECT_NAME, rec.INFO_ID, obj,
                                         rec.SatelliteType, rec.UUID);
        if (!so) continue;
        // An empty IMG_NAME stays empty here although the object shows the fallback picture, which
        // keeps it out of the HD and LD tables.
        so->hdTexName = rec.IMG_NAME;
        so->hasHdTex = !rec.IMG_NAME.empty();
        // Both lists grow together and only after success, so skipped sets leave no gap in the
        // pairing.
        starObjects.push_back(so);
        placed.push_back(rec);
    }
    // Index i of the sets belongs to index i of the objects.
    satellites = std::move(placed);
}

engine::GameObject* SatelliteManager::GetStarPrefab(const SatelliteData& co) {
    auto& stars = StarManager::Instance();
    if (!stars.satellitePrefab) return nullptr;
    engine::GameObject* copy =
        engine::Instantiate(stars.satellitePrefab->gameObject(), glm::vec3(0), glm::quat(1, 0, 0, 0));
    const std::string picture = co.IMG_NAME.empty() ? "jd" : co.IMG_NAME;
    engine::Texture2D* tex = Picture("StarPicBlackBG/" + picture);
    // The copy is still used without its picture, but its renderer stays out of
    // blackBG_meshRenderers, so the alpha, Y-check and blue-mask setters do not reach it.
    if (!tex) {
        engine::Log::Error("卫星图片不存在: " + picture + " json name: " + co.OBJECT_NAME);
        return copy;
    }
    if (auto* r = RendererOf(copy)) {
        r->material()->SetTexture("_MainTex", tex);
        blackBG_meshRenderers.push_back(r);
    }
    return copy;
}

StarObject* SatelliteManager::InstantiateStar(glm::vec3 pos, float magnitude, const std::string& starType,
                                              const std::string& name, int infoId, engine::GameObject* obj,
                                              const std::string& satelliteType, int uuid) {
    if (!obj) {
        engine::Log::Error("obj is null");
        return nullptr;
    }
    auto& stars = StarManager::Instance();
    obj->transform()->SetPosition(pos);
    // The target lies on the same ray from the origin, twice as far out: an object at (0, 0, 10)
    // looks at (0, 0, 20), away from the origin.
    obj->transform()->LookAt(pos * 2.0f);
    obj->name = name;
    // owned_ holds the record, while starObjects and the star manager's lists keep plain pointers
    // to it. Each record is allocated on its own, so its address stays the same when owned_ grows.
    owned_.push_back(std::make_unique<StarObject>());
    StarObject* so = owned_.back().get();
    so->name = name;
    so->trans = obj->transform();
    so->starType = starType;
    so->satelliteType = satelliteType;
    so->magnitude = magnitude;
    so->uuid = uuid;
    so->alias.clear();
    so->dataId = infoId;
    so->tipsAddStar.clear();
    // The parent turns with the star sphere: keep the world place the orbit gave.
    if (stars.SatellitesParentsTrans) obj->transform()->SetParent(stars.SatellitesParentsTrans.get(), true);
    // Read after SetParent, so it is the place in the parent's frame, not the world place passed
    // in.
    so->pos = obj->transform()->localPosition();
    obj->SetActive(true);
    const float m = starType == "moon" ? 12.0f : std::clamp(magnitude, -5.0f, 8.0f);
    so->scale = Global::Remap(m, -5, 20, 1, 0.2f);
    obj->transform()->SetLocalScale(glm::vec3(so->scale));
    // A satellite's magnitude of 11 is clamped to m = 8, so the share is 13 / 25 = 0.52 and 80 -
    // 20.8 = 59.2 rounds to 59. The min keeps the size from falling below 40.
    so->fontSize = engine::Mathf::RoundToEven(80.0f - 40.0f * std::min((m + 5.0f) / 25.0f, 1.0f));
    so->color = glm::vec4(1);
    if (auto* r = RendererOf(obj)) {
        engine::MaterialPropertyBlock block;
        block.SetColor("_Color", so->color);
        block.SetFloat("_Size", so->scale);
        r->SetPropertyBlock(block);
    }
    stars.Stars.push_back(so);
    return so;
}

void SatelliteManager::InitSatelliteHDState() {
    auto& stars = StarManager::Instance();
    for (StarObject* so : starObjects) {
        if (so->hdTexName.empty()) continue;
        stars.StarsHD.push_back(so);
        stars.m_HD[so] = "StarPicBlackBG/" + so->hdTexName;
        stars.m_LD[so] = "StarPicBlackBGSmall/" + so->hdTexName;
    }
    SunSystemManager::Instance().ChangeLD();
    SunSystemManager::Instance().ChangeHD();
}

void SatelliteManager::UpdateSatellitePositions() {
    const DateTime time = Global::GetDateTime();
    ++updateCount;
    const std::size_t n = std::min(satellites.size(), starObjects.size());
    for (std::size_t i = 0; i < n; ++i) {
        StarObject* so = starObjects[i];
        if (!so || !so->trans) continue;
        const auto pos = ScenePosition(satellites[i], time);
        // A set that gives no place at this time keeps its last position, and the next pass tries
        // again.
        if (!pos) continue;
        engine::Transform* t = so->trans.get();
        t->SetPosition(*pos);
        t->LookAt(*pos * 2.0f);
        // The parent may have turned since the last pass, so the local place is read back after
        // the world place is set.
        so->pos = t->localPosition();
    }
}

// Runs until entryGone reports true. The first pass happens whatever the zoom, because the zoom
// test comes after the update; later passes wait for a narrow view or an open page.
engine::Task<> SatelliteManager::UpdateLoop() {
    loopStarted_ = true;
    auto& stars = StarManager::Instance();
    // An unset entryGone hook counts as not gone. The waits below test this too, so that they end
    // with the entry.
    const auto gone = [&stars] { return stars.hooks.entryGone && stars.hooks.entryGone(); };
    co_await engine::WaitUntil([this, gone] { return !satellites.empty() || gone(); });
    co_await engine::WaitUntil([&stars, gone] {
        return !stars.hooks.clientInitSucceed || stars.hooks.clientInitSucceed() || gone();
    });
    while (!gone()) {
        co_await engine::Yield(engine::Stage::BeforeUpdate);
        UpdateSatellitePositions();
        co_await engine::WaitUntil([this, gone] {
            // Half the field of view is compared, so the limit of 5 means a view narrower than 10
            // degrees: 8 gives 4 and moves the satellites, 12 gives 6 and waits.
            return SkyLinks::FieldOfView() * 0.5f < kMaxUpdateHalfView || (pageVisible && pageVisible()) ||
                   gone();
        });
    }
    // Lets a later Init start the loop again.
    loopStarted_ = false;
}

void SatelliteManager::SetBlackBGAlpha(float alpha) {
    for (auto* r : blackBG_meshRenderers)
        if (r) r->material()->SetFloat("_Alpha", alpha);
}

void SatelliteManager::SetStarYCheck(bool bIsEnable) {
    for (auto* r : blackBG_meshRenderers)
        if (r) r->material()->SetFloat("_EnableYCheck", bIsEnable ? 1.0f : 0.0f);
}

void SatelliteManager::SetBlueMask(float v) {
    for (auto* r : blackBG_meshRenderers)
        if (r) r->material()->SetFloat("_BlueMask", v);
}
