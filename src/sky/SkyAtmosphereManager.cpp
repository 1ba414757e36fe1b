#include "sky/SkyAtmosphereManager.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include "app/base/Global.h"
#include "astro/CelestialCoordinates.h"
#include "astro/UtilsAstro.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "sky/HdStarManager.h"
#include "sky/SkyDome.h"
#include "sky/SkyFade.h"
#include "sky/SkyScene.h"
#include "sky/SunSystemManager.h"

namespace {
constexpr float kDomeRadius = 500.0f;    // drawn first with no depth test: any radius inside the far plane
constexpr float kGroundRadius = 740.0f;  // inside the star sphere, so it hides what is below the horizon

struct Band {
    std::vector<glm::vec3> vertices;
    std::vector<std::uint32_t> triangles;
};

// A band of the sphere round the observer between two altitudes (degrees), its rings closest
// together at the horizon, where the sky's colours change fastest (they are worked out per vertex).
Band BandGeometry(float radius, float altLow, float altHigh, bool denseAtLow) {
    constexpr int kSegments = 128, kRings = 40;
    constexpr float kPi = 3.14159265f;
    std::vector<glm::vec3> v;
    for (int r = 0; r <= kRings; ++r) {
        const float t = static_cast<float>(r) / kRings;
        const float f = denseAtLow ? std::pow(t, 1.7f) : 1.0f - std::pow(1.0f - t, 2.2f);
        const float alt = glm::radians(altLow + (altHigh - altLow) * f);
        for (int sgm = 0; sgm <= kSegments; ++sgm) {
            const float az = 2 * kPi * sgm / kSegments;
            v.emplace_back(radius * std::cos(alt) * std::sin(az), radius * std::sin(alt),
                           radius * std::cos(alt) * std::cos(az));
        }
    }
    // Listed by patches of kPatchSegments × kPatchRings quads (the triangles of a draw group,
    // Mesh::kCullGroup), one column of patches after another, so that the draw leaves out
    // the patches out of view and the ones in view follow each other.
    constexpr int kPatchSegments = 8, kPatchRings = 4;
    static_assert(kPatchSegments * kPatchRings * 2 == engine::Mesh::kCullGroup);
    static_assert(kSegments % kPatchSegments == 0 && kRings % kPatchRings == 0);
    std::vector<std::uint32_t> idx;
    const int row = kSegments + 1;
    for (int s0 = 0; s0 < kSegments; s0 += kPatchSegments)
        for (int r0 = 0; r0 < kRings; r0 += kPatchRings)
            for (int r = r0; r < r0 + kPatchRings; ++r)
                for (int sgm = s0; sgm < s0 + kPatchSegments; ++sgm) {
                    const auto a = static_cast<std::uint32_t>(r * row + sgm), b = a + 1;
                    const auto c = static_cast<std::uint32_t>((r + 1) * row + sgm), d = c + 1;
                    idx.insert(idx.end(), {a, b, c, b, d, c});
                }
    return {std::move(v), std::move(idx)};
}

engine::Mesh* MakeBand(float radius, float altLow, float altHigh, bool denseAtLow) {
    Band band = BandGeometry(radius, altLow, altHigh, denseAtLow);
    auto* m = engine::NewObject<engine::Mesh>();
    m->SetVertices(std::move(band.vertices));
    m->SetTriangles(std::move(band.triangles));
    m->RecalculateBounds();
    return m;
}

SkyDomePart* MakeDomePart(const char* path, std::shared_ptr<skydome::Split> split, bool milkyWay,
                          engine::Material* m) {
    engine::GameObject* go = skyscene::FindOrCreate(path);
    auto* part = go->GetComponent<SkyDomePart>();
    if (!part) part = go->AddComponent<SkyDomePart>();
    part->split = std::move(split);
    part->milkyWay = milkyWay;
    if (m) part->SetSharedMaterial(m);
    return part;
}

engine::MeshRenderer* MakeShell(const char* name, engine::Mesh* mesh, engine::Material* m) {
    engine::GameObject* go = skyscene::FindOrCreate(std::string("AtmosphereRoot/") + name);
    auto* filter = go->GetComponent<engine::MeshFilter>();
    if (!filter) filter = go->AddComponent<engine::MeshFilter>();
    filter->SetSharedMesh(mesh);
    auto* r = go->GetComponent<engine::MeshRenderer>();
    if (!r) r = go->AddComponent<engine::MeshRenderer>();
    if (m) r->SetSharedMaterial(m);
    return r;
}

bool SameDay(DateTime a, DateTime b) {
    return a.Year() == b.Year() && a.Month() == b.Month() && a.Day() == b.Day();
}
}  // namespace

void SkyAtmosphereManager::Start() {
    if (started_ && Atmosphere && Ground) return;
    skyscene::FindOrCreate("AtmosphereRoot");
    engine::Material* sky = skyscene::NewMaterial("sun/Sky");
    engine::Material* plain = skyscene::NewMaterial("sun/SkyPlain");
    engine::Material* ground = skyscene::NewMaterial("sun/Ground");
    if (engine::Resources::FindFile("Textures/MilkyWay", {".png"})) {
        auto* tex = engine::Resources::Load<engine::Texture2D>("Textures/MilkyWay");
        if (tex) {
            tex->wrapMode = engine::TextureWrapMode::Repeat;
            tex->SetGpuRedOnly(true);  // a grey picture, and the sky reads its red channel
        }
        milkyWay_ = tex;
    }
    if (!milkyWay_)
        engine::Log::ErrorOnce(
            "Missing texture: Resources/Textures/MilkyWay (the sky is drawn without the Milky Way)");
    // Where the picture is black the dome is drawn without reading it; the pixels are the same.
    skydome::LitMask lit;
    if (auto* tex = dynamic_cast<engine::Texture2D*>(milkyWay_.get()))
        if (const engine::PixelBuffer* px = tex->pendingPixels())
            lit = skydome::LitMask(px->data.get(), px->width, px->height);
    // The dome reaches a little below the horizon so that no gap opens at the ground's edge.
    Band dome = BandGeometry(kDomeRadius, -3.0f, 90.0f, true);
    dome_ = std::make_shared<skydome::Split>(std::move(dome.vertices), std::move(dome.triangles),
                                             std::move(lit), milkyWay_ != nullptr);
    Atmosphere = MakeDomePart("AtmosphereRoot/Atmosphere", dome_, true, sky);
    SkyDomePart* plainPart = MakeDomePart("AtmosphereRoot/Atmosphere/Plain", dome_, false, plain);
    plainPart->valuesFrom = sky;
    Ground = MakeShell("Ground", MakeBand(kGroundRadius, -90.0f, 0.0f, false), ground);
    Ground->drawInView = true;
    material360 = ground;
    skyRenderController.material = sky;
    // The ground's part of the sky's fade: lit by the Sun's height.
    if (fadeId_ == 0)
        fadeId_ = skyfade::Add([](const skyfade::Sky& s) {
            Instance().SetGroundLight(std::clamp(s.sunDot, 0.0f, 1.0f) * 0.9f + 0.1f);
        });
    // The HD stars are drawn after the transparent queue; the ground is drawn again over them
    // so that stars below the horizon stay hidden.
    auto& hdStars = C_StarPositionCalculator::Instance();
    if (!hdStars.groundRenderer)
        hdStars.groundRenderer = []() -> engine::Renderer* {
            return SkyAtmosphereManager::Instance().Ground.get();
        };

    if (sky) {
        sky->SetTexture("_MilkyWayTex", milkyWay_.get());
        sky->SetFloat("_MilkyWay", milkyWay_ ? 1.0f : 0.0f);
        sky->SetFloat("_Exposure", skymodel::kExposure);
        sky->SetInt("_StarFieldOnly", isMilkyWay ? 1 : 0);
    }

    frameValid_ = false;

    currentDate = Global::GetNow();
    skyTimeController.latitude = UtilsAstro::m_Latitude;
    skyTimeController.longitude = UtilsAstro::m_Longitude;
    started_ = true;
    SunMoved(SunSystemManager::Instance().sunPosition);
}

void SkyAtmosphereManager::SetLatLon(float lat, float lon) {
    skyTimeController.latitude = lat;
    skyTimeController.longitude = lon;
}

void SkyAtmosphereManager::TimeUpdate(DateTime t) {
    skyTimeController.year = t.Year();
    skyTimeController.month = t.Month();
    skyTimeController.day = t.Day();
    skyTimeController.timeOfDay = t.Hour() + t.Minute() / 60.0f + t.Second() / 3600.0f;
    updateDate = t;
    if (!SameDay(t, currentDate)) {
        currentDate = t;
        OnDayChange();
    }
}

void SkyAtmosphereManager::OnDayChange() {
    if (isMilkyWay) return;
    if (SameDay(Global::GetNow(), updateDate))
        SetWeather(hooks.serverWeather ? hooks.serverWeather() : 0);
    else
        RandomWeather();
}

SkyState SkyAtmosphereManager::ClearOrHide() const {
    return isClear ? SkyState::SunMoon : SkyState::Hide;
}

void SkyAtmosphereManager::ApplySkyState(SkyState state, bool force) {
    if (hooks.setSkyState) hooks.setSkyState(state, force);
}

void SkyAtmosphereManager::SetWeather(int index) {
    currentWeather = index;
    skyWeatherController.SetProfile(index);
    isClear = index == 1;
    ApplySkyState(!isMilkyWay && currentIsSun ? ClearOrHide() : SkyState::AllShow, false);
    SunMoved(SunSystemManager::Instance().sunPosition);
}

void SkyAtmosphereManager::RandomWeather() {
    skyWeatherController.SetProfile(1);
    isClear = true;
    ApplySkyState(!isMilkyWay && currentIsSun ? SkyState::SunMoon : SkyState::AllShow, false);
    SunMoved(SunSystemManager::Instance().sunPosition);
}

void SkyAtmosphereManager::SetMilkyWay() {
    isMilkyWay = true;
    SunSystemManager::Instance().SetUpdateTexture();
    ApplySkyState(SkyState::AllShow, false);
    if (auto* m = skyRenderController.material.get()) m->SetInt("_StarFieldOnly", 1);
}

void SkyAtmosphereManager::SetMilkyWayReturn() {
    engine::Log::Debug("SetMilkyWayReturn");
    isMilkyWay = false;
    SunSystemManager::Instance().SetUpdateTexture();
    ApplySkyState(currentIsSun ? ClearOrHide() : SkyState::AllShow, false);
    if (auto* m = skyRenderController.material.get()) m->SetInt("_StarFieldOnly", 0);
}

void SkyAtmosphereManager::SoundChange(float volume) {
    if (volume == tempVolume) return;
    tempVolume = volume;
    audioVolume = volume < 0 ? 0.8f : std::clamp(1.0f - std::min(volume, 1.0f) - 0.2f, 0.0f, 1.0f);
}

void SkyAtmosphereManager::Set360SphereIntensity(bool isSun) {
    float view = hooks.fieldOfView ? hooks.fieldOfView() : 50.0f;
    if (!hooks.fieldOfView)
        if (engine::Camera* cam = Global::GetCamera()) view = cam->fieldOfView;
    const float h = view * 0.5f;
    const bool crossed = (h < 10.0f) != (previousFov < 10.0f);
    if (isSun == currentIsSun && !crossed) return;
    SetEmissionBasedOnIsSun(isSun);
    currentIsSun = isSun;
    previousFov = h;
}

void SkyAtmosphereManager::SetEmissionBasedOnIsSun(bool isSun) {
    ApplySkyState(!isSun || isMilkyWay ? SkyState::AllShow : ClearOrHide(), true);
}

void SkyAtmosphereManager::UpdateSunEle(float ele, float) {
    if (!hooks.arCameraVisible || !hooks.arCameraVisible()) return;
    const float v = std::clamp((ele + 0.15f) / 0.2f, 0.0f, 1.0f);
    // Logged when it changes, not with every step of the Sun.
    if (v != lastSunEle_) engine::Log::Debug(fmt::format("{}", v));
    lastSunEle_ = v;
    if (hooks.setBlueMaskRoot) hooks.setBlueMaskRoot(v);
}

void SkyAtmosphereManager::SunMoved(glm::vec3 sunScenePosition) {
    if (glm::dot(sunScenePosition, sunScenePosition) > 1e-6f) sunDir_ = glm::normalize(sunScenePosition);
    // The Sun's elevation as the height of its direction (the sine of its altitude).
    UpdateSunEle(sunDir_.y, 0);
    skyRenderController.coefficients = skymodel::Coefficients(sunDir_, skyWeatherController.profile);
    engine::Material* m = skyRenderController.material.get();
    if (!m) return;
    const auto& c = skyRenderController.coefficients;
    const char* names[5] = {"_PerezA", "_PerezB", "_PerezC", "_PerezD", "_PerezE"};
    for (int i = 0; i < 5; ++i) m->SetVector(names[i], glm::vec4(c.perez[i], 0));
    m->SetVector("_Zenith", glm::vec4(c.zenith, c.darkening));
    m->SetVector("_Norm", glm::vec4(c.norm, c.twilight));
    m->SetVector("_SunLifted", glm::vec4(c.sunDir, c.overcast));
    UpdateMilkyWayFrame();
    if (auto* g = material360.get()) {
        // Haze at the horizon a quarter turn from the Sun: the colour the ground fades into.
        const glm::vec3 side =
            glm::normalize(glm::vec3(-sunDir_.z, 0.02f, sunDir_.x) + glm::vec3(0, 0, 1e-4f));
        g->SetVector("_HorizonColor", glm::vec4(SkyColor(side), 1));
    }
}

void SkyAtmosphereManager::UpdateMilkyWayFrame() {
    engine::Material* m = skyRenderController.material.get();
    if (!m) return;
    // The sky turns 15 arcseconds a second: a new frame each second of sky time is plenty for
    // a softened picture, and keeps the precession-nutation matrix off the per-frame path.
    const DateTime now = UtilsAstro::SkyTime();
    const glm::vec2 place(UtilsAstro::m_Latitude, UtilsAstro::m_Longitude);
    if (frameValid_ && std::abs((now - frameTime_).TotalSeconds()) < 1.0 && place == framePlace_) return;
    frameValid_ = true;
    frameTime_ = now;
    framePlace_ = place;
    const glm::dmat3 toScene = CelestialCoordinates::J2000ToHorizonMatrix(place.y, place.x, now);
    const glm::mat3 frame(glm::transpose(toScene));
    m->SetMatrix("_EquatorialFromWorld", glm::mat4(frame));
    if (dome_) dome_->SetFrame(frame);
}

void SkyAtmosphereManager::SetGroundLight(float light) {
    if (auto* g = material360.get()) g->SetFloat("_Light", light);
}

glm::vec3 SkyAtmosphereManager::SkyColor(glm::vec3 dir) const {
    if (isMilkyWay) return skymodel::kNightColor;
    return skymodel::Evaluate(skyRenderController.coefficients, dir);
}
