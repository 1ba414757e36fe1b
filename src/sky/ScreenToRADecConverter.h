#pragma once
// Developer tool: the sky coordinates under a screen point, copied to the clipboard.

#include <glm/glm.hpp>

#include "app/base/Singleton.h"
#include "engine/core/Object.h"

namespace engine {
class Camera;
}

class ScreenToRADecConverter : public Singleton<ScreenToRADecConverter> {
public:
    void Start() {}
    void Update();  // acts on a secondary-button press in developer mode only
    // Copies "ra;dec" (hours, degrees, J2000) under the screen point to the clipboard and logs
    // it; only in developer mode.
    void ConvertScreenToRADec(glm::vec2 screenPos);
    // The sky coordinates under a screen point (pixels, origin lower left) at the sky time.
    bool ScreenToRaDec(glm::vec2 screenPos, double& raHours, double& decDeg);
    static inline bool developerMode = false;  // the desktop editor's role

private:
    friend class Singleton<ScreenToRADecConverter>;
    ScreenToRADecConverter() = default;
    engine::Ref<engine::Camera> _mainCamera;
};
