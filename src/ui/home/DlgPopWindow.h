#pragma once

// Queued pop-up messages: each shows its text with one button; the next one shows once the
// present one is closed (its button, or the back key).

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "engine/task/Task.h"
#include "ui/frame/DlgBase.h"

struct PopupRequest {
    std::string tips;
    std::string buttonName;
    std::function<void()> action;  // run after the button closes the pop-up; may be empty
};

class DlgPopWindow : public DlgBase<DlgPopWindow> {
public:
    static constexpr const char* kClassName = "DlgPopWindow";
    Anchor anchor() const override { return Anchor::Full(); }
    void Init() override;

    void ShowPop(const std::string& tips, const std::string& buttonName, std::function<void()> action);
    // The button: closes the pop-up, then runs its action.
    void OnClickButton();

    void CloseAndDestroyAsset() override;
    const std::optional<PopupRequest>& Current() const { return current_; }
    size_t QueuedCount() const { return queue_.size(); }

private:
    engine::Task<> QueueLoop();
    std::deque<PopupRequest> queue_;
    std::optional<PopupRequest> current_;
    bool loopRunning_ = false;
};
