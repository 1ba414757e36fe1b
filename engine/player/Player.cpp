/*
 * Runs the engine from the command line: arguments become a PlayerOptions, Start turns those into
 * settings and a graphics device, and Run repeats StepFrame and Pace until the frame limit or a
 * quit. Start must succeed before frames are stepped or pictures waited for, because those calls
 * do nothing while started_ is false. One player at a time is published through g_current, and
 * Shutdown frees that slot again. The engine's clocks, sizes and input are process-wide state, so
 * Start sets them anew and Shutdown puts the clocks back to the system's.
 */
#include "engine/player/Player.h"

#include <SDL2/SDL.h>

#include <CLI/CLI.hpp>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/core/Frame.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/device/Attitude.h"
#include "engine/device/Camera.h"
#include "engine/device/Location.h"
#include "engine/input/Input.h"
#include "engine/player/Application.h"
#include "engine/player/DeviceClock.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderSetup.h"
#include "engine/render/Screen.h"
#include "engine/render/TextureStreamer.h"

namespace engine {
namespace {
Player* g_current = nullptr;

// Monotonic, so pacing is not disturbed when the system time is changed. The starting point is
// arbitrary: only differences between two readings mean anything.
double SteadySeconds() {
    using namespace std::chrono;
    return duration_cast<duration<double>>(steady_clock::now().time_since_epoch()).count();
}

// Headless runs use SDL's offscreen driver (EGL, no display); a video subsystem started with
// another driver is restarted.
bool InitVideo(bool headless) {
    const char* want = headless ? "offscreen" : nullptr;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        const char* current = SDL_GetCurrentVideoDriver();
        const bool isOffscreen = current && std::string_view(current) == "offscreen";
        // The running driver is kept when its kind already fits: offscreen for headless, anything
        // else for a window. With a desktop driver up and headless asked for, true == false fails
        // and the subsystem is stopped below.
        if (headless == isOffscreen) return true;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // SDL chooses its driver while the subsystem initialises, so the hint has to be set first.
    if (want) SDL_SetHint(SDL_HINT_VIDEODRIVER, want);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error("SDL video ({}) could not start: {}", want ? want : "default", SDL_GetError());
        return false;
    }
    return true;
}
}  // namespace

std::optional<PlayerOptions> ParsePlayerOptions(int argc, char** argv, int& exitCode) {
    PlayerOptions o;
    CLI::App app{"Orvanta: a sky map"};
    // CLI11 keeps a reference to each bound field and writes it during parse, so `o` has to
    // outlive the parse call. capture_default_str shows the field's present value in the help
    // text, which keeps the help in step with the defaults of PlayerOptions.
    app.add_option("--width", o.width, "window width in screen pixels")
        ->check(CLI::Range(16, 16384))
        ->capture_default_str();
    app.add_option("--height", o.height, "window height in screen pixels")
        ->check(CLI::Range(16, 16384))
        ->capture_default_str();
    app.add_flag("--headless", o.headless, "draw offscreen without a display (SDL offscreen driver)");
    app.add_option("--frames", o.frames, "stop after this many frames (0: run until closed)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--screenshot", o.screenshot, "write a PNG of the last frame to this path");
    app.add_option("--data-dir", o.dataDir, "folder of the app's own data (default $XDG_DATA_HOME/orvanta)");
    app.add_option("--assets-dir", o.assetsDir, "packaged assets folder (data tables, catalogue, pictures)");
    app.add_option("--resources-dir", o.resourcesDir, "resources folder (templates, shaders, sprites)");
    app.add_option("--server", o.server, "server base address (empty: offline)");
    app.add_option("--params", o.params, "launch parameters, as the host passes them");
    app.add_option("--clock", o.clock,
                   "device clock start, ISO 8601 (UTC unless a zone is given), for reproducible runs");
    app.add_option("--fps", o.fps, "frames per second to pace to (overrides the app's choice)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--script", o.script,
                   "run the steps of this file headless and exit (non-zero when an expectation fails)");
    app.add_option("--picture-budget", o.pictureBudgetMiB,
                   "MiB of GPU memory for pictures loaded on demand before idle ones are released")
        ->check(CLI::Range(0, 1 << 20))
        ->capture_default_str();
    auto* lat = app.add_option("--lat", o.latitude,
                               "latitude in degrees (north positive) that the location service reports: "
                               "the desktop's stand-in for a GPS fix (without it a window asks GeoClue2)")
                    ->check(CLI::Range(-90.0, 90.0));
    auto* lon = app.add_option("--lon", o.longitude,
                               "longitude in degrees (east positive) that the location service reports, "
                               "given with --lat")
                    ->check(CLI::Range(-180.0, 180.0));
    app.add_option("--motion-trace", o.motionTrace,
                   "replay this file of motion-sensor readings as the device's attitude sensors");
    app.add_option("--camera", o.camera,
                   "the device camera: auto (a V4L2 webcam when present, else a test pattern), v4l2, "
                   "a device node /dev/videoN, pattern, none, or a PNG or JPEG picture to show as the "
                   "camera's picture; a missing or busy camera is a refused camera permission")
        ->capture_default_str();
    // Each option requires the other, so half a position is a parse error and later code sees
    // either both coordinates or neither.
    lat->needs(lon);
    lon->needs(lat);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // A request for --help arrives here too, since CLI11 throws it as a ParseError. app.exit
        // prints the matching text and returns the code for the process, 0 for help.
        exitCode = app.exit(e);
        return std::nullopt;
    }
    if (!o.clock.empty()) {
        // Checked after the parse because the text needs its own reader. "2025-01-01" becomes
        // 1735689600, midnight UTC; text that cannot be read ends the run with code 2.
        o.clockUnixSeconds = DeviceClock::ParseIso8601(o.clock);
        if (!o.clockUnixSeconds) {
            std::fprintf(stderr, "--clock: not an ISO 8601 date-time: %s\n", o.clock.c_str());
            exitCode = 2;
            return std::nullopt;
        }
    }
    exitCode = 0;
    return o;
}

Player::Player(PlayerOptions options, AppHooks hooks)
    : options_(std::move(options)), hooks_(std::move(hooks)) {}

// Harmless after an explicit Shutdown or a failed Start, as Shutdown returns at once when started_
// is false.
Player::~Player() {
    Shutdown();
}

Player* Player::Current() {
    return g_current;
}

// Settings go in first, then the device, the clocks and sizes, and last the app's hooks, which can
// therefore use all of it. Calling it on a started player returns true and changes nothing.
bool Player::Start() {
    if (started_) return true;
    if (g_current) {
        Log::Error("Player: another player is running");
        return false;
    }
    // Options filled in by code and not by ParsePlayerOptions may carry only the text of the
    // clock.
    if (!options_.clock.empty() && !options_.clockUnixSeconds)
        options_.clockUnixSeconds = DeviceClock::ParseIso8601(options_.clock);
    Application::ResetForRun(options_.headless);
#ifdef __GLIBC__
    // Pictures come and go in blocks of a MiB and more (decoded pixels, the driver's textures).
    // The allocator's sliding threshold would soon serve them from the heap, where freed blocks
    // stay resident between the ones still held; mapped on their own they go back when freed.
    mallopt(M_MMAP_THRESHOLD, 512 << 10);
    // Free space at the top of the heap is handed back to the system once it exceeds 4 MiB.
    mallopt(M_TRIM_THRESHOLD, 4 << 20);
#endif
    device::SetLocationFromOptions(options_.latitude, options_.longitude, options_.headless);
    device::SetAttitudeFromOptions(options_.motionTrace, options_.headless);
    // Of the three device settings this one can end the start, and it does so before any window
    // exists.
    if (!device::SetCameraFromOptions(options_.camera)) return false;
    if (!options_.dataDir.empty()) Paths::SetDataDir(options_.dataDir);
    if (!options_.assetsDir.empty()) Paths::SetAssetsDir(options_.assetsDir);
    if (!options_.resourcesDir.empty()) Paths::SetResourcesDir(options_.resourcesDir);
    // Has to follow SetResourcesDir, or the folder given by --resources-dir would not be the one
    // searched.
    Resources::SetFolders({Paths::ResourcesDir()});
    // Widened to size_t before the shift: the largest accepted budget, 1 << 20 MiB, is 2^40 bytes
    // and would overflow an int. The default of 64 gives 67108864 bytes. A negative value set by
    // code counts as 0.
    TextureStreamer::SetBudgetBytes(static_cast<size_t>(std::max(options_.pictureBudgetMiB, 0)) << 20);

    if (!InitVideo(options_.headless)) return false;
    GraphicsDeviceOptions gd;
    gd.width = options_.width;
    gd.height = options_.height;
    gd.visible = !options_.headless;
    gd.resizable = true;
    gd.title = options_.title;
    gd.maxGlVersion = options_.maxGlVersion;
    // A shown window without a screenshot to take draws straight into the window: nothing reads
    // the frame after it is shown, and the copy costs a full-screen pass a frame.
    gd.readableScreen = options_.headless || !options_.screenshot.empty() || options_.readableScreen;
    device_ = GraphicsDevice::Create(gd);
    if (!device_) return false;
    // Set only once the device exists, so the failed returns above leave the slot free for another
    // player, and set before the hooks so that Player::Current() already works inside them.
    g_current = this;
    started_ = true;

    if (options_.fixedTimeStep()) {
        fixedClock_ = std::make_unique<ManualClock>(0.0);
        // Time gets its clock before DeviceClock takes its start, because the device clock counts
        // on from that moment in the engine's real time.
        Time::SetClock(fixedClock_.get());
        DeviceClock::SetFixedStart(*options_.clockUnixSeconds);
    } else {
        Time::SetClock(nullptr);
        DeviceClock::UseSystemClock();
    }
    Input::Reset();
    // The scene's first look at Screen should find the real drawable size and not the built-in
    // default, so this comes before createScene.
    UpdateSizes();
    RegisterRenderTypes();
    if (hooks_.registerTypes) hooks_.registerTypes(*this);
    if (hooks_.createScene) hooks_.createScene(*this);
    // Taken after the scene is built, so that loading time does not count as lateness in the first
    // Pace.
    nextFrameDue_ = SteadySeconds();
    return true;
}

void Player::UpdateSizes() {
    if (!device_) return;
    // Screen counts drawable pixels while SDL reports the mouse in window units. The two differ on
    // high-density displays, which is why Input is given both sizes.
    Screen::SetSize(device_->drawableWidth(), device_->drawableHeight());
    Input::SetWindowMetrics(device_->windowWidth(), device_->windowHeight(), device_->drawableWidth(),
                            device_->drawableHeight());
}

void Player::PumpEvents() {
    SDL_Event e;
    // Drains the whole queue, even after a quit event. Every event also reaches Input, and a
    // resize updates the sizes before Input sees it.
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) quit_ = true;
        if (e.type == SDL_WINDOWEVENT) {
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    UpdateSizes();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    if (hooks_.onFocus) hooks_.onFocus(*this, true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    if (hooks_.onFocus) hooks_.onFocus(*this, false);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    if (hooks_.onPause) hooks_.onPause(*this, true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    if (hooks_.onPause) hooks_.onPause(*this, false);
                    break;
                default:
                    break;
            }
        }
        Input::ProcessEvent(e);
    }
}

void Player::StepFrame() {
    if (!started_) return;
    if (fixedClock_) {
        const int fps = options_.fps > 0 ? options_.fps : 60;
        // Advanced before Frame::Step so that the frame measures this step: 1/30 s with --fps 30,
        // 1/60 s without --fps, however long the frame really takes.
        fixedClock_->Advance(1.0 / fps);
    }
    Frame::Step(
        [this] {
            Input::BeginFrame(Time::unscaledDeltaTime());
            PumpEvents();
            // Registered calls run before the app's own hook. They must not call AddAfterInput,
            // since growing the vector would invalidate this loop's iterators.
            for (auto& fn : afterInputCalls_) fn();
            if (hooks_.afterInput) hooks_.afterInput(*this);
        },
        [this] {
            UpdateSizes();
            RenderPipeline::RenderFrame();
        });
    // appliedVSync_ starts at -1, so a count of 0 or more is applied on the first frame; after
    // that the device is told only about changes.
    if (Application::vSyncCount() != appliedVSync_) {
        appliedVSync_ = Application::vSyncCount();
        device_->SetVSync(appliedVSync_ > 0);
    }
    device_->Present();
    ++framesRun_;
    // Read after Present, so the frame in which the app asked to quit is still shown and counted.
    if (Application::quitRequested()) quit_ = true;
}

void Player::Pace() {
    int fps = options_.fps;
    if (fps <= 0 && !options_.headless)
        fps = Application::targetFrameRate() > 0 ? Application::targetFrameRate() : 60;
    // Headless runs without --fps leave here and go as fast as they can. A window falls back to
    // the app's target rate, then to 60.
    if (fps <= 0) return;
    const double period = 1.0 / fps;
    nextFrameDue_ += period;
    const double now = SteadySeconds();
    // At 50 fps the period is 20 ms. Due at 120 ms and reached at 130, the schedule stands and the
    // next frame is due at 140, so a small delay is made up. Reached at 150, it restarts from 150.
    if (nextFrameDue_ < now - period) nextFrameDue_ = now;  // fell behind: do not race to catch up
    const double wait = nextFrameDue_ - now;
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

void Player::Run() {
    if (!Start()) return;
    // The conditions are tested between frames, so a quit event still lets its frame finish. A
    // limit of 0 means none.
    while (!quit_ && (options_.frames <= 0 || framesRun_ < options_.frames)) {
        StepFrame();
        Pace();
    }
}

int Player::WaitForPictures(double timeoutSeconds) {
    if (!started_) return 0;
    int made = 0;
    // A redraw can ask for pictures that the frame before skipped for others: a few rounds.
    for (int round = 0; round < 8; ++round) {
        // Each round gets the full timeout. The loop ends early as soon as a round brings no new
        // pictures, and then the screen needs no redraw.
        const int n = TextureStreamer::FinishPending(timeoutSeconds);
        if (n == 0) break;
        made += n;
        UpdateSizes();
        RenderPipeline::RenderFrame();
    }
    return made;
}

Image Player::ReadScreen() const {
    // Before Start and after Shutdown there is no device, and the empty image tells SaveScreenshot
    // that there is nothing to write.
    return device_ ? device_->ReadScreenPixels() : Image{};
}

bool Player::SaveScreenshot(const std::string& path) const {
    Image image = ReadScreen();
    if (image.empty()) {
        Log::Error("screenshot {}: nothing was drawn", path);
        return false;
    }
    // The screen's alpha is what blending left there; a screenshot is opaque like the display.
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return WritePngFile(image, path);
}

void Player::Shutdown() {
    if (!started_) return;
    if (hooks_.shutdown) hooks_.shutdown(*this);
    // These calls run twice, here and after ResetEngine, so each must tolerate a second call.
    for (auto& fn : shutdownCalls_) fn();
    Frame::ResetEngine();
    for (auto& fn : shutdownCalls_) fn();  // for what the scene's OnDestroy handlers started
    RenderPipeline::Reset();
    TextureStreamer::Reset();
    Input::Reset();
    // The device goes after the pipeline and the streamer, so that what they hold in its GL
    // context can still be released.
    device_.reset();
    // Time holds a plain pointer to fixedClock_, so it must let go before the clock is destroyed.
    Time::SetClock(nullptr);
    fixedClock_.reset();
    DeviceClock::UseSystemClock();
    started_ = false;
    if (g_current == this) g_current = nullptr;
}

int RunPlayer(int argc, char** argv, const AppHooks& hooks, ScriptRunner scripts) {
    int exitCode = 0;
    auto options = ParsePlayerOptions(argc, argv, exitCode);
    if (!options) return exitCode;
    // A script run creates its own course: this branch returns before a Player is made here.
    if (!options->script.empty()) {
        if (scripts) return scripts(*options, hooks);
        std::fprintf(stderr, "--script: this program does not run scripts\n");
        return 2;
    }
    Player player(*options, hooks);
    if (!player.Start()) return 1;
    player.Run();
    int code = 0;
    // Has to come between Run and Shutdown, as it needs the started engine and the last frame's
    // requests. A screenshot that cannot be saved makes the exit code 1.
    if (!options->screenshot.empty()) player.WaitForPictures();
    if (!options->screenshot.empty() && !player.SaveScreenshot(options->screenshot))
        code = 1;
    else if (!options->screenshot.empty())
        Log::Debug("screenshot written to {}", options->screenshot);
    player.Shutdown();
    return code;
}

}  // namespace engine
