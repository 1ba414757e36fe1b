/*
 * Holds the last published fade in one function-local static, which Publish overwrites before it
 * invokes the listeners.
 */
#include "sky/SkyFade.h"

namespace skyfade {
namespace {

Sky& Last() {
    static Sky sky;
    return sky;
}

}  // namespace

engine::Event<const Sky&>& Changed() {
    static engine::Event<const Sky&> event;
    return event;
}

const Sky& Current() {
    return Last();
}

void Publish(const Sky& sky) {
    Last() = sky;
    Changed().Invoke(sky);
}

}  // namespace skyfade
