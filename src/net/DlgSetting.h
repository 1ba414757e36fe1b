#pragma once

// The settings page: the account's login and log-out rows, the entries that lead to other
// screens, the push switch, and the SMS login panel. The user counts as logged in while the
// stored integer "uid" exists.

#include <functional>
#include <string>

#include "app/base/LoginURL.h"
#include "engine/core/GameObject.h"
#include "engine/task/Task.h"
#include "ui/frame/DlgBase.h"

namespace engine::ui {
class Text;
class Toggle;
class Button;
class InputField;
class PointerEventData;
}  // namespace engine::ui

class DlgSetting : public DlgBase<DlgSetting> {
public:
    static constexpr const char* kClassName = "DlgSetting";
    Anchor anchor() const override { return Anchor::Full(); }
    void SetVisible(bool bIsVisible) override;
    void Init() override;
    void Init2() override;

    // What the page reaches of the screens and the client above it; wired by the app, unset: skipped.
    struct Hooks {
        std::function<void(const std::string& tips, const std::string& button)> showPop;
        std::function<void()> showCollect;
        std::function<void(bool)> showMenuPosition;
        std::function<void()> menuLastLayer;
        std::function<void()> showCalibration;
        std::function<void()> showLocationPrompt;
        std::function<void(std::optional<std::string>)> openUrl;  // the web-page dialog
        std::function<void(const std::string&)> openExternal;     // the device's browser
        std::function<void(const std::string&)> hostLogin;
        std::function<void()> hostLogout;
        std::function<void(const std::string&)> hostSetPush;
        std::function<void()> waitSetHD;
        std::function<void()> reloadSpecialStars;  // clear the special stars, then fetch them again
    };
    static inline Hooks hooks;

    // The outside customer-service chat.
    static inline std::string serviceUrl = "https://work.weixin.qq.com/kfid/kfc0orvanta";

    float rootHeight = 565;
    bool isLoginTourist = false;
    std::function<void()> OnLoginTourist;

    void CheckUserState();
    void SetUserState(bool isLogin);
    void SetPanelHeight();
    void LoginOut();
    void OnClickCalibration2();
    void OnClickCancel();
    void OnClickBGReturn(engine::ui::PointerEventData& eventData);

    void OnClickCalibration();
    void OnClickPosition();
    void OnClickFeedback();
    void OnClickService();
    void OnClickAbout();
    void OnClickCollect();
    void OnToggleChange(bool on);
    void OnLoginOutClick() { LoginOut(); }

    // The login panel.
    void OnClickLogin();
    void ShowLogin(std::function<void()> action);
    // An 11-digit mainland mobile number of ASCII digits: "1", then 3 to 9, then nine digits.
    static bool IsPhoneNumber(const std::string& number);
    bool CheckPhoneTips(bool vcode);
    void OnVCodeCallBack(const LoginURL::Sendsms& sms);
    void OnLoginCallBack(const LoginURL::Login& login);
    void SaveUserState(const LoginURL::Login& login);
    void OnClickTourist();
    void OnClickButton1();
    void OnClickButton2();
    void OnClickGetVCode();
    void OnClickLoginButton();
    bool LoginPending() const { return loginPending_; }
    bool CountingDown() const { return countingDown_; }

    // Controls, looked up by path once the template is loaded.
    engine::Ref<engine::GameObject> m_Root, m_SendMsg, m_Login, m_Root_List_Login, m_Root_List_LoginOut,
        m_Root_List_Toggle, m_Root_List_Position, m_Root_List_Collect;
    engine::Ref<engine::ui::Text> m_Root_List_Login_Text_Text, m_Root_List_Login_Tips_Text, m_Login_Tips_Text,
        m_Login_GetVCode_Text_Text;
    engine::Ref<engine::ui::Toggle> m_Root_List_Toggle_Toggle_Toggle, m_Login_Toggle_Toggle;
    engine::Ref<engine::ui::InputField> m_Login_Phone_InputField, m_Login_VCode_InputField;
    engine::Ref<engine::ui::Button> m_Login_GetVCode_Button, m_Login_Login_Button, m_Login_Cancel_Button,
        m_Login_Tourist_Button;

private:
    engine::Task<> CountDownAsync();
    void ShowTips(const std::string& text);
    bool loginPending_ = false;
    bool countingDown_ = false;
    bool bgListenerAdded_ = false;
};
