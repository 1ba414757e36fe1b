/*
 * Builds the star objects, keeps them turned with the sky and runs the star layers' start-up.
 * Start loads templates and parents first because SetupStars builds from them, and SetupStars ends
 * by launching the InitStarWait coroutine. Stars lists the stars in use and StarsAdd those made
 * with isAddStar, while OwnedStars owns the records, which outlive their scene objects.
 * SetTimeUpdate runs on the sky clock's updates, turns the sphere and publishes the fade. Other
 * layers report a finished start-up step through flags that WaitStep watches.
 */
#include "sky/StarManager.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <utility>

#include <glm/gtc/quaternion.hpp>

#include "app/base/Global.h"
#include "astro/UtilsAstro.h"
#include "data/GameTables.h"
#include "data/HdStarDataReader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/InstanceGroup.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "sky/CelestialManager.h"
#include "sky/ClickStar.h"
#include "sky/HdStarManager.h"
#include "sky/SkyAtmosphereManager.h"
#include "sky/SkyClock.h"
#include "sky/SkyFade.h"
#include "sky/SkyLinks.h"
#include "sky/SkyScene.h"
#include "sky/SunSystemManager.h"

namespace {
// Records live as long as the app; the lists hold plain pointers to them.
std::vector<std::unique_ptr<StarObject>>& OwnedStars() {
    static std::vector<std::unique_ptr<StarObject>> owned;
    return owned;
}

// Each record has its own allocation, so the pointer handed out stays valid when the vector grows.
StarObject* NewRecord() {
    OwnedStars().push_back(std::make_unique<StarObject>());
    return OwnedStars().back().get();
}

// The whole text must be a number: "12" gives 12, while "12a", an empty text or a value beyond 32
// bits gives 0.
int32_t ParseInt32(const std::string& s) {
    int32_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return (ec == std::errc() && p == s.data() + s.size()) ? v : 0;
}

// Colour and size go into a property block, so stars that share one material can still differ.
void SetStarBlock(engine::Renderer* r, glm::vec4 color, float size) {
    if (!r) return;
    engine::MaterialPropertyBlock block;
    block.SetColor("_Color", color);
    block.SetFloat("_Size", size);
    r->SetPropertyBlock(block);
}

engine::Renderer* RendererOf(engine::GameObject* go) {
    return go ? go->GetComponentInChildren<engine::Renderer>(true) : nullptr;
}
}  // namespace

void StarManager::Start() {
    if (auto* t = skyscene::LoadTemplate("Models/Star4"))
        starPrefab = t->GetComponentInChildren<engine::MeshRenderer>(true);
    // Start goes on without the template; InstantiateStar then returns null for each row of the
    // catalogue.
    if (!starPrefab) engine::Log::Error("Error: Could not load star prefab from Resources/Models/Star4");
    if (auto* t = skyscene::LoadTemplate("Models/Comet"))
        cometPrefab = t->GetComponentInChildren<engine::MeshRenderer>(true);
    if (auto* t = skyscene::LoadTemplate("Models/Satellite"))
        satellitePrefab = t->GetComponentInChildren<engine::MeshRenderer>(true);
    // The shared materials are kept because SetTimeUpdate fades all stars or comets at once
    // through their _Alpha.
    if (starPrefab) starMaterial = starPrefab->sharedMaterial();
    if (cometPrefab) cometMaterial = cometPrefab->sharedMaterial();

    StarsParent = skyscene::FindOrCreate("Stars");
    StarsParentsTrans = StarsParent->transform();
    StarsParentsTrans2 = skyscene::FindOrCreate("Stars/StarsRoot")->transform();
    SatellitesParentsTrans = skyscene::FindOrCreate("Stars/Satellites")->transform();
    ConstellationTexturesParentsTrans = skyscene::FindOrCreate("Stars/ConstellationTextures")->transform();
    // The group must exist before SetupStars runs, as InstantiateStar adds each catalogue star to
    // it.
    if (starPrefab && starMaterial && !catalogueStars) {
        catalogueStars = StarsParentsTrans2->gameObject()->AddComponent<engine::InstanceGroup>();
        catalogueStars->Setup(starMaterial.get(), starPrefab->CurrentMesh());
    }

    // The id guards against a second subscription if Start runs again.
    if (mainUpdateId_ == 0) mainUpdateId_ = SkyClock::MainUpdate.Add([this] { SetTimeUpdate(); });
    SetupStars();
}

void StarManager::SetupStars() {
    Stars.clear();
    for (const auto& row : Game::DataConstellationManager::Instance().Rows())
        InstantiateStar(row->RA, row->DEC, row->ApparentMagnitude, row->FixedName, row->HDID, row.get(),
                        false, "", false, "");
    CelestialManager::Instance().Init();
    // A smaller magnitude is a brighter star, so the brightest come first and equal ones keep
    // their order. Stars added later are appended, so the list is not sorted from then on.
    std::stable_sort(Stars.begin(), Stars.end(),
                     [](const StarObject* a, const StarObject* b) { return a->magnitude < b->magnitude; });
    // The chain runs on by itself, so SetupStars returns while its steps are still pending.
    InitStarWait().Forget();
}

// Copies the template to the star's present place in the scene, fills a record and adds it to
// Stars. A catalogue star takes its ids from `data`, which may be null; an added star takes its
// uuid from the text in `id` and also goes into StarsAdd. Returns null when the template was not
// loaded.
StarObject* StarManager::InstantiateStar(float raHours, float decDeg, float magnitude,
                                         const std::string& name, const std::string& id,
                                         const Game::DataConstellation* data, bool isAddStar,
                                         const std::string& starDesc, bool isMyStar,
                                         const std::string& constellation) {
    if (!starPrefab) return nullptr;
    const glm::vec3 position = GetPosByRaDec(raHours, decDeg);
    engine::GameObject* go = engine::Instantiate(starPrefab->gameObject(), position, glm::quat(1, 0, 0, 0));
    // The target is on the same ray from the origin, twice as far out, so the star is aimed
    // straight away from the centre.
    go->transform()->LookAt(position * 2.0f);
    // A catalogue star without a name and with id 1234 is called "HD 1234"; an added star keeps
    // its name even when empty.
    go->name = isAddStar ? name : (name.empty() ? "HD " + id : name);

    StarObject* so = NewRecord();
    so->trans = go->transform();
    so->ra = raHours;
    so->dec = decDeg;
    so->name = go->name;
    so->data = data;
    // Takes the sphere's present rotation out, so the stored position stays right while the sky
    // turns.
    so->pos = LocalOnSphere(position);
    so->magnitude = magnitude;
    go->transform()->SetParent(StarsParentsTrans2.get());
    go->SetActive(true);

    if (isAddStar) {
        so->isMyStar = isMyStar;
        so->tipsAddStar = starDesc;
        so->constellationAddStar = constellation;
        so->uuid = ParseInt32(id);
        StarsAdd.push_back(so);
        so->isAddStar = true;
    } else {
        so->uuid = data ? data->Uuid : 0;
        so->alias = data ? data->ALIAS : "";
        so->dataId = data ? data->DATAID : 0;
        // Name and hemisphere must agree, and latitude 0 counts as north. The latitude is read
        // once, when the star is built.
        if (so->name == "北极星" && UtilsAstro::m_Latitude >= 0) {
            polaris = go;
            polarisVec = so->pos;
        } else if (so->name == "南极星" && UtilsAstro::m_Latitude < 0) {
            // The southern pole star stands for the south, the northern one for the north.
            polaris = go;
            polarisVec = so->pos;
        }
        AddLightingStar(so);
    }

    so->scale = ScaleByMagnitude(magnitude);
    go->transform()->SetLocalScale(glm::vec3(so->scale));
    so->fontSize = FontSizeByMagnitude(magnitude);
    so->color = data ? Global::GetColorFromSpectralType(data->Spectrum) : glm::vec4(1, 1, 1, 1);
    SetStarBlock(RendererOf(go), so->color, so->scale);
    // The catalogue's stars never move on the sphere: the group draws them without a per-frame
    // cost. The user-named ones come and go and stay renderers of their own.
    if (!isAddStar && catalogueStars) catalogueStars->Add(go->GetComponent<engine::MeshRenderer>());
    Stars.push_back(so);
    return so;
}

// The id travels as text, which InstantiateStar parses back into the uuid.
StarObject* StarManager::InstantiateStarAdd(int id, float raHours, float decDeg, const std::string& name,
                                            const std::string& starDesc, float magnitude, bool isMyStar,
                                            const std::string& constellation) {
    return InstantiateStar(raHours, decDeg, magnitude, name, std::to_string(id), nullptr, true, starDesc,
                           isMyStar, constellation);
}

// Takes over an object the caller supplies instead of copying the template. Its record goes into
// Stars but not StarsAdd, so RemoveAddStars leaves it alone.
StarObject* StarManager::InstantiateStarAdd_Texture(engine::GameObject* obj, int starId, int data_id,
                                                    float raHours, float decDeg, const std::string& name,
                                                    const std::string& starDesc, float magnitude, bool,
                                                    const std::string& constellation, const std::string&) {
    if (!obj) {
        engine::Log::Error("obj is null");
        return nullptr;
    }
    const glm::vec3 position = GetPosByRaDec(raHours, decDeg);
    obj->transform()->SetPosition(position);
    obj->transform()->LookAt(position * 2.0f);
    obj->name = name;
    StarObject* so = NewRecord();
    so->name = name;
    so->trans = obj->transform();
    so->pos = LocalOnSphere(position);
    so->magnitude = magnitude;
    obj->transform()->SetParent(SatellitesParentsTrans.get());
    obj->SetActive(true);
    so->uuid = starId;
    so->dataId = data_id;
    so->starDesc = starDesc;
    so->ra = raHours;
    so->dec = decDeg;
    so->constellationAddStar = constellation;
    so->tipsAddStar = starDesc;
    // The clamp bounds the size: magnitude -5 gives a scale of 1, and 8 gives 1 - 13 * 0.8 / 25 =
    // 0.584. The record keeps the unclamped magnitude.
    const float m = std::clamp(magnitude, -5.0f, 8.0f);
    so->scale = 1.0f + (m + 5.0f) * (0.2f - 1.0f) / 25.0f;
    obj->transform()->SetLocalScale(glm::vec3(so->scale));
    so->fontSize = FontSizeByMagnitude(m);
    so->color = glm::vec4(1);
    SetStarBlock(RendererOf(obj), so->color, so->scale);
    Stars.push_back(so);
    return so;
}

void StarManager::RemoveAddStars() {
    for (StarObject* so : StarsAdd) {
        // The star that LoadMyStar made for the account stays; ForgetMyStar is what removes it.
        if (myStarAdd && so->uuid == myStarAdd->uuid) continue;
        auto it = std::find(Stars.begin(), Stars.end(), so);
        if (it == Stars.end()) continue;
        // Sign and tips go first, while the star's object still exists.
        so->DestroySign();
        so->DestoryTips();
        if (so->trans) engine::DestroyImmediate(so->trans->gameObject());
        Stars.erase(it);
    }
    // The kept star leaves this list too, but stays in Stars and in myStarAdd.
    StarsAdd.clear();
}

void StarManager::LoadMyStar(int starId) {
    if (starId == 0) return;
    // The coroutine outlives this call and the lambda object with it. Its state is therefore
    // passed as parameters, which are copied into the coroutine's frame, where captures would be
    // left dangling.
    auto load = [](StarManager* self, int id, int generation) -> engine::Task<> {
        engine::Log::Debug("LoadMyStar:" + std::to_string(id));
        // Awaited as a named local: GCC 12 destroys a co_await expression's temporaries twice.
        auto started = engine::WaitUntil(
            [self] { return self->hooks.clientInitSucceed && self->hooks.clientInitSucceed(); });
        co_await started;
        if (generation != self->myStarGeneration) co_return;  // logged out meanwhile
        for (StarObject* so : self->StarsAdd) {
            if (so->uuid == id) {
                self->myStar = so;
                engine::Log::Debug("我的星星：" + so->name);
                co_return;
            }
        }
        engine::Log::Debug("没有找到星星：" + std::to_string(id));
        if (!self->hooks.accountStar) co_return;
        const auto info = self->hooks.accountStar();
        if (!info || info->starName.empty()) co_return;
        float mag = 6;
        auto [p, ec] = std::from_chars(info->mag.data(), info->mag.data() + info->mag.size(), mag);
        // from_chars may stop early after writing a value: "4.5m" leaves 4.5 in mag. Anything but
        // a complete number is therefore set back to 6.
        if (ec != std::errc() || p != info->mag.data() + info->mag.size()) mag = 6;
        StarObject* so = self->InstantiateStar(info->ra, info->dec, mag, info->starName, std::to_string(id),
                                               nullptr, true, info->starDesc, false, info->constellation);
        // myStarAdd marks a star made here, which ForgetMyStar destroys. A star found in StarsAdd
        // above is only pointed to by myStar and outlasts the logout.
        self->myStar = so;
        self->myStarAdd = so;
    };
    load(this, starId, myStarGeneration).Forget();
}

void StarManager::ForgetMyStar() {
    // A LoadMyStar still waiting compares this number when it wakes and gives up if it has
    // changed.
    ++myStarGeneration;
    myStar = nullptr;
    StarObject* so = std::exchange(myStarAdd, nullptr);
    if (!so) return;
    // Its page and sign, when it is the star picked last, go with it.
    if (ClickStar::Instance().curStarSign == so) ClickStar::Instance().ResetStateAll();
    // Both lists hold plain pointers and must drop this one before its object goes. The record
    // itself stays in OwnedStars, so the calls below can still use it.
    std::erase(StarsAdd, so);
    if (auto it = std::find(Stars.begin(), Stars.end(), so); it != Stars.end()) Stars.erase(it);
    so->DestroySign();
    so->DestoryTips();
    if (so->trans) engine::DestroyImmediate(so->trans->gameObject());
}

// The last parameter has no effect; the distance from the centre is the one ScenePositionNow
// gives.
glm::vec3 StarManager::GetPosByRaDec(double raHours, double decDeg, float) const {
    return skyscene::ScenePositionNow(raHours, decDeg);
}

// Before Start has found the parent there is no rotation to apply, and the vector comes back
// unchanged.
glm::vec3 StarManager::GetPosByVec(glm::vec3 vec) const {
    return StarsParentsTrans ? StarsParentsTrans->localRotation() * vec : vec;
}

glm::vec3 StarManager::GetStaticVec(glm::vec3 v) const {
    return GetPosByVec(v);
}

// Uses the rotation of the last SetTimeUpdate, not one worked out for this call.
glm::vec3 StarManager::GetCurrentStarPosition(glm::vec3 p) const {
    return glm::vec3(rotationMatrix * glm::vec4(p, 1));
}

// The inverse of GetCurrentStarPosition, valid for a position taken since the last SetTimeUpdate.
glm::vec3 StarManager::GetOriginalStarPosition(glm::vec3 p) const {
    return glm::vec3(glm::inverse(rotationMatrix) * glm::vec4(p, 1));
}

// The inverse rotation takes a scene position into the sphere's frame, where a star's place does
// not change as the sky turns.
glm::vec3 StarManager::LocalOnSphere(glm::vec3 world) const {
    return StarsParentsTrans ? glm::inverse(StarsParentsTrans->rotation()) * world : world;
}

void StarManager::SetTimeUpdate() {
    const float view = SkyLinks::FieldOfView();
    // One quaternion feeds the sphere's transform and the HD stars' matrix, so both layers turn
    // together.
    const glm::quat q = UtilsAstro::EarchQuaternion;
    if (StarsParentsTrans) StarsParentsTrans->SetRotation(q);
    rotationMatrix = glm::mat4_cast(q);
    HdStarManager::Instance().SetMatrix("_RotationMatrix", rotationMatrix);

    // Without the hook the light points straight up, which makes sunDot -1, the value of a Sun at
    // the nadir.
    const glm::vec3 lightForward = hooks.lightForward ? hooks.lightForward() : glm::vec3(0, 1, 0);
    skyfade::Sky sky;
    sky.sunDot = glm::dot(lightForward, glm::vec3(0, -1, 0));
    sky.alpha = StarAlpha(sky.sunDot, view, SkyAtmosphereManager::isMilkyWay);
    if (starMaterial) starMaterial->SetFloat("_Alpha", sky.alpha);
    if (cometMaterial) cometMaterial->SetFloat("_Alpha", sky.alpha);
    // Every other layer applies its own fade from the published one.
    skyfade::Publish(sky);
}

// Gathers the stars that have an HD picture and maps each to the paths of its large and small
// version. The flag is set even when there are none, because InitStarWait waits for it.
void StarManager::InitStarHDState() {
    for (StarObject* so : Stars) {
        if (!so->hasHdTex) continue;
        StarsHD.push_back(so);
        m_HD[so] = "StarPicBlackBG/" + so->hdTexName;
        m_LD[so] = "StarPicBlackBGSmall/" + so->hdTexName;
    }
    InitStarHDStateFinish = true;
}

void StarManager::InitHipStar() {
    if (!HdStarDataReader::ReadData(0)) {
        engine::Log::Error("HD stars: the catalogue could not be read; the sky goes on without them");
        return;
    }
    const HdStarTriple triple = HdStarManager::Instance().CalculateStarPositions(
        HdStarDataReader::ra_dec, HdStarDataReader::list_apparentMagnitude, HdStarDataReader::list_bv);
    C_StarPositionCalculator::Instance().Start(triple);
    HdStarDataReader::list_position = triple.positions;
    HdStarDataReader::SetPosition();
    // The lists are released last, since CalculateStarPositions reads them and list_position was
    // filled just above.
    HdStarDataReader::ReleaseLists();
}

// Puts a star with one of the listed names into the list all StarObjects share. The name must
// match exactly, and a star already there is not added twice.
void StarManager::AddLightingStar(StarObject* obj) {
    static const char* const kNames[] = {"北极星", "天狼星", "织女星", "参宿七", "心宿一"};
    for (const char* n : kNames) {
        if (obj->name != n) continue;
        if (std::find(StarObject::starList.begin(), StarObject::starList.end(), obj) ==
            StarObject::starList.end())
            StarObject::starList.push_back(obj);
        return;
    }
}

engine::Transform* StarManager::GetPolaris() const {
    return polaris ? polaris->transform() : nullptr;
}

// A step whose flag does not come within the limit is logged and the chain goes on (a step that
// can never finish must not stall the rest); one whose source already failed ends the wait at once.
engine::Task<> StarManager::WaitStep(const bool& flag, double limitSeconds, const char* what,
                                     std::function<std::string()> failure) {
    // The flag is a reference that is read again at each check, so it must outlive the wait; the
    // callers pass members. The failure function is a copy held in the coroutine's frame.
    const double start = engine::Time::realtimeSinceStartup();
    const auto why = [&failure] { return failure ? failure() : std::string(); };
    auto wait = engine::WaitUntil([&flag, &why, start, limitSeconds] {
        return flag || !why().empty() || engine::Time::realtimeSinceStartup() - start > limitSeconds;
    });
    co_await wait;
    // The flag is looked at before the reason, so a step that did finish is never logged as
    // failed.
    if (flag) co_return;
    if (const std::string reason = why(); !reason.empty())
        engine::Log::Warning(fmt::format("{}: not loaded ({}), the start-up chain goes on", what, reason));
    else
        engine::Log::Warning(
            fmt::format("{}: not finished after {:.0f} s, the start-up chain goes on", what, limitSeconds));
}

// Runs the start-up steps strictly one after another, starting each one just before the wait for
// its flag. The order is HD catalogue, HD picture state, small pictures, user-named stars,
// satellites.
engine::Task<> StarManager::InitStarWait() {
    const double start = engine::Time::realtimeSinceStartup();
    const auto failure = [this] { return hooks.settingsFailure ? hooks.settingsFailure() : std::string(); };
    // The GPU check gets about three seconds. A missing hook, a settings failure or no answer in
    // time leaves the state at 0.
    co_await engine::WaitUntil([this, start, &failure] {
        return (hooks.gpuState && hooks.gpuState() > 0) || !failure().empty() ||
               engine::Time::realtimeSinceStartup() - start > 3.0;
    });
    const int state = hooks.gpuState ? hooks.gpuState() : 0;
    if (state == 0 && !failure().empty())
        engine::Log::Warning("System settings unavailable (" + failure() +
                             "): the device is taken as not blocked");
    // State 2 alone skips the HD catalogue, so an unknown state of 0 still loads it.
    if (state != 2) InitHipStar();
    engine::Log::Debug("GPU检测状态：" + std::to_string(state));

    InitStarHDState();
    // InitStarHDState has already set its flag, so this wait passes at its first check.
    auto hdState = WaitStep(InitStarHDStateFinish, stepLimitSeconds, "HD picture state");
    co_await hdState;
    engine::Log::Debug("初始化HD状态-完成");

    SunSystemManager::Instance().ChangeLD();
    auto small = WaitStep(ChangeLDFinish, stepLimitSeconds, "Small pictures");
    co_await small;
    engine::Log::Debug("设置为低清-完成");

    // With no source nothing would be started, so the wait is skipped too instead of running to
    // its limit.
    if (hooks.fetchUserStars) {
        hooks.fetchUserStars();
        auto userStars = WaitStep(UserStarFinish, stepLimitSeconds, "User-named stars");
        co_await userStars;
    } else {
        engine::Log::Warning("User-named stars: no source for them in this run; skipped");
    }
    engine::Log::Debug("初始化用户星星-完成");

    if (hooks.initSatellites) {
        hooks.initSatellites();
        // The failure hook lets a satellite load that has already failed end this wait at once,
        // not after stepLimitSeconds.
        auto wait = WaitStep(SatelliteInitFinish, stepLimitSeconds, "Satellites", hooks.satellitesFailure);
        co_await wait;
    } else {
        engine::Log::Warning("Satellites: no satellite layer in this run; skipped");
    }
    engine::Log::Debug("初始化人造卫星-完成");
    // Says that the chain has run to its end, not that each step succeeded: skipped and timed-out
    // steps lead here as well.
    chainFinished = true;
}
