/*
 * Keeps the panel's moment, live or travelling, and publishes it once a frame. Init binds the
 * elements and Init2 wires them; from then on Update advances and shows the time when allowed, and
 * passes it on to the sky in any case. The buttons, fields and slider don't move the sky
 * themselves: they change StateOffsetTime, TimeSpeed, Pause or TimeManager's offset, and the next
 * Update picks that up. Time travel begins in CheckStartOffsetTime, which has to run before the
 * offset is read or changed, and ends with ClickReturnButton or the closing of the dialog.
 */
#include "ui/home/DlgTimePanel.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "app/base/AppEntry.h"
#include "app/base/Global.h"
#include "app/base/TimeManager.h"
#include "astro/UtilsAstro.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "sky/MoonPhaseManager.h"
#include "sky/SkyAtmosphereManager.h"
#include "sky/SkyLinks.h"
#include "ui/frame/UIEventListener.h"
#include "ui/frame/UIFind.h"
#include "ui/home/DlgRuler2.h"
#include "view/DlgBG.h"

// Matched by index alone with m_StepButtons and the `steps` table in Init2, so a new order has to
// be made in both tables.
const char* const DlgTimePanel::kStepButtonNames[12] = {"YearUp",   "YearDown",   "monthUp",  "monthDown",
                                                        "DayUp",    "DayDown",    "HourUp",   "HourDown",
                                                        "MinuteUp", "MinuteDown", "SecondUp", "SecondDown"};
// In the order of Step, because OnFieldChange uses int(unit) as the index into m_Fields.
const char* const DlgTimePanel::kFieldNames[6] = {"InputFieldYear", "InputFieldMonth", "InputFieldDay",
                                                  "InputFieldHour", "InputFieldMin",   "InputFieldSec"};

namespace {
using UIFind::AtPath;

engine::GameObject* Node(engine::GameObject* root, std::string_view path) {
    return UIFind::NodeAtPath(root, path);
}
}  // namespace

void DlgTimePanel::Init() {
    engine::GameObject* root = UIAsset.get();
    m_DefaultTime = Node(root, "DefaultTime");
    m_RectImage = Node(root, "RectImage");
    m_DefaultTime_TimeText_Text = AtPath<engine::ui::Text>(root, "DefaultTime/TimeText");
    m_RectImage_TipsText_Text = AtPath<engine::ui::Text>(root, "RectImage/TipsText");
    m_RectImage_Scrollbar_Scrollbar = AtPath<engine::ui::Scrollbar>(root, "RectImage/Scrollbar");
    m_PlayButton = Node(root, "RectImage/PlayButton");
    m_PauseButton = Node(root, "RectImage/PauseButton");
    for (int i = 0; i < 12; ++i)
        m_StepButtons[i] = AtPath<engine::ui::Button>(root, std::string("RectImage/") + kStepButtonNames[i]);
    for (int i = 0; i < 6; ++i)
        m_Fields[i] = AtPath<engine::ui::InputField>(root, std::string("RectImage/") + kFieldNames[i]);
}

void DlgTimePanel::Init2() {
    ApplyTopInset();
    // Forgets the last minute, so the first Update refreshes the Moon's phase without waiting for
    // a minute to pass.
    lastDate = DateTime{};
    DlgBG::Instance().AddClickEventListener(
        [](engine::ui::PointerEventData& e) { DlgTimePanel::Instance().OnClickReturn(e); }, this);
    engine::GameObject* root = UIAsset.get();
    auto click = [root](std::string_view path, std::function<void()> fn) {
        if (auto* b = AtPath<engine::ui::Button>(root, path)) b->onClick.Add(std::move(fn));
    };
    click("DefaultTime/TimeText", [this] { ClickDefaultTime(); });
    click("RectImage/CloseButton", [this] { ClickCloseButton(); });
    if (m_RectImage_Scrollbar_Scrollbar)
        m_RectImage_Scrollbar_Scrollbar->onValueChanged.Add([this](float v) { OnValueChange(v); });
    click("RectImage/ReturnButton", [this] { ClickReturnButton(); });
    click("RectImage/PauseButton", [this] { ClickPause(); });
    click("RectImage/PlayButton", [this] { ClickPlay(); });

    const std::function<void()> steps[12] = {
        [this] { ClickYearUp(); },     [this] { ClickYearDown(); }, [this] { ClickmonthUp(); },
        [this] { ClickmonthDown(); },  [this] { ClickDayUp(); },    [this] { ClickDayDown(); },
        [this] { ClickHourUp(); },     [this] { ClickHourDown(); }, [this] { ClickMinuteUp(); },
        [this] { ClickMinuteDown(); }, [this] { ClickSecondUp(); }, [this] { ClickSecondDown(); }};
    // The keys are button pointers, so entries from an earlier layout are dropped first. Holding a
    // button then runs the same action as clicking it.
    buttonActions.clear();
    for (int i = 0; i < 12; ++i)
        if (m_StepButtons[i]) buttonActions[m_StepButtons[i].get()] = steps[i];
    for (int i = 0; i < 12; ++i) {
        engine::ui::Button* b = m_StepButtons[i].get();
        if (!b) continue;
        b->onClick.Add(steps[i]);
        auto* l = UIEventListener::Get(b->gameObject());
        l->_OnPointerDown = [this, b](engine::ui::PointerEventData&) { OnPointerDown(b); };
        l->_OnPointerUp = [this](engine::ui::PointerEventData&) { OnPointerUp(); };
        // Sliding off a held button ends the repeat too, even if the release then happens
        // elsewhere.
        l->_OnPointerExit = [this](engine::ui::PointerEventData&) { OnPointerUp(); };
    }
    StateDefault = true;
    StateOffsetTime = false;

    using Handler = void (DlgTimePanel::*)(const std::string&);
    const Handler edits[6] = {&DlgTimePanel::OnYearChange, &DlgTimePanel::OnMonthChange,
                              &DlgTimePanel::OnDayChange,  &DlgTimePanel::OnHourChange,
                              &DlgTimePanel::OnMinChange,  &DlgTimePanel::OnSecChange};
    for (int i = 0; i < 6; ++i) {
        engine::ui::InputField* f = m_Fields[i].get();
        if (!f) continue;
        f->onEndEdit.Add([this, h = edits[i]](const std::string& s) { (this->*h)(s); });
        // While this is set, Update leaves the fields alone, so typed text isn't overwritten
        // before its editing ends.
        f->onSelect.Add([this](const std::string&) { isSelectInputField = true; });
        f->onDeselect.Add([this](const std::string&) { isSelectInputField = false; });
    }
    SetTips();
}

// The repeat is stopped first, as it works with a button of the layout about to go. The rest puts
// the panel back to live time at normal speed, so a reopened dialog doesn't resume the old
// journey.
void DlgTimePanel::CloseAndDestroyAsset() {
    OnPointerUp();
    DlgBaseCore::CloseAndDestroyAsset();
    buttonActions.clear();
    StateDefault = true;
    StateOffsetTime = false;
    Pause = false;
    TimeSpeed = 1;
    isSelectInputField = false;
}

void DlgTimePanel::SetBarText(const std::string& text) {
    if (m_DefaultTime_TimeText_Text) m_DefaultTime_TimeText_Text->text = text;
}

// The sign of TimeSpeed gives the direction: a frame of 0.02 s at -10000 moves the moment 200 s
// back.
void DlgTimePanel::AdvanceOffsetTime(double realSeconds) {
    TimeManager::Instance().SetOffsetTimeAdd(realSeconds * double(TimeSpeed));
}

// The first block, which moves and displays the time, needs a prepared, visible and unpaused
// panel. What follows runs on every call, so a hidden or paused panel still hands its moment to
// the sky; an offset moment then simply stands still.
void DlgTimePanel::Update() {
    auto& tm = TimeManager::Instance();
    if (Prepared && IsVisible() && !Pause) {
        const double dt = engine::Time::unscaledDeltaTime();
        if (StateDefault) {
            if (StateOffsetTime) {
                AdvanceOffsetTime(dt);
                SetBarText(tm.GetOffsetTime());
            } else {
                SetBarText(tm.GetNowTime());
            }
        } else if (!isSelectInputField) {
            // Reached only with no field selected: during typing the offset time isn't advanced
            // either, so the edit applies to the moment the fields show.
            if (StateOffsetTime) {
                AdvanceOffsetTime(dt);
                SetOffsetTimeDisplay(tm.GetOffsetData());
            } else {
                tm.GetNowTime();  // reads the clock into the now fields
                SetOffsetTimeDisplay(tm.GetNowData());
            }
        }
    }
    if (hooks.setHomeTime) hooks.setHomeTime(StateOffsetTime ? tm.GetNewOffsetTime() : tm.GetNewNowTime());
    const DateTime t = StateOffsetTime ? tm.GetOffsetData() : Global::GetNow();
    // The observer frame steps later in the frame; the bodies placed now must not lag behind it.
    UtilsAstro::Step(Global::GetUtcNow(), StateOffsetTime ? std::optional<DateTime>(t) : std::nullopt);
    TimeUpdate.Invoke(t);
    SkyAtmosphereManager::Instance().TimeUpdate(t);
    curTime = t;
    const int64_t minute = t.Ticks / TimeSpan::TicksPerMinute;
    // Whole minutes are compared, so 10:04:59 to 10:05:00 counts as a change. At any travel speed
    // but 1 the phase is refreshed every frame, including speed 0.
    if (minute != lastDate.Ticks / TimeSpan::TicksPerMinute || (StateOffsetTime && !IsNormalTimeSpeed())) {
        lastDate = t;
        MoonPhaseManager::Instance().UpdateMoonPhase(t);
    }
}

// The middle of the slider is standstill and its ends are full speed: 0.5 gives 0, 0.75 gives 5000
// and 0 gives -10000.
int DlgTimePanel::SpeedOfSlider(float v) {
    const float speed = ((v - 0.5f) * 2.0f) * 10000.0f;
    return int(std::nearbyint(speed));
}

// Moving the slider always starts time travel. Speed 0 means pause, except in the frame of
// ClickReturnButton, which itself sets the slider to the middle and must not end up paused.
void DlgTimePanel::OnValueChange(float v) {
    CheckStartOffsetTime();
    TimeSpeed = SpeedOfSlider(v);
    if (TimeSpeed != 0 || engine::Time::frameCount() == ReturnFrameCount)
        PlayContinue();
    else
        ClickPause();
    SetTips();
}

// Speed 0 overrides both other texts, so it's tested last.
void DlgTimePanel::SetTips() {
    std::string s = StateOffsetTime ? fmt::format("速度 x{}", TimeSpeed) : std::string("实时速度");
    if (TimeSpeed == 0) s = "暂停";
    if (m_RectImage_TipsText_Text) m_RectImage_TipsText_Text->text = s;
}

// Play at speed 0 would leave time standing, so the speed is raised to 1 here; PlayContinue leaves
// the speed as the slider set it.
void DlgTimePanel::ClickPlay() {
    if (m_PlayButton) m_PlayButton->SetActive(false);
    if (m_PauseButton) m_PauseButton->SetActive(true);
    Pause = false;
    if (TimeSpeed == 0) {
        TimeSpeed = 1;
        SetTips();
    }
}

void DlgTimePanel::ClickPause() {
    if (m_PlayButton) m_PlayButton->SetActive(true);
    if (m_PauseButton) m_PauseButton->SetActive(false);
    Pause = true;
}

void DlgTimePanel::PlayContinue() {
    if (m_PlayButton) m_PlayButton->SetActive(false);
    if (m_PauseButton) m_PauseButton->SetActive(true);
    Pause = false;
}

// Only the change from live to offset time calls SetOffsetTimeStart; later steps and edits
// continue from the moment already reached.
void DlgTimePanel::CheckStartOffsetTime() {
    if (StateOffsetTime) return;
    StateOffsetTime = true;
    TimeManager::Instance().SetOffsetTimeStart();
}

void DlgTimePanel::SetStateVisible() {
    if (m_DefaultTime) m_DefaultTime->SetActive(StateDefault);
    if (m_RectImage) m_RectImage->SetActive(!StateDefault);
}

// Opens the editor without the other steps of ClickDefaultTime: the ruler, the search panel and
// the sibling order stay as they are. SetRectImage is the counterpart that shows the compact bar.
void DlgTimePanel::SetDefaultTime() {
    StateDefault = false;
    SetStateVisible();
}

void DlgTimePanel::SetRectImage() {
    StateDefault = true;
    SetStateVisible();
}

void DlgTimePanel::ClickDefaultTime() {
    StateDefault = false;
    SetStateVisible();
    DlgRuler2::Instance().SetVisible(false);
    if (SkyLinks::closeSearchPanel) SkyLinks::closeSearchPanel();
    // The editor is taller than the room between the search column and the layer button: it
    // lies over them while it is open (the compact bar stays under the home screen's strip).
    if (UIAsset) {
        // Only the first opening records the place; a second call would otherwise store the raised
        // position as the one to go back to.
        if (restingSibling_ < 0) restingSibling_ = UIAsset->transform()->GetSiblingIndex();
        UIAsset->transform()->SetAsLastSibling();
    }
}

// Also reached by a click on the background with the editor already closed; restingSibling_ is
// then -1 and the sibling order is left alone.
void DlgTimePanel::ClickCloseButton() {
    StateDefault = true;
    SetStateVisible();
    if (UIAsset && restingSibling_ >= 0) UIAsset->transform()->SetSiblingIndex(restingSibling_);
    restingSibling_ = -1;
    DlgRuler2::Instance().SetVisible(true);
    if (hooks.showHomeTimeElement) hooks.showHomeTimeElement(true);
}

// The end of a drag across the background doesn't close the editor, only a plain click does.
void DlgTimePanel::OnClickReturn(engine::ui::PointerEventData& e) {
    if (!e.dragging) ClickCloseButton();
}

// The order matters. The frame is noted before the slider moves, so that OnValueChange, if raised
// by SetValue, doesn't pause. That handler would also turn time travel on and set speed 0, so both
// are reset after it, and the tip text is built from the final values.
void DlgTimePanel::ClickReturnButton() {
    ReturnFrameCount = engine::Time::frameCount();
    if (m_RectImage_Scrollbar_Scrollbar) m_RectImage_Scrollbar_Scrollbar->SetValue(0.5f);
    StateOffsetTime = false;
    TimeSpeed = 1;
    SetTips();
    ClickPlay();
}

// The year is unpadded and the rest have two digits: 5 March 987, 09:04:07 gives "987", "03",
// "05", "09", "04", "07".
void DlgTimePanel::SetOffsetTimeDisplay(DateTime t) {
    const std::string texts[6] = {fmt::format("{}", t.Year()),      fmt::format("{:02}", t.Month()),
                                  fmt::format("{:02}", t.Day()),    fmt::format("{:02}", t.Hour()),
                                  fmt::format("{:02}", t.Minute()), fmt::format("{:02}", t.Second())};
    for (int i = 0; i < 6; ++i)
        if (m_Fields[i]) m_Fields[i]->SetTextWithoutNotify(texts[i]);
}

// Years and months vary in length and go through the calendar calls; the other units are fixed
// numbers of ticks.
std::optional<DateTime> DlgTimePanel::Stepped(DateTime t, Step unit, int sign) {
    switch (unit) {
        case Step::Year:
            return t.AddYears(sign);
        case Step::Month:
            return t.AddMonths(sign);
        case Step::Day:
            return t.TryAdd(TimeSpan::FromTicks(sign * TimeSpan::TicksPerDay));
        case Step::Hour:
            return t.TryAdd(TimeSpan::FromTicks(sign * TimeSpan::TicksPerHour));
        case Step::Minute:
            return t.TryAdd(TimeSpan::FromTicks(sign * TimeSpan::TicksPerMinute));
        case Step::Second:
            return t.TryAdd(TimeSpan::FromTicks(sign * TimeSpan::TicksPerSecond));
    }
    return std::nullopt;
}

// The fields are rewritten here because Update doesn't do it while paused. A refused step shows
// the unchanged moment again.
void DlgTimePanel::StepOffset(Step unit, int sign) {
    CheckStartOffsetTime();
    auto& tm = TimeManager::Instance();
    // Past either end of the calendar the step is not applied.
    if (auto t = Stepped(tm.GetOffsetData(), unit, sign)) tm.SetOffsetData(*t);
    SetOffsetTimeDisplay(tm.GetOffsetData());
}

// Ends any earlier repeat first, so at most one is running.
void DlgTimePanel::OnPointerDown(engine::ui::Button* button) {
    OnPointerUp();
    Repeat r;
    r.task = LongPressRepeat(button, r.cts.Token());
    longPress_ = std::move(r);
}

// Does nothing when no repeat is running, which lets release, exit, a new press and closing all
// call it freely.
void DlgTimePanel::OnPointerUp() {
    if (!longPress_) return;
    longPress_->cts.Cancel();
    longPress_->task.Forget();
    longPress_.reset();
}

// The first repeat comes after 0.3 s and the next ones about every 0.05 s, so a shorter tap leaves
// just the click's own step. The token passed to both waits is how OnPointerUp stops it. The
// action is looked up each round, so nothing runs once buttonActions is cleared.
engine::Task<> DlgTimePanel::LongPressRepeat(engine::ui::Button* button, engine::CancellationToken ct) {
    co_await engine::Delay(LONG_PRESS_DELAY, engine::TimeKind::Scaled, engine::Stage::Update, ct);
    while (AppEntry::Alive()) {
        if (auto it = buttonActions.find(button); it != buttonActions.end()) it->second();
        co_await engine::Delay(LONG_PRESS_INTERVAL, engine::TimeKind::Scaled, engine::Stage::Update, ct);
    }
}

std::optional<int> DlgTimePanel::ParseInt(const std::string& text) {
    const char* b = text.data();
    const char* e = b + text.size();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (b < e && blank(*b)) ++b;
    while (e > b && blank(e[-1])) --e;
    // std::from_chars accepts a minus sign but no plus, so a plus is skipped by hand: " +07 "
    // gives 7.
    if (b < e && *b == '+') ++b;
    int v = 0;
    auto r = std::from_chars(b, e, v);
    // The whole text has to be consumed: "12a", an empty text and a number too large for int all
    // give nothing.
    if (r.ec != std::errc() || r.ptr != e || b == e) return std::nullopt;
    return v;
}

std::optional<DateTime> DlgTimePanel::WithComponent(DateTime t, Step unit, int value) {
    int f[6] = {t.Year(), t.Month(), t.Day(), t.Hour(), t.Minute(), t.Second()};
    // The order of Step is also the order of `f` and of TryMake's arguments.
    const int i = int(unit);
    if (unit == Step::Year && (value < kMinYear || value > kMaxYear)) return std::nullopt;
    f[i] = value;
    // TryMake refuses a month, day, hour, minute or second out of range, and a day that the
    // resulting month does not have (31 April, 29 February of a common year).
    return DateTime::TryMake(f[0], f[1], f[2], f[3], f[4], f[5]);
}

void DlgTimePanel::OnSecChange(const std::string& text) {
    engine::Log::Debug(text);
    OnFieldChange(Step::Second, text);
}

void DlgTimePanel::OnFieldChange(Step unit, const std::string& text) {
    const auto value = ParseInt(text);
    // Text that isn't a number returns before time travel is started, so a live panel stays live.
    if (!value) return;
    CheckStartOffsetTime();
    auto& tm = TimeManager::Instance();
    const DateTime now = tm.GetOffsetData();
    if (auto t = WithComponent(now, unit, *value)) {
        tm.SetOffsetData(*t);
        SetOffsetTimeDisplay(*t);
        return;
    }
    // The number was read but doesn't fit the date, so the field gets its old value back: 13 typed
    // as the month in June returns to 6.
    const int parts[6] = {now.Year(), now.Month(), now.Day(), now.Hour(), now.Minute(), now.Second()};
    if (engine::ui::InputField* f = m_Fields[int(unit)].get())
        f->SetTextWithoutNotify(fmt::format("{}", parts[int(unit)]));
}
