#pragma once
#include <functional>

namespace engine {

class Camera;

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

  struct Stats {
    int cameras = 0;
    int drawCalls = 0;       // shader passes drawn
    int renderersDrawn = 0;
    int renderersCulled = 0;  // outside a camera's view
  };
  // Counts of the last RenderFrame (or of the RenderCamera calls since it).
  static const Stats& lastStats();
};

}  // namespace engine
