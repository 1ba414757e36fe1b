/*
 * Turns the selections of three wheels into a true field, zooms the sky to five times that field
 * and sizes a ring under the camera to match. A wheel callback stores its value and calls SetFov,
 * which acts only while the "Rect" panel is active; SetTelradScale then measures the ring at scale
 * 1 and scales it. The button switches the ring on and off through m_State, while a click on the
 * background hides only the panel.
 */
#include "ui/home/DlgRuler2.h"

#include <cmath>

#include <fmt/format.h>

#include "app/base/DebugEx.h"
#include "app/base/Global.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/Graphic.h"
#include "sky/SkyScene.h"
#include "ui/frame/UIEventListener.h"
#include "view/DlgBG.h"
#include "view/InputManager.h"

namespace {

// The finder circle: a unit circle (radius 1 in its plane) this far in front of the camera.
constexpr float kTelradDistance = 100.0f;
constexpr int kTelradSegments = 128;

// An item's value is first + step × index, and start is the index selected at set-up. The wheels
// thus run over 40 to 89, 3 to 24 and 100 to 2000, and start at 40 + 10 = 50, 3 + 7 = 10 and 100 +
// 6 × 100 = 700. These equal the defaults of Values, so change the two together.
struct Wheel {
    int count, start;
    float first, step;
    const char* format;
};
constexpr Wheel kWheels[3] = {
    {50, 10, 40, 1, "{0}°"},
    {22, 7, 3, 1, "{0} mm"},
    {20, 6, 100, 100, "{0} mm"},
};

}  // namespace

float DlgRuler2::WheelValue(int wheel, int index) {
    const Wheel& w = kWheels[wheel];
    return w.first + w.step * float(index);
}

void DlgRuler2::SetVisible(bool bIsVisible) {
    DlgBaseCore::SetVisible(bIsVisible);
    if (bIsVisible && UIAsset) UIAsset->transform()->SetAsLastSibling();
}

void DlgRuler2::Init() {
    m_Value = Values{};
    m_State = false;
    ratioScale = 1;
    lastView_ = 0;
}

// An existing "CircleWorld" under the camera is reused, so repeated calls make no second ring.
// Without a camera the references stay unset and Telrad tries again on its next call.
void DlgRuler2::FindTelrad() {
    engine::Camera* cam = Global::GetCamera();
    if (!cam) return;
    engine::Transform* camT = cam->transform();
    engine::Transform* circle = camT->Find("CircleWorld");
    if (!circle) {
        engine::GameObject* tpl = skyscene::LoadTemplate("Models/FinderCircle");
        engine::GameObject* go = tpl ? engine::Instantiate(tpl, camT, false) : nullptr;
        if (!go) go = engine::GameObject::Create("CircleWorld", camT);
        go->name = "CircleWorld";
        circle = go->transform();
        circle->SetLocalPosition({0, 0, kTelradDistance});
        circle->SetLocalRotation(glm::quat(1, 0, 0, 0));
        if (auto* line = go->GetComponent<engine::LineRenderer>()) {
            std::vector<glm::vec3> pts;
            for (int i = 0; i < kTelradSegments; ++i) {
                const float a = 6.2831853f * float(i) / kTelradSegments;
                pts.push_back({std::cos(a), std::sin(a), 0});
            }
            line->SetPositions(std::move(pts));
            line->loop = true;
            // With local coordinates the transform's scale sizes the ring, so these points are
            // written once and SetTelradScale never touches them.
            line->useWorldSpace = false;
        }
        // Top and bottom of the unit ring, from which SetPercentageOfScreen measures its radius
        // and centre. If either is absent that method returns early and ratioScale keeps its last
        // value.
        for (const auto& [name, y] : {std::pair{"up", 1.0f}, std::pair{"down", -1.0f}}) {
            engine::GameObject::Create(name, circle)->transform()->SetLocalPosition({0, y, 0});
        }
        go->SetActive(false);
    }
    m_telrad = circle;
    m_telradUp = circle->Find("up");
    m_telradDown = circle->Find("down");
}

engine::Transform* DlgRuler2::Telrad() {
    if (!m_telrad) FindTelrad();
    return m_telrad.get();
}

// The flag is stored because Init2 reads it too, should the layout be set first. Leaving AR brings
// the button back but not the wheels, which return with the next click that switches the simulator
// on.
void DlgRuler2::SetARLayout(bool ar) {
    arLayout_ = ar;
    if (auto* b = Find("Button")) b->gameObject()->SetActive(!ar);
    if (auto* rect = Find("Rect"); rect && ar) rect->gameObject()->SetActive(false);
}

void DlgRuler2::Init2() {
    FindTelrad();
    if (auto* b = Find("Button")) b->gameObject()->SetActive(!arLayout_);
    if (auto* b = Find("Button"))
        UIEventListener::Get(b->gameObject())->_OnPointerClick = [this](engine::ui::PointerEventData&) {
            OnClickButton();
        };
    DlgBG::Instance().AddClickEventListener([this](engine::ui::PointerEventData& e) { OnClickReturn(e); },
                                            this);
    engine::Ref<ScrollView::UIEx_ScrollView>* views[3] = {&m_ScrollView1, &m_ScrollView2, &m_ScrollView3};
    void (DlgRuler2::*callbacks[3])(int) = {&DlgRuler2::OnSelectionChanged1, &DlgRuler2::OnSelectionChanged2,
                                            &DlgRuler2::OnSelectionChanged3};
    for (int k = 0; k < 3; ++k) {
        engine::Transform* t = Find(fmt::format("ScrollView{}", k + 1));
        auto* view = t ? t->gameObject()->GetComponent<ScrollView::UIEx_ScrollView>() : nullptr;
        if (!view) {
            engine::Log::Warning(fmt::format("DlgRuler2: no wheel ScrollView{}", k + 1));
            continue;
        }
        *views[k] = view;
        // The lambda needs its own copy of the member pointer: it runs long after this local array
        // is gone.
        auto cb = callbacks[k];
        view->onSelectionChanged = [this, cb](int i) { (this->*cb)(i); };
        std::vector<ScrollView::ItemData> items;
        const Wheel& w = kWheels[k];
        for (int i = 0; i < w.count; ++i)
            items.emplace_back(fmt::format(fmt::runtime(w.format), int(WheelValue(k, i))));
        view->UpdateData(std::move(items));
        view->SelectCell(w.start);
        // Set up hidden: nothing to animate, the wheel stands at its start value at once.
        if (auto* s = view->scroller.get()) s->JumpTo(w.start);
    }
    SetIconColor();
}

void DlgRuler2::OnSelectionChanged1(int index) {
    m_Value.Item1 = WheelValue(0, index);
    SetFov();
}
void DlgRuler2::OnSelectionChanged2(int index) {
    m_Value.Item2 = WheelValue(1, index);
    SetFov();
}
void DlgRuler2::OnSelectionChanged3(int index) {
    m_Value.Item3 = WheelValue(2, index);
    SetFov();
}

void DlgRuler2::SetFov() {
    engine::Transform* rect = Find("Rect");
    // While the wheels are hidden a selection is stored but moves neither the view nor the ring.
    if (!rect || !rect->gameObject()->activeSelf()) return;
    const float f = TrueField();
    engine::Log::Debug(fmt::format("目镜视场: {:.3f}°", f));
    // With 50°, 10 mm and 700 mm the magnification is 700 / 10 = 70, the true field 50 / 70 =
    // 0.714° and the view 3.571°, of which the ring then spans a fifth.
    InputManager::Instance().SetView(5 * f);
    SetTelradScale(5 * f);
}

void DlgRuler2::SetPercentageOfScreen(float view) {
    engine::Camera* cam = Global::GetCamera();
    engine::Transform* up = m_telradUp.get();
    engine::Transform* down = m_telradDown.get();
    engine::Transform* circle = m_telrad.get();
    if (!cam || !up || !down || !circle || view <= 0) return;
    // The circle's radius and distance at scale 1, from its top and bottom points.
    const glm::vec3 scale = circle->localScale();
    const glm::vec3 camPos = cam->transform()->position();
    const glm::vec3 centre = (up->position() + down->position()) * 0.5f;
    const float distance = glm::length(centre - camPos);
    // Dividing by the local scale gives the radius at scale 1 whatever scale is set. At scale 0
    // this is 0 / 0, a NaN; the negated comparisons below catch it, since a NaN fails every
    // ordered comparison.
    const float radius = glm::length(up->position() - down->position()) * 0.5f / std::fabs(scale.y);
    if (!(distance > 1e-6f) || !(radius > 1e-9f) || !std::isfinite(distance) || !std::isfinite(radius)) {
        engine::Log::Warning("DlgRuler2: the finder circle has no size or distance; its scale is kept");
        return;
    }
    // Angular diameter view / 5: radius × scale = distance × tan(view / 10).
    const float s = distance * std::tan(glm::radians(view / 10)) / radius;
    // Stored per degree of view; SetTelradScale multiplies by the view again to get s back. For
    // view 3.571, distance 100 and radius 1, s = 100 × tan(0.3571°) = 0.623 and r = 0.1745. The
    // tangent is not linear, so the ratio is worked out anew for each view.
    const float r = s / view;
    if (std::isfinite(r) && r > 0) ratioScale = r;
}

void DlgRuler2::SetTelradScale(float view) {
    engine::Transform* circle = Telrad();
    if (!circle) return;
    // Scale 0 would leave no size to measure; the circle is measured at scale 1.
    circle->SetLocalScale({1, 1, 1});
    SetPercentageOfScreen(view);
    const float s = ratioScale * view;
    circle->SetLocalScale({s, s, 1});
    lastView_ = view;
    if (auto* line = circle->gameObject()->GetComponent<engine::LineRenderer>()) {
        // The strip only bounds the line's core (a few pixels); keep it a few pixels wide.
        const float halfHeight = kTelradDistance * std::tan(glm::radians(view / 2));
        // Tied to the visible height at the ring's distance, so the line thins as the view zooms
        // in: at view 3.571 the half height is 3.12 and the width 0.062.
        line->widthMultiplier = std::max(halfHeight * 0.02f, 1e-4f);
    }
}

void DlgRuler2::SetTelradVisible(bool visible) {
    if (visible) SetFov();
    if (engine::Transform* circle = Telrad()) {
        // SetFov sizes nothing while the wheels are hidden, so a ring that was never sized takes
        // the present view here instead of appearing at its unscaled size.
        if (visible && lastView_ <= 0) SetTelradScale(InputManager::Instance().GetView());
        circle->gameObject()->SetActive(visible);
    }
}

void DlgRuler2::OnClickButton() {
    if (!m_State) {
        // The panel must be active before SetTelradVisible, or the SetFov inside it would return
        // without applying the wheels.
        if (auto* rect = Find("Rect")) rect->gameObject()->SetActive(true);
        SetTelradVisible(true);
    } else {
        SetTelradVisible(false);
    }
    m_State = !m_State;
    SetIconColor();
}

void DlgRuler2::OnClickReturn(engine::ui::PointerEventData&) {
    // m_State and the ring are left alone, so the ring stays over the sky. The next button click
    // therefore switches the ring off, and one more brings the wheels back.
    if (auto* rect = Find("Rect")) rect->gameObject()->SetActive(false);
}

void DlgRuler2::SetIconColor() {
    engine::Transform* b = Find("Button");
    auto* img = b ? b->gameObject()->GetComponent<engine::ui::Image>() : nullptr;
    if (img) img->color = m_State ? glm::vec4(1) : glm::vec4(0.5f, 0.5f, 0.5f, 1);
}
