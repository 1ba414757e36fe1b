#pragma once

// The 3D view of one solar-system body. The hint button ("Tips") offers the body nearest the view
// once the view is zoomed in on it; tapping it hides the sky scene and every dialog shown over it,
// loads the body's template "3DView/Prefab/<PlanetName>" under the 3D-view root and hands the
// camera to the orbit camera (Dlg3DViewManager). The close button ("Image") or the back key bring
// back what was shown and set the field of view to 60. While the view is open only its per-frame
// routine runs.

#include <optional>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "astro/AstroTypes.h"
#include "engine/core/GameObject.h"
#include "ui/frame/DlgBase.h"

class Dlg3DView : public DlgBase<Dlg3DView> {
public:
    static constexpr const char* kClassName = "Dlg3DView";
    Anchor anchor() const override { return Anchor::Full(); }
    void SetVisible(bool bIsVisible) override { DlgBaseCore::SetVisible(bIsVisible); }
    void Init() override;
    void Init2() override;
    void CloseAndDestroyAsset() override;

    static inline bool Is3DViewVisible = false;
    PlanetName currentSelectPlanet = PlanetName::SUN;

    // The orbit camera follows the touches and the mouse while the view is open.
    void Update();
    int updateCount = 0;
    void OnClick3DView();
    void OnClickClose() { RestoreState(); }
    // Back to the sky view: what was shown comes back, the field of view 60.
    void RestoreState();
    void ShowTips(bool active);
    // The turn from the observer's view of a body at bodyPos (looking at it, the zenith up) to the
    // 3D view's camera (rotation camera).
    static glm::quat ViewTurn(glm::vec3 bodyPos, const glm::quat& camera);
    // The body's orientation in the sky: its north pole (J2000 RA and Dec, degrees) along the
    // sphere's y axis, the map's centre meridian towards the observer.
    static glm::quat SkyOrientation(glm::vec3 bodyPos, glm::vec2 pole);
    // Records and hides (false) or restores (true) the sky scene and the dialogs over it.
    void SetStarState(bool isVisible);
    // Offers the body nearest the view direction when the view is zoomed in on it.
    void LookAtManagerUpdate();
    // The angle limit and field-of-view limit (degrees) under which a body is offered.
    static void OfferLimits(PlanetName body, float& angle, float& fieldOfView);

    engine::Ref<engine::GameObject> m_Tips, m_Image, body_;

private:
    struct Shown {
        engine::Ref<engine::GameObject> object;
        bool active = false;
    };
    std::optional<std::vector<Shown>> sceneState_;      // the ground, atmosphere and roots
    std::optional<std::vector<DlgBaseCore*>> dialogs_;  // the dialogs that were shown
};
