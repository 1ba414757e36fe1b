#pragma once

// The compass panel: the dial at the bottom of the sky view turns with the view's heading, and
// its button switches the device-attitude mode, after a prompt to raise the device to the sky.

#include <functional>

#include "engine/core/GameObject.h"
#include "engine/task/Task.h"
#include "ui/frame/DlgBase.h"

namespace engine::ui {
class Image;
}

class DlgCompass : public DlgBase<DlgCompass> {
public:
    static constexpr const char* kClassName = "DlgCompass";
    Anchor anchor() const override {
        Anchor a;
        a.min = {0.5f, 0.0f};
        a.max = {0.5f, 0.0f};
        return a;
    }
    void Init() override;
    void Init2() override;

    // The dial follows the view's yaw.
    void Update();
    void SetPanelActive(bool active);
    // The switch without the prompt (the home screen's buttons, the end of the mode by a drag).
    void SetCompassActive(bool active);
    // The dial's button.
    void OnClickCompass();
    void OnClickCompass2() { SwitchWithPrompt().Forget(); }
    void SetCompassState(bool state);
    bool GetCompassState() const { return m_compassState; }
    // The roll in degrees that keeps the dial's printed directions on the world's (the view's yaw).
    static float DialRoll(glm::vec3 viewForward);

    // The panel's compass switch is on (the attitude mode was switched on here).
    bool m_compassState = false;
    bool m_compassReady = false;  // the raise-the-device prompt is waiting
    static inline bool flag_click = true;
    struct Hooks {
        std::function<void()> initCompass;  // tell the host the compass switch was pressed
    } hooks;

    engine::Ref<engine::GameObject> m_Rotation, m_ImageBG;
    engine::ui::Image* m_Rotation_Bg_Image = nullptr;

private:
    engine::Task<> SwitchWithPrompt();
    engine::Ref<engine::GameObject> tempTrans;
};
