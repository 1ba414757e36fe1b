#pragma once
// Developer tool: the sky coordinates under a screen point, copied to the clipboard.

#include <glm/glm.hpp>

#include "app/Singleton.h"

namespace engine { class Camera; }

class ScreenToRADecConverter : public Singleton<ScreenToRADecConverter> {
public:
    void Update();  // acts on a secondary-button press in developer mode only
    void ConvertScreenToRADec(glm::vec2 screenPos);
    static inline bool developerMode = false;  // the desktop editor's role

private:
    friend class Singleton<ScreenToRADecConverter>;
    ScreenToRADecConverter() = default;
    engine::Camera* _mainCamera = nullptr;
};
