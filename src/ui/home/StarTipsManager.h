#pragma once

// Places one screen label over one object of the sky: hidden when the object is off the screen,
// behind the view or (by the ground rule) under the horizon; otherwise at the object's screen
// point lifted by `uiHeight` along the screen's up turned by minus the view's roll.

#include <glm/glm.hpp>

#include "app/base/Singleton.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class StarTipsManager : public Singleton<StarTipsManager> {
public:
    void SetTipsPosition(engine::Transform* obj, engine::GameObject* ui, float uiHeight);

    // Screen pixels, origin lower left: off the screen below 1 or beyond the size.
    static bool IsOffscreen(glm::vec2 p, glm::vec2 screen) {
        return p.x < 1 || p.y < 1 || p.x > screen.x || p.y > screen.y;
    }
    // Within 90 degrees of the view direction, seen from the origin.
    static bool IsInFront(glm::vec3 objWorld, glm::vec3 viewForward);
    // The lift of a label by `uiHeight` along up turned by -roll degrees.
    static glm::vec2 Lift(glm::vec2 local, float rollDeg, float uiHeight);
};
