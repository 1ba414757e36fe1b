#pragma once

// The favourites list: the signed-in user's favourite objects (LoginURL::collectList) with
// their visibility, next rise and set and a picture; a row turns the view to its object and
// opens its page. Built anew each time it is shown.

#include <vector>

#include "engine/core/Object.h"
#include "engine/task/Task.h"
#include "engine/ui/EventSystem.h"
#include "ui/frame/DlgBase.h"
#include "ui/info/CollectRows.h"

namespace engine {
class Transform;
namespace ui {
class LoopVerticalScrollRect;
}
}  // namespace engine

class DlgCollect : public DlgBase<DlgCollect> {
public:
    static constexpr const char* kClassName = "DlgCollect";
    Anchor anchor() const override { return Anchor::Full(); }
    void SetVisible(bool bIsVisible) override;
    void OnShow() override;
    void Init() override;
    void Init2() override;

    void OnOpenCollect(const std::vector<int32_t>& collectIds);
    void RefreshCell(engine::Transform* cell, int idx);
    void ChooseRow(int idx);
    void OnClickArrow(engine::ui::PointerEventData& e);

    engine::Ref<engine::ui::LoopVerticalScrollRect> loop;
    std::vector<CollectData> curCollectData;

private:
    engine::Task<> waitForRefillCells();
};
