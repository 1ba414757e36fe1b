/*
 * Turns an object's world position into a label position on the screen, or hides the label when a
 * visibility test fails. Each call decides afresh, so a hidden label returns once its object is
 * visible again.
 */
#include "ui/home/StarTipsManager.h"

#include <cmath>

#include "app/base/Global.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"
#include "ui/home/DlgHomeNew.h"
#include "ui/home/DlgStarTips.h"
#include "view/InputManager.h"

// The position itself serves as the direction from the origin. Exactly 90 degrees gives 0 and
// counts as not in front.
bool StarTipsManager::IsInFront(glm::vec3 objWorld, glm::vec3 viewForward) {
    return glm::dot(engine::Vec3::Normalize(objWorld), engine::Vec3::Normalize(viewForward)) > 0;
}

glm::vec2 StarTipsManager::Lift(glm::vec2 local, float rollDeg, float uiHeight) {
    // With roll 90 and uiHeight 10 the label moves by (10, 0).
    const float r = -rollDeg * 0.017453292f;
    // (0, 1) turned by -roll: a positive roll leans the label to the right.
    return local + glm::vec2(-std::sin(r), std::cos(r)) * uiHeight;
}

void StarTipsManager::SetTipsPosition(engine::Transform* obj, engine::GameObject* ui, float uiHeight) {
    if (!obj || !ui) return;
    engine::Camera* cam = Global::GetCamera();
    engine::Transform* root = Global::GetCameraRoot();
    const glm::vec3 world = obj->position();
    const bool groundRule = DlgStarTips::IsHideBottomForce || (DlgHomeNew::Instance().landscapeActive &&
                                                               InputManager::Instance().GetView() > 8);
    if ((groundRule && world.y < 0) || !cam || !root) {
        ui->SetActive(false);
        return;
    }
    const glm::vec3 sp = cam->WorldToScreenPoint(world);
    const glm::vec2 p(sp.x, sp.y);
    auto* rt = dynamic_cast<engine::ui::RectTransform*>(ui->transform());
    auto* parent = rt ? dynamic_cast<engine::ui::RectTransform*>(rt->parent()) : nullptr;
    glm::vec2 local;
    // A null `rt` leaves `parent` null too, so passing this test guarantees both for the lines
    // below.
    if (IsOffscreen(p, {float(engine::Screen::width()), float(engine::Screen::height())}) || !parent ||
        !engine::ui::ScreenPointToLocalPointInRectangle(parent, p, local) ||
        !IsInFront(world, root->forward())) {
        ui->SetActive(false);
        return;
    }
    // std::fmod keeps the sign, so -30 becomes 330.
    float roll = std::fmod(engine::Quat::ToEuler(root->rotation()).z, 360.0f);
    if (roll < 0) roll += 360.0f;
    rt->SetAnchoredPosition(Lift(local, roll, uiHeight));
    // The same angle as in Lift, so the label is raised along its own up direction.
    rt->SetLocalRotation(engine::Quat::AngleAxis(-roll, {0, 0, 1}));
    ui->SetActive(true);
}
