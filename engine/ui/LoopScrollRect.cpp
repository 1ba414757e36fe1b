/*
 * Turns the content's scroll offset into a range of row indices and keeps cells for just that
 * range, borrowing them from the cell source and handing them back. Refilling, scrolling to a row,
 * content movement and the late update all end in UpdateCells, which compares the range with the
 * cells held. Content height and cell positions both derive from the row pitch, so they agree only
 * while that pitch stays the same.
 */
#include "engine/ui/LoopScrollRect.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

// Only settings are copied. The copy starts with null sources, no cells and no measured height, so
// it fills nothing until it is given its own cell source.
LoopVerticalScrollRect::LoopVerticalScrollRect(const LoopVerticalScrollRect& o)
    : Behaviour<LoopVerticalScrollRect, ScrollRect>(o),
      totalCount(o.totalCount),
      cellHeight(o.cellHeight),
      spacing(o.spacing),
      padding(o.padding) {}

float LoopVerticalScrollRect::RowHeight() const {
    if (cellHeight > 0) return cellHeight;
    return measured_ > 0 ? measured_ : 100.0f;
}

void LoopVerticalScrollRect::SetContentHeight() {
    RectTransform* c = content.get();
    if (!c) return;
    // Each row brings one spacing, and the last one is taken off again: 10 rows of 40, spacing 5,
    // padding 10 and 10 give 20 + 450 - 5 = 465.
    const float h = padding.vertical() + std::max(0, totalCount) * Pitch() - (totalCount > 0 ? spacing : 0);
    // The content hangs from the top of the view, stretched across it.
    if (c->anchorMin() != glm::vec2(0, 1) || c->anchorMax() != glm::vec2(1, 1) ||
        c->pivot() != glm::vec2(0.5f, 1))
        c->SetLayout({0, 1}, {1, 1}, {0.5f, 1}, {0, c->anchoredPosition().y}, {0, h});
    else if (c->sizeDelta().y != h)
        c->SetSizeDelta({c->sizeDelta().x, h});
}

void LoopVerticalScrollRect::PlaceCell(Transform* cell, int index) {
    auto* rt = RectOf(cell);
    if (!rt) return;
    const float h = RowHeight();
    const glm::vec2 pivot = rt->pivot();
    // Y runs downwards as negative values from the content's top. Row 2 with pitch 45, height 40,
    // top padding 10 and pivot 0.5 has its top at -100 and its pivot at -120.
    rt->SetLayout({0, 1}, {1, 1}, pivot, {0, -(padding.top + index * Pitch()) - h * (1 - pivot.y)}, {0, h});
}

Transform* LoopVerticalScrollRect::CellAt(int index) const {
    for (auto& s : cells_)
        if (s.index == index) return s.cell.get();
    return nullptr;
}

void LoopVerticalScrollRect::ClearCells() {
    // The list is emptied before any cell is handed back, so a source that calls CellAt from
    // ReturnObject finds none of these cells.
    auto cells = std::move(cells_);
    cells_.clear();
    for (auto& s : cells)
        if (s.cell && prefabSource) prefabSource->ReturnObject(s.cell.get());
}

void LoopVerticalScrollRect::RefillCells(int startItem, bool fillViewRect, float contentOffset) {
    ClearCells();
    StopMovement();
    if (!content) {
        Log::Warning("scroll list \"{}\" has no content", gameObject() ? gameObject()->name : std::string());
        return;
    }
    totalCount = std::max(0, totalCount);
    startItem = std::clamp(startItem, 0, std::max(0, totalCount - 1));
    SetContentHeight();
    float y = contentOffset;
    if (startItem > 0)
        y = std::clamp(padding.top + startItem * Pitch() + contentOffset, 0.0f,
                       std::max(0.0f, content->sizeDelta().y - ViewBounds().height));
    content->SetAnchoredPosition({0, y});
    first_ = startItem;
    UpdateCells();
}

void LoopVerticalScrollRect::RefreshCells() {
    for (auto& s : cells_)
        if (s.cell && dataSource) dataSource->ProvideData(s.cell.get(), s.index);
}

void LoopVerticalScrollRect::ScrollToCell(int index) {
    if (!content || totalCount <= 0) return;
    index = std::clamp(index, 0, totalCount - 1);
    const float maxY = std::max(0.0f, content->sizeDelta().y - ViewBounds().height);
    content->SetAnchoredPosition(
        {content->anchoredPosition().x, std::clamp(padding.top + index * Pitch(), 0.0f, maxY)});
    StopMovement();
    UpdateCells();
}

void LoopVerticalScrollRect::UpdateCells() {
    // The flag stops a nested call, for instance from a source callback or a content move, from
    // changing cells_ during the loops below.
    if (filling_ || !content || !prefabSource) return;
    filling_ = true;
    // Measure the row height once from a real cell when none is given.
    if (cellHeight <= 0 && measured_ <= 0 && totalCount > 0) {
        if (GameObject* probe = prefabSource->GetObject(0)) {
            if (auto* rt = RectOf(probe)) measured_ = rt->rect().height;
            prefabSource->ReturnObject(probe->transform());
        }
        SetContentHeight();
    }
    SetContentHeight();
    const float scrolled = content->anchoredPosition().y;  // how far the content is pushed up
    const float viewH = ViewBounds().height;
    const float pitch = std::max(1.0f, Pitch());
    int first = static_cast<int>(std::floor((scrolled - padding.top) / pitch));
    // Rows partly in view count. Scrolled 100, top padding 10, pitch 45 and view 200 give first =
    // floor(2) = 2 and last = ceil(6.44) - 1 = 6.
    int last = static_cast<int>(std::ceil((scrolled - padding.top + viewH) / pitch)) - 1;
    first = std::max(first, 0);
    last = std::min(last, totalCount - 1);
    // Hand back rows that left the view.
    std::vector<Shown> keep;
    for (auto& s : cells_) {
        if (s.cell && s.index >= first && s.index <= last)
            keep.push_back(s);
        else if (s.cell)
            prefabSource->ReturnObject(s.cell.get());
    }
    cells_ = std::move(keep);
    for (int i = first; i <= last; ++i) {
        if (CellAt(i)) continue;
        GameObject* go = prefabSource->GetObject(i);
        // A row without a cell is not recorded, so the next update asks for it again.
        if (!go) continue;
        Transform* t = go->transform();
        t->SetParent(content.get(), false);
        t->SetLocalScale({1, 1, 1});
        PlaceCell(t, i);
        // The cell is recorded before its data is provided, so CellAt already finds it during
        // ProvideData.
        cells_.push_back({i, Ref<Transform>(t)});
        if (dataSource) dataSource->ProvideData(t, i);
    }
    // Rows entering at the top were appended at the end, and first_ is read from the front.
    std::sort(cells_.begin(), cells_.end(), [](const Shown& a, const Shown& b) { return a.index < b.index; });
    first_ = cells_.empty() ? first : cells_.front().index;
    filling_ = false;
}

void LoopVerticalScrollRect::LateUpdate() {
    // The base class goes first, so the rows are chosen from the content position it leaves for
    // this frame.
    ScrollRect::LateUpdate();
    UpdateCells();
}

}  // namespace engine::ui
