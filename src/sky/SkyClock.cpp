/*
 * Steps the observer frame before raising MainUpdate, so subscribers read the new rotation.
 */
#include "sky/SkyClock.h"

#include "astro/UtilsAstro.h"

void SkyClock::Step(DateTime utcNow, std::optional<DateTime> timeTravelLocal) {
    UtilsAstro::Step(utcNow, timeTravelLocal);
    if (!MainUpdate.Empty()) MainUpdate.Invoke();
}
