#pragma once

// The eyepiece simulator's wheels: vertical snapping scroll views of text cells that show the
// selected cell highlighted and report the selected index once per change. One class serves the
// three wheels; Ruler1, Ruler2 and Ruler3 name it for the apparent field, the eyepiece and the
// telescope focal length.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/Selectable.h"
#include "engine/ui/SnapScrollView.h"

namespace ScrollView {

struct ItemData {
    explicit ItemData(std::string message) : Message(std::move(message)) {}
    std::string Message;
};

struct Context {
    int SelectedIndex = -1;
    std::function<void(int)> OnCellClicked;
};

class UIEx_Cell : public engine::Behaviour<UIEx_Cell, engine::ui::SnapCell<ItemData, Context>> {
public:
    engine::Ref<engine::ui::Text> message;
    engine::Ref<engine::ui::Button> button;
    float currentPosition = 0;

    void Initialize() override;
    void UpdateContent(const ItemData& itemData) override;
    void UpdatePosition(float position) override;
    void OnEnable() override { UpdatePosition(currentPosition); }
    void RemapReferences(const engine::CloneMap& map) override {
        message = map.Map(message);
        button = map.Map(button);
    }

    static constexpr glm::vec4 kSelected{0 / 255.0f, 255 / 255.0f, 255 / 255.0f, 166 / 255.0f};
    static constexpr glm::vec4 kOther{255 / 255.0f, 255 / 255.0f, 255 / 255.0f, 99 / 255.0f};
};

class UIEx_ScrollView
    : public engine::Behaviour<UIEx_ScrollView, engine::ui::SnapScrollView<ItemData, Context>> {
public:
    std::function<void(int)> onSelectionChanged;

    void Initialize() override;
    void UpdateData(std::vector<ItemData> items);
    // Selects a valid index other than the selected one at once, then scrolls to it.
    void SelectCell(int index);
    void SelectNextCell() { SelectCell(Context->SelectedIndex + 1); }
    void SelectPrevCell() { SelectCell(Context->SelectedIndex - 1); }
    void OnSelectionChanged(std::function<void(int)> callback) { onSelectionChanged = std::move(callback); }
    void UpdateSelection(int index);
    int SelectedIndex() const { return Context->SelectedIndex; }

    // Registers the two components for templates ("UIEx_ScrollView", "UIEx_Cell").
    static void RegisterComponents();
};

}  // namespace ScrollView

namespace ScrollView::Ruler1 {
using ScrollView::Context;
using ScrollView::ItemData;
using ScrollView::UIEx_Cell;
using ScrollView::UIEx_ScrollView;
}  // namespace ScrollView::Ruler1
namespace ScrollView::Ruler2 {
using ScrollView::Context;
using ScrollView::ItemData;
using ScrollView::UIEx_Cell;
using ScrollView::UIEx_ScrollView;
}  // namespace ScrollView::Ruler2
namespace ScrollView::Ruler3 {
using ScrollView::Context;
using ScrollView::ItemData;
using ScrollView::UIEx_Cell;
using ScrollView::UIEx_ScrollView;
}  // namespace ScrollView::Ruler3
