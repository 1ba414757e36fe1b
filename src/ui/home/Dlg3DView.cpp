/*
 * Swaps the sky for a close view of one solar-system body and back again. LookAtManagerUpdate
 * keeps the body nearest the view direction in currentSelectPlanet, and a tap on the hint opens
 * that body through OnClick3DView. Opening takes the body's and the Sun's directions first,
 * because SetStarState(false) then hides the scene and records what was shown. ViewTurn and
 * SkyOrientation together give the model the attitude it has in the sky, carried over to the 3D
 * camera. RestoreState replays the record, so hiding and restoring have to come in pairs.
 */
#include "ui/home/Dlg3DView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "app/base/AppEntry.h"
#include "app/base/Global.h"
#include "astro/UtilsAstro.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Selectable.h"
#include "sky/Dlg3DViewManager.h"
#include "sky/SunSystemManager.h"
#include "ui/frame/UIFind.h"
#include "ui/home/Body3D.h"
#include "view/InputManager.h"

void Dlg3DView::Init() {
    m_Tips = UIFind::NodeAtPath(UIAsset.get(), "Tips");
    m_Image = UIFind::NodeAtPath(UIAsset.get(), "Image");
}

void Dlg3DView::Init2() {
    if (auto* b = UIFind::AtPath<engine::ui::Button>(UIAsset.get(), "Tips"))
        b->onClick.Add([this] { OnClick3DView(); });
    if (auto* b = UIFind::AtPath<engine::ui::Button>(UIAsset.get(), "Image"))
        b->onClick.Add([this] { OnClickClose(); });
    if (m_Image) m_Image->SetActive(false);
    if (m_Tips) m_Tips->SetActive(false);
}

void Dlg3DView::CloseAndDestroyAsset() {
    DlgBaseCore::CloseAndDestroyAsset();
    sceneState_.reset();
    dialogs_.reset();
    if (body_) engine::Destroy(body_.get());
}

void Dlg3DView::Update() {
    ++updateCount;
    if (Is3DViewVisible) Dlg3DViewManager::Instance().Update();
}

// The hint sits in this dialog's asset, so the dialog itself is made visible first, for false as
// well as for true.
void Dlg3DView::ShowTips(bool active) {
    if (!IsVisible()) SetVisible(true);
    if (m_Tips) m_Tips->SetActive(active);
}

void Dlg3DView::SetStarState(bool isVisible) {
    AppEntry* e = AppEntry::Current.get();
    if (!isVisible) {
        std::vector<engine::GameObject*> objects;
        if (e && e->m_360GroundMR) objects.push_back(e->m_360GroundMR->gameObject());
        objects.push_back(engine::GameObject::Find("AtmosphereRoot"));
        if (e)
            for (auto* go :
                 {e->_StarRoot.get(), e->_PlanetsRoot.get(), e->_SkyRoot.get(), e->_CameraRoot.get()})
                objects.push_back(go);
        sceneState_.emplace();
        // Each object's own active flag is read before the first one is switched off below. A null
        // entry, such as a failed Find, is left out of the record.
        for (engine::GameObject* go : objects)
            if (go) sceneState_->push_back({go, go->activeSelf()});
        // Every dialog shown over the sky, not only a fixed list of them.
        dialogs_.emplace();
        // This dialog is left out because its own close button has to stay usable while the others
        // are hidden.
        for (DlgBaseCore* d : DlgBaseCore::All())
            if (d != this && d->IsVisible()) dialogs_->push_back(d);
        if (e && e->_Dlg3DView) e->_Dlg3DView->SetActive(true);
        for (auto& s : *sceneState_)
            if (s.object) s.object->SetActive(false);
        for (DlgBaseCore* d : *dialogs_) d->SetVisible(false);
        return;
    }
    // No record means nothing is hidden, so a restore without a preceding hide, or a second
    // restore, ends here.
    if (!sceneState_) return;
    // Objects that were already inactive go back to inactive; they are not all switched on.
    for (auto& s : *sceneState_)
        if (s.object) s.object->SetActive(s.active);
    for (DlgBaseCore* d : *dialogs_) d->SetVisible(true);
    if (e && e->_Dlg3DView) e->_Dlg3DView->SetActive(false);
    sceneState_.reset();
    dialogs_.reset();
}

glm::quat Dlg3DView::ViewTurn(glm::vec3 bodyPos, const glm::quat& camera) {
    // bodyPos must not be zero, since normalising a zero vector gives NaN.
    const glm::vec3 toBody = glm::normalize(bodyPos);
    glm::vec3 up = UtilsAstro::AltAz2Position(90, 0);
    // Straight overhead the zenith gives no up on the screen; the pole does.
    if (glm::length(glm::cross(toBody, glm::normalize(up))) < 1e-3f) up = UtilsAstro::EarthAxis;
    // The inverse takes toBody to +z, the forward axis of LookRotation, and camera then takes +z
    // to where the 3D camera looks. Any other direction, such as the Sun's, keeps its angle to the
    // body through both turns.
    return camera * glm::inverse(engine::Quat::LookRotation(toBody, up));
}

glm::quat Dlg3DView::SkyOrientation(glm::vec3 bodyPos, glm::vec2 pole) {
    // Components along the sky's axes: y to the pole, z to RA 0° on the equator, x to RA 90°. For
    // example, RA 0° with Dec 90° gives (0, 1, 0), and RA 90° with Dec 0° gives (1, 0, 0).
    const glm::vec3 celestial(std::cos(glm::radians(pole.y)) * std::sin(glm::radians(pole.x)),
                              std::sin(glm::radians(pole.y)),
                              std::cos(glm::radians(pole.y)) * std::cos(glm::radians(pole.x)));
    const glm::vec3 A = glm::normalize(UtilsAstro::EarthAxis), F = glm::normalize(UtilsAstro::EarthForward);
    const glm::vec3 north =
        glm::normalize(celestial.x * glm::cross(F, A) + celestial.y * A + celestial.z * F);
    // The sphere's +z points away from the observer across the pole's line, so that the map's
    // centre (its -z) faces the observer.
    glm::vec3 away = glm::normalize(bodyPos);
    // Taking out the part along north leaves a vector perpendicular to it, so LookRotation can
    // keep north exactly as the y axis.
    away -= glm::dot(away, north) * north;
    // Seen straight along its pole, the body leaves almost nothing of away, so any direction
    // perpendicular to north serves. The x axis is used for the cross product unless north lies
    // close to it, where the product would vanish.
    if (glm::length(away) < 1e-4f)
        away = glm::cross(north, glm::abs(north.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0));
    return engine::Quat::LookRotation(glm::normalize(away), north);
}

void Dlg3DView::OnClick3DView() {
    if (m_Image) m_Image->SetActive(true);
    engine::Log::Debug(fmt::format("当前选择星球：{}", PlanetNameToString(currentSelectPlanet)));
    // The body as seen from the observer, lit from the Sun: taken before the sky goes.
    const auto& sun = SunSystemManager::Instance();
    const PlanetObject* po = sun.Find(currentSelectPlanet);
    // The fallback is a unit vector, so the normalisations in ViewTurn and SkyOrientation still
    // have a direction to work on.
    const glm::vec3 bodyPos =
        po && po->gameObject ? po->gameObject->transform()->position() : glm::vec3(0, 0, 1);
    // The sky's own phase geometry (Sun, body and observer from their distances).
    const PlanetObject* sunPo = sun.Find(PlanetName::SUN);
    const glm::vec3 towardsSun = SunSystemManager::PlanetLightDirection(
        bodyPos, sun.sunPosition, po ? po->data.distance : 1.0, sunPo ? sunPo->data.distance : 1.0);
    SetStarState(false);
    auto& view = Dlg3DViewManager::Instance();
    view.Init();
    Is3DViewVisible = true;
    engine::GameObject* tpl = engine::Resources::Load<engine::GameObject>(
        std::string("3DView/Prefab/") + PlanetNameToString(currentSelectPlanet));
    ShowTips(false);
    AppEntry* e = AppEntry::Current.get();
    if (!tpl || !e || !e->_Dlg3DView) return;
    body_ = engine::Instantiate(tpl, e->_Dlg3DView->transform(), false);
    // The view opens as the observer sees the body: the observer's view of it (the zenith up) is
    // turned onto the camera's, the Sun's direction with it.
    const glm::vec3 toCamera = view.rotation_lerp * glm::vec3(0, 0, -1);
    const glm::quat turn = ViewTurn(bodyPos, view.rotation_lerp);
    body_->transform()->SetPosition(view.targetPosition);
    Body3D* b = body_->GetComponent<Body3D>();
    body_->transform()->SetRotation(turn * SkyOrientation(bodyPos, b ? b->pole : glm::vec2(0, 90)));
    if (b) {
        // The Sun has no direction towards itself, and a vector near zero gives none either. The
        // light then comes from the camera, so the side in view is the lit one.
        const bool sunItself = currentSelectPlanet == PlanetName::SUN || glm::length(towardsSun) < 1e-3f;
        b->SetLightDirection(sunItself ? toCamera : turn * towardsSun);
    }
}

void Dlg3DView::RestoreState() {
    if (m_Image) m_Image->SetActive(false);
    SetStarState(true);
    // SetStarState returns early when there is no record, so the 3D-view root is switched off here
    // as well.
    if (AppEntry* e = AppEntry::Current.get(); e && e->_Dlg3DView) e->_Dlg3DView->SetActive(false);
    Is3DViewVisible = false;
    InputManager::Instance().SetView(60);
    if (body_) engine::Destroy(body_.get());
}

void Dlg3DView::OfferLimits(PlanetName body, float& angle, float& fieldOfView) {
    const bool big = body == PlanetName::SUN || body == PlanetName::MOON;
    angle = big ? 5.0f : 1.5f;
    fieldOfView = big ? 20.0f : 5.0f;
}

void Dlg3DView::LookAtManagerUpdate() {
    engine::Camera* cam = Global::GetCamera();
    engine::Transform* root = Global::GetCameraRoot();
    const float fov = cam ? cam->fieldOfView : 60.0f;
    // No body has a field-of-view limit above 20, so a wider view can skip the search. A missing
    // camera counts as 60 and ends here too.
    if (Is3DViewVisible || fov > 20 || !root) {
        ShowTips(false);
        return;
    }
    if (!IsVisible()) SetVisible(true);
    const glm::vec3 forward = root->forward();
    PlanetName best = PlanetName::SUN;
    float bestAngle = std::numeric_limits<float>::max();
    for (const PlanetObject* po : SunSystemManager::Instance().planets) {
        if (!po || !po->gameObject) continue;
        const glm::vec3 p = po->gameObject->transform()->position();
        float a = 0;
        // Rounding can push the dot product just past 1, where acos gives NaN, hence the clamp.
        // The factor 57.29578 turns radians into degrees.
        if (glm::length(forward) >= 1e-15f && glm::length(p) >= 1e-15f)
            a = std::acos(std::clamp(glm::dot(glm::normalize(forward), glm::normalize(p)), -1.0f, 1.0f)) *
                57.29578f;
        // With equal angles the body listed first stays. If no body qualifies, bestAngle keeps its
        // huge start value and the hint stays hidden.
        if (a < bestAngle) {
            bestAngle = a;
            best = po->name;
        }
    }
    currentSelectPlanet = best;
    float angleLimit = 0, fovLimit = 0;
    OfferLimits(best, angleLimit, fovLimit);
    // Both limits must hold. At a field of view of 10°, the Moon 3° off centre is offered (3 < 5
    // and 10 < 20), but a planet 1° off is not, as 10 is above its limit of 5.
    ShowTips(bestAngle < angleLimit && fov < fovLimit);
}
