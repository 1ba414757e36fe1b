#pragma once
// The sky time's step for the layers: the observer frame's own step (src/astro, which knows
// nothing of events), then the layers that follow the sky time, in the order they subscribed.
//
//   every frame: SkyClock::Step(utcNow, timeTravelLocal)   (see UtilsAstro::Step)
//   a layer:     id = SkyClock::MainUpdate.Add([this] { SetTimeUpdate(); });
#include <optional>

#include "astro/DateTime.h"
#include "engine/core/Event.h"

class SkyClock {
public:
    // Raised by Step after the star sphere's rotation (UtilsAstro::EarchQuaternion) is rebuilt.
    static inline engine::Event<> MainUpdate;

    static void Step(DateTime utcNow, std::optional<DateTime> timeTravelLocal);
};
