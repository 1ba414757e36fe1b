#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/input/Input.h"
#include "engine/player/Player.h"
#include "engine/render/Image.h"

namespace engine {
class GameObject;
}

namespace engine::testing {

// Settings of a test run. The clock is fixed, so each frame advances Time and the device
// clock by exactly 1/fps seconds.
struct AppOptions {
    int width = 540;
    int height = 960;
    std::string clock = "2025-01-01T12:00:00Z";  // device clock at start (UTC)
    int fps = 60;                                // frame step, not pacing
    std::string dataDir;                         // empty: a fresh temporary folder, removed with the App
    std::string assetsDir;                       // empty: the build's packaged assets
    std::string resourcesDir;                    // empty: the source tree's assets/resources
    std::string server;
    std::string params;
    int maxGlVersion = 45;  // 33: run on GL 3.3 core, without compute shaders
    // A shown window on the display ($DISPLAY, SDL's default video driver) instead of the
    // offscreen driver: for the desktop's own widgets laid over the window (the web view).
    bool window = false;
};

// A fresh folder under the system's temporary folder, unique to this process and call (tests of
// several build folders run at once on one machine), removed with everything in it at the end.
class TempDir {
public:
    explicit TempDir(std::string_view prefix = "orvanta-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
    std::string path_;
};

// An 8-bit RGBA pixel.
struct Pixel {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Pixel&) const = default;
    // Each channel within `tolerance` of the other's.
    bool Near(const Pixel& o, int tolerance = 2) const;
    glm::vec4 ToColor() const { return glm::vec4(r, g, b, a) / 255.0f; }
};

// The whole player, in-process and headless (SDL's offscreen driver; AppOptions::window for a
// shown window), stepped by the test.
// Screen points are pixels with (0, 0) at the bottom-left and y up, as Input reports them.
// Injected events are queued as SDL events and read by the next frame's input stage.
//
//   engine::testing::App app({.width = 540, .height = 960, .clock = "2025-01-01T12:00:00Z"});
//   app.Step(10);
//   app.Drag({100, 100}, {300, 400}, 5);          // down, 5 moves over 5 frames, up
//   app.Wheel(1.0f);                              // one notch forward
//   auto px = app.ReadPixel(270, 480);
//   app.SaveScreenshot("out.png");
//
// One App exists at a time; its destructor resets the engine (scene, assets, tasks, input).
class App {
public:
    explicit App(const AppOptions& options = {}, AppHooks hooks = {});
    // The player's own options (e.g. its command line), run headless; an empty data folder is a
    // fresh temporary one, as above.
    App(PlayerOptions options, AppHooks hooks);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    bool ok() const { return ok_; }  // false when no GL context could be made
    Player& player() { return player_; }

    void Step(int frames = 1);
    // Steps until `done()` is true after a frame, at most `maxFrames` frames; true when it became true.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 600);
    long long frameCount() const { return player_.framesRun(); }

    // --- pointer (mouse; the first touch) ---
    void MouseMove(glm::vec2 p);
    void MouseDown(glm::vec2 p, int button = 0);
    void MouseUp(glm::vec2 p, int button = 0);
    // Down, one frame, up, one frame.
    void Click(glm::vec2 p, int button = 0);
    // Down at `from` and one frame; `moves` frames each moving evenly towards `to`; up at `to`
    // and one frame. moves ≥ 1.
    void Drag(glm::vec2 from, glm::vec2 to, int moves = 5, int button = 0);
    // Wheel notches (y > 0 forward), at the current pointer position; does not step.
    void Wheel(float notchesY, float notchesX = 0.0f);

    // --- fingers (real multi-touch) ---
    void FingerDown(int finger, glm::vec2 p);
    void FingerMove(int finger, glm::vec2 p);
    void FingerUp(int finger, glm::vec2 p);

    // --- keys and text ---
    void KeyDown(KeyCode key);
    void KeyUp(KeyCode key);
    // Down, one frame, up, one frame.
    void PressKey(KeyCode key);
    void TypeText(std::string_view utf8);

    // --- window (focus and pause reach AppHooks::onFocus / onPause at the next frame) ---
    void SetFocus(bool focused);
    void SetPaused(bool paused);  // minimised / restored
    // A new window size (pixels), reported as the window system reports one: read by the next
    // frame's input stage.
    void Resize(int width, int height);
    int width() const;  // the drawable size now
    int height() const;

    // --- what was drawn (the last frame) ---
    // Pictures asked for by the last frame loaded and the frame drawn again (Player::WaitForPictures).
    int WaitForPictures() { return player_.WaitForPictures(); }
    Pixel ReadPixel(int x, int y) const;
    Image ReadPixels() const;
    bool SaveScreenshot(const std::string& path) const;

    // Scene state: a global find by name or path (active objects).
    GameObject* Find(std::string_view nameOrPath) const;

private:
    void PushMouseButton(glm::vec2 p, int button, bool down);
    glm::vec2 ToWindow(glm::vec2 p) const;
    std::unique_ptr<TempDir> tempDataDir_;  // before player_: the player's options are made from it
    Player player_;
    bool ok_ = false;
    glm::vec2 pointer_{0.0f};
};

}  // namespace engine::testing
