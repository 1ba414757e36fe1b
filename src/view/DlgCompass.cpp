/*
 * Turns the dial with the camera's heading, switches the device-attitude mode of CompassManager,
 * and steers a marker that leads the view to a target. Update drives both the dial and the marker
 * from the camera root, so they stand still while the dialog is hidden. SetCompassActive switches
 * at once, whereas SwitchWithPrompt may first wait for the device to be raised. The marker's
 * target is a transform or a fixed vector, whichever was set last, and its position is worked out
 * anew at each step.
 */
#include "view/DlgCompass.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "app/base/AppEntry.h"
#include "app/base/Global.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "sky/ClickStar.h"
#include "sky/StarManager.h"
#include "ui/frame/UIFind.h"
#include "view/CompassManager.h"
#include "view/DlgBG.h"
#include "view/InputManager.h"

using UIFind::AtPath;
using UIFind::NodeAtPath;

void DlgCompass::Init() {
    engine::GameObject* root = UIAsset.get();
    m_Rotation = NodeAtPath(root, "Rotation");
    m_ImageBG = NodeAtPath(root, "ImageBG");
    m_Rotation_Bg_Image = AtPath<engine::ui::Image>(root, "Rotation/Bg");
    m_Aim = NodeAtPath(root, "Aim");
    m_Aim_Image_Image = AtPath<engine::ui::Image>(root, "Aim/Image");
    m_Aim_Tips_Text = AtPath<engine::ui::Text>(root, "Aim/Tips");
    if (auto* go = NodeAtPath(root, "Aim/ArrowRoot")) m_Aim_ArrowRoot = go->transform();
    if (auto* go = NodeAtPath(root, "Aim/Pos")) m_Aim_Pos = go->transform();
    m_Aim_ArrowRoot_Arrow_Image = AtPath<engine::ui::Image>(root, "Aim/ArrowRoot/Arrow");
}

void DlgCompass::Init2() {
    if (auto* b = AtPath<engine::ui::Button>(UIAsset.get(), "Rotation/Bg"))
        b->onClick.Add([this] { OnClickCompass(); });
    // Paints the kept state onto the new template, whose picture starts with a colour of its own.
    SetCompassState(m_compassState);
    if (m_ImageBG) m_ImageBG->SetActive(false);
    DlgBG::Instance().AddClickEventListener([this](engine::ui::PointerEventData& e) { OnClickReturn(e); },
                                            this);
    // The marker stands at the screen's centre.
    if (m_Aim && UIAsset && UIAsset->transform()->parent()) {
        m_Aim->transform()->SetParent(UIAsset->transform()->parent(), false);
        m_Aim->transform()->SetLocalPosition(glm::vec3(0));
        m_Aim->SetActive(false);
    }
    if (!tempTrans) tempTrans = engine::GameObject::Create("tempTrans");
}

// Pitch does not matter, because the cross product with the up axis drops the vertical part of f.
// Facing (0, 0, 1) gives c = (-1, 0, 0), which is the reference, so the roll is 0. Facing (1, 0,
// 0) gives c = (0, 0, 1), a signed angle of -90 and a roll of 90. Straight up or down there is no
// heading: c vanishes and the dial goes to 0.
float DlgCompass::DialRoll(glm::vec3 f) {
    const glm::vec3 up(0, 1, 0);
    const glm::vec3 c = glm::cross(f, up);
    if (glm::length(c) <= 1e-6f) return 0.0f;
    // Signed angle from c to (-1, 0, 0) about the up axis.
    const glm::vec3 a = glm::normalize(c), b(-1, 0, 0);
    const float angle = glm::degrees(std::atan2(glm::dot(glm::cross(a, b), up), glm::dot(a, b)));
    return -angle;
}

void DlgCompass::Update() {
    if (!IsVisible()) return;
    if (AimActive()) UpdateAim();
    engine::Transform* root = Global::GetCameraRoot();
    if (!root || !m_Rotation) return;
    auto* t = m_Rotation->transform();
    // Only the roll is replaced; the dial's tilt around x and y is kept.
    const glm::vec3 e = glm::degrees(glm::eulerAngles(t->localRotation()));
    t->SetLocalRotation(glm::quat(glm::radians(glm::vec3(e.x, e.y, DialRoll(root->forward())))));
}

void DlgCompass::SetPanelActive(bool active) {
    if (m_Rotation) m_Rotation->SetActive(active);
}

void DlgCompass::SetAsLastSibling() {
    if (IsVisible() && UIAsset) UIAsset->transform()->SetAsLastSibling();
}

void DlgCompass::SetPanelPosition(bool isCenter) {
    if (!m_Rotation) return;
    auto* rt = engine::ui::RectOf(m_Rotation.get());
    if (!rt) return;
    rt->SetAnchoredPosition(isCenter ? glm::vec2(0, 128.5f) : glm::vec2(68.5f, 127));
    rt->SetLocalScale(isCenter ? glm::vec3(0.3f, 0.3f, 0.5f) : glm::vec3(0.27f, 0.27f, 0.5f));
}

void DlgCompass::SetCompassState(bool state) {
    if (m_Rotation_Bg_Image) m_Rotation_Bg_Image->color = glm::vec4(1, 1, 1, state ? 0.2f : 0.02f);
}

void DlgCompass::SetCompassActive(bool active) {
    m_compassReady = false;
    m_compassState = active;
    auto& compass = CompassManager::Instance();
    if (active) {
        compass.Enable();
    } else {
        compass.Disable();
        // The look-at target is put one unit ahead along the current direction, so leaving the
        // mode does not swing the view.
        if (engine::Transform* root = Global::GetCameraRoot())
            InputManager::Instance().SetLookAt(root->position() + root->forward(), true);
        ClickStar::Instance().ResetStateAll();
        CloseAim();
    }
    SetCompassState(m_compassState);
}

void DlgCompass::OnClickCompass() {
    // The first use asks for the location first; once answered the switch acts at once.
    if (engine::Prefs::GetInt("clickCompass", 0) != 0 || !hooks.locationPrompt) {
        OnClickCompass2();
        return;
    }
    hooks.locationPrompt();
    DlgBG::Instance().SetShowPermission1();
}

engine::Task<> DlgCompass::SwitchWithPrompt() {
    engine::Prefs::SetInt("clickCompass", 1);
    flag_click = false;
    if (hooks.initCompass) hooks.initCompass();
    if (m_compassReady) {
        if (m_ImageBG && m_ImageBG->activeSelf()) {
            m_compassReady = false;
            m_ImageBG->SetActive(false);
        }
        co_return;
    }
    // Only switching on waits for the device to look above the horizon; switching off goes
    // straight through.
    if (!m_compassState) {
        m_compassReady = true;
        if (m_ImageBG) m_ImageBG->SetActive(true);
        while (m_compassReady && AppEntry::Alive()) {
            const glm::quat q = CompassManager::Instance().GetGyroQuaternion();
            if (tempTrans) tempTrans->transform()->SetRotation(q);
            const glm::vec3 forward = q * glm::vec3(0, 0, 1);
            // Measured from straight up: looking 10 degrees above the horizon gives 80 and ends
            // the wait, 10 below gives 100 and waits another frame, and exactly level, at 90,
            // still waits. The clamp keeps acos from values that rounding has pushed just past 1,
            // which would give NaN.
            const float angle = glm::degrees(
                std::acos(glm::clamp(glm::dot(glm::normalize(forward), glm::vec3(0, 1, 0)), -1.0f, 1.0f)));
            if (angle < 90.0f) {
                if (m_ImageBG) m_ImageBG->SetActive(false);
                m_compassReady = false;
                break;
            }
            co_await engine::NextFrame();
        }
        // The loop also ends when the app does, and then the mode must not be touched any more.
        if (!AppEntry::Alive()) co_return;
    }
    m_compassState = !m_compassState;
    if (m_compassState)
        CompassManager::Instance().Enable();
    else
        CompassManager::Instance().Disable();
    SetCompassState(m_compassState);
    if (!m_compassState) CloseAim();
}

// A null target does not open the marker; if it is already open, the next UpdateAim finds nothing
// to point at and closes it.
void DlgCompass::SetAimActive(engine::Transform* target) {
    aimResultTrans = target;
    aimHasTarget_ = target != nullptr;
    aimResultStatic = false;
    if (m_Aim && target) m_Aim->SetActive(true);
}

void DlgCompass::SetAimActive(glm::vec3 pos) {
    aimResultPos = pos;
    aimResultStatic = true;
    if (m_Aim) m_Aim->SetActive(true);
}

bool DlgCompass::AimActive() const {
    return m_Aim && m_Aim->activeSelf();
}

glm::vec3 DlgCompass::GetAimPos() const {
    if (aimResultStatic) return StarManager::Instance().GetPosByVec(aimResultPos);
    return aimResultTrans ? aimResultTrans->position() : glm::vec3(0);
}

void DlgCompass::CloseAim() {
    if (m_Aim) m_Aim->SetActive(false);
}

void DlgCompass::OnClickReturn(engine::ui::PointerEventData& eventData) {
    // A click that belongs to a drag leaves the marker open, so turning the view by hand does not
    // lose the target.
    if (!eventData.dragging) CloseAim();
}

std::string DlgCompass::AngleText(float degrees) {
    return std::to_string(int(std::nearbyint(degrees))) + "°";  // the default rounding: halves to even
}

namespace {
// Unsigned, 0 to 180 degrees; a zero vector has no direction and gives 0.
float AngleBetween(glm::vec3 a, glm::vec3 b) {
    const float n = glm::length(a) * glm::length(b);
    if (n <= 0.0f) return 0.0f;
    return glm::degrees(std::acos(std::clamp(glm::dot(a, b) / n, -1.0f, 1.0f)));
}
}  // namespace

// Takes the part along the view out of p, which leaves the direction across the screen, and
// measures that from up. With f (0, 0, 1), up (0, 1, 0) and right (1, 0, 0), p = (1, 0, 1) leaves
// (1, 0, 0): 90 degrees from up and on the right, so the roll is -90. AngleBetween has no sign,
// which is why the side is tested separately.
float DlgCompass::ArrowRoll(glm::vec3 f, glm::vec3 up, glm::vec3 right, glm::vec3 p) {
    if (glm::length(p) <= 0.0f) return 0.0f;
    glm::vec3 t = glm::normalize(p);
    if (glm::length(f) > 0.0f) {
        const glm::vec3 fn = glm::normalize(f);
        t -= glm::dot(t, fn) * fn;
    }
    if (glm::length(t) <= 1e-6f) return 0.0f;  // straight ahead or behind: no way is shorter
    t = glm::normalize(t);
    const float a = AngleBetween(up, t);
    return glm::dot(t, right) > 0 ? -a : a;
}

// Alpha moves by dt, so a fade between 0 and 1 takes one second. While showing, the clamp stops an
// overshoot: 0.45 with a dt of 0.1 and a ceiling of 0.5 ends at 0.5, not 0.55.
float DlgCompass::Fade(float alpha, bool show, float ceiling, float dt) {
    const float next = show ? (alpha < ceiling ? alpha + dt : alpha) : (alpha > 0 ? alpha - dt : alpha);
    return std::clamp(next, 0.0f, show ? std::max(ceiling, 0.0f) : 1.0f);
}

void DlgCompass::UpdateAim() {
    if (!aimResultStatic && !aimResultTrans) {
        // The target was destroyed: there is nothing left to point at.
        if (aimHasTarget_) engine::Log::Debug("The aim target is gone; the aim is closed");
        aimHasTarget_ = false;
        CloseAim();
        return;
    }
    engine::Transform* root = Global::GetCameraRoot();
    engine::Camera* cam = engine::Camera::main();
    if (!root) return;
    const glm::vec3 f = root->forward();
    const glm::vec3 p = GetAimPos();
    const float A = AngleBetween(f, p);
    float R = 0.0f;
    if (cam) {
        const float depth = Global::SphereRadius + Global::CameraDistance;
        const int w = engine::Screen::width(), h = engine::Screen::height();
        const glm::vec3 centre = cam->ScreenToWorldPoint(glm::vec3(w / 2, h / 2, depth));
        const glm::vec3 quarter = cam->ScreenToWorldPoint(glm::vec3(0.25f * w, h / 2, depth));
        // The angle from the screen's centre to a point halfway to its side edge. In a perspective
        // view 60 degrees wide that is about 16 degrees, since half of tan 30 is 0.289. Without a
        // camera R stays 0, and the target counts as away at any angle above that.
        R = AngleBetween(centre - cam->transform()->position(), quarter - cam->transform()->position());
    }
    if (m_Aim_Tips_Text) {
        if (m_Aim_Pos) m_Aim_Tips_Text->transform()->SetPosition(m_Aim_Pos->position());
        m_Aim_Tips_Text->text = AngleText(A);
    }
    if (m_Aim_ArrowRoot) {
        const float roll = ArrowRoll(f, root->up(), root->right(), p);
        m_Aim_ArrowRoot->SetLocalRotation(glm::angleAxis(glm::radians(roll), glm::vec3(0, 0, 1)));
    }
    if (m_Aim_ArrowRoot_Arrow_Image) {
        auto* t = m_Aim_ArrowRoot_Arrow_Image->transform();
        const glm::vec3 s = t->localScale();
        // The arrow grows with the way still to go: its x scale is 0.3 dead ahead, 0.65 at 90
        // degrees and 1 at 180.
        t->SetLocalScale(glm::vec3(std::abs(A / 180.0f) * 0.7f + 0.3f, s.y, s.z));
    }
    // Within R the marker fades out but stays active, so it fades in again when the view leaves
    // the target.
    const bool away = A > R;
    const float dt = engine::Time::deltaTime();
    auto fade = [&](auto* graphic, float ceiling) {
        if (graphic) graphic->color.a = Fade(graphic->color.a, away, ceiling, dt);
    };
    fade(m_Aim_Image_Image, 1.0f);
    fade(m_Aim_Tips_Text, 0.5f);
    fade(m_Aim_ArrowRoot_Arrow_Image, 1.0f);
}
