/*
 * Sizes and places UI children in two passes per axis: sizes are gathered from the leaves up, then
 * positions and sizes are assigned from the top down. The size queries combine explicit layout
 * elements, nested groups and graphics, and the groups store their totals per axis for the placing
 * pass to use. Width is finished before height starts, because wrapped text and flexible grids
 * derive their height from the width they were given. The rebuild functions at the end enforce
 * this order, so a group's SetLayout relies on CalculateLayoutInput having run for the same axis.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

namespace {

// The child's own active flag is tested, not its state in the hierarchy. A disabled LayoutElement
// can't exclude its object, since ignoreLayout counts only while the element is enabled.
bool TakesPart(const RectTransform* c) {
    if (!c || !c->gameObject()->activeSelf()) return false;
    auto* le = c->GetComponent<LayoutElement>();
    return !(le && le->enabled() && le->ignoreLayout);
}

}  // namespace

// ---------------------------------------------------------------- LayoutUtility

namespace LayoutUtility {

float GetMinSize(const RectTransform* rt, int axis) {
    if (!rt) return 0;
    if (auto* le = rt->GetComponent<LayoutElement>(); le && le->enabled()) {
        const float v = axis == 0 ? le->minWidth : le->minHeight;
        // Negative means unset and falls through to the group; 0 is a real value and overrides it.
        if (v >= 0) return v;
    }
    if (auto* g = rt->GetComponent<LayoutGroup>(); g && g->enabled()) return g->minSize(axis);
    return 0;
}

float GetPreferredSize(const RectTransform* rt, int axis) {
    if (!rt) return 0;
    if (auto* le = rt->GetComponent<LayoutElement>(); le && le->enabled()) {
        const float v = axis == 0 ? le->preferredWidth : le->preferredHeight;
        // A set preferred size replaces what the group and graphic report, but never goes below
        // the minimum: preferred 50 with minimum 80 gives 80.
        if (v >= 0) return std::max(v, GetMinSize(rt, axis));
    }
    // Without an override the largest of minimum, group and graphic wins, so an object carrying
    // both a group and a text fits either. Graphics have no say in the minimum, which is why text
    // can be squeezed below its preferred size.
    float best = GetMinSize(rt, axis);
    if (auto* g = rt->GetComponent<LayoutGroup>(); g && g->enabled())
        best = std::max(best, g->preferredSize(axis));
    if (auto* gr = rt->GetComponent<Graphic>(); gr && gr->enabled())
        best = std::max(best, axis == 0 ? gr->preferredWidth() : gr->preferredHeight());
    return best;
}

// The result is a weight for sharing spare space, not a length. Graphics contribute none, so a
// plain image or text stretches only through a LayoutElement or a group's force-expand.
float GetFlexibleSize(const RectTransform* rt, int axis) {
    if (!rt) return 0;
    if (auto* le = rt->GetComponent<LayoutElement>(); le && le->enabled()) {
        const float v = axis == 0 ? le->flexibleWidth : le->flexibleHeight;
        if (v >= 0) return v;
    }
    if (auto* g = rt->GetComponent<LayoutGroup>(); g && g->enabled()) return g->flexibleSize(axis);
    return 0;
}

}  // namespace LayoutUtility

// ---------------------------------------------------------------- LayoutGroup

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> out;
    if (!transform()) return out;
    for (Transform* c : transform()->children())
        if (auto* r = RectOf(c); TakesPart(r)) out.push_back(r);
    return out;
}

float LayoutGroup::AlignmentOnAxis(int axis) const {
    const int a = static_cast<int>(childAlignment);
    // The anchor's index is read as a 3 by 3 grid, row by row: index 5 gives column 2, so 1.0
    // across, and row 1, so 0.5 down. The second division must stay an integer one.
    return axis == 0 ? (a % 3) * 0.5f : (a / 3) * 0.5f;
}

float LayoutGroup::StartOffset(int axis, float requiredSpaceWithoutPadding) const {
    const float required =
        requiredSpaceWithoutPadding + (axis == 0 ? padding.horizontal() : padding.vertical());
    const float available = rt() ? rt()->rect().size()[axis] : 0;
    // With 200 available, padding 10 on both sides and content of 100, the surplus is 80; centred,
    // the content starts at 10 + 40 = 50. When the content is too large the surplus is negative,
    // and any alignment other than left or top moves the start back before the padding.
    const float surplus = available - required;
    return (axis == 0 ? padding.left : padding.top) + surplus * AlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
    // Anchored to the left (x) or top (y) edge, `pos` in from it.
    glm::vec2 aMin = child->anchorMin(), aMax = child->anchorMax(), ap = child->anchoredPosition(),
              sd = child->sizeDelta();
    // Both anchors are put on the same edge, so sizeDelta on this axis is the child's actual size
    // and no longer depends on the parent's.
    aMin[axis] = aMax[axis] = axis == 0 ? 0.0f : 1.0f;
    sd[axis] = size;
    const float p = child->pivot()[axis];
    // anchoredPosition places the pivot, not the edge. For pos 20, size 100 and pivot 0.5, x
    // becomes 70; y becomes -70, because local y grows upwards while pos is counted down from the
    // top.
    ap[axis] = axis == 0 ? pos + size * p : -pos - size * (1 - p);
    child->SetLayout(aMin, aMax, child->pivot(), ap, sd);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos) {
    SetChildAlongAxis(child, axis, pos, child->sizeDelta()[axis]);
}

// ---------------------------------------------------------------- horizontal / vertical

namespace {
struct ChildSizes {
    float min, preferred, flexible;
};
ChildSizes GetChildSizes(const RectTransform* child, int axis, bool control, bool forceExpand) {
    ChildSizes s{};
    if (!control) {
        // A child whose size isn't controlled reports its present size as both minimum and
        // preferred, so it is never shrunk or grown.
        s.min = s.preferred = child->sizeDelta()[axis];
        s.flexible = 0;
    } else {
        s.min = LayoutUtility::GetMinSize(child, axis);
        s.preferred = LayoutUtility::GetPreferredSize(child, axis);
        s.flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    // Force-expand applies to uncontrolled children too: their slot grows and they are aligned
    // inside it.
    if (forceExpand) s.flexible = std::max(s.flexible, 1.0f);
    return s;
}
}  // namespace

void HorizontalOrVerticalLayoutGroup::CalculateLayoutInput(int axis) {
    const float pad = axis == 0 ? padding.horizontal() : padding.vertical();
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    // True for the axis across the stacking direction: x in a vertical group, y in a horizontal
    // one. There the largest child decides the size; along the stack the children add up.
    const bool alongOther = isVertical() ^ (axis == 1);
    float totalMin = pad, totalPreferred = pad, totalFlexible = 0;
    const auto children = LayoutChildren();
    for (RectTransform* c : children) {
        const ChildSizes s = GetChildSizes(c, axis, control, expand);
        if (alongOther) {
            totalMin = std::max(s.min + pad, totalMin);
            totalPreferred = std::max(s.preferred + pad, totalPreferred);
            totalFlexible = std::max(s.flexible, totalFlexible);
        } else {
            totalMin += s.min + spacing;
            totalPreferred += s.preferred + spacing;
            totalFlexible += s.flexible;
        }
    }
    if (!alongOther && !children.empty()) {
        // The loop added a gap after each child, so the last one is taken back. Three children of
        // 50 with spacing 10 and padding 20 give 20 + 180 - 10 = 190. An empty group reports its
        // padding alone.
        totalMin -= spacing;
        totalPreferred -= spacing;
    }
    min_[axis] = totalMin;
    // Keeps preferred at or above the minimum, which the interpolation in SetLayout needs.
    preferred_[axis] = std::max(totalMin, totalPreferred);
    flexible_[axis] = totalFlexible;
}

void HorizontalOrVerticalLayoutGroup::SetLayout(int axis) {
    RectTransform* self = rt();
    if (!self) return;
    const float size = self->rect().size()[axis];
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    const float alignment = AlignmentOnAxis(axis);
    const bool alongOther = isVertical() ^ (axis == 1);
    const float pad = axis == 0 ? padding.horizontal() : padding.vertical();
    auto children = LayoutChildren();
    // Only the placing order is reversed; the totals don't depend on order.
    if (reverseArrangement) std::reverse(children.begin(), children.end());
    if (alongOther) {
        const float inner = size - pad;
        for (RectTransform* c : children) {
            const ChildSizes s = GetChildSizes(c, axis, control, expand);
            // A flexible child fills the inner size, while any other stops at its preferred size:
            // with 180 inside and preferred 100 it gets 180 or 100. A minimum above the inner size
            // wins and the child overflows.
            const float required = std::clamp(inner, s.min, s.flexible > 0 ? size : s.preferred);
            const float start = StartOffset(axis, required);
            if (control)
                SetChildAlongAxis(c, axis, start, required);
            else
                SetChildAlongAxis(c, axis, start + (required - c->sizeDelta()[axis]) * alignment);
        }
        return;
    }
    float pos = axis == 0 ? padding.left : padding.top;
    float flexMultiplier = 0;
    // preferred_ already includes padding and gaps, so this is space nobody has asked for. Either
    // it moves the whole row by the alignment, or the flexible children share it by weight: 100
    // spare over a total weight of 2 gives 50 per unit.
    const float surplus = size - preferred_[axis];
    if (surplus > 0) {
        if (flexible_[axis] == 0)
            pos = StartOffset(axis, preferred_[axis] - pad);
        else
            flexMultiplier = surplus / flexible_[axis];
    }
    float lerp = 0;
    // Between minimum and preferred, all children grow by the same fraction: minimum 100,
    // preferred 200 and size 150 give 0.5. Below the minimum it stays 0 and the children overflow.
    // The test avoids dividing by zero when both totals are equal.
    if (min_[axis] != preferred_[axis])
        lerp = std::clamp((size - min_[axis]) / (preferred_[axis] - min_[axis]), 0.0f, 1.0f);
    for (RectTransform* c : children) {
        const ChildSizes s = GetChildSizes(c, axis, control, expand);
        const float childSize = s.min + (s.preferred - s.min) * lerp + s.flexible * flexMultiplier;
        if (control)
            SetChildAlongAxis(c, axis, pos, childSize);
        else
            SetChildAlongAxis(c, axis, pos + (childSize - c->sizeDelta()[axis]) * alignment);
        // The position advances by the slot, not by the child's own size, so an uncontrolled child
        // keeps its extra room around it.
        pos += childSize + spacing;
    }
}

// ---------------------------------------------------------------- grid

int GridLayoutGroup::Columns(int count) const {
    if (constraint == Constraint::FixedColumnCount) return std::max(1, constraintCount);
    if (constraint == Constraint::FixedRowCount)
        return std::max(1, (count + std::max(1, constraintCount) - 1) / std::max(1, constraintCount));
    const float width = rt() ? rt()->rect().width : 0;
    // One spacing is added because the last column has no gap after it: width 320, padding 20,
    // cells of 90 and spacing 10 give 310 / 100, so 3 columns. The small constant keeps rounding
    // errors from losing a column that fits exactly.
    const int fit = static_cast<int>(
        std::floor((width - padding.horizontal() + spacing.x + 0.001f) / (cellSize.x + spacing.x)));
    return std::max(1, fit);
}

void GridLayoutGroup::CalculateLayoutInput(int axis) {
    const int n = static_cast<int>(LayoutChildren().size());
    if (axis == 0) {
        // A flexible grid prefers a nearly square shape, 3 columns for 7 children, but its minimum
        // is a single column since it can reflow.
        int cols = constraint == Constraint::Flexible
                       ? static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))))
                       : Columns(n);
        cols = std::max(1, std::min(cols, std::max(1, n)));
        min_[0] =
            padding.horizontal() +
            (constraint == Constraint::Flexible ? cellSize.x : cols * cellSize.x + (cols - 1) * spacing.x);
        preferred_[0] = padding.horizontal() + cols * cellSize.x + (cols - 1) * spacing.x;
    } else {
        // For a flexible grid this reads the rectangle's current width, so the horizontal layout
        // must already be done.
        const int cols = Columns(n);
        const int rows = (n + cols - 1) / cols;
        // With no children rows is 0, and the max prevents a negative gap from cutting into the
        // padding.
        min_[1] = preferred_[1] = padding.vertical() + rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
    }
    flexible_[axis] = 0;
}

void GridLayoutGroup::SetLayout(int axis) {
    const auto children = LayoutChildren();
    const int n = static_cast<int>(children.size());
    if (n == 0) return;
    // Capped at the child count so that a single short row is aligned by the width it really uses.
    const int cols = std::min(Columns(n), n);
    const int rows = (n + cols - 1) / cols;
    const float used =
        axis == 0 ? cols * cellSize.x + (cols - 1) * spacing.x : rows * cellSize.y + (rows - 1) * spacing.y;
    const float start = StartOffset(axis, used);
    for (int i = 0; i < n; ++i) {
        const int col = i % cols, row = i / cols;
        const float pos =
            axis == 0 ? start + col * (cellSize.x + spacing.x) : start + row * (cellSize.y + spacing.y);
        // Cells always get cellSize; the children's own minimum and preferred sizes play no part
        // in a grid.
        SetChildAlongAxis(children[i], axis, pos, cellSize[axis]);
    }
}

// ---------------------------------------------------------------- fitter

void ContentSizeFitter::SetLayout(int axis) {
    RectTransform* self = RectOf(gameObject());
    if (!self) return;
    const FitMode mode = axis == 0 ? horizontalFit : verticalFit;
    if (mode == FitMode::Unconstrained) return;
    // The size is queried on the fitter's own object, so a group or text beside it supplies the
    // value.
    const float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(self, axis)
                                                : LayoutUtility::GetPreferredSize(self, axis);
    self->SetSizeWithCurrentAnchors(
        axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, size);
}

// ---------------------------------------------------------------- rebuild

namespace LayoutRebuilder {

namespace {

bool IsActive(const Transform* t) {
    return t && t->gameObject()->activeInHierarchy();
}

void CalculateInputs(Transform* t, int axis) {
    // Children come first, because a parent group builds its totals from the sizes its child
    // groups have just calculated. Objects without a group are walked through as well, so groups
    // further down are reached.
    for (Transform* c : t->children())
        if (c->gameObject()->activeSelf()) CalculateInputs(c, axis);
    if (auto* g = t->gameObject()->GetComponent<LayoutGroup>(); g && g->enabled())
        g->CalculateLayoutInput(axis);
}

void SetLayouts(Transform* t, int axis) {
    // The fitter must run before the group on the same object, since the group distributes the
    // size the fitter sets. Children follow last, when their own rectangles are final for this
    // axis.
    if (auto* f = t->gameObject()->GetComponent<ContentSizeFitter>(); f && f->enabled()) f->SetLayout(axis);
    if (auto* g = t->gameObject()->GetComponent<LayoutGroup>(); g && g->enabled()) g->SetLayout(axis);
    for (Transform* c : t->children())
        if (c->gameObject()->activeSelf()) SetLayouts(c, axis);
}

// Disabled components don't count, so a disabled group isn't the start of a rebuild and the search
// goes on below it.
bool HasController(const Transform* t) {
    auto* g = t->gameObject()->GetComponent<LayoutGroup>();
    auto* f = t->gameObject()->GetComponent<ContentSizeFitter>();
    return (g && g->enabled()) || (f && f->enabled());
}

// Rebuilds each topmost layout controller's subtree once; below a controller its own pass
// reaches the nested ones.
void Rebuild(Transform* t) {
    if (HasController(t)) {
        ForceRebuildLayoutImmediate(RectOf(t));
        return;
    }
    for (Transform* c : t->children())
        if (c->gameObject()->activeSelf()) Rebuild(c);
}

}  // namespace

void ForceRebuildLayoutImmediate(RectTransform* rt) {
    if (!rt || !IsActive(rt)) return;
    // Both passes finish for x before y begins. Run together, the height of wrapped text would be
    // measured against its old width.
    for (int axis = 0; axis < 2; ++axis) {
        CalculateInputs(rt, axis);
        SetLayouts(rt, axis);
    }
}

void RebuildAllBelow(Transform* root) {
    if (root && IsActive(root)) Rebuild(root);
}

}  // namespace LayoutRebuilder

}  // namespace engine::ui
