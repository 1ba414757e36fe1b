#include "sky/SkyFade.h"

#include <utility>
#include <vector>

namespace skyfade {
namespace {

struct Fades {
    Sky current;
    int nextId = 1;
    std::vector<std::pair<int, std::function<void(const Sky&)>>> layers;
};

Fades& F() {
    static Fades f;
    return f;
}

}  // namespace

const Sky& Current() {
    return F().current;
}

int Add(std::function<void(const Sky&)> apply) {
    const int id = F().nextId++;
    F().layers.emplace_back(id, std::move(apply));
    return id;
}

void Remove(int id) {
    auto& layers = F().layers;
    std::erase_if(layers, [id](const auto& l) { return l.first == id; });
}

void Publish(const Sky& sky) {
    F().current = sky;
    // Layers add their fades at their start, never from inside a fade.
    for (const auto& [id, apply] : F().layers) apply(sky);
}

}  // namespace skyfade
