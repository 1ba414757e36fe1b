#pragma once

// The eyepiece simulator: three wheels (apparent field of view, eyepiece focal length, telescope
// focal length) give the true field F = apparent field × eyepiece / telescope; the sky view zooms
// to 5 F and a finder circle of angular diameter F is drawn in the middle of the view.

#include <tuple>

#include "engine/core/GameObject.h"
#include "ui/frame/DlgBase.h"
#include "ui/home/UIEx_ScrollView.h"

namespace engine::ui {
class PointerEventData;
}

class DlgRuler2 : public DlgBase<DlgRuler2> {
public:
    static constexpr const char* kClassName = "DlgRuler2";
    Anchor anchor() const override { return Anchor::Full(); }
    void SetVisible(bool bIsVisible) override;
    void Init() override;
    void Init2() override;

    struct Values {
        float Item1 = 50;   // apparent field of view, degrees
        float Item2 = 10;   // eyepiece focal length, mm
        float Item3 = 700;  // telescope focal length, mm
    };
    Values m_Value;
    bool m_State = false;
    float ratioScale = 1;  // field of view (degrees) to the finder circle's scale
    engine::Ref<engine::Transform> m_telrad, m_telradUp, m_telradDown;
    engine::Ref<ScrollView::Ruler1::UIEx_ScrollView> m_ScrollView1;
    engine::Ref<ScrollView::Ruler2::UIEx_ScrollView> m_ScrollView2;
    engine::Ref<ScrollView::Ruler3::UIEx_ScrollView> m_ScrollView3;

    // The true field of view in degrees for the present values.
    float TrueField() const { return TrueField(m_Value); }
    static float TrueField(const Values& v) { return v.Item1 / (v.Item3 / v.Item2); }
    // The wheels' items: the value of index i.
    static float WheelValue(int wheel, int index);

    void OnClickButton();
    void OnClickReturn(engine::ui::PointerEventData& eventData);
    bool GetRuleActive() const { return m_State; }
    void SetTelradVisible(bool visible);
    void SetTelradScale(float view);
    void SetFov();
    // ratioScale for a circle seen through a field of view of `view` degrees: the circle's
    // angular diameter is then a fifth of it. Keeps the last value (and says so) when the
    // circle has no size or lies at no distance.
    void SetPercentageOfScreen(float view);
    void SetIconColor();
    void SetButtonColor() {}
    void OnSelectionChanged1(int index);
    void OnSelectionChanged2(int index);
    void OnSelectionChanged3(int index);

    // The AR screen's layout: while it is up the simulator's button and wheels are hidden (the
    // finder circle stays as it is).
    void SetARLayout(bool ar);

    // The finder circle (made under the main camera when the scene has none).
    engine::Transform* Telrad();

private:
    void FindTelrad();
    float lastView_ = 0;  // the field of view the circle was last sized for
    bool arLayout_ = false;
};
