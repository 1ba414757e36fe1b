#pragma once
// The sky's one published fade: how much of the night sky shows. The star field works it out
// on every sky-time update (StarManager::SetTimeUpdate) and publishes it here; each layer adds
// its own fade once, at its start, and applies it from the published values: stars and comets,
// HD stars, minor bodies, the bodies' materials and the Sun's pictures, the ground's light.

#include <functional>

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
// A layer's fade, applied on every Publish in the order added; the id is for Remove.
int Add(std::function<void(const Sky&)> apply);
void Remove(int id);
// Keeps the fade and applies every layer's.
void Publish(const Sky& sky);

}  // namespace skyfade
