/*
 * Labels three marks with angles found by casting their heights through the camera. SetRuleData
 * recomputes when the view has moved, Update when the window size or UI scale differs from the one
 * last used; both do nothing while the ruler is off and end in Compute, which records the screen
 * it worked with.
 */
#include "ui/home/DlgRuler.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/base/Global.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "view/InputManager.h"

namespace {
float UiScale(engine::Transform* t) {
    auto* c = t ? t->gameObject()->GetComponentInParent<engine::ui::Canvas>() : nullptr;
    if (c && c->rootCanvas()) c = c->rootCanvas();
    return c ? c->scaleFactor() : 1.0f;
}
}  // namespace

void DlgRuler::Init() {
    ruleActive = false;
    curView = 0;
    screen_ = glm::vec3(0);
}

void DlgRuler::SetRulerActive(bool isActive) {
    SetVisible(true);
    ruleActive = isActive;
    if (engine::Transform* root = Find("Root")) root->gameObject()->SetActive(isActive);
    if (isActive) SetRuleData();
}

float DlgRuler::GetHeight(engine::Transform* trans) {
    auto* rt = engine::ui::RectOf(trans);
    return rt ? rt->anchoredPosition().y : 0.0f;
}

float DlgRuler::HeightPixels(engine::Transform* trans) const {
    // Anchored positions are canvas units; the canvas scaler turns them into pixels.
    return GetHeight(trans) * UiScale(trans);
}

// Both points are taken as vectors from the world origin, so the angle is the one seen from there,
// and a negative `pixels` gives a positive angle too. The clamp matters for marks close to the
// centre: rounding can push the cosine just above 1, where acos returns NaN.
float DlgRuler::DoubledAngle(float pixels) {
    engine::Camera* cam = Global::GetCamera();
    if (!cam) return 0;
    const int w = engine::Screen::width(), h = engine::Screen::height();
    const float cx = float(w / 2), cy = float(h / 2);
    const float depth = Global::SphereRadius + Global::CameraDistance;
    const glm::vec3 c = cam->ScreenToWorldPoint({cx, cy, depth});
    const glm::vec3 a = cam->ScreenToWorldPoint({cx, cy + pixels, depth});
    const float lengths = glm::length(c) * glm::length(a);
    if (lengths < 1e-15f) return 0;
    return std::acos(std::clamp(glm::dot(c, a) / lengths, -1.0f, 1.0f)) * 57.29578f * 2;
}

void DlgRuler::SetRuleData() {
    if (!ruleActive) return;
    const float view = InputManager::Instance().GetView();
    // Small changes add up, because curView moves only with a recompute: from 60.00 a view of
    // 60.08 is ignored, but 60.16 is still compared with 60.00 and refreshes the texts.
    if (std::fabs(view - curView) <= 0.1f) return;
    curView = view;
    Compute();
}

void DlgRuler::Update() {
    if (!ruleActive) return;
    const glm::vec3 screen(engine::Screen::width(), engine::Screen::height(), UiScale(Find("Root")));
    if (screen != screen_) Compute();
}

void DlgRuler::Compute() {
    screen_ = glm::vec3(engine::Screen::width(), engine::Screen::height(), UiScale(Find("Root")));
    for (int n = 1; n <= 3; ++n) {
        engine::Transform* aim = Find(fmt::format("Aim{}", n));
        engine::Transform* tips = Find(fmt::format("Tips{}", n));
        auto* text = tips ? tips->gameObject()->GetComponent<engine::ui::Text>() : nullptr;
        if (!aim || !text) continue;
        text->text = Global::FloatToAngleString(DoubledAngle(HeightPixels(aim)), false, "0");
    }
}
