#pragma once
// Where UI elements lie on the screen, for tests that tap them as a user would.
#include <glm/vec2.hpp>

#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace testsupport {

// The centre of a UI element on the screen (pixels, origin lower left, as the harness takes
// them); (-1, -1) for an element that is not a UI element.
inline glm::vec2 ScreenCentre(const engine::Transform* t) {
    auto* rt = dynamic_cast<const engine::ui::RectTransform*>(t);
    if (!rt) return {-1, -1};
    const auto c = rt->GetWorldCorners();
    return glm::vec2(c[0] + c[2]) * 0.5f;
}

}  // namespace testsupport
