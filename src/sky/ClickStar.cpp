/*
 * Finds the object under a tap by comparing directions from the origin, in stages that end at the
 * first hit, and drives its mark and page through hooks. PickAt clears the old choice before it
 * searches. ClickStarOther calls back into ClickStar to reset and to show its own record, so both
 * work on curStarSign. Start must run first, since the listed stars and the nebulae are skipped
 * while their lists are unset.
 */
#include "sky/ClickStar.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "app/base/Global.h"
#include "data/HdStarDataReader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "sky/NebulaManager.h"
#include "sky/SkyLinks.h"
#include "sky/SkyScene.h"
#include "sky/StarManager.h"
#include "sky/SunSystemManager.h"

namespace {
glm::vec3 Unit(glm::vec3 v) {
    return engine::Vec3::Normalize(v);
}

// Where a tap points: the camera's world point of the screen position on the pick depth.
bool TapWorldPoint(glm::vec2 screenPos, glm::vec3& w) {
    engine::Camera* cam = Global::GetCamera();
    if (!cam) return false;
    w = cam->ScreenToWorldPoint({screenPos.x, screenPos.y, Global::SphereRadius + Global::CameraDistance});
    return true;
}
}  // namespace

void ClickStar::Start() {
    if (SkyLinks::addSkyTapListener)
        SkyLinks::addSkyTapListener([this](engine::ui::PointerEventData& e) { OnClick(e); });
    // Pointers to the managers' own lists, not copies, so objects added later can be picked too.
    Stars = &StarManager::Instance().Stars;
    nebulas = &NebulaManager::Instance().nebulas;
    auto& nebulaManager = NebulaManager::Instance();
    // Set only when nothing else has supplied it; it reads curNebula at the time of the call.
    if (!nebulaManager.pickedNebula) nebulaManager.pickedNebula = [this] { return curNebula; };
    ClickStarOther::Instance().Init();
}

void ClickStar::OnClick(engine::ui::PointerEventData& eventData) {
    if (eventData.dragging) return;
    // Comes before the view test, so a tap closes the search panel even in a view too wide to pick
    // in.
    if (SkyLinks::closeSearchPanel) SkyLinks::closeSearchPanel();
    if (SkyLinks::FieldOfView() > kMaxTapView) return;
    PickAt(eventData.position);
}

void ClickStar::PickAt(glm::vec2 screenPos) {
    // Clearing comes first, so a tap on empty sky still removes the old marks and closes the page.
    ResetStateAll();
    glm::vec3 w;
    if (!TapWorldPoint(screenPos, w)) return;
    const glm::vec3 t = Unit(w);

    // Planets first: their bonus widens the tap around a disc.
    PlanetObject* bestPlanet = nullptr;
    float best = 0;
    for (PlanetObject* po : SunSystemManager::Instance().planets) {
        if (!po || !po->gameObject) continue;
        // Cosine of the angle plus the planet's bonus. With clickRect 0 the tap must be within
        // about 0.18 degrees to beat kPlanetScore; with 0.001 the cosine need only pass 0.998995,
        // about 2.6 degrees.
        const float score = glm::dot(t, Unit(po->gameObject->transform()->position())) + po->clickRect;
        if (score > best) {
            best = score;
            bestPlanet = po;
        }
    }
    if (bestPlanet && best > kPlanetScore) {
        engine::Log::Debug(fmt::format("Angle: {} fov: {}", best, SkyLinks::FieldOfView()));
        ResetStateAll();
        // A planet whose sign is still shown after the reset is not opened; the search goes on to
        // the stars.
        if (!bestPlanet->isShowSign) {
            ShowPlanetPanel(bestPlanet);
            ReportStatistics();
            return;
        }
    }

    // Catalogue stars (and every star-like record), brightest first.
    if (Stars) {
        StarObject* bestStar = nullptr;
        best = 0;
        for (StarObject* so : *Stars) {
            if (!so) continue;
            const glm::vec3 p = so->trans ? so->trans->position() : so->GetCurrentStarPosition();
            const float score = glm::dot(t, Unit(p));
            // The strict comparison keeps the earlier record of the list on equal scores.
            // kStarScore then allows about 0.16 degrees.
            if (score > best) {
                best = score;
                bestStar = so;
            }
        }
        if (bestStar && best > kStarScore && !bestStar->isShowSign) {
            ShowStarPanel(bestStar);
            ReportStatistics();
            curStarSign = bestStar;
            return;
        }
    }

    if (ClickStarOther::Instance().OnClick(screenPos, w)) return;

    // Nebulae whose pictures are shown, the nearest centre within its radius.
    if (!nebulas) return;
    NebulaObject* bestNebula = nullptr;
    float bestU = -std::numeric_limits<float>::infinity();
    for (const auto& [key, no] : *nebulas) {
        if (!no || !no->trans || !no->trans->gameObject()->activeSelf()) continue;
        const glm::vec3 d = Unit(StarManager::Instance().GetPosByVec(no->pos));
        const float u = glm::dot(d, t);
        // The angle is a radius in degrees; for 1 the cosine must reach about 0.99985. The edge
        // itself counts as inside.
        if (u >= std::cos(glm::radians(no->angle)) && u > bestU) {
            bestU = u;
            bestNebula = no;
        }
    }
    if (!bestNebula) return;
    // Must follow ResetStateAll, which sets it to null.
    curNebula = bestNebula;
    if (bestNebula->cricleMR) bestNebula->cricleMR->gameObject()->SetActive(true);
    ShowNebulaPanel(bestNebula);
    ReportStatistics();
}

void ClickStar::ReportStatistics() {
    if (hooks.viewStarCount) hooks.viewStarCount();
    if (!Global::FirstFlagPerDay() && hooks.viewStarPeople) hooks.viewStarPeople();
}

// Does not hide an earlier planet's sign, yet overwrites curPlanet, through which
// ResetState_Planet would hide it. Call ResetStateAll before, as PickAt does.
void ClickStar::ShowPlanetPanel(PlanetObject* po) {
    if (!po) return;
    po->ShowSign();
    if (hooks.showPlanet) hooks.showPlanet(po);
    curPlanet = po;
}

void ClickStar::ShowStarPanel(StarObject* so) {
    if (!so) return;
    if (so->isHip) {
        if (hooks.showStarHip) hooks.showStarHip(so);
    } else if (hooks.showStar) {
        hooks.showStar(so);
    }
    so->EntrySign();
    curStarSign = so;
}

// Opens the ordinary star page even for a record with isHip set, unlike ShowStarPanel.
void ClickStar::ShowStarPanelImmediately(StarObject* so) {
    if (!so) return;
    if (hooks.showStar) hooks.showStar(so);
    so->EntrySign();
    curStarSign = so;
}

void ClickStar::ShowNebulaPanel(NebulaObject* no) {
    if (no && hooks.showNebula) hooks.showNebula(no);
}

void ClickStar::ResetStateAll() {
    // The page's exit clears the star sign only while the page is shown; a sign left by a
    // closed page goes too.
    if (hooks.closePage) hooks.closePage();
    // The star and planet pointers stay set after their signs are cleared; only curNebula is
    // dropped below.
    Cancel();
    NebulaManager::Instance().ClearSelect();
    ResetState_Planet();
    ClickStarOther::Instance().HideAim();
    curNebula = nullptr;
}

void ClickStar::ResetState_Planet() {
    if (curPlanet) curPlanet->HideSign();
}

// Unlike ResetStateAll this keeps curNebula, so the pickedNebula callback set in Start still
// returns it.
void ClickStar::ResetStartAll_OnActiveFalse() {
    Cancel();
    NebulaManager::Instance().ClearSelect();
    ResetState_Planet();
    ClickStarOther::Instance().HideAim();
}

void ClickStar::Cancel() {
    if (curStarSign) curStarSign->ExitSign();
}

void ClickStarOther::Init() {
    // Tried again on later calls while the template is null, since OnClick and ShowAim also come
    // through here.
    if (!AimPrefab) AimPrefab = skyscene::LoadTemplate("Models/StarAim");
}

bool ClickStarOther::OnClick(glm::vec2, glm::vec3 worldPos) {
    Init();
    // The negated less-than refuses 10 degrees itself and also a view that is not a number.
    if (!(SkyLinks::FieldOfView() < kMaxView)) {
        HideAim();
        return false;
    }
    auto& stars = StarManager::Instance();
    // Undoes the star sphere's rotation for the catalogue lookup; the angle below is then measured
    // against the tap's world point.
    const glm::vec3 rest = glm::vec3(glm::inverse(stars.rotationMatrix) * glm::vec4(worldPos, 1));
    const auto hit = HdStarDataReader::GetStarData(rest);
    if (!hit) return false;
    auto star = std::make_unique<StarObject>();
    star->name = "HIP " + std::to_string(hit->id);
    star->ra = hit->ra;
    star->dec = hit->dec;
    star->isHip = true;
    star->pos = hit->position;
    star->magnitude = hit->apparentMagnitude;
    const glm::vec3 p = star->GetCurrentStarPosition();
    const float lengths = glm::length(worldPos) * glm::length(p);
    // Rounding can push the cosine slightly past 1, where acos gives NaN. NaN would slip through
    // the >= test below and accept the star, hence the clamp. A vanishing length counts as angle
    // 0.
    const float angle = lengths < 1e-15f
                            ? 0.0f
                            : std::acos(std::clamp(glm::dot(worldPos, p) / lengths, -1.0f, 1.0f)) * 57.29578f;
    if (angle >= kMaxAngleDeg) return false;
    auto& click = ClickStar::Instance();
    // Must run while the old lastPick_ is alive: Cancel calls ExitSign on curStarSign, which may
    // be that record.
    click.ResetStateAll();
    // The earlier pick's record goes only now: its sign was cleared through the reset above.
    if (click.curStarSign == lastPick_.get()) click.curStarSign = nullptr;
    lastPick_ = std::move(star);
    click.ShowStarPanel(lastPick_.get());
    // Comes after the reset, which would hide the marker again.
    ShowAim(p);
    return true;
}

void ClickStarOther::ShowAim(glm::vec3 worldPos) {
    HideAim();
    Init();
    if (!AimPrefab) return;
    // Created at the world point, then parented with its world place kept, so it sits on the star
    // and moves with the star root from there.
    currentAim = engine::Instantiate(AimPrefab.get(), worldPos, glm::quat(1, 0, 0, 0));
    currentAim->SetActive(true);
    if (auto* root = StarManager::Instance().StarsParentsTrans2.get())
        currentAim->transform()->SetParent(root, true);
}

// Does nothing without a marker, so the resets can call it at any time; ShowAim relies on it to
// keep a single marker.
void ClickStarOther::HideAim() {
    if (currentAim) engine::DestroyImmediate(currentAim.get());
    currentAim.reset();
}
