/*
 * Drives the settings list and the login panel, which take turns on screen inside one template.
 * Init looks up the controls and Init2 attaches the handlers, so Init has to come first. The
 * stored "uid" decides the login state: a login saves it, LoginOut deletes it, and CheckUserState
 * turns it into labels and visible rows, after which SetPanelHeight places the list. Two flags,
 * countingDown_ and loginPending_, hold back repeated requests while the server's answers arrive
 * through callbacks. Other screens and the host are reached through hooks.
 */
#include "net/DlgSetting.h"

#include <cmath>

#include "app/base/AppEntry.h"
#include "app/base/Global.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "net/DlgVIP.h"
#include "sky/SkyLinks.h"
#include "sky/StarManager.h"
#include "ui/frame/UIEventListener.h"
#include "ui/frame/UIFind.h"
#include "view/DlgBG.h"

using UIFind::AtPath;
using UIFind::NodeAtPath;

namespace {
constexpr float kFullHeight = 467;  // the list's height with every optional row shown
constexpr float kRowHeight = 141;
constexpr int kCountdownSeconds = 60;
const char* const kNoAnswer = "网络异常，请稍后再试";

// A missing node is skipped here and counts as inactive in Active, so callers need no null test of
// their own.
void SetActive(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
bool Active(const engine::Ref<engine::GameObject>& go) {
    return go && go->activeSelf();
}
template <class F>
void Call(const F& f, auto&&... args) {
    // Calling an empty std::function would throw std::bad_function_call, so an unset hook has to
    // be caught here.
    if (f) f(std::forward<decltype(args)>(args)...);
}
}  // namespace

void DlgSetting::Init() {
    // A template loaded anew (a new run of the app) has no countdown and no login under way.
    countingDown_ = loginPending_ = false;
    engine::GameObject* root = UIAsset.get();
    m_Root = NodeAtPath(root, "Root");
    m_SendMsg = NodeAtPath(root, "SendMsg");
    m_Login = NodeAtPath(root, "Login");
    m_Root_List_Login = NodeAtPath(root, "Root/List/Login");
    m_Root_List_LoginOut = NodeAtPath(root, "Root/List/LoginOut");
    m_Root_List_Toggle = NodeAtPath(root, "Root/List/Toggle");
    m_Root_List_Position = NodeAtPath(root, "Root/List/Position");
    m_Root_List_Collect = NodeAtPath(root, "Root/List/Collect");
    m_Root_List_Login_Text_Text = AtPath<engine::ui::Text>(root, "Root/List/Login/Text");
    m_Root_List_Login_Tips_Text = AtPath<engine::ui::Text>(root, "Root/List/Login/Tips");
    m_Root_List_Toggle_Toggle_Toggle = AtPath<engine::ui::Toggle>(root, "Root/List/Toggle/Toggle");
    m_Login_Tips_Text = AtPath<engine::ui::Text>(root, "Login/Tips");
    m_Login_Toggle_Toggle = AtPath<engine::ui::Toggle>(root, "Login/Toggle");
    m_Login_Phone_InputField = AtPath<engine::ui::InputField>(root, "Login/Phone");
    m_Login_VCode_InputField = AtPath<engine::ui::InputField>(root, "Login/VCode");
    m_Login_GetVCode_Button = AtPath<engine::ui::Button>(root, "Login/GetVCode");
    m_Login_GetVCode_Text_Text = AtPath<engine::ui::Text>(root, "Login/GetVCode/Text");
    m_Login_Login_Button = AtPath<engine::ui::Button>(root, "Login/Login");
    m_Login_Cancel_Button = AtPath<engine::ui::Button>(root, "Login/Cancel");
    m_Login_Tourist_Button = AtPath<engine::ui::Button>(root, "Login/Tourist");
}

void DlgSetting::Init2() {
    CheckUserState();
    // The listener is added to another dialog, where a second one would run beside the first. Init
    // does not reset this flag, so running Init2 again for a new template adds no duplicate.
    if (!bgListenerAdded_) {
        bgListenerAdded_ = true;
        DlgBG::Instance().AddClickEventListener(
            [this](engine::ui::PointerEventData& e) { OnClickBGReturn(e); });
    }
    engine::GameObject* root = UIAsset.get();
    // Assigns the node's single click handler instead of adding to a list, so binding a path again
    // replaces the old handler. A path that the template lacks is passed over.
    auto click = [root](std::string_view path, std::function<void()> fn) {
        if (auto* go = NodeAtPath(root, path))
            UIEventListener::Get(go)->_OnPointerClick = [fn = std::move(fn)](engine::ui::PointerEventData&) {
                fn();
            };
    };
    click("Cancel", [this] { OnClickCancel(); });
    click("Root/List/Login", [this] { OnClickLogin(); });
    click("Root/List/Calibration", [this] { OnClickCalibration(); });
    click("Root/List/Position", [this] { OnClickPosition(); });
    click("Root/List/Feedback", [this] { OnClickFeedback(); });
    click("Root/List/Service", [this] { OnClickService(); });
    click("Root/List/About", [this] { OnClickAbout(); });
    click("Root/List/Collect", [this] { OnClickCollect(); });
    click("Login/TextButton1", [this] { OnClickButton1(); });
    click("Login/TextButton2", [this] { OnClickButton2(); });
    click("Root/List/LoginOut", [this] { OnLoginOutClick(); });
    if (m_Login_Tourist_Button) m_Login_Tourist_Button->onClick.Add([this] { OnClickTourist(); });
    if (auto* t = m_Root_List_Toggle_Toggle_Toggle.get()) {
        t->onValueChanged.Add([this](bool on) { OnToggleChange(on); });
        // With nothing stored yet the fallback 1 makes the push switch start on.
        t->SetIsOn(engine::Prefs::GetInt("toggle_push", 1) == 1);
    }
}

void DlgSetting::SetVisible(bool bIsVisible) {
    DlgBaseCore::SetVisible(bIsVisible);
    // Hiding needs no more than the base call; the refresh below is for a page that is being shown
    // and has its template.
    if (!bIsVisible || !UIAsset) return;
    if (SkyLinks::closeSearchPanel) SkyLinks::closeSearchPanel();
    // Must come before SetPanelHeight, which counts the rows that are active at that moment.
    SetActive(m_Root_List_Login, DlgVIP::tempOpenLogin != 1);
    ShowTips("");
    SetPanelHeight();
    UIAsset->transform()->SetAsLastSibling();
}

void DlgSetting::ShowTips(const std::string& text) {
    if (m_Login_Tips_Text) m_Login_Tips_Text->text = text;
}

void DlgSetting::CheckUserState() {
    // The fallback -1 means that no uid is stored. Every other value, 0 included, counts as logged
    // in.
    SetUserState(engine::Prefs::GetInt("uid", -1) != -1);
}

void DlgSetting::SetUserState(bool isLogin) {
    // This label is also read back as state: OnClickLogin compares it with the logged-in text, so
    // a change of wording has to be made in both places.
    if (m_Root_List_Login_Text_Text) m_Root_List_Login_Text_Text->text = isLogin ? "已登录" : "登录";
    SetActive(m_Root_List_LoginOut, isLogin);
    if (m_Root_List_Login_Tips_Text) m_Root_List_Login_Tips_Text->text.clear();
    SetPanelHeight();
}

// Starts from the full height and takes off one row height for each optional row that is hidden or
// missing. With only the log-out row hidden, 467 - 141 = 326; with the login row hidden as well,
// 185. The result is used as the list's vertical anchored position, so call this after any change
// to a row's visibility.
void DlgSetting::SetPanelHeight() {
    if (!Prepared || !m_Root) return;
    rootHeight = kFullHeight;
    for (auto* row : {&m_Root_List_Login, &m_Root_List_LoginOut, &m_Root_List_Toggle, &m_Root_List_Position,
                      &m_Root_List_Collect})
        if (!Active(*row)) rootHeight -= kRowHeight;
    if (auto* rt = engine::ui::RectOf(m_Root->transform())) rt->SetAnchoredPosition({0, rootHeight});
}

void DlgSetting::LoginOut() {
    auto& server = LoginURL::Instance();
    // Read before the keys below are deleted, because the server has to be told which account is
    // leaving. "0" stands for no account, and then nothing is posted.
    const std::string uid = Global::GetUID();
    if (uid != "0") server.PostLoginOutAsync(uid);
    server.collectList = {};
    Call(hooks.hostLogout);
    engine::Prefs::DeleteKey("uid");
    engine::Prefs::DeleteKey("tempUid");
    engine::Prefs::DeleteKey("starId");
    // Switches the labels and rows while the page is still up; the stored uid is already gone, so
    // the CheckUserState below comes to the same result.
    SetUserState(false);
    SetVisible(false);
    CheckUserState();
    Call(hooks.waitSetHD);
    // The account's own star and delivery record go with the account, from memory and screen.
    StarManager::Instance().ForgetMyStar();
    DlgVIP::Instance().ClearAccount();
    engine::Prefs::SetInt("debug", 0);
    Call(hooks.reloadSpecialStars);
}

void DlgSetting::OnClickCalibration2() {
    // Remembers that calibration was opened once; from then on OnClickCalibration comes straight
    // here and leaves out the location prompt.
    engine::Prefs::SetInt("clickCompass", 1);
    SetVisible(false);
    Call(hooks.showCalibration);
}

void DlgSetting::OnClickCancel() {
    // Puts the panels back to the plain list before hiding, so that the next opening does not
    // start in a half-finished login.
    SetActive(m_Root, true);
    SetActive(m_SendMsg, false);
    SetActive(m_Login, false);
    SetVisible(false);
}

void DlgSetting::OnClickBGReturn(engine::ui::PointerEventData& eventData) {
    // A click that belongs to a drag across the background is ignored; only a plain tap closes the
    // position menu.
    if (!eventData.dragging) Call(hooks.showMenuPosition, false);
}

void DlgSetting::OnClickCalibration() {
    if (engine::Prefs::GetInt("clickCompass", 0) != 0) {
        OnClickCalibration2();
        return;
    }
    SetVisible(false);
    Call(hooks.showLocationPrompt);
    DlgBG::Instance().SetShowPermission1();
}

void DlgSetting::OnClickPosition() {
    SetVisible(false);
    Call(hooks.showMenuPosition, true);
    Call(hooks.menuLastLayer);
}

void DlgSetting::OnClickFeedback() {
    SetVisible(false);
    Call(hooks.openUrl, std::optional<std::string>(DlgVIP::Instance().contactUrl));
}

void DlgSetting::OnClickService() {
    SetVisible(false);
    Call(hooks.openExternal, serviceUrl);
}

void DlgSetting::OnClickAbout() {
    SetVisible(false);
    // Passes an empty optional, not an empty string: the hook can tell "no address given" from the
    // addresses that the other entries pass.
    Call(hooks.openUrl, std::optional<std::string>());
}

void DlgSetting::OnClickCollect() {
    // Asked before the list is looked at. LoginOut empties the list, so a logged-out user would
    // otherwise be told that there are no favourites instead of being asked to log in.
    if (Global::GetUID() == "0") {
        Call(hooks.showPop, "请登录后查看", "确定");
        return;
    }
    if (!LoginURL::Instance().collectList.empty()) {
        Call(hooks.showCollect);
        return;
    }
    SetVisible(false);
    Call(hooks.showPop, "暂无收藏", "确定");
}

void DlgSetting::OnToggleChange(bool on) {
    engine::Prefs::SetInt("toggle_push", on ? 1 : 0);
    // The host receives the switch as text, "1" or "0", while the stored value is an integer.
    Call(hooks.hostSetPush, on ? "1" : "0");
}

// --- the login panel ---

void DlgSetting::OnClickLogin() {
    // When an account is already logged in, a tap on the row does nothing, and the login panel
    // stays closed.
    if (m_Root_List_Login_Text_Text && m_Root_List_Login_Text_Text->text == "已登录") return;
    SetActive(m_Root, false);
    SetActive(m_Login, true);
    if (m_Login_Phone_InputField) m_Login_Phone_InputField->SetText("");
    if (m_Login_VCode_InputField) m_Login_VCode_InputField->SetText("");
    // Rebinding on every opening keeps one listener per button.
    if (auto* b = m_Login_Cancel_Button.get()) {
        b->onClick.Clear();
        b->onClick.Add([this] {
            SetActive(m_Root, true);
            SetActive(m_Login, false);
        });
    }
    if (auto* b = m_Login_Login_Button.get()) {
        b->onClick.Clear();
        b->onClick.Add([this] { OnClickLoginButton(); });
    }
    if (auto* b = m_Login_GetVCode_Button.get()) {
        b->onClick.Clear();
        b->onClick.Add([this] { OnClickGetVCode(); });
    }
}

// Opens the login panel and keeps `action` for OnClickTourist, which runs it once if the user goes
// on as a guest. It does not make the page itself visible. A second call replaces an action that
// has not run yet.
void DlgSetting::ShowLogin(std::function<void()> action) {
    OnClickLogin();
    OnLoginTourist = std::move(action);
}

// The length is tested first, which makes the reads of number[0] and number[1] valid even for
// empty input. A number that starts with "12" fails on its second digit.
bool DlgSetting::IsPhoneNumber(const std::string& number) {
    // ASCII digits only: a regex \d would also take digits of other scripts.
    if (number.size() != 11 || number[0] != '1' || number[1] < '3' || number[1] > '9') return false;
    for (char c : number)
        if (c < '0' || c > '9') return false;
    return true;
}

// Checks the number, then the code, then the agreement box, and shows a message for the first
// failure only. With `vcode` true the user is just asking for a code, so a code field with fewer
// than four bytes passes at once; with false it is an error.
bool DlgSetting::CheckPhoneTips(bool vcode) {
    // The message of an earlier failed check no longer holds for what is sent now.
    const auto passed = [this] {
        ShowTips("");
        return true;
    };
    const std::string phone = m_Login_Phone_InputField ? m_Login_Phone_InputField->text() : "";
    const std::string code = m_Login_VCode_InputField ? m_Login_VCode_InputField->text() : "";
    if (!IsPhoneNumber(phone)) {
        ShowTips("请输入有效的手机号");
        return false;
    }
    if (code.size() < 4) {
        if (vcode) return passed();
        ShowTips("请输入有效的验证码");
        return false;
    }
    if (!m_Login_Toggle_Toggle || !m_Login_Toggle_Toggle->isOn()) {
        ShowTips("请勾选用户协议和隐私协议");
        return false;
    }
    return passed();
}

void DlgSetting::OnClickGetVCode() {
    // The flag is tested first, so a tap during the countdown neither sends a message nor changes
    // the tip on screen.
    if (countingDown_ || !CheckPhoneTips(true)) return;
    CountDownAsync().Forget();
}

engine::Task<> DlgSetting::CountDownAsync() {
    // Set before the request goes out and cleared by the guard's destructor, which runs on a
    // normal end as well as when the suspended coroutine is destroyed.
    countingDown_ = true;
    // Also when the engine ends the countdown's frames early.
    struct Ended {
        bool& flag;
        ~Ended() { flag = false; }
    } ended{countingDown_};
    float elapsed = 0;
    if (m_Login_GetVCode_Button) m_Login_GetVCode_Button->SetEnabled(false);
    // The phone field can be used without a null test: CheckPhoneTips reads a missing field as an
    // empty number and refuses it. Neither callback ends the countdown, so after a failed request
    // the user still waits out the full minute.
    LoginURL::Instance().PostSendsmsAsync(
        m_Login_Phone_InputField->text(), [this](const LoginURL::Sendsms& sms) { OnVCodeCallBack(sms); },
        [this](const std::string&) { ShowTips(kNoAnswer); });
    while (AppEntry::Alive() && elapsed < kCountdownSeconds) {
        // Added up from frame times, so the label follows real seconds and not a count of frames.
        // At 0.4 s elapsed, 59.6 rounds to "60"; at 59.7 s, 0.3 rounds to "0".
        elapsed += engine::Time::unscaledDeltaTime();
        if (m_Login_GetVCode_Text_Text)
            m_Login_GetVCode_Text_Text->text =
                std::to_string(int(std::nearbyint(kCountdownSeconds - elapsed)));
        auto frame = engine::NextFrame();  // a named local: the GCC 12 co_await pitfall
        co_await frame;
    }
    if (m_Login_GetVCode_Button) m_Login_GetVCode_Button->SetEnabled(true);
    if (m_Login_GetVCode_Text_Text) m_Login_GetVCode_Text_Text->text = "获取验证码";
}

void DlgSetting::OnVCodeCallBack(const LoginURL::Sendsms& sms) {
    // Code 0 means that the message was accepted, and nothing is shown; otherwise the server's own
    // text becomes the tip.
    if (sms.code != 0) ShowTips(sms.msg);
}

void DlgSetting::OnClickLoginButton() {
    // One request at a time: a second tap while one is under way sends nothing.
    if (loginPending_ || !CheckPhoneTips(false)) return;
    // Set before the call, so that a callback that ran at once could not have its reset
    // overwritten. Both callbacks clear it first, which lets the user try again after any outcome.
    loginPending_ = true;
    LoginURL::Instance().PostCaptchaAsync(
        m_Login_Phone_InputField->text(), m_Login_VCode_InputField->text(),
        [this](const LoginURL::Login& login) {
            loginPending_ = false;
            OnLoginCallBack(login);
        },
        [this](const std::string&) {
            loginPending_ = false;
            ShowTips(kNoAnswer);
        });
}

void DlgSetting::OnLoginCallBack(const LoginURL::Login& login) {
    // The code is cleared whatever the answer was, so another attempt needs it typed in again.
    if (m_Login_VCode_InputField) m_Login_VCode_InputField->SetText("");
    if (login.code != 0) {
        ShowTips(login.msg);
        return;
    }
    if (!login.hasData || login.data.uid == 0) {
        // A success without an account would store uid 0: refuse it and say so.
        engine::Log::Warning("/celvane/login: success without account data");
        ShowTips("登录失败，请稍后再试");
        return;
    }
    Call(hooks.hostLogin, std::to_string(login.data.uid));
    SetActive(m_Root, true);
    SetActive(m_Login, false);
    ShowTips("");
    // Has to precede CheckUserState, which reads the uid that is stored here.
    SaveUserState(login);
    CheckUserState();
    SetUserState(true);
    StarManager::Instance().LoadMyStar(login.data.starId);
    LoginURL::Instance().PostSendCollectListAsync();
    Call(hooks.waitSetHD);
    Call(hooks.reloadSpecialStars);
}

// Only uid and starId go to Prefs; the delivery data is just set on DlgVIP. A starId of 0 with
// shippingStatus 1 raises both flags at the end, while starId 7 with status 2 clears both.
void DlgSetting::SaveUserState(const LoginURL::Login& login) {
    engine::Prefs::SetInt("uid", login.data.uid);
    engine::Prefs::SetInt("starId", login.data.starId);
    auto& vip = DlgVIP::Instance();
    vip.shippingInfo = login.data.shippingInfo;
    vip.shippingStatus = login.data.shippingStatus;
    DlgVIP::starInfo = login.data.starInfo;
    vip.needShowGetStar = login.data.starId == 0;
    vip.needExpressAddress = login.data.shippingStatus == 1;
}

void DlgSetting::OnClickTourist() {
    // Going on as a guest needs the agreement box too; a missing toggle counts as not ticked.
    if (!m_Login_Toggle_Toggle || !m_Login_Toggle_Toggle->isOn()) {
        ShowTips("请勾选用户协议和隐私协议");
        return;
    }
    SetActive(m_Root, true);
    SetActive(m_Login, false);
    SetVisible(false);
    // The action is moved out and the member reset before the call, so it runs once, and an action
    // that calls ShowLogin again keeps the new one it stores. isLoginTourist turns true only after
    // the action has returned.
    if (auto action = std::move(OnLoginTourist)) {
        OnLoginTourist = nullptr;
        action();
    }
    isLoginTourist = true;
}

// Unlike the feedback entry, the agreement links do not hide the page, so the login panel and what
// was typed stay in place.
void DlgSetting::OnClickButton1() {
    Call(hooks.openUrl, std::optional<std::string>(DlgVIP::Instance().userAgreementUrl));
}

void DlgSetting::OnClickButton2() {
    Call(hooks.openUrl, std::optional<std::string>(DlgVIP::Instance().privateAgreementUrl));
}
