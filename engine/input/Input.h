#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

union SDL_Event;

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger (or the mouse's left button, see Input) during one frame. Positions are screen
// pixels with (0, 0) at the bottom-left and y up.
struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};
    glm::vec2 rawPosition{0.0f};    // where it began
    glm::vec2 deltaPosition{0.0f};  // moved since the last frame (zero in Began)
    float deltaTime = 0.0f;         // seconds since its last change
    int tapCount = 1;
    TouchPhase phase = TouchPhase::Began;
};

// Keys by their SDL key codes (printable keys are their lower-case character).
enum class KeyCode : std::int32_t {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Alpha0 = '0',
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    A = 'a',
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Delete = 127,
    RightArrow = 0x4000004F,
    LeftArrow = 0x40000050,
    DownArrow = 0x40000051,
    UpArrow = 0x40000052,
    Home = 0x4000004A,
    End = 0x4000004D,
    PageUp = 0x4000004B,
    PageDown = 0x4000004E,
    F1 = 0x4000003A,
    LeftControl = 0x400000E0,
    LeftShift = 0x400000E1,
    LeftAlt = 0x400000E2,
    RightControl = 0x400000E4,
    RightShift = 0x400000E5,
    RightAlt = 0x400000E6,
};

// The frame's input, in the usual engine words. Fed by the player from SDL events once per
// frame (BeginFrame, then ProcessEvent for each event); read anywhere during the frame.
//
// - Screen positions are pixels of the drawable area with (0, 0) at the BOTTOM-LEFT and y up,
//   as phone engines report them (SDL reports top-left, y down; converted here).
// - The mouse is the first touch: while the left button is held there is a touch with
//   fingerId 0 (Began in the frame of the press, Moved or Stationary after, Ended in the frame
//   of the release). Real fingers (SDL finger events) take the lowest free ids; SDL's mouse
//   events synthesised from fingers are ignored, so a finger is never counted twice.
// - A press and release inside one frame still gives a Began frame, then an Ended frame
//   (GetMouseButtonDown this frame, GetMouseButtonUp the next), so no tap is lost.
// - mouseScrollDelta: wheel notches this frame, y > 0 when rolled forward (away from the user).
//   GetAxis("Mouse ScrollWheel") is mouseScrollDelta.y × 0.1, "Mouse X"/"Mouse Y" the mouse's
//   move this frame in pixels × 0.1.
// - Escape (and the Android back key, AC Back) is the back key: GetKeyDown(KeyCode::Escape).
class Input {
public:
    static int touchCount();
    static Touch GetTouch(int index);  // index < touchCount(), in order of fingerId
    static const std::vector<Touch>& touches();
    static bool touchSupported() { return true; }

    static glm::vec3 mousePosition();  // z is 0
    static bool mousePresent() { return true; }
    // 0 left, 1 right, 2 middle.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static glm::vec2 mouseScrollDelta();
    static float GetAxis(std::string_view name);

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKey();
    static bool anyKeyDown();
    // Text typed this frame (UTF-8), for input fields.
    static const std::string& inputString();
    // Keys pressed this frame, in order (repeats of a held key included, for text editing).
    static const std::vector<KeyCode>& keysPressedThisFrame();

    // --- feeding (player and tests) ---
    // Starts a frame: ends what was released, ages touches, clears per-frame values.
    static void BeginFrame(float deltaTime = 0.0f);
    // Reads one SDL event (mouse, wheel, finger, key, text); others are ignored.
    static void ProcessEvent(const SDL_Event& event);
    // Window coordinates (SDL's units) per drawable pixel, and the drawable height, so that
    // positions can be converted; the player sets them when the window changes.
    static void SetWindowMetrics(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
    // Everything released and cleared.
    static void Reset();
};

}  // namespace engine
