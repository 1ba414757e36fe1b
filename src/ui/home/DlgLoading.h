#pragma once

// The loading screen with its bar (0.3, 0.7 and 1 during start-up).

#include "engine/task/Task.h"
#include "ui/frame/DlgBase.h"

class DlgLoading : public DlgBase<DlgLoading> {
public:
    static constexpr const char* kClassName = "DlgLoading";
    Anchor anchor() const override { return Anchor::Full(); }
    void Init() override;

    // The bar's filled share, 0..1 (kept when the template is missing).
    void SetProgress(float v);
    float Progress() const { return progress_; }

    // The user-named stars of the sky; without a source of them it says so and finishes the
    // start-up step (StarManager::UserStarFinish) at once.
    engine::Task<> GetNetStar();

private:
    void ApplyProgress();
    float progress_ = 0;
};
