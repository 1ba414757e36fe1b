#pragma once

// Time travel: the compact time bar and the date-time editor (six fields with a step button on
// each side, a speed slider, play, pause, back to now). While time travel is on, the panel's
// moment is TimeManager's offset time, advanced every frame by the speed; otherwise it is the
// local clock. Every frame the moment goes to the solar system (Global::TimeUpdate), the dynamic
// sky and the Moon's phase, and into curTime. All moments here are local (the machine's zone).

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/base/Global.h"
#include "astro/DateTime.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/task/Task.h"
#include "ui/frame/DlgBase.h"

namespace engine::ui {
class Button;
class InputField;
class Scrollbar;
class Text;
class PointerEventData;
}  // namespace engine::ui

class DlgTimePanel : public DlgBase<DlgTimePanel> {
public:
    static constexpr const char* kClassName = "DlgTimePanel";
    Anchor anchor() const override { return Anchor::Full(); }
    void OnShow() override { SetStateVisible(); }
    void SetVisible(bool bIsVisible) override { DlgBaseCore::SetVisible(bIsVisible); }
    void Init() override;
    void Init2() override;
    void CloseAndDestroyAsset() override;

    // The home screen's time strip, wired by the app; unset, the call is skipped.
    struct Hooks {
        std::function<void(const std::string&)> setHomeTime;  // written only while it is shown
        std::function<void(bool)> showHomeTimeElement;
    };
    static inline Hooks hooks;

    bool StateDefault = true;  // the compact bar (true) or the editor (false)
    bool StateOffsetTime = false;
    bool Pause = false;
    int TimeSpeed = 1;  // panel seconds per real second, -10000..10000
    long long ReturnFrameCount = 0;
    DateTime curTime;  // local, the panel time of the latest frame
    // Raised every frame with the panel time (local).
    static inline engine::Event<DateTime>& TimeUpdate = Global::TimeUpdate;
    DateTime lastDate;  // the panel time at the last Moon-phase update
    bool isSelectInputField = false;

    static constexpr float LONG_PRESS_DELAY = 0.3f;
    static constexpr float LONG_PRESS_INTERVAL = 0.05f;

    // The widest range of the calendar the moments may take; the year field and the steps share it.
    static constexpr int kMinYear = 1, kMaxYear = 9999;

    void Update();
    // Advances the offset time by `realSeconds` of real time at TimeSpeed.
    void AdvanceOffsetTime(double realSeconds);

    void ClickCloseButton();
    void ClickDefaultTime();
    void SetDefaultTime();
    void SetRectImage();
    void SetStateVisible();

    void OnValueChange(float v);
    // (v - 0.5) * 2 * 10000 in single precision, rounded half to even.
    static int SpeedOfSlider(float v);
    void SetTips();
    void ClickPlay();
    void ClickPause();
    void PlayContinue();
    void CheckStartOffsetTime();
    void ClickReturnButton();
    void OnClickReturn(engine::ui::PointerEventData& e);
    bool IsNormalTimeSpeed() const { return TimeSpeed == 1; }

    // The twelve steps: Up one unit back, Down one unit forward.
    enum class Step { Year, Month, Day, Hour, Minute, Second };
    void StepOffset(Step unit, int sign);
    // `t` moved by one unit; empty when the result would leave the calendar's range.
    static std::optional<DateTime> Stepped(DateTime t, Step unit, int sign);
    void ClickYearUp() { StepOffset(Step::Year, -1); }
    void ClickYearDown() { StepOffset(Step::Year, +1); }
    void ClickmonthUp() { StepOffset(Step::Month, -1); }
    void ClickmonthDown() { StepOffset(Step::Month, +1); }
    void ClickDayUp() { StepOffset(Step::Day, -1); }
    void ClickDayDown() { StepOffset(Step::Day, +1); }
    void ClickHourUp() { StepOffset(Step::Hour, -1); }
    void ClickHourDown() { StepOffset(Step::Hour, +1); }
    void ClickMinuteUp() { StepOffset(Step::Minute, -1); }
    void ClickMinuteDown() { StepOffset(Step::Minute, +1); }
    void ClickSecondUp() { StepOffset(Step::Second, -1); }
    void ClickSecondDown() { StepOffset(Step::Second, +1); }
    void OnPointerDown(engine::ui::Button* button);
    void OnPointerUp();
    bool LongPressRunning() const { return longPress_.has_value(); }

    // Edit fields: the typed text of each field when its editing ends.
    void OnYearChange(const std::string& text) { OnFieldChange(Step::Year, text); }
    void OnMonthChange(const std::string& text) { OnFieldChange(Step::Month, text); }
    void OnDayChange(const std::string& text) { OnFieldChange(Step::Day, text); }
    void OnHourChange(const std::string& text) { OnFieldChange(Step::Hour, text); }
    void OnMinChange(const std::string& text) { OnFieldChange(Step::Minute, text); }
    void OnSecChange(const std::string& text);
    // `t` with one component replaced (no fraction of a second); empty when refused.
    static std::optional<DateTime> WithComponent(DateTime t, Step unit, int value);
    // A decimal integer with optional sign and surrounding blanks.
    static std::optional<int> ParseInt(const std::string& text);
    void SetOffsetTimeDisplay(DateTime t);

    // Elements, bound by Init.
    engine::Ref<engine::GameObject> m_DefaultTime, m_RectImage, m_PlayButton, m_PauseButton;
    engine::Ref<engine::ui::Text> m_DefaultTime_TimeText_Text, m_RectImage_TipsText_Text;
    engine::Ref<engine::ui::Scrollbar> m_RectImage_Scrollbar_Scrollbar;
    engine::Ref<engine::ui::InputField> m_Fields[6];
    engine::Ref<engine::ui::Button> m_StepButtons[12];
    static const char* const kStepButtonNames[12];
    static const char* const kFieldNames[6];

private:
    void OnFieldChange(Step unit, const std::string& text);
    engine::Task<> LongPressRepeat(engine::ui::Button* button, engine::CancellationToken ct);
    void SetBarText(const std::string& text);

    std::map<engine::ui::Button*, std::function<void()>> buttonActions;
    int restingSibling_ = -1;  // the dialog's place among its siblings while the editor is raised
    struct Repeat {
        engine::CancellationTokenSource cts;
        engine::Task<> task;
    };
    std::optional<Repeat> longPress_;
};
