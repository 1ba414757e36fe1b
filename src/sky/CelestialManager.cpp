/*
 * Turns the sections of an ini file into star-like scene objects and keeps their places in step
 * with the sky time. Init computes a section's place, builds its object through GetStarPrefab and
 * InstantiateStar, and hooks FollowSkyTime to the per-frame event, which repeats the placement
 * through Place. The records belong to owned_; StarManager::Stars, bodies_ and moonObjects hold
 * plain pointers to them, so a record must outlive its entries there. Renderers with a picture are
 * listed apart, for the fade and the material switches.
 */
#include "sky/CelestialManager.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/base/Global.h"
#include "astro/CelestialCoordinates.h"
#include "astro/UtilsAstro.h"
#include "data/CelestialIniParser.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "sky/SkyClock.h"
#include "sky/SkyFade.h"
#include "sky/SkyScene.h"
#include "sky/StarManager.h"
#include "sky/SunSystemManager.h"

namespace {
engine::MeshRenderer* RendererOf(engine::GameObject* go) {
    return go ? go->GetComponentInChildren<engine::MeshRenderer>(true) : nullptr;
}
}  // namespace

// Moons and sections without a picture get a plain prefab: the comet one for comets, or the star
// one when no comet prefab is set. On a missing picture the name is still returned beside the null
// object, which InstantiateStar then refuses.
std::pair<engine::GameObject*, std::string> CelestialManager::GetStarPrefab(const CelestialObject& co) {
    const std::string texMap = co.GetString("tex_map", "");
    const std::string type = co.GetString("type", "");
    auto& stars = StarManager::Instance();
    if (texMap.empty() || type == "moon") {
        engine::MeshRenderer* prefab =
            type == "comet" && stars.cometPrefab ? stars.cometPrefab.get() : stars.starPrefab.get();
        if (!prefab) return {nullptr, ""};
        return {engine::Instantiate(prefab->gameObject()), ""};
    }
    // Cuts at the first dot, not the last: "a.b.png" becomes "a". A name without a dot stays
    // whole, since find gives npos.
    const std::string picture = texMap.substr(0, texMap.find('.'));
    auto* tex = engine::Resources::FindFile("StarPicBlackBG/" + picture, {".png", ".jpg"})
                    ? engine::Resources::Load<engine::Texture2D>("StarPicBlackBG/" + picture)
                    : nullptr;
    if (!tex) {
        engine::Log::Error("tex_map not found: " + texMap);
        return {nullptr, picture};
    }
    engine::GameObject* prefab = skyscene::LoadTemplate("Models/Star5_Pic_BlackBG");
    if (!prefab) return {nullptr, picture};
    engine::GameObject* go = engine::Instantiate(prefab);
    if (auto* r = RendererOf(go)) {
        r->material()->SetTexture("_MainTex", tex);
        // The pictures follow the sky's fade from the first one on.
        if (fadeId_ == 0)
            fadeId_ = skyfade::Add([](const skyfade::Sky& s) { Instance().SetBlackBGAlpha(s.alpha); });
        blackBG_meshRenderers.push_back(r);
    }
    return {go, picture};
}

// Magnitude used for the size alone. Moons count as 12 whatever their own value; the rest are held
// to -5..8, so 15 becomes 8.
float CelestialManager::SizeMagnitude(const std::string& starType, float magnitude) {
    return starType == "moon" ? 12.0f : std::clamp(magnitude, -5.0f, 8.0f);
}

StarObject* CelestialManager::InstantiateStar(const std::string& hdTexName, glm::vec3 pos, float _magnitude,
                                              const std::string& _starType, const std::string& _name,
                                              const std::string& _desc_test, int _desc_id,
                                              engine::GameObject* obj, int uuid,
                                              const CelestialObject* celestialObject) {
    if (!obj) {
        engine::Log::Error("obj is null");
        return nullptr;
    }
    auto& stars = StarManager::Instance();
    // The world place is set before the parent. Looking at a point twice as far along the same ray
    // turns the object away from the origin.
    obj->transform()->SetPosition(pos);
    obj->transform()->LookAt(pos * 2.0f);
    obj->name = _name;
    // Records are allocated one by one, so the pointers handed out stay valid when owned_ grows.
    owned_.push_back(std::make_unique<StarObject>());
    StarObject* so = owned_.back().get();
    so->name = _name;
    so->trans = obj->transform();
    so->starType = _starType;
    // Stored with 5 added, while the sizes below start from the unshifted value: for 3 the record
    // holds 8, but the font size comes from 3.
    so->magnitude = _magnitude + 5.0f;
    if (_name == "Calypso" || _name == "Dione" || _name == "Enceladus")
        engine::Log::Debug(
            fmt::format("Name: {0}, Position: x={1}, y={2}, z={3}", _name, pos.x, pos.y, pos.z));
    if (stars.StarsParentsTrans2) obj->transform()->SetParent(stars.StarsParentsTrans2.get());
    // Read after the parenting, so pos is relative to the parent; Place refreshes it the same way.
    so->pos = obj->transform()->localPosition();
    obj->SetActive(true);
    so->hdTexName = hdTexName;
    so->hasHdTex = !hdTexName.empty();
    so->uuid = uuid;
    so->alias.clear();
    so->dataId = _desc_id;
    so->tipsAddStar = _desc_test;

    const float m = SizeMagnitude(_starType, _magnitude);
    so->scale = Global::Remap(m, -5, 20, 1, 0.2f);
    obj->transform()->SetLocalScale(glm::vec3(so->scale));
    // Runs from 80 at magnitude -5 down to 59 at 8 (80 - 40 * 13/25 = 59.2); a moon's 12 gives
    // 52.8, so 53.
    so->fontSize = engine::Mathf::RoundToEven(80.0f - 40.0f * std::min((m + 5.0f) / 25.0f, 1.0f));
    so->color = glm::vec4(1);
    if (auto* r = RendererOf(obj)) {
        engine::MaterialPropertyBlock block;
        block.SetColor("_Color", so->color);
        block.SetFloat("_Size", so->scale);
        r->SetPropertyBlock(block);
    }
    stars.Stars.push_back(so);
    // Only moons keep the section pointer. It is not a copy, so the caller's section must live as
    // long as the record uses it; Init passes null.
    if (_starType == "moon") {
        moonObjects.push_back(so);
        so->celestialObject = celestialObject;
    }
    return so;
}

bool CelestialManager::BodyPosition(const CelestialObject& co, DateTime utc, glm::vec3& scenePos,
                                    PlanetPosData& data) {
    const double lon = UtilsAstro::m_Longitude, lat = UtilsAstro::m_Latitude;
    glm::vec3 h;
    if (co.GetString("type", "") == "comet")
        h = CelestialCoordinates::CalculateCometPosition(
            lon, lat, co.GetDouble("orbit_PericenterDistance", 0), co.GetDouble("orbit_Eccentricity", 0),
            co.GetDouble("orbit_Inclination", 0), co.GetDouble("orbit_AscendingNode", 0),
            co.GetDouble("orbit_ArgOfPericenter", 0), co.GetDouble("orbit_TimeAtPericenter", 0), utc, data);
    else
        h = CelestialCoordinates::CalculateAsteroidPosition(
            lon, lat, co.GetDouble("orbit_SemiMajorAxis", 0), co.GetDouble("orbit_Eccentricity", 0),
            co.GetDouble("orbit_Inclination", 0), co.GetDouble("orbit_AscendingNode", 0),
            co.GetDouble("orbit_ArgOfPericenter", 0), co.GetDouble("orbit_MeanAnomaly", 0),
            co.GetDouble("orbit_Epoch", 0), utc, data);
    // Only x and y go into the scene position, so only they are tested. On false scenePos is left
    // unwritten, and callers must not read it.
    if (!std::isfinite(h.x) || !std::isfinite(h.y)) return false;
    scenePos = SunSystemManager::GetPlanetsGamePositionFromAltAz(h.x, h.y);
    return true;
}

void CelestialManager::Init() {
    // One sky time (not the wall clock less a fixed zone).
    const DateTime utc = UtilsAstro::SkyTime();
    bodies_.clear();
    moonObjects.clear();
    blackBG_meshRenderers.clear();
    for (const CelestialObject& co : CelestialIniParser::Parse("ssystem_minor.ini")) {
        const std::string name = co.GetString("name", "");
        const std::string type = co.GetString("type", "");
        if (name.empty() || type == "interstellar object" || name == "Tesla Roadster (Starman)") continue;
        const int id = co.GetInt("id", 0);
        const std::string desc = co.GetString("desc_test", "");
        const int descId = co.GetInt("desc_id", 0);
        glm::vec3 pos(0);
        PlanetPosData data;
        // Tested before the object is made, so a body without a place leaves nothing behind in the
        // scene.
        if (!BodyPosition(co, utc, pos, data)) {
            engine::Log::Warning("Minor body " + name + ": its orbit gives no place; left out");
            continue;
        }
        auto [obj, picture] = GetStarPrefab(co);
        StarObject* so = InstantiateStar(picture, pos, co.GetFloat("absolute_magnitude", 0), type, name, desc,
                                         descId, obj, id, nullptr);
        // The section is copied because Place computes the orbit from it again in later rounds. A
        // null record, from a missing picture or prefab, is dropped.
        if (so) bodies_.push_back({so, co});
    }
    placedAt = utc;
    // A cursor at the end means idle: everything was just placed, so the next round waits for
    // kReplaceMinutes.
    cursor_ = bodies_.size();
    if (mainUpdateId_ == 0)
        mainUpdateId_ = SkyClock::MainUpdate.Add([] { CelestialManager::Instance().FollowSkyTime(); });
}

void CelestialManager::Place(Body& b, DateTime utc) {
    if (!b.record || !b.record->trans) return;
    glm::vec3 pos;
    PlanetPosData data;
    // When the orbit gives no place for this time, the body stays where it was last put.
    if (!BodyPosition(b.section, utc, pos, data)) return;
    engine::Transform* t = b.record->trans.get();
    t->SetPosition(pos);
    t->LookAt(pos * 2.0f);
    b.record->pos = t->localPosition();
}

// A running round is finished before the elapsed time is looked at again, so a jump in the middle
// of one is noticed only after its last body.
void CelestialManager::FollowSkyTime() {
    const DateTime now = UtilsAstro::SkyTime();
    if (cursor_ >= bodies_.size()) {
        // The absolute value lets a sky time that moves backwards start a round too.
        const double since = std::abs((now - placedAt).TotalMinutes());
        if (since < kReplaceMinutes) return;
        placedAt = now;
        cursor_ = 0;
        // A jump of the sky time (time travel) re-places everything at once; slow drift a
        // few bodies a frame.
        if (since > 24 * 60) {
            // Exactly 24 hours still goes the gradual way; 25 hours (1500 minutes against 1440)
            // comes here. The cursor then moves to the end, or the same bodies would be placed
            // again over the next frames.
            for (Body& b : bodies_) Place(b, now);
            cursor_ = bodies_.size();
            return;
        }
    }
    // With 100 bodies a round takes three calls: 48, 48 and 4. The call that starts a round also
    // places its first batch.
    const size_t end = std::min(bodies_.size(), cursor_ + kBodiesPerFrame);
    for (; cursor_ < end; ++cursor_) Place(bodies_[cursor_], now);
}

// Runs from the fade callback that GetStarPrefab registers. The listed references can be empty, so
// this and the two switches below skip such entries.
void CelestialManager::SetBlackBGAlpha(float alpha) {
    for (auto& r : blackBG_meshRenderers)
        if (r) r->material()->SetFloat("_Alpha", alpha);
}

void CelestialManager::SetStarYCheck(bool bIsEnable) {
    for (auto& r : blackBG_meshRenderers)
        if (r) r->material()->SetFloat("_EnableYCheck", bIsEnable ? 1.0f : 0.0f);
}

void CelestialManager::SetBlueMask(float v) {
    for (auto& r : blackBG_meshRenderers)
        if (r) r->material()->SetFloat("_BlueMask", v);
}
