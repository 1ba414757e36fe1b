#pragma once
// The UI's part of the frame. The player calls, each frame:
//   UISystem::Update(input, deltaTime, unscaledDeltaTime)   after reading SDL events, before the scene
//   update:
//        canvases follow the screen size, layouts are rebuilt, pointer events are routed, tweens step;
//   UISystem::Render(w, h)                                  after the 3D scene: overlay canvases.
// A camera canvas is drawn by its camera, behind the scene (Canvas::SetWorldCamera, RenderForCamera).
// UISystem::Install(player) sets all of this up.
// Tests drive the same calls (see tests/engine_ui).

#include <glm/vec2.hpp>

#include <string>
#include <vector>

namespace engine {
class Camera;
class Player;
}  // namespace engine

namespace engine::ui {

class Canvas;

struct UIPointer {
    int id = 0;                // 0 is the mouse (the first touch)
    glm::vec2 position{0, 0};  // pixels, origin at the LOWER left of the screen
    bool pressed = false;
};

struct UIInput {
    glm::vec2 screenSize{1080, 1920};  // pixels
    std::vector<UIPointer> pointers;
    glm::vec2 scrollDelta{0, 0};  // wheel, in lines (y up is away from the user)
    std::string text;             // UTF-8 typed this frame (committed by the input method)
    std::string composition;      // the input method's text being composed (not yet committed)
    std::vector<int> keys;        // SDL keycodes pressed this frame
};

class UISystem {
public:
    static void Update(const UIInput& input, float deltaTime, float unscaledDeltaTime);
    // Update from engine::Input (touches, the mouse as pointer 0, wheel, typed text, keys), the drawable
    // size of the graphics device and Time's deltas: what the player calls after reading input.
    static void UpdateFromEngineInput();
    // Hooks the UI into a player: the update after input and the overlay drawing after the cameras.
    static void Install(engine::Player& player);
    // Canvas sizes, rectangles and layout groups brought up to date now.
    static void UpdateLayout();
    // Overlay canvases (and camera canvases without a camera) into the bound target.
    static void Render(int targetWidth, int targetHeight);
    // The camera canvases of `camera` into its bound target of w × h pixels (called after the camera's
    // clear).
    static void RenderForCamera(const Camera& camera, int targetWidth, int targetHeight);

    // The input of the current frame (the input field reads typed text and keys from it).
    static const UIInput& CurrentInput();
    // Real seconds stepped by Update so far (clicks and the caret use it).
    static float Now();

    // Root canvases: camera canvases first, then overlays, each by sorting order (stable).
    static std::vector<Canvas*> CanvasesInDrawOrder();
    static void RegisterCanvas(Canvas* c);
    static void UnregisterCanvas(Canvas* c);

    // Number of draw calls and quads of the last Render (benchmarks, tests).
    static int LastDrawCalls();
    static int LastQuads();

    // Everything back to the start (tests).
    static void Reset();
};

}  // namespace engine::ui
