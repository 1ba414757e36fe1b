/*
 * Builds UI templates from JSON text and checks that component properties, references between
 * objects and fallback values come out right. A template is built once and then instantiated under
 * the canvas, and each instance is examined through paths from its own root. The second test feeds
 * in wrong values, a missing target and an unknown component, expecting log messages and a
 * template that still works.
 */
#include "UiTestUtil.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"

#include <nlohmann/json.hpp>

using namespace uitest;

namespace {

class Templates : public UiTest {
protected:
    // The JSON parser throws on malformed text, so a mistake in the JSON syntax ends the test
    // before the builder is reached. Wrong field values are still valid JSON and do reach it.
    GameObject* Build(const char* text) {
        return TemplateBuilder::Build(nlohmann::json::parse(text), "UI/Test/Test");
    }
};

// References are written as paths from the root without the root's own name, such as
// "Info/Content". That path names a child of the very object holding the ScrollRect, so it can be
// resolved only once the children exist. Colours appear both as hex strings and as arrays of
// fractions.
constexpr const char* kDialog = R"({
  "name": "DlgTest", "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
  "children": [
    {"name": "Tabs", "transform": {"type": "RectTransform", "sizeDelta": [600, 100]},
     "components": [{"type": "ToggleGroup"}, {"type": "HorizontalLayoutGroup", "padding": [10, 20, 5, 5], "spacing": 8,
                     "childAlignment": "MiddleCenter", "childControlWidth": true}],
     "children": [
       {"name": "Button1", "transform": {"type": "RectTransform"},
        "components": [{"type": "Image", "color": "#FF000080"}, {"type": "Toggle", "group": "Tabs", "isOn": true}]},
       {"name": "Button2", "transform": {"type": "RectTransform"},
        "components": [{"type": "Image", "color": [0, 1, 0, 1]}, {"type": "Toggle", "group": "Tabs", "isOn": false}]}
     ]},
    {"name": "Info", "transform": {"type": "RectTransform", "sizeDelta": [500, 500]},
     "components": [{"type": "Image", "imageType": "Filled", "fillMethod": "Vertical", "fillAmount": 0.4},
                    {"type": "ScrollRect", "content": "Info/Content", "horizontal": false, "movementType": "Clamped"}],
     "children": [
       {"name": "Content", "transform": {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1]},
        "children": [
          {"name": "Tips", "transform": {"type": "RectTransform"},
           "components": [{"type": "Text", "text": "描述", "fontSize": 36, "alignment": "LowerRight",
                           "horizontalOverflow": "Overflow", "raycastTarget": false}]}]}]},
    {"name": "Search", "transform": {"type": "RectTransform"},
     "components": [{"type": "Image"}, {"type": "InputField", "textComponent": "Search/Text", "placeholder": "Search/Hint",
                                         "characterLimit": 20, "contentType": "Standard"}],
     "children": [
       {"name": "Text", "transform": {"type": "RectTransform"}, "components": [{"type": "Text"}]},
       {"name": "Hint", "transform": {"type": "RectTransform"}, "components": [{"type": "Text", "text": "搜索"}]}]}
  ]})";

TEST_F(Templates, PropertiesAndReferencesLoadAndInstancesPointAtTheirOwnParts) {
    GameObject* tmpl = Build(kDialog);
    ASSERT_NE(tmpl, nullptr);
    GameObject* a = Instantiate(tmpl, canvas->transform(), false);
    GameObject* b = Instantiate(tmpl, canvas->transform(), false);
    // Every expected pointer is looked up below this instance's own root, so a reference still
    // aimed at the template or at the other instance fails.
    for (GameObject* dlg : {a, b}) {
        Transform* root = dlg->transform();
        auto* t1 = root->Find("Tabs/Button1")->gameObject()->GetComponent<Toggle>();
        auto* t2 = root->Find("Tabs/Button2")->gameObject()->GetComponent<Toggle>();
        ASSERT_TRUE(t1 && t2);
        EXPECT_EQ(t1->group(), root->Find("Tabs")->gameObject()->GetComponent<ToggleGroup>());
        EXPECT_TRUE(t1->isOn());
        EXPECT_FALSE(t2->isOn());
        // The JSON does not name a target graphic; the toggle is expected to take the graphic on
        // its own object.
        EXPECT_EQ(t1->targetGraphic.get(), t1->GetComponent<Graphic>());
        // The colour "#FF000080" ends in the alpha byte 80 hex, which is 128 of 255.
        EXPECT_NEAR(t1->GetComponent<engine::ui::Image>()->color.a, 128 / 255.0f, 1e-6);
        auto* h = root->Find("Tabs")->gameObject()->GetComponent<HorizontalLayoutGroup>();
        // The second entry of the padding array [10, 20, 5, 5] is the right side.
        EXPECT_EQ(h->padding.right, 20);
        EXPECT_EQ(h->spacing, 8);
        EXPECT_EQ(h->childAlignment, TextAnchor::MiddleCenter);
        auto* sr = root->Find("Info")->gameObject()->GetComponent<ScrollRect>();
        // The path string from the JSON has become a pointer to the RectTransform of this
        // instance's Content.
        EXPECT_EQ(sr->content.get(), RectOf(root->Find("Info/Content")));
        EXPECT_FALSE(sr->horizontal);
        EXPECT_EQ(sr->movementType, ScrollRect::MovementType::Clamped);
        auto* im = root->Find("Info")->gameObject()->GetComponent<engine::ui::Image>();
        EXPECT_EQ(im->type, engine::ui::Image::Type::Filled);
        EXPECT_FLOAT_EQ(im->fillAmount, 0.4f);
        auto* tips = root->Find("Info/Content/Tips")->gameObject()->GetComponent<Text>();
        EXPECT_EQ(tips->text, "描述");
        EXPECT_EQ(tips->fontSize, 36);
        EXPECT_EQ(tips->alignment, TextAnchor::LowerRight);
        EXPECT_EQ(tips->horizontalOverflow, Text::HorizontalWrapMode::Overflow);
        EXPECT_FALSE(tips->raycastTarget);
        auto* field = root->Find("Search")->gameObject()->GetComponent<InputField>();
        EXPECT_EQ(field->textComponent.get(), root->Find("Search/Text")->gameObject()->GetComponent<Text>());
        EXPECT_EQ(field->characterLimit, 20);
    }
    // Switching a tab of one instance leaves the other alone.
    a->transform()->Find("Tabs/Button2")->gameObject()->GetComponent<Toggle>()->SetIsOn(true);
    EXPECT_FALSE(a->transform()->Find("Tabs/Button1")->gameObject()->GetComponent<Toggle>()->isOn());
    EXPECT_TRUE(b->transform()->Find("Tabs/Button1")->gameObject()->GetComponent<Toggle>()->isOn());
    // Stretched over the canvas.
    EXPECT_NEAR(RectOf(a)->rect().width, 1080, 1e-3);
}

TEST_F(Templates, BadFieldsAndMissingReferencesAreLoggedAndTheRestLoads) {
    // Created before the build, because the messages checked below are logged while the template
    // is being built.
    LogCapture log;
    GameObject* tmpl = Build(R"({"name": "Bad", "transform": {"type": "RectTransform"},
        "components": [{"type": "Text", "text": "ok", "fontSize": "big", "alignment": "Sideways"},
                       {"type": "ScrollRect", "content": "Nowhere"},
                       {"type": "HorizontalLayoutGroup", "padding": ["a", 1, 2, 3]},
                       {"type": "NoSuchControl"}],
        "children": [{"name": "Child", "transform": {"type": "RectTransform"}}]})");
    ASSERT_NE(tmpl, nullptr);
    auto* text = tmpl->GetComponent<Text>();
    ASSERT_NE(text, nullptr);
    // The good field loads although its neighbours in the same component are bad.
    EXPECT_EQ(text->text, "ok");
    // "big" is not a number and "Sideways" is not an alignment, so both fields keep their
    // defaults, 30 and UpperLeft.
    EXPECT_EQ(text->fontSize, 30);
    EXPECT_EQ(text->alignment, TextAnchor::UpperLeft);
    EXPECT_TRUE(log.Contains("Sideways"));
    EXPECT_TRUE(log.Contains("Nowhere"));
    EXPECT_TRUE(log.Contains("NoSuchControl"));
    // A path that leads nowhere leaves the reference null, and the ScrollRect itself is still
    // added.
    EXPECT_EQ(tmpl->GetComponent<ScrollRect>()->content.get(), nullptr);
    // Children are built even though the parent lists a component type that does not exist.
    EXPECT_NE(tmpl->transform()->Find("Child"), nullptr);
    // An instance of it works in the scene all the same.
    GameObject* inst = Instantiate(tmpl, canvas->transform(), false);
    // Sends a tap at the canvas centre while the instance, whose ScrollRect has no content, is in
    // the scene. The UI has to get through this input with the null reference.
    Tap({540, 960});
    EXPECT_NE(inst, nullptr);
}

}  // namespace
