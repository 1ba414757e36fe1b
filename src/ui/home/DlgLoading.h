#pragma once

// The loading screen with its bar (0.3, 0.7 and 1 during start-up), and the step that places the
// user-named stars once the star field has started.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/task/Task.h"
#include "ui/frame/DlgBase.h"

namespace engine::ui {
class Scrollbar;
}

// The user-named stars as the user-star updater delivers them.
struct UserStarItem {
    int id = 0;
    double ra = 0, dec = 0, mag = 0;  // as the star field places catalogue stars
    std::string constellation, starName, starDesc;
};
struct UserStarRoot {
    struct Data {
        std::vector<UserStarItem> allStar;
    };
    std::optional<Data> data;  // absent in a malformed answer
};

class DlgLoading : public DlgBase<DlgLoading> {
public:
    static constexpr const char* kClassName = "DlgLoading";
    Anchor anchor() const override { return Anchor{}; }
    void SetVisible(bool bIsVisible) override { DlgBaseCore::SetVisible(bIsVisible); }
    void Init() override;

    // The user-star updater (the account's downloads), wired by the app; unset, there are none.
    struct Hooks {
        std::function<engine::Task<std::optional<UserStarRoot>>()> getStarData;
    };
    static inline Hooks hooks;

    // The bar's filled share, 0..1 (kept when the template is missing).
    void SetProgress(float v);
    float Progress() const { return progress_; }

    // Places the user-named stars. StarManager::UserStarFinish is set on every path, a failure
    // included, so that the star field's start never waits for it for ever.
    engine::Task<> GetNetStar();
    // Replaces the user-named stars of the sky with the list (the user's own star kept).
    void ParseData(const UserStarRoot& root);

    engine::Ref<engine::ui::Scrollbar> m_Scrollbar_Scrollbar;

private:
    void ApplyProgress();
    float progress_ = 0;
};
