/*
 * Init binds the panel's elements by path and Init2 connects them, relying on the sliders Init has
 * stored. Each slider handler scales its value and hands it to SetStarFloat, which writes one
 * shader property to both star materials and shows the number beside the slider. The two buttons
 * switch the objects in StarManager's star list off and on. An element the layout lacks is skipped
 * wherever it would be used.
 */
#include "ui/home/DlgTest.h"

#include <fmt/format.h>

#include "engine/core/Prefs.h"
#include "engine/render/Material.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "sky/HdStarManager.h"
#include "sky/StarManager.h"
#include "ui/frame/UIFind.h"

using UIFind::AtPath;

bool DlgTest::Wanted() {
    return engine::Prefs::GetInt("debug", 0) == 1;
}

void DlgTest::Init() {
    engine::GameObject* root = UIAsset.get();
    m_Label_Text = AtPath<engine::ui::Text>(root, "Panel/Label");
    m_TestButton1_Label_Text = AtPath<engine::ui::Text>(root, "Panel/TestButton1/Label");
    // The layout counts sliders from 1 and the arrays from 0: i = 2 binds "Panel/Slider3" and its
    // "Text" child.
    for (int i = 0; i < 5; ++i) {
        const std::string slider = fmt::format("Panel/Slider{}", i + 1);
        m_Sliders[i] = AtPath<engine::ui::Slider>(root, slider);
        m_SliderTexts[i] = AtPath<engine::ui::Text>(root, slider + "/Text");
    }
}

void DlgTest::Init2() {
    using Handler = void (DlgTest::*)(float);
    const Handler handlers[5] = {&DlgTest::OnSlider1ValueChanged, &DlgTest::OnSlider2ValueChanged,
                                 &DlgTest::OnSlider3ValueChanged, &DlgTest::OnSlider4ValueChanged,
                                 &DlgTest::OnSlider5ValueChanged};
    for (int i = 0; i < 5; ++i)
        if (m_Sliders[i])
            m_Sliders[i]->onValueChanged.Add([this, h = handlers[i]](float v) { (this->*h)(v); });
    engine::GameObject* root = UIAsset.get();
    if (auto* b = AtPath<engine::ui::Button>(root, "Panel/TestButton"))
        b->onClick.Add([this] { OnClickTest1(); });
    if (auto* b = AtPath<engine::ui::Button>(root, "Panel/TestButton2"))
        b->onClick.Add([this] { OnClickTest2(); });
    // A text set before the label was bound has only been stored, so it reaches the button here.
    if (!clickButtonTips.empty()) SetClickButtonTips(clickButtonTips);
}

void DlgTest::SetClickButtonTips(const std::string& tips) {
    clickButtonTips = tips;
    if (m_TestButton1_Label_Text) m_TestButton1_Label_Text->text = tips;
}

void DlgTest::SetTips(const std::string& s) {
    if (m_Label_Text) m_Label_Text->text = s;
}

void DlgTest::SetTipsAdd(const std::string& s) {
    if (m_Label_Text) m_Label_Text->text += s + "\n";
}

// `value` arrives already scaled, so the caption shows what the shader gets: slider 1 at 0.5 shows
// and sets 15. If one material is absent, the other is still set.
void DlgTest::SetStarFloat(int slider, const char* caption, const char* property, float value) {
    if (m_SliderTexts[slider]) m_SliderTexts[slider]->text = fmt::format("{}{}", caption, value);
    if (auto* m = HdStarManager::Instance().hd_material.get()) m->SetFloat(property, value);
    if (auto* m = StarManager::Instance().starMaterial.get()) m->SetFloat(property, value);
}

void DlgTest::OnSlider1ValueChanged(float v) {
    SetStarFloat(0, "缩放：", "_Scale", v * 30);
}
void DlgTest::OnSlider2ValueChanged(float v) {
    SetStarFloat(1, "星等分布的中心点：", "_SizePivot", v);
}
void DlgTest::OnSlider3ValueChanged(float v) {
    SetStarFloat(2, "对比度：", "_ContrastStrength", v * 10);
}
void DlgTest::OnSlider4ValueChanged(float v) {
    SetStarFloat(3, "最小星星大小：", "_MinStarSize", v);
}
void DlgTest::OnSlider5ValueChanged(float v) {
    SetStarFloat(4, "最大星星大小：", "_MaxStarSize", v * 10);
}

void DlgTest::OnClickTest1() {
    // A record without a transform has no object to switch and is passed over.
    for (StarObject* so : StarManager::Instance().Stars)
        if (so && so->trans) so->trans->gameObject()->SetActive(false);
}

void DlgTest::OnClickTest2() {
    for (StarObject* so : StarManager::Instance().Stars)
        if (so && so->trans) so->trans->gameObject()->SetActive(true);
}
