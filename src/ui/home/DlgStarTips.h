#pragma once

// The name labels over the sky: what start-up and the sky state need of it.

#include "ui/frame/DlgBase.h"

class DlgStarTips : public DlgBase<DlgStarTips> {
public:
    static constexpr const char* kClassName = "DlgStarTips";
    Anchor anchor() const override { return Anchor::Full(); }

    void Update() {}
    // The root of every name label over the sky.
    void SetStarsRootActive(bool isActive);
    bool starsRootActive = true;
};
