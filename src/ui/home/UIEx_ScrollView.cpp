/*
 * Wires the cells and the snapping scroller to one shared Context, which holds the selected index
 * and the click callback. A click on a cell goes through Context to SelectCell, which sets the
 * selection and then starts the scroll; a change made by scrolling comes in from the scroller.
 * Both paths end in UpdateSelection, which redraws the cells and notifies the listener. Initialize
 * has to run before clicks or scrolling have any effect.
 */
#include "ui/home/UIEx_ScrollView.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Tween.h"

namespace ScrollView {

void UIEx_Cell::Initialize() {
    // A reference that is already set is kept; the lookup only fills an empty one.
    if (!message) message = gameObject()->GetComponentInChildren<engine::ui::Text>(true);
    if (!button) button = gameObject()->GetComponent<engine::ui::Button>();
    if (auto* b = button.get())
        b->onClick.Add([this] {
            if (Context && Context->OnCellClicked) Context->OnCellClicked(Index);
        });
}

void UIEx_Cell::UpdateContent(const ItemData& itemData) {
    auto* text = message.get();
    if (!text) return;
    text->text = itemData.Message;
    text->color = Context && Context->SelectedIndex == Index ? kSelected : kOther;
}

void UIEx_Cell::UpdatePosition(float position) {
    currentPosition = position;
    SnapCell::UpdatePosition(position);
    // Cells shrink away from the middle, as on a drum.
    const float s = 1 - std::min(1.0f, std::fabs(position - 0.5f) * 2) * 0.35f;
    // The scale runs from 1 in the middle to 0.65 at either end: position 0.5 gives 1, 0.25 gives
    // 1 - 0.5 * 0.35 = 0.825, and 0 or anything beyond the ends gives 0.65.
    transform()->SetLocalScale(glm::vec3(s, s, 1));
}

void UIEx_ScrollView::Initialize() {
    SnapScrollView::Initialize();
    Context->OnCellClicked = [this](int index) { SelectCell(index); };
    if (auto* s = scroller.get()) s->onSelectionChanged = [this](int index) { UpdateSelection(index); };
}

void UIEx_ScrollView::UpdateData(std::vector<ItemData> items) {
    UpdateContents(std::move(items));
}

void UIEx_ScrollView::SelectCell(int index) {
    if (index < 0 || index >= int(ItemsSource().size()) || index == Context->SelectedIndex) return;
    // Selecting before scrolling means that when the scroller reports this same index,
    // UpdateSelection returns early and the listener is not called twice.
    UpdateSelection(index);
    if (auto* s = scroller.get()) s->ScrollTo(float(index), 0.35f, engine::ui::Ease::OutCubic);
}

void UIEx_ScrollView::UpdateSelection(int index) {
    if (index == Context->SelectedIndex) return;
    Context->SelectedIndex = index;
    Refresh();
    if (onSelectionChanged) onSelectionChanged(index);
}

void UIEx_ScrollView::RegisterComponents() {
    using engine::TemplateContext;
    using json = nlohmann::json;
    engine::ComponentRegistry::Register<UIEx_Cell>("UIEx_Cell");
    engine::ComponentRegistry::Register<UIEx_ScrollView>(
        "UIEx_ScrollView", [](UIEx_ScrollView& v, const json& j, TemplateContext& ctx) {
            v.cellInterval = j.value("cellInterval", v.cellInterval);
            // The two names are copied out of the JSON now, but the objects are looked up only
            // when the deferred step runs. A name that finds nothing leaves the field as it was.
            ctx.Defer([&v, &ctx, cell = j.value("cellTemplate", ""), content = j.value("content", "")] {
                if (engine::GameObject* go = ctx.Find(cell)) v.cellTemplate = go;
                if (engine::GameObject* go = ctx.Find(content)) v.cellContainer = go->transform();
                if (auto* s = v.gameObject()->GetComponent<engine::ui::SnapScroller>()) v.scroller = s;
            });
        });
}

}  // namespace ScrollView
