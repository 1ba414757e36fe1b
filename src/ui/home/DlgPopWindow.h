#pragma once

// The one dialog that tells the user something and waits for a tap. "BG" is the message panel:
// ShowPop queues a message, and a loop shows the queued messages one at a time, first in first
// out, never while this dialog or the service page is shown, and at least PopupInterval seconds
// of real time after the previous one was closed. "BG2" is the permission prompt (ShowPop2 to
// ShowPop5), shown at once outside the queue; a queued message it covers goes back to the head of
// the queue, so that its action can still run.

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/task/Task.h"
#include "ui/frame/DlgBase.h"

namespace engine::ui {
class Button;
class Text;
class PointerEventData;
}  // namespace engine::ui

struct PopupRequest {
    std::string Tips;
    std::string ButtonName;
    std::function<void()> Action;  // run on OK; may be empty
};

class DlgPopWindow : public DlgBase<DlgPopWindow> {
public:
    static constexpr const char* kClassName = "DlgPopWindow";
    Anchor anchor() const override { return Anchor::Full(); }
    void Init() override;
    void Init2() override;
    // The base's, then drawn over every other dialog.
    void SetVisible(bool bIsVisible) override;
    void CloseAndDestroyAsset() override;

    // What the prompts and the queue need of the layers around (the home screen, the compass
    // panel, the settings page, the service page, the host), wired by the app; unset, skipped.
    struct Hooks {
        std::function<void()> arPermissionGranted;           // ShowPop2's OK
        std::function<void()> compassPermissionGranted;      // ShowPop3's OK
        std::function<void()> calibrationPermissionGranted;  // ShowPop5's OK
        std::function<void()> askLocationPermission;         // the host's location request
        std::function<void()> hideSettings;
        std::function<bool()> servicePageVisible;
    };
    static inline Hooks hooks;

    // More waiting messages than this are refused with a log line: a caller that posts in a loop
    // cannot make the queue grow without end.
    static constexpr size_t kQueueLimit = 32;
    static float PopupInterval() { return popupInterval_; }
    static void SetPopupInterval(float seconds) { popupInterval_ = seconds; }

    // Queues a message; may be called at any time, also before the dialog exists.
    static void ShowPop(const std::string& tips, const std::string& buttonName, std::function<void()> action);
    void ShowPop2();
    void ShowPop3();
    void ShowPop4();
    void ShowPop5();
    // Queued at most once per run each.
    void ShowAddStar_Normal(std::function<void()> onConfirm);
    void ShowAddStar_Vip(std::function<void()> onConfirm);

    // The message panel's OK and Cancel, and the prompt's (also what their buttons call).
    void OnClickButton();
    void OnClickCancelButton();
    void OnClickPromptOK();
    void OnClickPromptCancel();
    void OnClickCancel(engine::ui::PointerEventData& e) {}

    // The queued message on screen, if any.
    const std::optional<PopupRequest>& Current() const { return current_; }
    static size_t QueuedCount() { return popupQueue_.size(); }
    static double LastPopupCloseTime() { return lastPopupCloseTime_; }
    bool PromptShown() const;

    engine::Ref<engine::GameObject> m_TransBG, m_BG, m_BG2;
    engine::Ref<engine::ui::Text> m_BG_Text_Text, m_BG_OK_Text_Text, m_BG2_Text_Text;
    engine::Ref<engine::ui::Button> m_BG_OK_Button, m_BG_Cancel_Button, m_BG2_OK_Button, m_BG2_Cancel_Button;

private:
    engine::Task<> ProcessPopupQueue();
    void ShowPopInternal(PopupRequest request);
    void ShowPopCustom(std::function<void()> action, std::function<void()> actionCancel,
                       const std::string& text);
    static double Now();

    static inline std::deque<PopupRequest> popupQueue_;
    static inline double lastPopupCloseTime_ = -5;
    static inline bool isProcessingQueue_ = false;
    static inline float popupInterval_ = 5;
    static inline bool hasShownAddStarPopup1_ = false, hasShownAddStarPopup2_ = false;
    std::optional<PopupRequest> current_;
    std::function<void()> promptAction_, promptCancel_;
};
