/*
 * Start keeps a material assigned beforehand and otherwise takes its own renderer's, if any.
 */
#include "sky/StarSizeController.h"

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"

void StarSizeController::Start() {
    cam = engine::Camera::main();
    if (!starMaterial)
        if (auto* r = GetComponent<engine::Renderer>()) starMaterial = r->material();
}
