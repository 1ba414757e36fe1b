#pragma once

// The compass panel: the dial at the bottom of the sky view turns with the view's heading, and
// its button switches the device-attitude mode, after a prompt to raise the device to the sky.

#include <functional>
#include <string>

#include <glm/vec3.hpp>

#include "engine/core/GameObject.h"
#include "engine/task/Task.h"
#include "ui/frame/DlgBase.h"

namespace engine {
class Transform;
}
namespace engine::ui {
class Image;
class Text;
class PointerEventData;
}  // namespace engine::ui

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
    // Drawn over the other dialogs (only while it is shown).
    void SetAsLastSibling();
    // The dial's place: centred over the home bar, or (false) the AR screen's, in its bar's gap.
    void SetPanelPosition(bool isCenter);
    // The switch without the prompt (the home screen's buttons, the end of the mode by a drag).
    void SetCompassActive(bool active);
    // The dial's button.
    void OnClickCompass();
    void OnClickCompass2() { SwitchWithPrompt().Forget(); }
    void SetCompassState(bool state);
    bool GetCompassState() const { return m_compassState; }
    // The aim marker: towards a scene object that may move (none when it is destroyed), or a
    // fixed star-sphere direction that turns with the sky.
    void SetAimActive(engine::Transform* target);
    void SetAimActive(glm::vec3 pos);
    glm::vec3 GetAimPos() const;
    void CloseAim();
    void OnClickReturn(engine::ui::PointerEventData& eventData);
    bool AimActive() const;
    // The marker's angle text for an angle in degrees: whole degrees, halves to the even one.
    static std::string AngleText(float degrees);
    // The arrow's roll in degrees (towards the target on the screen) for a view looking along
    // `forward` with `up` and `right`, and a target direction `p`.
    static float ArrowRoll(glm::vec3 forward, glm::vec3 up, glm::vec3 right, glm::vec3 p);
    // An opacity one frame on: rising by dt towards `ceiling` while shown, falling to 0 otherwise.
    static float Fade(float alpha, bool show, float ceiling, float dt);

    // The roll in degrees that keeps the dial's printed directions on the world's (the view's yaw).
    static float DialRoll(glm::vec3 viewForward);

    // The panel's compass switch is on (the attitude mode was switched on here).
    bool m_compassState = false;
    bool m_compassReady = false;  // the raise-the-device prompt is waiting
    static inline bool flag_click = true;
    struct Hooks {
        std::function<void()> initCompass;     // tell the host the compass switch was pressed
        std::function<void()> locationPrompt;  // the location pop-up, whose OK calls OnClickCompass2
    } hooks;

    engine::Ref<engine::GameObject> m_Rotation, m_ImageBG;
    engine::ui::Image* m_Rotation_Bg_Image = nullptr;
    engine::Ref<engine::GameObject> m_Aim;
    engine::ui::Image* m_Aim_Image_Image = nullptr;
    engine::ui::Text* m_Aim_Tips_Text = nullptr;
    engine::Ref<engine::Transform> m_Aim_ArrowRoot, m_Aim_Pos;
    engine::ui::Image* m_Aim_ArrowRoot_Arrow_Image = nullptr;

    glm::vec3 aimResultPos{0};
    engine::Ref<engine::Transform> aimResultTrans;
    bool aimResultStatic = false;

private:
    engine::Task<> SwitchWithPrompt();
    void UpdateAim();
    bool aimHasTarget_ = false;  // a moving target was given (it may since have been destroyed)
    engine::Ref<engine::GameObject> tempTrans;
};
