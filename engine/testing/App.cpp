/*
 * Drives a whole Player from test code: starts it, steps it frame by frame, feeds it input and
 * reads back what it drew. The input methods fill in an SDL event and hand it to Push, which only
 * queues it, so the program sees nothing until a later frame is stepped. Click, Drag and PressKey
 * step by themselves; the single down, up, move and wheel calls do not. Mouse calls share
 * pointer_, the last position in screen pixels, and ToWindow converts such points to window
 * coordinates.
 */
#include "engine/testing/App.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include <unistd.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Screen.h"

namespace engine::testing {
namespace {

PlayerOptions ToPlayerOptions(const AppOptions& o, const std::string& dataDir) {
    PlayerOptions p;
    p.width = o.width;
    p.height = o.height;
    p.headless = !o.window;
    p.clock = o.clock;
    p.fps = o.fps;
    p.dataDir = dataDir;
    p.assetsDir = o.assetsDir;
    p.resourcesDir = o.resourcesDir;
    p.server = o.server;
    p.params = o.params;
    p.maxGlVersion = o.maxGlVersion;
    return p;
}

void Push(SDL_Event& e) {
    // SDL copies the event into its queue, so callers can pass a local. A result of 0 means an
    // event filter dropped it, which is not logged; only a negative result is.
    if (SDL_PushEvent(&e) < 0) Log::Error("harness: event not queued: {}", SDL_GetError());
}

}  // namespace

TempDir::TempDir(std::string_view prefix) {
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    for (int i = 0; i < 100 && path_.empty(); ++i) {
        auto dir =
            base / (std::string(prefix) + "-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        std::error_code ec;
        // create_directory returns false for a folder that already exists, so path_ is set only
        // when this call made the folder; otherwise the next round draws another random number.
        if (std::filesystem::create_directory(dir, ec)) path_ = dir.string();
    }
    if (path_.empty()) Log::Error("harness: no temporary folder could be made under {}", base.string());
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor, which
    // would end the process.
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

bool Pixel::Near(const Pixel& o, int t) const {
    // The channels are promoted to int before subtracting, so 250 against 252 gives -2, not a
    // wrapped 254, and passes with a tolerance of 2.
    return std::abs(r - o.r) <= t && std::abs(g - o.g) <= t && std::abs(b - o.b) <= t &&
           std::abs(a - o.a) <= t;
}

App::App(const AppOptions& options, AppHooks hooks)
    : tempDataDir_(options.dataDir.empty() ? std::make_unique<TempDir>("orvanta-data") : nullptr),
      player_(ToPlayerOptions(options, tempDataDir_ ? tempDataDir_->path() : options.dataDir),
              std::move(hooks)) {
    ok_ = player_.Start();
    if (!ok_) Log::Error("harness: the player did not start");
}

namespace {
PlayerOptions Headless(PlayerOptions o, const std::string& dataDir) {
    o.headless = true;
    if (o.dataDir.empty()) o.dataDir = dataDir;
    return o;
}
}  // namespace

// tempDataDir_ is initialised first, while options.dataDir is still readable; only then does the
// initialiser of player_ move options away.
App::App(PlayerOptions options, AppHooks hooks)
    : tempDataDir_(options.dataDir.empty() ? std::make_unique<TempDir>("orvanta-data") : nullptr),
      player_(Headless(std::move(options), tempDataDir_ ? tempDataDir_->path() : std::string()),
              std::move(hooks)) {
    ok_ = player_.Start();
    if (!ok_) Log::Error("harness: the player did not start");
}

App::~App() {
    // Members are destroyed after this body, player_ before tempDataDir_, so the temporary folder
    // goes only once the player has shut down.
    player_.Shutdown();
}

void App::Step(int frames) {
    for (int i = 0; i < frames && ok_; ++i) player_.StepFrame();
}

bool App::StepUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames && ok_; ++i) {
        // The frame comes before the test, so a condition that already holds still costs one
        // frame.
        player_.StepFrame();
        if (done()) return true;
    }
    return false;
}

glm::vec2 App::ToWindow(glm::vec2 p) const {
    // Screen pixels (y up) to SDL window coordinates (y down).
    GraphicsDevice* d = player_.device();
    // With a 1080x1920 drawable on a 540x960 window both factors are 0.5: at a screen height of
    // 1920 the point (200, 480) becomes (100, 720). Without a device, or with a zero size, the
    // factor is 1.
    const float sx =
        d && d->drawableWidth() ? static_cast<float>(d->windowWidth()) / d->drawableWidth() : 1.0f;
    const float sy =
        d && d->drawableHeight() ? static_cast<float>(d->windowHeight()) / d->drawableHeight() : 1.0f;
    return {p.x * sx, (static_cast<float>(Screen::height()) - p.y) * sy};
}

void App::MouseMove(glm::vec2 p) {
    // pointer_ must still hold the old position here, as the relative motion is the difference of
    // the two; it is updated only after that.
    const glm::vec2 w = ToWindow(p), last = ToWindow(pointer_);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = 0;
    e.motion.x = static_cast<Sint32>(std::lround(w.x));
    e.motion.y = static_cast<Sint32>(std::lround(w.y));
    e.motion.xrel = static_cast<Sint32>(std::lround(w.x - last.x));
    e.motion.yrel = static_cast<Sint32>(std::lround(w.y - last.y));
    pointer_ = p;
    Push(e);
}

void App::PushMouseButton(glm::vec2 p, int button, bool down) {
    const glm::vec2 w = ToWindow(p);
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = 0;
    // Buttons count 0 left, 1 right, 2 middle, unlike SDL's own 1 left, 2 middle, 3 right; another
    // number falls back to left.
    e.button.button = static_cast<Uint8>(button == 1   ? SDL_BUTTON_RIGHT
                                         : button == 2 ? SDL_BUTTON_MIDDLE
                                                       : SDL_BUTTON_LEFT);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<Sint32>(std::lround(w.x));
    e.button.y = static_cast<Sint32>(std::lround(w.y));
    pointer_ = p;
    Push(e);
}

void App::MouseDown(glm::vec2 p, int button) {
    MouseMove(p);
    PushMouseButton(p, button, true);
}

void App::MouseUp(glm::vec2 p, int button) {
    MouseMove(p);
    PushMouseButton(p, button, false);
}

void App::Click(glm::vec2 p, int button) {
    MouseDown(p, button);
    Step();
    MouseUp(p, button);
    Step();
}

void App::Drag(glm::vec2 from, glm::vec2 to, int moves, int button) {
    moves = std::max(moves, 1);
    MouseDown(from, button);
    Step();
    for (int i = 1; i <= moves; ++i) {
        // From x 100 to 300 in 5 moves this gives 140, 180, 220, 260 and 300. Each point is worked
        // out from the start, so rounding does not add up.
        MouseMove(from + (to - from) * (static_cast<float>(i) / moves));
        Step();
    }
    MouseUp(to, button);
    Step();
}

void App::Wheel(float y, float x) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.which = 0;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    e.wheel.x = static_cast<Sint32>(x);
    e.wheel.y = static_cast<Sint32>(y);
    e.wheel.preciseX = x;
    e.wheel.preciseY = y;
    Push(e);
}

namespace {
void PushFinger(Uint32 type, int finger, glm::vec2 p) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    // SDL touch positions are fractions of the window with y down: on a 540x960 screen (270, 240)
    // becomes (0.5, 0.75).
    e.tfinger.x = p.x / static_cast<float>(Screen::width());
    e.tfinger.y = 1.0f - p.y / static_cast<float>(Screen::height());
    e.tfinger.pressure = type == SDL_FINGERUP ? 0.0f : 1.0f;
    Push(e);
}
void PushKey(KeyCode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = 0;
    e.key.keysym.sym = static_cast<SDL_Keycode>(key);
    e.key.keysym.scancode = SDL_GetScancodeFromKey(static_cast<SDL_Keycode>(key));
    Push(e);
}
}  // namespace

void App::FingerDown(int finger, glm::vec2 p) {
    PushFinger(SDL_FINGERDOWN, finger, p);
}
void App::FingerMove(int finger, glm::vec2 p) {
    PushFinger(SDL_FINGERMOTION, finger, p);
}
void App::FingerUp(int finger, glm::vec2 p) {
    PushFinger(SDL_FINGERUP, finger, p);
}

void App::KeyDown(KeyCode key) {
    PushKey(key, true);
}
void App::KeyUp(KeyCode key) {
    PushKey(key, false);
}

void App::PressKey(KeyCode key) {
    KeyDown(key);
    Step();
    KeyUp(key);
    Step();
}

void App::TypeText(std::string_view utf8) {
    // SDL carries at most 31 bytes per text event: split on code point boundaries.
    size_t pos = 0;
    while (pos < utf8.size()) {
        size_t end = std::min(pos + 31, utf8.size());
        // A byte of the form 10xxxxxx continues a character, so the cut moves back to the
        // character's first byte. After 30 ASCII letters a two-byte character straddles the cut at
        // 31; the cut moves to 30 and the next event begins with that character.
        while (end > pos && end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
            --end;
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::memcpy(e.text.text, utf8.data() + pos, end - pos);
        e.text.text[end - pos] = '\0';
        Push(e);
        pos = end;
    }
}

namespace {
void PushWindowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    Push(e);
}
}  // namespace

void App::SetFocus(bool focused) {
    PushWindowEvent(focused ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
}
void App::SetPaused(bool paused) {
    PushWindowEvent(paused ? SDL_WINDOWEVENT_MINIMIZED : SDL_WINDOWEVENT_RESTORED);
}
void App::Resize(int width, int height) {
    if (GraphicsDevice* d = player_.device()) SDL_SetWindowSize(d->window(), width, height);
    PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED);
}
int App::width() const {
    GraphicsDevice* d = player_.device();
    return d ? d->drawableWidth() : 0;
}
int App::height() const {
    GraphicsDevice* d = player_.device();
    return d ? d->drawableHeight() : 0;
}

Pixel App::ReadPixel(int x, int y) const {
    const Image img = ReadPixels();
    // A point outside the picture gives the default pixel, all channels 0, which looks the same as
    // transparent black that was drawn.
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) return {};
    const std::uint8_t* p = img.Pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

Image App::ReadPixels() const {
    return player_.ReadScreen();
}

bool App::SaveScreenshot(const std::string& path) const {
    return player_.SaveScreenshot(path);
}

GameObject* App::Find(std::string_view nameOrPath) const {
    return GameObject::Find(nameOrPath);
}

}  // namespace engine::testing
