#pragma once
// Automatic layout: layout groups place their children, a content size fitter sizes its element to its
// content, a layout element overrides an element's sizes. Rebuilt by UISystem every frame before drawing,
// and at once by LayoutRebuilder::ForceRebuildLayoutImmediate (dialogs call it after changing texts so the
// layout reflows in the same frame).
//
// Sizes per axis (0 horizontal, 1 vertical): minimum, preferred, flexible, in canvas units.

#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLayout.h"

namespace engine::ui {

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
};

class LayoutElement : public Behaviour<LayoutElement> {
public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
};

class LayoutGroup : public Component {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // Computes this group's own sizes along `axis` from its children (children first).
    virtual void CalculateLayoutInput(int axis) = 0;
    // Places the children along `axis` inside this group's rectangle.
    virtual void SetLayout(int axis) = 0;

    float minSize(int axis) const { return min_[axis]; }
    float preferredSize(int axis) const { return preferred_[axis]; }
    float flexibleSize(int axis) const { return flexible_[axis]; }

protected:
    RectTransform* rt() const { return RectOf(gameObject()); }
    // Active children that take part in the layout.
    std::vector<RectTransform*> LayoutChildren() const;
    float StartOffset(int axis, float requiredSpaceWithoutPadding) const;
    float AlignmentOnAxis(int axis) const;
    static void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size);
    static void SetChildAlongAxis(RectTransform* child, int axis, float pos);
    float min_[2]{0, 0}, preferred_[2]{0, 0}, flexible_[2]{0, 0};
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childForceExpandWidth = true, childForceExpandHeight = true;
    bool childControlWidth = false, childControlHeight = false;
    bool childScaleWidth = false, childScaleHeight = false;
    bool reverseArrangement = false;

    void CalculateLayoutInput(int axis) override;
    void SetLayout(int axis) override;

protected:
    virtual bool isVertical() const = 0;
};

class HorizontalLayoutGroup : public Behaviour<HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup> {
protected:
    bool isVertical() const override { return false; }
};

class VerticalLayoutGroup : public Behaviour<VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup> {
protected:
    bool isVertical() const override { return true; }
};

class GridLayoutGroup : public Behaviour<GridLayoutGroup, LayoutGroup> {
public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
    glm::vec2 cellSize{100, 100};
    glm::vec2 spacing{0, 0};
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void CalculateLayoutInput(int axis) override;
    void SetLayout(int axis) override;

private:
    int Columns(int count) const;
};

class ContentSizeFitter : public Behaviour<ContentSizeFitter> {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;
    void SetLayout(int axis);
};

namespace LayoutUtility {
float GetMinSize(const RectTransform* rt, int axis);
float GetPreferredSize(const RectTransform* rt, int axis);
float GetFlexibleSize(const RectTransform* rt, int axis);
inline float GetPreferredWidth(const RectTransform* rt) {
    return GetPreferredSize(rt, 0);
}
inline float GetPreferredHeight(const RectTransform* rt) {
    return GetPreferredSize(rt, 1);
}
}  // namespace LayoutUtility

namespace LayoutRebuilder {
// Rebuilds the layout of `rt` and everything below it now.
void ForceRebuildLayoutImmediate(RectTransform* rt);
// Nothing to queue: every layout is rebuilt each frame; kept for callers written the usual way.
inline void MarkLayoutForRebuild(RectTransform*) {}
// Rebuilds every layout root below `root` (what UISystem does each frame).
void RebuildAllBelow(Transform* root);
}  // namespace LayoutRebuilder

}  // namespace engine::ui
