#pragma once
#include <functional>

namespace engine {

class Camera;
class Material;

// Draws the frame: every enabled camera in ascending depth into its target, then the screen
// overlays (the UI) in ascending order into the screen. When no camera draws to the screen,
// the screen is cleared to black first.
class RenderPipeline {
public:
    static void RenderFrame();
    static void RenderCamera(Camera& camera);

    // Drawn after the cameras into the screen with (width, height) in pixels; returns an id.
    using Overlay = std::function<void(int width, int height)>;
    static int AddScreenOverlay(int order, Overlay overlay);
    static void RemoveScreenOverlay(int id);

    // Runs for every camera after its clear (and sky box), before its renderers and command
    // buffers, with the camera's target bound and its viewport set (w × h pixels): for what lies
    // behind the scene, such as a camera-mode canvas with the device camera's picture. The
    // callback decides by the camera whether to draw; it must leave blend off and depth test on.
    using Underlay = std::function<void(Camera& camera, int width, int height)>;
    static int AddCameraUnderlay(Underlay underlay);
    static void RemoveCameraUnderlay(int id);

    struct Stats {
        int cameras = 0;
        int drawCalls = 0;  // shader passes drawn
        int renderersDrawn = 0;
        int renderersCulled = 0;  // outside a camera's view
    };
    // Counts of the last RenderFrame (or of the RenderCamera calls since it).
    static const Stats& lastStats();

    // Drops the overlays, underlays and global shader properties (the player's shutdown).
    static void Reset();
};

// Scene-wide render settings.
class RenderSettings {
public:
    // Drawn behind everything by cameras that clear with CameraClearFlags::Skybox: the material
    // on a sphere around the camera, seen from inside. Null: those cameras clear to their
    // background colour.
    static Material* skybox();
    static void SetSkybox(Material* material);
};

}  // namespace engine
