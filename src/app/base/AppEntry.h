#pragma once

// What the app's entry object publishes to every layer: that it is alive (loops that run for
// the app's life end when it goes), the scene references the scene builder made, and the host's
// permission answer. The entry object (app/VorelEntry) derives from it, so these keep their
// names there; the layers below read them here without depending on the app's top.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine {
class Camera;
class ComputeShader;
class Material;
class MeshRenderer;
namespace ui {
class CanvasScaler;
}
}  // namespace engine

class AppEntry : public engine::Component {
public:
    // The entry object; tests absent once it is destroyed.
    static inline engine::Ref<AppEntry> Current;
    static bool Alive() { return static_cast<bool>(Current); }

    // Scene references (the scene builder sets them).
    engine::ui::CanvasScaler* canvasScaler = nullptr;
    engine::Ref<engine::GameObject> DebugRoot, DebugRoot2;
    engine::MeshRenderer* m_360GroundMR = nullptr;
    engine::Ref<engine::GameObject> DirectLight;
    engine::Ref<engine::Transform> UIRoot;
    engine::Camera* UICamera = nullptr;
    engine::Material* starMaterial = nullptr;
    engine::Material* hd_material = nullptr;
    engine::Material* comet_material = nullptr;
    engine::Material* constellationLineMaterial = nullptr;
    engine::ComputeShader* computeShader = nullptr;  // the HD stars' placement kernel
    engine::Ref<engine::GameObject> _Dlg3DView, _StarRoot, _PlanetsRoot, _SkyRoot, _CameraRoot;

    float reservedSpace = 0;  // top inset for a display cut-out, UI units
    // The host granted the location permission.
    static inline bool PermissionSucceed = false;
};
