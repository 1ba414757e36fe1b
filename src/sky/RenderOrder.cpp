/*
 * Hands the kQueues table to the engine from a function-local static, whose initialiser runs only
 * once.
 */
#include "sky/RenderOrder.h"

namespace renderorder {

void Register() {
    static const bool done = [] {
        for (const NamedQueue& q : kQueues) engine::RegisterRenderQueue(q.name, q.value);
        return true;
    }();
    (void)done;
}

}  // namespace renderorder
