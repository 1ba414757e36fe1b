#pragma once
// The sky's one published fade: how much of the night sky shows. The star field works it out
// on every sky-time update (StarManager::SetTimeUpdate) and publishes it here; each layer adds
// its own fade once, at its start, and applies it from the published values: stars and comets,
// HD stars, minor bodies, the bodies' materials and the Sun's pictures, the ground's light.

#include <cstdint>
#include <functional>

#include "engine/core/Event.h"

namespace skyfade {

struct Sky {
    // The stars' alpha: 1 at night, towards 0 by daylight and in narrow views
    // (StarManager::StarAlpha).
    float alpha = 1;
    // dot(the Sun's light forward, down): 1 with the Sun at the zenith, below 0 at night.
    float sunDot = 0;
};

// The last published fade (the defaults above before the first).
const Sky& Current();
// Raised by every Publish; each layer adds its own fade to it (the id Add returns is for Remove).
engine::Event<const Sky&>& Changed();
inline uint64_t Add(std::function<void(const Sky&)> apply) {
    return Changed().Add(std::move(apply));
}
inline void Remove(uint64_t id) {
    Changed().Remove(id);
}
// Keeps the fade and applies every layer's.
void Publish(const Sky& sky);

}  // namespace skyfade
