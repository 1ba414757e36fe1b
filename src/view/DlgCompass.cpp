#include "view/DlgCompass.h"

#include <cmath>

#include <glm/glm.hpp>

#include "app/base/AppEntry.h"
#include "app/base/Global.h"
#include "engine/core/Prefs.h"
#include "engine/core/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "sky/ClickStar.h"
#include "ui/frame/UIFind.h"
#include "view/CompassManager.h"
#include "view/InputManager.h"

using UIFind::AtPath;
using UIFind::NodeAtPath;

void DlgCompass::Init() {
    engine::GameObject* root = UIAsset.get();
    m_Rotation = NodeAtPath(root, "Rotation");
    m_ImageBG = NodeAtPath(root, "ImageBG");
    m_Rotation_Bg_Image = AtPath<engine::ui::Image>(root, "Rotation/Bg");
}

void DlgCompass::Init2() {
    if (auto* b = AtPath<engine::ui::Button>(UIAsset.get(), "Rotation/Bg"))
        b->onClick.Add([this] { OnClickCompass(); });
    SetCompassState(m_compassState);
    if (m_ImageBG) m_ImageBG->SetActive(false);
    if (!tempTrans) tempTrans = engine::GameObject::Create("tempTrans");
}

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
    if (!IsVisible() || !m_Rotation) return;
    engine::Transform* root = Global::GetCameraRoot();
    if (!root) return;
    auto* t = m_Rotation->transform();
    const glm::vec3 e = glm::degrees(glm::eulerAngles(t->localRotation()));
    t->SetLocalRotation(glm::quat(glm::radians(glm::vec3(e.x, e.y, DialRoll(root->forward())))));
}

void DlgCompass::SetPanelActive(bool active) {
    if (m_Rotation) m_Rotation->SetActive(active);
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
        if (engine::Transform* root = Global::GetCameraRoot())
            InputManager::Instance().SetLookAt(root->position() + root->forward(), true);
        ClickStar::Instance().ResetStateAll();
    }
    SetCompassState(m_compassState);
}

void DlgCompass::OnClickCompass() {
    // A desktop answers the location permission itself (its host grants it), so there is no
    // permission prompt to show first.
    OnClickCompass2();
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
    if (!m_compassState) {
        m_compassReady = true;
        if (m_ImageBG) m_ImageBG->SetActive(true);
        while (m_compassReady && AppEntry::Alive()) {
            const glm::quat q = CompassManager::Instance().GetGyroQuaternion();
            if (tempTrans) tempTrans->transform()->SetRotation(q);
            const glm::vec3 forward = q * glm::vec3(0, 0, 1);
            const float angle = glm::degrees(
                std::acos(glm::clamp(glm::dot(glm::normalize(forward), glm::vec3(0, 1, 0)), -1.0f, 1.0f)));
            if (angle < 90.0f) {
                if (m_ImageBG) m_ImageBG->SetActive(false);
                m_compassReady = false;
                break;
            }
            co_await engine::NextFrame();
        }
        if (!AppEntry::Alive()) co_return;
    }
    m_compassState = !m_compassState;
    if (m_compassState)
        CompassManager::Instance().Enable();
    else
        CompassManager::Instance().Disable();
    SetCompassState(m_compassState);
}
