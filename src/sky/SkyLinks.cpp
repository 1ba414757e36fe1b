/*
 * Asks the wired link first, then the main camera, then settles for 60.
 */
#include "sky/SkyLinks.h"

#include "app/base/Global.h"
#include "engine/render/Camera.h"

float SkyLinks::FieldOfView() {
    if (fieldOfView) return fieldOfView();
    if (engine::Camera* cam = Global::GetCamera()) return cam->fieldOfView;
    return 60.0f;
}
