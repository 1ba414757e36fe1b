#pragma once
// A scroll view of cells that snaps to one cell (a wheel). Two parts:
//  - SnapScroller: the position in items (0 = first item centred at the view's scroll offset), moved by drag,
//    wheel and inertia; when it slows down it snaps to the nearest item over `snapDuration` and reports that
//    index; ScrollTo(index, duration, ease) animates to an item and reports it at once.
//  - SnapScrollView<Item, Context>: lays out pooled cells made from a cell template for the current position;
//    each visible cell gets UpdateContent(item) when its index changes and UpdatePosition(p) every move,
//    p in [0, 1] along the visible range (0 top, 1 bottom for a vertical view).
//
//   class WheelCell : public SnapCell<ItemData, Context> { void UpdateContent(const ItemData&) override; ...
//   }; class Wheel : public Behaviour<Wheel, SnapScrollView<ItemData, Context>> { ... }; wheel->cellTemplate
//   = cellObject;  wheel->UpdateContents(items);  wheel->scroller->ScrollTo(10, 0.35f, Ease::OutCubic);

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Tween.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace engine::ui {

class SnapScroller : public Behaviour<SnapScroller>,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IScrollHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler {
public:
    enum class Direction { Vertical, Horizontal };
    enum class MovementType { Unrestricted, Elastic, Clamped };
    Ref<RectTransform> viewport;  // the object itself when not set
    Direction scrollDirection = Direction::Vertical;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    float scrollSensitivity = 1;
    bool inertia = true;
    float decelerationRate = 0.03f;
    bool snapEnabled = true;
    float snapVelocityThreshold = 0.5f;  // items per second
    float snapDuration = 0.3f;
    Ease snapEase = Ease::OutExpo;
    bool draggable = true;
    float itemsPerViewport = 5;  // how many items one viewport length of drag moves (the view sets it)

    std::function<void(float)> onValueChanged;    // position, every change
    std::function<void(int)> onSelectionChanged;  // index the scroller settles on or scrolls to

    SnapScroller() = default;
    SnapScroller(const SnapScroller& o);

    int totalCount() const { return totalCount_; }
    void SetTotalCount(int n) { totalCount_ = std::max(0, n); }
    float position() const { return position_; }
    void JumpTo(int index);
    void ScrollTo(float position, float duration, Ease ease = Ease::OutCubic,
                  std::function<void()> onComplete = {});
    bool isScrolling() const { return autoScrolling_ || dragging_ || velocity_ != 0; }

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;
    void Update() override;
    void RemapReferences(const CloneMap& map) override { viewport = map.Map(viewport); }

    // Advances inertia, snapping and animation by dt seconds (Update calls it with the unscaled delta).
    void Step(float dt);

private:
    void UpdatePosition(float p);
    float ViewportSize() const;
    float CalculateOffset(float p) const;
    int totalCount_ = 0;
    float position_ = 0, velocity_ = 0, prevPosition_ = 0;
    bool dragging_ = false, hold_ = false, autoScrolling_ = false;
    float dragStartPosition_ = 0, dragStartCursor_ = 0;
    float animFrom_ = 0, animTo_ = 0, animDuration_ = 0, animElapsed_ = 0;
    Ease animEase_ = Ease::OutCubic;
    std::function<void()> animDone_;
};

// A cell of a SnapScrollView: index and shared context, and the three hooks.
template <class TItem, class TContext>
class SnapCell : public Component {
public:
    int Index = -1;
    std::shared_ptr<TContext> Context;
    virtual void Initialize() {}
    virtual void UpdateContent(const TItem& item) = 0;
    // Default: stacked along the parent's height (0 top, 1 bottom), faded away from the middle.
    virtual void UpdatePosition(float position) {
        auto* rt = RectOf(gameObject());
        auto* parent = rt ? RectOf(rt->parent()) : nullptr;
        if (!rt || !parent) return;
        const float h = parent->rect().height;
        rt->SetAnchoredPosition({rt->anchoredPosition().x, h * 0.5f - position * h});
        const float fade = 1 - std::min(1.0f, std::fabs(position - 0.5f) * 2);
        for (auto* g : gameObject()->template GetComponentsInChildren<Graphic>(true))
            g->tint.a = 0.25f + 0.75f * fade;
    }
    bool IsVisible() const { return gameObject()->activeSelf(); }
    void SetVisible(bool v) { gameObject()->SetActive(v); }
};

template <class TItem, class TContext>
class SnapScrollView : public Component {
public:
    using Cell = SnapCell<TItem, TContext>;
    Ref<GameObject> cellTemplate;  // made into cells; holds a component deriving from Cell
    Ref<Transform> cellContainer;  // parent of the cells (the object itself when not set)
    Ref<SnapScroller> scroller;
    float cellInterval = 0.2f;  // distance of neighbouring cells in the visible range (0..1)
    float scrollOffset = 0.5f;  // where in the range the selected item stands
    bool loop = false;
    std::shared_ptr<TContext> Context = std::make_shared<TContext>();

    SnapScrollView() = default;
    // A copy has the settings, a context of its own, no items and no cells yet.
    SnapScrollView(const SnapScrollView& o)
        : Component(o),
          cellTemplate(o.cellTemplate),
          cellContainer(o.cellContainer),
          scroller(o.scroller),
          cellInterval(o.cellInterval),
          scrollOffset(o.scrollOffset),
          loop(o.loop) {}
    void RemapReferences(const CloneMap& map) override {
        cellTemplate = map.Map(cellTemplate);
        cellContainer = map.Map(cellContainer);
        scroller = map.Map(scroller);
    }

    // Runs once before the cells are first placed (the default hooks the scroller's position to the cells).
    virtual void Initialize() {
        if (SnapScroller* s = scroller.get()) {
            s->itemsPerViewport = cellInterval > 0 ? 1.0f / cellInterval : 5.0f;
            s->onValueChanged = [this](float p) { UpdatePosition(p); };
        }
    }

    const std::vector<TItem>& ItemsSource() const { return items_; }
    void UpdateContents(std::vector<TItem> items) {
        EnsureInitialized();
        items_ = std::move(items);
        if (SnapScroller* s = scroller.get()) s->SetTotalCount(static_cast<int>(items_.size()));
        Refresh();
    }
    // Redraws every visible cell's content.
    void Refresh() { UpdatePosition(currentPosition_, true); }
    const std::vector<Cell*> Cells() const {
        std::vector<Cell*> out;
        for (auto& r : pool_)
            if (r) out.push_back(r.get());
        return out;
    }

    void UpdatePosition(float position) { UpdatePosition(position, false); }

    void Start() override { EnsureInitialized(); }

protected:
    void EnsureInitialized() {
        if (initialized_) return;
        initialized_ = true;
        Initialize();
    }

    void UpdatePosition(float position, bool force) {
        EnsureInitialized();
        currentPosition_ = position;
        if (cellInterval <= 0) return;
        const float p = position - scrollOffset / cellInterval;
        const int firstIndex = static_cast<int>(std::ceil(p));
        const float firstPosition = (std::ceil(p) - p) * cellInterval;
        if (firstPosition + pool_.size() * cellInterval < 1) ResizePool(firstPosition);
        const int count = static_cast<int>(items_.size());
        const int n = static_cast<int>(pool_.size());
        for (int k = 0; k < n; ++k) {
            int index = firstIndex + k;
            const float pos = firstPosition + k * cellInterval;
            Cell* cell = pool_[((index % n) + n) % n].get();
            if (!cell) continue;
            if (loop && count > 0) index = ((index % count) + count) % count;
            if (index < 0 || index >= count || pos > 1) {
                cell->SetVisible(false);
                continue;
            }
            if (force || cell->Index != index || !cell->IsVisible()) {
                cell->Index = index;
                cell->SetVisible(true);
                cell->UpdateContent(items_[index]);
            }
            cell->UpdatePosition(pos);
        }
    }

private:
    void ResizePool(float firstPosition) {
        GameObject* tmpl = cellTemplate.get();
        if (!tmpl) return;
        Transform* parent = cellContainer ? cellContainer.get() : transform();
        const int want =
            static_cast<int>(std::ceil((1 - firstPosition) / cellInterval)) - static_cast<int>(pool_.size());
        for (int i = 0; i < want; ++i) {
            GameObject* go = Instantiate(tmpl, parent, false);
            if (!go) return;
            go->SetActive(true);
            Cell* cell = go->template GetComponent<Cell>();
            if (!cell) {
                Destroy(go);
                return;
            }
            cell->Context = Context;
            cell->Initialize();
            cell->SetVisible(false);
            pool_.emplace_back(cell);
        }
    }

    std::vector<TItem> items_;
    std::vector<Ref<Cell>> pool_;
    float currentPosition_ = 0;
    bool initialized_ = false;
};

}  // namespace engine::ui
