#pragma once
// A vertical scroll list that keeps cells only for the rows in view. Its owner sets the row count and a
// cell source and a data source, then refills:
//
//     list->prefabSource = this;   // GetObject(index) -> a cell object, ReturnObject(cell)
//     list->dataSource = this;     // ProvideData(cell, index): fill the cell for that row
//     list->totalCount = rows;
//     list->RefillCells();         // from row 0, content at its top
//
// Rows have one height: the cell source's first cell's rectangle height (or `cellHeight` when set > 0),
// separated by `spacing`. A row that scrolls out of view is handed back with ReturnObject; a row that comes
// into view gets a cell from GetObject and then ProvideData.

#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"

#include <vector>

namespace engine::ui {

struct LoopScrollPrefabSource {
    virtual ~LoopScrollPrefabSource() = default;
    virtual GameObject* GetObject(int index) = 0;
    virtual void ReturnObject(Transform* cell) = 0;
};

struct LoopScrollDataSource {
    virtual ~LoopScrollDataSource() = default;
    virtual void ProvideData(Transform* cell, int index) = 0;
};

class LoopVerticalScrollRect : public Behaviour<LoopVerticalScrollRect, ScrollRect> {
public:
    int totalCount = 0;
    float cellHeight = 0;  // 0: measured from the first cell
    float spacing = 0;
    RectOffset padding;  // top and bottom used
    LoopScrollPrefabSource* prefabSource = nullptr;
    LoopScrollDataSource* dataSource = nullptr;

    LoopVerticalScrollRect() { horizontal = false; }
    LoopVerticalScrollRect(const LoopVerticalScrollRect& o);

    // Hands back every cell and shows the rows from `startItem`, the content moved by `contentOffset`.
    void RefillCells(int startItem = 0, bool fillViewRect = false, float contentOffset = 0);
    // Hands back every cell (the list shows nothing until the next refill).
    void ClearCells();
    // Fills the visible cells again from the data source (rows unchanged).
    void RefreshCells();
    void ScrollToCell(int index);

    int firstVisibleIndex() const { return first_; }
    int visibleCount() const { return static_cast<int>(cells_.size()); }
    // The cell shown for a row, or null when that row is not in view.
    Transform* CellAt(int index) const;

    void LateUpdate() override;

protected:
    void OnContentMoved() override { UpdateCells(); }

private:
    void UpdateCells();
    float Pitch() const { return RowHeight() + spacing; }
    float RowHeight() const;
    void PlaceCell(Transform* cell, int index);
    void SetContentHeight();
    struct Shown {
        int index;
        Ref<Transform> cell;
    };
    std::vector<Shown> cells_;
    int first_ = 0;
    float measured_ = 0;
    bool filling_ = false;
};

}  // namespace engine::ui
