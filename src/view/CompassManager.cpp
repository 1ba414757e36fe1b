#include "view/CompassManager.h"

#include <glm/glm.hpp>

#include "engine/input/Input.h"
#include "view/DlgBG.h"

bool CompassManager::IsValidTouchSlide() const {
    if (!DlgBG::Instance().IsPointerOverSky()) return false;
    if (engine::Input::touchCount() == 1) {
        const engine::Touch t = engine::Input::GetTouch(0);
        if (t.phase == engine::TouchPhase::Moved && glm::length(t.deltaPosition) > kSlideThresholdPx)
            return true;
    }
    if (engine::Input::GetMouseButton(1) && !engine::Input::GetMouseButtonDown(1)) {
        // The axes are a tenth of the pointer's move in pixels.
        const glm::vec2 d(engine::Input::GetAxis("Mouse X") * 10.0f,
                          engine::Input::GetAxis("Mouse Y") * 10.0f);
        if (glm::length(d) > kSlideThresholdPx) return true;
    }
    return false;
}
