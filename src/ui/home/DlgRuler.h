#pragma once

// The angle marks: three marks straight above or below the centre of the view, each labelled
// with the angular diameter of the circle about the centre that passes through it, at the
// present zoom. The layer panel's tool cycle switches it; the look-at loop refreshes it when the
// view changes, and a change of the window's size refreshes it too.

#include <glm/glm.hpp>

#include "ui/frame/DlgBase.h"

class DlgRuler : public DlgBase<DlgRuler> {
public:
    static constexpr const char* kClassName = "DlgRuler";
    Anchor anchor() const override { return Anchor::Full(); }
    void SetVisible(bool bIsVisible) override { DlgBaseCore::SetVisible(bIsVisible); }
    void Init() override;

    bool ruleActive = false;
    float curView = 0;  // degrees, the field of view of the texts

    void SetRulerActive(bool isActive);
    void SetRuleData();
    // Per frame: a new window size (or UI scale) moves the marks on the screen.
    void Update();
    // The vertical component of the element's anchored position (canvas units).
    static float GetHeight(engine::Transform* trans);
    // The mark's height above the centre in screen pixels.
    float HeightPixels(engine::Transform* trans) const;
    // Twice the angle between the world points of the screen centre and of a point `pixels`
    // above it (degrees; 0 for a degenerate pair).
    static float DoubledAngle(float pixels);

private:
    void Compute();
    glm::vec3 screen_{0};  // width, height, UI scale of the last texts
};
