#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Image.h"

namespace engine {

class GraphicsDevice;
class ManualClock;
class Player;

// The player's command line (and the harness's settings). Defaults in brackets.
struct PlayerOptions {
    int width = 540;           // --width  window size in screen pixels [540]
    int height = 960;          // --height [960]
    bool headless = false;     // --headless: no display; SDL's offscreen driver, same pixels
    int frames = 0;            // --frames N: stop after N frames [0: until closed]
    std::string screenshot;    // --screenshot PATH: PNG of the last frame
    std::string dataDir;       // --data-dir [$XDG_DATA_HOME/orvanta]
    std::string assetsDir;     // --assets-dir packaged assets [the build's]
    std::string resourcesDir;  // --resources-dir [the source tree's assets/resources]
    std::string server;        // --server URL: server base address [empty: offline]
    std::string params;        // --params TEXT: launch parameters as the host passes them
    std::string clock;         // --clock ISO8601: device clock start (UTC) [system clock]
    int fps = 0;               // --fps N: pace to N frames per second [app's choice]
    std::string script;        // --script FILE: run these steps headless (engine/testing/Script.h)
    // --picture-budget MIB: GPU memory streamed pictures may hold before idle ones are released [64]
    int pictureBudgetMiB = 64;
    // --lat DEG --lon DEG: the place the location service reports. A desktop has no GPS; these
    // stand in for it (both or neither). Without them the app keeps its stored place.
    std::optional<double> latitude;
    std::optional<double> longitude;
    // --motion-trace FILE: replay these motion-sensor readings as the device's (engine/device/
    // Attitude.h). Without it: SDL's sensors when the machine has them, else in a window the
    // simulation (left Alt held, mouse moves tilt and turn the "phone").
    std::string motionTrace;
    // --camera SPEC: the device camera (engine/device/Camera.h): auto, v4l2, /dev/videoN, pattern,
    // none, or a picture file [auto: a V4L2 webcam when present, else the test pattern].
    std::string camera = "auto";
    std::string title = "Orvanta";
    int maxGlVersion = 45;  // highest GL version asked for (tests of the 3.3 path)
    // Keep the frame readable after it was shown in a windowed run (ReadScreen); headless runs
    // and runs with --screenshot always do.
    bool readableScreen = false;

    // Parsed --clock, seconds since 1970 UTC (set by ParsePlayerOptions).
    std::optional<double> clockUnixSeconds;
    // Headless runs with a fixed clock step every frame by exactly 1/fps seconds (1/60 without
    // --fps), so a run is the same every time.
    bool fixedTimeStep() const { return clockUnixSeconds.has_value(); }
};

// Parses argv. Returns the options, or nullopt with `exitCode` set when the run should end at
// once (--help: 0, bad options: 2; the message is printed).
std::optional<PlayerOptions> ParsePlayerOptions(int argc, char** argv, int& exitCode);

// What the app plugs into the player. Every hook is optional.
struct AppHooks {
    // Before anything is loaded: register component types, resource loaders, hosts.
    std::function<void(Player&)> registerTypes;
    // After the window, resources and the render types exist: build the scene (entry object).
    std::function<void(Player&)> createScene;
    // Once per frame after input was read, before the update stage (e.g. the UI's event pass).
    std::function<void(Player&)> afterInput;
    // The window gained (true) or lost (false) the input focus; read at the input stage.
    std::function<void(Player&, bool focused)> onFocus;
    // The window was minimised (true) or restored (false), as a phone app is paused and resumed.
    std::function<void(Player&, bool paused)> onPause;
    // Before the engine is torn down.
    std::function<void(Player&)> shutdown;
};

// One run of the engine: window (or offscreen surface), resources, frame loop.
// The frame: Time advances; SDL events feed Input; afterInput hooks; update stage (tasks,
// Start, Update); late update stage; render (cameras, screen overlays); end of frame
// (destroys); present; pacing.
class Player {
public:
    Player(PlayerOptions options, AppHooks hooks);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    static Player* Current();

    // Window, folders, registrations, createScene. False (logged) when no GL context.
    bool Start();
    // One whole frame (no pacing).
    void StepFrame();
    // Runs until the frame count, a quit request or the window closing, pacing the frames.
    void Run();
    // Tears down the scene and the window; also done by the destructor.
    void Shutdown();

    const PlayerOptions& options() const { return options_; }
    bool running() const { return started_ && !quit_; }
    long long framesRun() const { return framesRun_; }
    GraphicsDevice* device() const { return device_.get(); }

    // Waits until the pictures the last frame asked for are loaded and draws that frame again
    // (no update, no time step) while that brought new ones, so the screen shows what a frame
    // with every picture in view loaded shows. The screenshot of RunPlayer does this first.
    // Returns the pictures made.
    int WaitForPictures(double timeoutSeconds = 60.0);

    // Pixels of the last frame drawn (bottom row first), and its PNG (written opaque).
    Image ReadScreen() const;
    bool SaveScreenshot(const std::string& path) const;

    // Adds a per-frame call after input (engine subsystems such as the UI).
    void AddAfterInput(std::function<void()> fn) { afterInputCalls_.push_back(std::move(fn)); }
    // Adds a call for the end of the run, made before the scene goes and again after it went.
    void AddShutdown(std::function<void()> fn) { shutdownCalls_.push_back(std::move(fn)); }

private:
    void PumpEvents();
    void UpdateSizes();
    void Pace();
    PlayerOptions options_;
    AppHooks hooks_;
    std::unique_ptr<GraphicsDevice> device_;
    std::unique_ptr<ManualClock> fixedClock_;
    std::vector<std::function<void()>> afterInputCalls_;
    std::vector<std::function<void()>> shutdownCalls_;
    bool started_ = false;
    bool quit_ = false;
    long long framesRun_ = 0;
    double nextFrameDue_ = 0.0;
    int appliedVSync_ = -1;
};

// What runs a --script file in place of the plain run (engine::testing::RunScriptFile); the
// player does not depend on the harness it is built on.
using ScriptRunner = int (*)(const PlayerOptions& options, const AppHooks& hooks);

// main() of a program built on the engine: parses the options, starts the player, runs it,
// writes the screenshot when asked. Returns the process exit code. With --script, hands the run
// to `scripts` (without one, --script is refused with exit code 2).
int RunPlayer(int argc, char** argv, const AppHooks& hooks, ScriptRunner scripts = nullptr);

}  // namespace engine
