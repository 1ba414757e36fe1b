/*
 * Places the Sun, Moon and planets on a sphere around the observer and keeps their materials in
 * step with sky time, the sky fade and the field of view. Start builds the masks, light, maps and
 * bodies, then subscribes two callbacks: the time step, which moves the bodies, and the fade,
 * which drives the blends. PlaceBodies works in two passes, because the planets' lighting needs
 * the Sun's new position. Surface maps arrive late: ChangeHD or ChangeLD picks a set, a body asks
 * for its map once it is drawn large, and the upload listener then binds it. The scene observer
 * stands at the origin.
 */
#include "sky/SunSystemManager.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/base/AppEntry.h"
#include "app/base/Global.h"
#include "astro/CelestialCoordinates.h"
#include "astro/UtilsAstro.h"
#include "data/GameTables.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureStreamer.h"
#include "sky/MoonPhaseManager.h"
#include "sky/SkyAtmosphereManager.h"
#include "sky/SkyDome.h"
#include "sky/SkyFade.h"
#include "sky/SkyMath.h"
#include "sky/SkyScene.h"
#include "sky/StarManager.h"

// Indexed by the PlanetName value, so the order must match the enum. Each name is also the key of
// the body's row in the solar-system table and the file name of its maps under starTexSmall and
// starTex, so changing one breaks both lookups.
const std::array<const char*, SunSystemManager::kBodyCount> SunSystemManager::names_ch = {
    "日", "水星", "金星", "火星", "木星", "土星", "天王星", "海王星", "冥王星", "月"};
// Same index order; only the first and last entries, the Sun and the Moon, are nonzero.
const std::array<float, SunSystemManager::kBodyCount> SunSystemManager::clickRect = {
    2.3e-5f, 0, 0, 0, 0, 0, 0, 0, 0, 2.3e-5f};
// Half the field of view, in degrees, at which UpdatePlanetTexture brings a body's alpha to 1. It
// falls to 0 at this value divided by 1.2.
const std::array<float, SunSystemManager::kBodyCount> SunSystemManager::alpha_fov = {
    0.7f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.7f};

namespace {
int Index(PlanetName n) {
    return static_cast<int>(n);
}

engine::MeshRenderer* RendererOf(const engine::GameObject* go) {
    return go ? go->GetComponentInChildren<engine::MeshRenderer>(true) : nullptr;
}

// The body's own mesh copy with bounds a hundred times the shared mesh's about the same
// centre (two unindexed corner points), so a far body is not culled while its sprite shows.
void WidenBounds(engine::GameObject* go) {
    auto* filter = go->GetComponentInChildren<engine::MeshFilter>(true);
    // A body without a mesh, such as the bare object made when its template is absent, is left as
    // it is.
    if (!filter || !filter->sharedMesh()) return;
    const engine::Mesh* shared = filter->sharedMesh();
    const engine::Bounds b = shared->bounds();
    auto* mesh = engine::NewObject<engine::Mesh>(*shared);
    std::vector<glm::vec3> v = shared->vertices();
    // The floor of 0.5 gives flat meshes depth too: a quad with extents (0.5, 0.5, 0) gets corners
    // 50 units out on every axis, where plain scaling would leave z at 0.
    const glm::vec3 e = glm::max(b.extents, glm::vec3(0.5f)) * 100.0f;
    v.push_back(b.center - e);
    v.push_back(b.center + e);
    mesh->SetVertices(std::move(v));
    // Each attribute the mesh has grows by the same two entries, so its array stays as long as the
    // vertex array. Absent attributes stay absent.
    if (!shared->uv().empty()) {
        auto uv = shared->uv();
        uv.resize(uv.size() + 2, glm::vec2(0));
        mesh->SetUVs(std::move(uv));
    }
    if (!shared->normals().empty()) {
        auto n = shared->normals();
        n.resize(n.size() + 2, glm::vec3(0, 0, -1));
        mesh->SetNormals(std::move(n));
    }
    if (!shared->colors().empty()) {
        auto c = shared->colors();
        c.resize(c.size() + 2, glm::vec4(1));
        mesh->SetColors(std::move(c));
    }
    // The indices are copied unchanged, so the two corner points count for the bounds but belong
    // to no triangle and are never drawn.
    mesh->SetIndices(shared->indices(), shared->topology());
    mesh->RecalculateBounds();
    filter->SetSharedMesh(mesh);
}

engine::Texture* LoadPicture(const std::string& path) {
    // Null when no file with one of these extensions exists; ApplyStarPictures logs that case.
    if (!engine::Resources::FindFile(path, {".png", ".jpg", ".jpeg"})) return nullptr;
    return engine::Resources::Load<engine::Texture2D>(path);
}

// Planet maps are decoded when a body is first drawn large.
engine::Texture2D* LoadPlanetPicture(const std::string& path) {
    return engine::TextureStreamer::Load(path);
}
}  // namespace

// Alpha is 1 in the middle and falls linearly to 0 at the rim, where r is the distance from the
// centre as a fraction of the radius. For size 128 and softness 0.25 the fade starts at r = 0.75,
// 48 pixels from the centre, and ends at 64.
engine::Texture2D* MakeCircleMask(int size, float softness, const char* name) {
    auto* tex = engine::NewObject<engine::Texture2D>(size, size);
    tex->name = name;
    const float c = (size - 1) * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float r = std::hypot(x - c, y - c) / (size * 0.5f);
            // The fade is at least 1.5 / size of the radius wide, about 0.012 for 128 pixels. This
            // also keeps the division below from hitting zero when softness is 0.
            const float edge = std::max(softness, 1.5f / size);
            const float a = std::clamp((1.0f - r) / edge, 0.0f, 1.0f);
            tex->SetPixel(x, y, glm::vec4(1, 1, 1, a));
        }
    tex->Apply();
    return tex;
}

glm::vec3 SunSystemManager::GetPlanetsGamePositionFromAltAz(double altDeg, double azDeg) {
    return skymath::AltAzToScene(altDeg, azDeg, Global::SphereRadius + kBodyDistanceOffset);
}

glm::vec3 SunSystemManager::BodyHorizontal(PlanetName name, DateTime utc, PlanetPosData& data) {
    const double lon = UtilsAstro::m_Longitude, lat = UtilsAstro::m_Latitude;
    if (name == PlanetName::MOON)
        return CelestialCoordinates::CalculateHorizontalCoordinatesMoon(lon, lat, utc, data);
    return CelestialCoordinates::CalculateHorizontalCoordinatesPlanets(lon, lat, name, utc, data);
}

// Solves the triangle Sun-planet-observer. The elongation comes from the two sky directions, the
// law of cosines gives the Sun-planet distance r, and a second use of it gives the phase angle at
// the planet. With both distances 1 and an elongation of 90 degrees, r is 1.414 and cosA 0.707, a
// phase angle of 45 degrees. Neither position may be the origin, and planetDistAu must not be 0.
glm::vec3 SunSystemManager::PlanetLightDirection(glm::vec3 planetPos, glm::vec3 sunPos, double planetDistAu,
                                                 double sunDistAu) {
    const glm::dvec3 toViewer = glm::normalize(-glm::dvec3(planetPos));
    const glm::dvec3 toSunSky = glm::dvec3(sunPos) - glm::dvec3(planetPos);
    const double cosE = glm::dot(glm::normalize(glm::dvec3(planetPos)), glm::normalize(glm::dvec3(sunPos)));
    const double R = sunDistAu, D = planetDistAu;
    // The floor keeps r above zero, as it divides the next line.
    const double r = std::sqrt(std::max(R * R + D * D - 2 * R * D * cosE, 1e-12));
    // Rounding can push the quotient just past 1, which would make the square root below NaN.
    const double cosA = std::clamp((r * r + D * D - R * R) / (2 * r * D), -1.0, 1.0);
    // What is left of the direction to the Sun once the part along the line of sight is removed:
    // the side of the disc that faces the Sun on the sky.
    glm::dvec3 side = toSunSky - toViewer * glm::dot(toSunSky, toViewer);
    const double len = glm::length(side);
    // With the Sun exactly in line with the planet no side is defined, so an arbitrary up vector
    // stands in for it.
    side = len > 1e-9 ? side / len : glm::dvec3(0, 1, 0);
    return glm::vec3(side * std::sqrt(1 - cosA * cosA) + toViewer * cosA);
}

PlanetObject* SunSystemManager::Find(PlanetName name) const {
    for (PlanetObject* po : planets)
        if (po->name == name) return po;
    return nullptr;
}

// The hook wins, then the main camera; 50 degrees is used when neither exists, so the blends work
// without a camera.
float SunSystemManager::CurrentFov() const {
    if (fieldOfView) return fieldOfView();
    if (engine::Camera* cam = Global::GetCamera()) return cam->fieldOfView;
    return 50.0f;
}

engine::Material* SunSystemManager::MaterialOf(const PlanetObject* po) const {
    if (!po || !po->gameObject) return nullptr;
    auto* r = RendererOf(po->gameObject.get());
    return r ? r->sharedMaterial() : nullptr;
}

// Can run again: old bodies are destroyed and their records dropped before new ones are made. The
// order matters. The masks must exist before SetMoonSoft, and the atmosphere renderer and light
// before PlaceBodies, which writes to both.
void SunSystemManager::Start() {
    circle128 = MakeCircleMask(128, kSharpMask, "circle128");
    circle128_soft = MakeCircleMask(128, kSoftMask, "circle128_soft");

    SkyAtmosphereManager& sky = SkyAtmosphereManager::Instance();
    sky.Start();
    _renderer = engine::Ref<engine::Renderer>(sky.Atmosphere.get());

    LoadTextureInit();

    if (AppEntry::Alive() && AppEntry::Current->DirectLight) DirectLight = AppEntry::Current->DirectLight;
    if (!DirectLight) DirectLight = skyscene::FindOrCreate("DirectLight");
    planetsParent = skyscene::FindOrCreate("Planets");

    // The star field reads the Sun's light; hand it over unless someone already did.
    auto& starHooks = StarManager::Instance().hooks;
    // The lambda looks the light up at each call, so replacing DirectLight later needs no new
    // hook. Without a light it answers straight up.
    if (!starHooks.lightForward)
        starHooks.lightForward = [] {
            auto& self = SunSystemManager::Instance();
            return self.DirectLight ? self.DirectLight->transform()->forward() : glm::vec3(0, 1, 0);
        };

    if (showLabelDialog) showLabelDialog();

    for (PlanetObject* old : planets)
        if (old->gameObject) engine::Destroy(old->gameObject.get());
    // planets and moon point into owned_, so all three are reset together; keeping one would leave
    // dangling pointers.
    planets.clear();
    owned_.clear();
    moon = nullptr;
    for (int i = 0; i < kBodyCount; ++i) {
        const auto name = static_cast<PlanetName>(i);
        engine::GameObject* prefab =
            skyscene::LoadTemplate(fmt::format("Models/Planet/{}", PlanetNameToString(name)));
        InstantiatePlanet(prefab, name);
    }
    // Only now does the Moon's material exist; earlier this call would do nothing.
    SetMoonSoft(false);

    // The fade callback is added once and kept over restarts, while the time handler below is
    // removed and added anew. Either way a second Start leaves one subscription of each.
    if (fadeId_ == 0) fadeId_ = skyfade::Add([](const skyfade::Sky& s) { Instance().ApplySkyFade(s); });
    if (timeHandler_) Global::TimeUpdate.Remove(static_cast<uint64_t>(timeHandler_));
    timeHandler_ = static_cast<int>(
        Global::TimeUpdate.Add([](DateTime t) { SunSystemManager::Instance().TimeUpdate(t); }));
    PlaceBodies(UtilsAstro::SkyTime());
    // No real minute equals -1, so the TimeUpdate below takes the full moon phase branch at once.
    lastMoonMinute_ = -1;
    TimeUpdate(DateTime{});
}

void SunSystemManager::LoadTextureInit() {
    m_HD.clear();
    m_LD.clear();
    wantedPictures_.clear();
    // The previous listener goes first, so repeated calls never stack listeners.
    engine::TextureStreamer::RemoveUploadListener(uploadListener_);
    // Each finished upload rebinds all bodies, which is how a map requested earlier reaches its
    // material.
    uploadListener_ = engine::TextureStreamer::AddUploadListener(
        [](engine::Texture2D&) { SunSystemManager::Instance().BindPlanetPictures(); });
    std::vector<std::string> missing;
    for (int i = 0; i < kBodyCount; ++i) {
        const auto name = static_cast<PlanetName>(i);
        const std::string small = std::string("starTexSmall/") + names_ch[i];
        const std::string large = std::string("starTex/") + names_ch[i];
        if (engine::Texture2D* t = LoadPlanetPicture(small))
            m_LD[name] = t;
        else
            missing.push_back(small);
        if (engine::Texture2D* t = LoadPlanetPicture(large))
            m_HD[name] = t;
        else
            missing.push_back(large);
    }
    // Logged once per run of the manager, however often the maps are loaded again.
    if (!missing.empty() && !missingPicturesLogged_) {
        missingPicturesLogged_ = true;
        std::string list;
        for (const auto& m : missing) list += (list.empty() ? "" : ", ") + m;
        engine::Log::Warning(
            fmt::format("Planet pictures missing ({}); those bodies are drawn as shaded discs", list));
    }
}

PlanetObject* SunSystemManager::InstantiatePlanet(engine::GameObject* prefab, PlanetName name) {
    PlanetPosData data;
    // One sky time: created where the star sphere says it is now, not at the wall clock.
    const glm::vec3 h = BodyHorizontal(name, UtilsAstro::SkyTime(), data);
    const glm::vec3 pos = GetPlanetsGamePositionFromAltAz(h.x, h.y);

    // Without a template the body is an empty object that still has a position and a record; the
    // material code skips it because it finds no renderer.
    engine::GameObject* go = prefab ? engine::Instantiate(prefab, pos, glm::quat(1, 0, 0, 0))
                                    : engine::GameObject::Create(PlanetNameToString(name));
    if (!prefab) go->transform()->SetPosition(pos);
    WidenBounds(go);
    go->name = PlanetNameToString(name);
    if (auto* r = RendererOf(go)) r->material();  // each body writes its own material

    // Each record sits in its own heap allocation, so the raw pointers in planets and moon stay
    // valid when owned_ grows.
    owned_.push_back(std::make_unique<PlanetObject>());
    PlanetObject* po = owned_.back().get();
    po->gameObject = go;
    po->name = name;
    po->name_ch = names_ch[Index(name)];
    po->data = data;
    po->isShowSign = false;
    po->clickRect = clickRect[Index(name)];
    if (planetsParent) go->transform()->SetParent(planetsParent->transform());

    // The row is found by the Chinese name. Without one, the tips, alias and ids keep their
    // defaults and the body is still placed.
    if (auto row = Game::DataSunSystemManager::Instance().GetDataByName(po->name_ch)) {
        po->planetTips = row->Tips;
        po->alias = row->ALIAS;
        po->dataId = row->DATAID;
        po->uuid = row->Uuid;
    } else {
        engine::Log::ErrorOnce("Solar-system table has no row for " + po->name_ch);
    }
    planets.push_back(po);
    if (name == PlanetName::MOON) moon = po;

    // Called last, so the label hook sees a record whose name, position data and table fields are
    // filled in.
    if (addLabel) addLabel(po);
    return po;
}

void SunSystemManager::TimeUpdate(DateTime dateTime) {
    // The panel's local time and the observer frame's sky time are the same moment; the sky
    // time is taken so that bodies and stars never disagree (also while StarInfoMode steps).
    const DateTime sky = UtilsAstro::SkyTime();
    PlaceBodies(sky);
    // The phase changes slowly: new each minute of sky time; the lit side follows every frame.
    const int64_t minute = sky.Ticks / TimeSpan::TicksPerMinute;
    if (minute != lastMoonMinute_) {
        lastMoonMinute_ = minute;
        MoonPhaseManager::Instance().UpdateMoonPhase(dateTime);
    } else {
        MoonPhaseManager::Instance().UpdateMoonAngle();
    }
}

void SunSystemManager::PlaceBodies(DateTime utc) {
    for (PlanetObject* po : planets) {
        if (!po->gameObject) continue;
        PlanetPosData data;
        const glm::vec3 h = BodyHorizontal(po->name, utc, data);
        const glm::vec3 pos = GetPlanetsGamePositionFromAltAz(h.x, h.y);
        engine::Transform* t = po->gameObject->transform();
        t->SetPosition(pos);
        // Aims at a point twice as far out on the same ray, so the front faces away from the
        // observer at the origin.
        t->LookAt(pos * 2.0f);
        po->data = data;
        if (po->name == PlanetName::MOON) {
            moonPosition = pos;
            moonMR = RendererOf(po->gameObject.get());
        } else if (po->name == PlanetName::SUN) {
            sunPosition = pos;
            if (DirectLight) {
                engine::Transform* light = DirectLight->transform();
                // The light stands a little way towards the Sun and looks at the origin, so its
                // forward runs from the Sun to the observer. The atmosphere shader gets the
                // opposite, the direction towards the Sun.
                light->SetPosition(pos * 0.001f);
                light->LookAt(glm::vec3(0));
                if (_renderer && _renderer->sharedMaterial())
                    _renderer->sharedMaterial()->SetVector("_CustomLightDirection",
                                                           glm::vec4(-light->forward(), 0));
            }
        }
    }
    // Planets are lit as seen from here: the Sun's side on the sky and the true phase angle
    // (Sun-planet-observer) from the distances, not the scene's sphere geometry.
    const PlanetObject* sunPo = Find(PlanetName::SUN);
    // Without a Sun body 1 AU is assumed, the mean Earth-Sun distance.
    const double sunDist = sunPo ? sunPo->data.distance : 1.0;
    // Planets' axes stand near the ecliptic's pole (RA 18 h, Dec +66.56): their maps are upright to it.
    const glm::vec3 pole = glm::normalize(skyscene::ScenePositionNow(18.0, 66.56));
    // A second loop, so every planet is lit from the Sun position of this step whatever the order
    // of the list. The Sun and the Moon are left out. MaterialOf is null for a destroyed object,
    // which makes the transform access below valid.
    for (PlanetObject* po : planets) {
        if (po->name == PlanetName::SUN || po->name == PlanetName::MOON) continue;
        engine::Material* m = MaterialOf(po);
        if (!m) continue;
        const glm::vec3 pos = po->gameObject->transform()->position();
        m->SetVector("_SunDirection",
                     glm::vec4(PlanetLightDirection(pos, sunPosition, po->data.distance, sunDist), 0));
        m->SetVector("_PoleDirection", glm::vec4(pole, 0));
    }
    // Comes after the loops, when sunPosition holds the new place.
    SkyAtmosphereManager::Instance().SunMoved(sunPosition);
}

void SunSystemManager::ApplySkyFade(const skyfade::Sky& sky) {
    const bool arVisible = arCameraVisible && arCameraVisible();
    for (PlanetObject* po : planets) {
        if (!po || !po->gameObject) continue;
        auto* r = po->gameObject->GetComponentInChildren<engine::Renderer>(true);
        if (!r || !r->sharedMaterial()) continue;
        r->sharedMaterial()->SetVector("_WorldPosition",
                                       glm::vec4(po->gameObject->transform()->position(), 0));
        // While the AR camera is shown the Moon keeps the blend it last had.
        if (po->name == PlanetName::MOON && !arVisible)
            r->sharedMaterial()->SetFloat("_BackgroundBlend", 1 - sky.alpha);
    }
    // Set before UpdatePlanetTexture, which uses it as the lower limit for the Sun's and the
    // Moon's blend.
    sunLerpMin = sky.alpha;
    UpdatePlanetTexture();
}

void SunSystemManager::UpdatePlanetTexture() {
    const float fov = CurrentFov();
    // 1 at a field of view of 5 degrees, 0 at 10, so 7.5 gives 0.5. Wider fields give negative
    // values: 50 degrees gives -8.
    const float r = Global::Remap(fov, 5, 10, 1, 0);
    for (PlanetObject* po : planets) {
        const bool sunOrMoon = po->name == PlanetName::SUN || po->name == PlanetName::MOON;
        if (engine::Material* m = MaterialOf(po)) {
            // Planets are clamped to 0..1 and show no map from 10 degrees up. The Sun and the Moon
            // never drop below sunLerpMin, so their maps can show at wide fields as well.
            const float lerp =
                sunOrMoon ? (r < sunLerpMin ? sunLerpMin : std::min(r, 1.0f)) : std::clamp(r, 0.0f, 1.0f);
            m->SetFloat("_Lerp", lerp);
            m->SetFloat("_Alpha", 1.0f);
            // Drawn large, the map shows: load it now.
            if (auto it = wantedPictures_.find(po->name);
                lerp > 0 && it != wantedPictures_.end() && it->second)
                it->second->Request();
        }
        const float f = alpha_fov[Index(po->name)];
        // Compares half the field of view with the body's limit. For a planet (0.1) alpha is 0 up
        // to a half field of 0.083 degrees and 1 from 0.1; for the Sun and the Moon (0.7) the fade
        // runs from 0.583 to 0.7.
        po->alpha = std::clamp(Global::Remap(fov * 0.5f, f / 1.2f, f, 0, 1), 0.0f, 1.0f);
    }
}

// Gives the Sun alone a blend over 40 to 50 degrees: 45 gives 0.5, and sunLerpMin is again the
// lower limit. The next UpdatePlanetTexture overwrites it.
void SunSystemManager::SetUpdateTexture() {
    const float r = Global::Remap(CurrentFov(), 40, 50, 1, 0);
    if (engine::Material* m = MaterialOf(Find(PlanetName::SUN)))
        m->SetFloat("_Lerp", r < sunLerpMin ? sunLerpMin : std::min(r, 1.0f));
}

void SunSystemManager::SetMoonSoft(bool soft) {
    if (engine::Material* m = MaterialOf(moon)) {
        m->SetTexture("_MainTexture2", soft ? circle128_soft.get() : circle128.get());
        // The shader draws the same mask itself (one texture per draw): its edge width.
        m->SetFloat("_MaskSoftness", soft ? kSoftMask : kSharpMask);
    }
}

// Brings each material in line with wantedPictures_. It runs after a set is chosen and after every
// upload, and running it twice changes nothing.
void SunSystemManager::BindPlanetPictures() {
    for (PlanetObject* po : planets) {
        auto* r = po->gameObject ? RendererOf(po->gameObject.get()) : nullptr;
        engine::Material* m = r ? r->sharedMaterial() : nullptr;
        if (!m) continue;
        auto it = wantedPictures_.find(po->name);
        engine::Texture2D* want = it != wantedPictures_.end() ? it->second.get() : nullptr;
        if (want && want->resident()) {
            m->SetTexture("_MainTexture", want);
            m->SetFloat("_HasTexture", 1.0f);
            continue;
        }
        // While the chosen map loads, the one shown stays; without one the disc is shaded.
        auto* shown = dynamic_cast<engine::Texture2D*>(m->GetTexture("_MainTexture"));
        if (want && shown && shown->resident()) continue;
        // Texture and flag change together, so the shader is never told to sample a map that is
        // not there.
        m->SetTexture("_MainTexture", nullptr);
        m->SetFloat("_HasTexture", 0.0f);
    }
}

namespace {
void ApplyPlanetPictures(SunSystemManager& self,
                         const std::map<PlanetName, engine::Ref<engine::Texture2D>>& set,
                         std::map<PlanetName, engine::Ref<engine::Texture2D>>& wanted) {
    // The choice is stored before any request, since BindPlanetPictures, also when called by the
    // upload listener, reads only this map.
    wanted = set;
    // Bodies drawn large now ask at once; the rest when they grow.
    for (PlanetObject* po : self.planets) {
        auto* r = po->gameObject ? RendererOf(po->gameObject.get()) : nullptr;
        auto it = set.find(po->name);
        if (r && r->sharedMaterial() && r->sharedMaterial()->GetFloat("_Lerp") > 0 && it != set.end() &&
            it->second)
            it->second->Request();
    }
}

// Stars are matched by record pointer; those without a path or a scene object keep their picture.
// When the file is missing the texture is set to null and the path logged once.
void ApplyStarPictures(const std::map<StarObject*, std::string>& paths) {
    for (StarObject* so : StarManager::Instance().StarsHD) {
        auto it = paths.find(so);
        if (it == paths.end() || !so->trans) continue;
        auto* r = RendererOf(so->trans->gameObject());
        if (!r) continue;
        engine::Texture* tex = LoadPicture(it->second);
        if (!tex) engine::Log::ErrorOnce("Missing picture: Resources/" + it->second);
        r->material()->SetTexture("_MainTex", tex);
    }
}
}  // namespace

void SunSystemManager::ChangeHD() {
    // If the large set is empty the small one is used, and ChangeLD does the reverse, so one set
    // of files is enough for both modes.
    ApplyPlanetPictures(*this, m_HD.empty() ? m_LD : m_HD, wantedPictures_);
    BindPlanetPictures();
    ApplyStarPictures(StarManager::Instance().m_HD);
}

void SunSystemManager::ChangeLD() {
    ApplyPlanetPictures(*this, m_LD.empty() ? m_HD : m_LD, wantedPictures_);
    BindPlanetPictures();
    ApplyStarPictures(StarManager::Instance().m_LD);
    // Set last, once both planets and stars have been switched.
    StarManager::ChangeLDFinish = true;
}
