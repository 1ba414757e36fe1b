#pragma once

// The developer test panel: five sliders that set the look of the star points on the two star
// materials, two buttons that hide and show every catalogue star, a message text, and the host's
// focus message on a button. Shown only when the stored preference "debug" is 1.

#include <string>

#include "engine/core/GameObject.h"
#include "ui/frame/DlgBase.h"

namespace engine::ui {
class Text;
class Slider;
}  // namespace engine::ui

class DlgTest : public DlgBase<DlgTest> {
public:
    static constexpr const char* kClassName = "DlgTest";
    Anchor anchor() const override { return Anchor::Full(); }
    void SetVisible(bool bIsVisible) override { DlgBaseCore::SetVisible(bIsVisible); }
    void Init() override;
    void Init2() override;

    // Start-up shows the panel only for a developer: with the stored "debug" set to 1.
    static bool Wanted();

    void Update() {}
    void SetClickButtonTips(const std::string& tips);
    std::string clickButtonTips;
    void SetTips(const std::string& s);
    void SetTipsAdd(const std::string& s);

    void OnSlider1ValueChanged(float v);
    void OnSlider2ValueChanged(float v);
    void OnSlider3ValueChanged(float v);
    void OnSlider4ValueChanged(float v);
    void OnSlider5ValueChanged(float v);
    void OnClickTest1();
    void OnClickTest2();

    engine::Ref<engine::ui::Text> m_Label_Text, m_TestButton1_Label_Text;
    engine::Ref<engine::ui::Text> m_SliderTexts[5];
    engine::Ref<engine::ui::Slider> m_Sliders[5];

private:
    void SetStarFloat(int slider, const char* caption, const char* property, float value);
};
