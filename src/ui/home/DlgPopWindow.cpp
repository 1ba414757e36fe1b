/*
 * Shows two kinds of pop-up in one window: queued messages in BG and immediate prompts in BG2.
 * ShowPop only appends to the queue; a coroutine started by Init2 looks at it once a frame and
 * shows the next message when the window is closed, the pause has passed and the service page is
 * not up. ShowPopCustom bypasses the queue and puts an interrupted message back at its head.
 * current_ holds the message on screen, promptAction_ and promptCancel_ the answers to the prompt.
 */
#include "ui/home/DlgPopWindow.h"

#include "app/base/AppEntry.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "ui/frame/UIEventListener.h"
#include "ui/frame/UIFind.h"
#include "view/DlgBG.h"

namespace {
const char* const kLocationText =
    "该功能需要使用您的“位置”权限来实现天空星体的实时运行轨迹，请同意授权，否则该功能将不能正常使用！"
    "是否授权使用该权限？";

using UIFind::AtPath;

engine::GameObject* Node(engine::GameObject* root, std::string_view path) {
    return UIFind::NodeAtPath(root, path);
}
// Lets hooks and callbacks stay unset: an empty function is skipped instead of throwing
// std::bad_function_call.
void Run(const std::function<void()>& f) {
    if (f) f();
}
}  // namespace

double DlgPopWindow::Now() {
    return engine::Time::realtimeSinceStartup();
}

void DlgPopWindow::Init() {
    engine::GameObject* root = UIAsset.get();
    m_TransBG = Node(root, "TransBG");
    m_BG = Node(root, "BG");
    m_BG2 = Node(root, "BG2");
    m_BG_Text_Text = AtPath<engine::ui::Text>(root, "BG/Text");
    m_BG_OK_Text_Text = AtPath<engine::ui::Text>(root, "BG/OK/Text");
    m_BG2_Text_Text = AtPath<engine::ui::Text>(root, "BG2/Text");
    m_BG_OK_Button = AtPath<engine::ui::Button>(root, "BG/OK");
    m_BG_Cancel_Button = AtPath<engine::ui::Button>(root, "BG/Cancel");
    m_BG2_OK_Button = AtPath<engine::ui::Button>(root, "BG2/OK");
    m_BG2_Cancel_Button = AtPath<engine::ui::Button>(root, "BG2/Cancel");
}

void DlgPopWindow::Init2() {
    if (m_TransBG)
        UIEventListener::Get(m_TransBG.get())->_OnPointerClick = [this](engine::ui::PointerEventData& e) {
            OnClickCancel(e);
        };
    // The buttons' listeners are set once; what they do follows what is shown.
    if (m_BG_OK_Button) m_BG_OK_Button->onClick.Add([this] { OnClickButton(); });
    if (m_BG_Cancel_Button) m_BG_Cancel_Button->onClick.Add([this] { OnClickCancelButton(); });
    if (m_BG2_OK_Button) m_BG2_OK_Button->onClick.Add([this] { OnClickPromptOK(); });
    if (m_BG2_Cancel_Button) m_BG2_Cancel_Button->onClick.Add([this] { OnClickPromptCancel(); });
    // The flag keeps a second loop from starting if Init2 runs again while the first is alive; two
    // loops would both take from the queue.
    if (!isProcessingQueue_) ProcessPopupQueue().Forget();
}

void DlgPopWindow::SetVisible(bool bIsVisible) {
    DlgBaseCore::SetVisible(bIsVisible);
    if (Prepared && UIAsset) UIAsset->transform()->SetAsLastSibling();
}

// The queue loop is not stopped here. It runs until the app ends and finds the emptied queue, so
// isProcessingQueue_ is left alone.
void DlgPopWindow::CloseAndDestroyAsset() {
    DlgBaseCore::CloseAndDestroyAsset();
    // The end of a run: the next one starts with the class's first state.
    popupQueue_.clear();
    // Minus the interval, so the first message need not wait: at time 0 the test is 0 >= -5 + 5.
    lastPopupCloseTime_ = -5;
    popupInterval_ = 5;
    hasShownAddStarPopup1_ = hasShownAddStarPopup2_ = false;
    current_.reset();
    promptAction_ = promptCancel_ = nullptr;
}

void DlgPopWindow::ShowPop(const std::string& tips, const std::string& buttonName,
                           std::function<void()> action) {
    // A message beyond the limit is dropped with a warning, and its action never runs.
    if (popupQueue_.size() >= kQueueLimit) {
        engine::Log::Warning("Pop-up queue full ({} waiting): not shown: {}", popupQueue_.size(), tips);
        return;
    }
    popupQueue_.push_back(PopupRequest{tips, buttonName, std::move(action)});
}

bool DlgPopWindow::PromptShown() const {
    return IsVisible() && m_BG2 && m_BG2->activeSelf();
}

engine::Task<> DlgPopWindow::ProcessPopupQueue() {
    isProcessingQueue_ = true;
    struct Done {
        ~Done() { isProcessingQueue_ = false; }
    } done;
    while (AppEntry::Alive()) {
        if (!IsVisible()) current_.reset();  // closed, also by the back key
        const bool serviceShown = hooks.servicePageVisible && hooks.servicePageVisible();
        // A visible prompt blocks the queue too, since both kinds share the window. With an
        // interval of 5, a message closed at 20 s lets the next one appear from 25 s on.
        if (!IsVisible() && !popupQueue_.empty() && Now() >= lastPopupCloseTime_ + popupInterval_ &&
            !serviceShown) {
            PopupRequest next = std::move(popupQueue_.front());
            popupQueue_.pop_front();
            ShowPopInternal(std::move(next));
        }
        co_await engine::NextFrame();
    }
}

// Expects a closed window: it overwrites current_ without putting an earlier message back.
void DlgPopWindow::ShowPopInternal(PopupRequest request) {
    SetVisible(true);
    if (m_TransBG) m_TransBG->SetActive(false);
    if (m_BG) m_BG->SetActive(true);
    if (m_BG2) m_BG2->SetActive(false);
    if (m_BG_Text_Text) m_BG_Text_Text->text = request.Tips;
    if (m_BG_OK_Text_Text) m_BG_OK_Text_Text->text = request.ButtonName;
    engine::Log::Debug("Pop-up: " + request.Tips);
    current_ = std::move(request);
}

void DlgPopWindow::OnClickButton() {
    if (!current_) return;
    // Copied because the reset destroys the request. Hiding comes before running, so an action
    // that opens a prompt keeps it on screen.
    const std::function<void()> action = current_->Action;
    current_.reset();
    SetVisible(false);
    Run(action);
    // Taken after the action returns, so time spent inside it does not count towards the pause.
    lastPopupCloseTime_ = Now();
}

void DlgPopWindow::OnClickCancelButton() {
    if (!current_) return;
    current_.reset();
    SetVisible(false);
    lastPopupCloseTime_ = Now();
}

void DlgPopWindow::ShowPopCustom(std::function<void()> action, std::function<void()> actionCancel,
                                 const std::string& text) {
    // A queued message on screen goes back to the head of the queue: covered by the prompt, it
    // was neither confirmed nor cancelled, so it comes again and its action can still run.
    if (current_ && IsVisible()) {
        // Skips the limit check, so a full queue can briefly hold one entry more rather than lose
        // this message.
        popupQueue_.push_front(std::move(*current_));
        current_.reset();
    }
    SetVisible(true);
    if (m_TransBG) m_TransBG->SetActive(false);
    if (m_BG) m_BG->SetActive(false);
    if (m_BG2) m_BG2->SetActive(true);
    // A prompt opened over another one replaces both callbacks, and the earlier ones are never
    // run.
    promptAction_ = std::move(action);
    promptCancel_ = std::move(actionCancel);
    if (m_BG2_Text_Text) m_BG2_Text_Text->text = text;
}

void DlgPopWindow::OnClickPromptOK() {
    // Moved out and cleared before running, because the action may open another prompt; clearing
    // afterwards would wipe the new prompt's callbacks.
    const auto action = std::move(promptAction_);
    promptAction_ = promptCancel_ = nullptr;
    SetVisible(false);
    Run(action);
}

void DlgPopWindow::OnClickPromptCancel() {
    const auto cancel = std::move(promptCancel_);
    promptAction_ = promptCancel_ = nullptr;
    SetVisible(false);
    // Done for every cancelled prompt, before its own callback, so a prompt without one still gets
    // it.
    DlgBG::Instance().SetHidePermission();
    Run(cancel);
}

void DlgPopWindow::ShowPop2() {
    ShowPopCustom(
        [] { Run(hooks.arPermissionGranted); }, nullptr,
        "该功能需要使用您的“位置”、“相机”权限来实现AR虚拟星空效果，请同意授权，否则该功能将不能正常使用！"
        "是否授权使用该权限？");
}

void DlgPopWindow::ShowPop3() {
    ShowPopCustom([] { Run(hooks.compassPermissionGranted); }, nullptr, kLocationText);
}

void DlgPopWindow::ShowPop4() {
    // Shared by both answers: either way the choice is remembered in the preferences and the
    // location permission is asked for.
    auto answered = [] {
        engine::Prefs::SetInt("clickCompass", 1);
        Run(hooks.askLocationPermission);
    };
    ShowPopCustom(
        [answered] {
            // Needed only on the OK side, as OnClickPromptCancel already makes this call.
            DlgBG::Instance().SetHidePermission();
            answered();
        },
        answered, kLocationText);
}

void DlgPopWindow::ShowPop5() {
    ShowPopCustom([] { Run(hooks.calibrationPermissionGranted); }, nullptr, kLocationText);
}

// Queued at most once until CloseAndDestroyAsset resets the flag; later calls return without
// hiding the settings. The message waits its turn in the queue, while the hideSettings hook runs
// at once.
void DlgPopWindow::ShowAddStar_Normal(std::function<void()> onConfirm) {
    if (hasShownAddStarPopup2_) return;
    hasShownAddStarPopup2_ = true;
    ShowPop("检测到新的星星数据，点击下方安装进行更新！", "安装", std::move(onConfirm));
    Run(hooks.hideSettings);
}

void DlgPopWindow::ShowAddStar_Vip(std::function<void()> onConfirm) {
    // Has its own flag, so this message and the one from ShowAddStar_Normal can both be queued in
    // the same run.
    if (hasShownAddStarPopup1_) return;
    hasShownAddStarPopup1_ = true;
    ShowPop("特殊星库有更新\n点击下方安装，获取最新的星空数据库！", "安装", std::move(onConfirm));
    Run(hooks.hideSettings);
}
