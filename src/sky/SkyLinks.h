#pragma once

// What the sky layer needs from the layers above it (the view, the screens), wired by the app
// at start-up in ClientMain::WireNeighbours. An unset link means that neighbour is absent: the
// call is skipped, or the stated fallback stands in.

#include <functional>

#include "engine/ui/EventSystem.h"

struct SkyLinks {
    // The view's vertical field of view, degrees (the input manager's).
    static inline std::function<float()> fieldOfView;
    // fieldOfView, else the main camera's, else 60.
    static float FieldOfView();

    // The angle ruler refreshes its marks for the present view (each look-at refresh).
    static inline std::function<void()> setRuleData;

    // The home screen fades its landscape with the field of view (degrees).
    static inline std::function<void(float)> landscapeAlphaByView;

    // Touch picking: register a tap handler on the full-screen sky background.
    using TapHandler = std::function<void(engine::ui::PointerEventData&)>;
    static inline std::function<void(TapHandler)> addSkyTapListener;
    // A tap on the sky closes the search panel.
    static inline std::function<void()> closeSearchPanel;
};
