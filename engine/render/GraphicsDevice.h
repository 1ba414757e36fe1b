#pragma once
#include <memory>
#include <string>

#include "engine/render/Image.h"

struct SDL_Window;

namespace engine {

// What the driver offers; callers with a CPU fallback test these rather than the version.
struct GraphicsCaps {
    int glMajor = 0;
    int glMinor = 0;
    bool supportsComputeShaders = false;  // GL 4.3: compute shaders and shader storage buffers
    std::string renderer;                 // driver's renderer string, for the log
};

struct GraphicsDeviceOptions {
    int width = 540;  // window size in screen pixels
    int height = 960;
    bool visible = true;  // false: hidden window (headless runs use SDL's offscreen driver)
    bool resizable = true;
    bool vsync = false;
    std::string title = "Orvanta";
    // Highest GL version to ask for, as major*10+minor (45, 43, 33): tests of the 3.3 path.
    int maxGlVersion = 45;
    // Draw into an offscreen screen target that Present copies to the window, so the frame can
    // still be read after it was shown (screenshots, tests). False draws straight into the
    // window's framebuffer, which can be read only until Present swaps it away.
    bool readableScreen = true;
};

// The SDL window and its OpenGL core context. One exists at a time; rendering code reaches it
// through Current(). Creating it initialises SDL's video subsystem; destroying it closes the
// window and the context (SDL itself stays initialised for the process).
class GraphicsDevice {
public:
    // Tries GL 4.5, 4.3 and 3.3 core in that order. nullptr (and a log line) when none works.
    static std::unique_ptr<GraphicsDevice> Create(const GraphicsDeviceOptions& options);
    ~GraphicsDevice();
    GraphicsDevice(const GraphicsDevice&) = delete;
    GraphicsDevice& operator=(const GraphicsDevice&) = delete;

    static GraphicsDevice* Current();
    static const GraphicsCaps& Caps();  // all false without a device
    // Changes with every device made. GL names are only valid in the context that made them:
    // objects keep the generation of their GL copy and remake it when it differs.
    static unsigned Generation();

    SDL_Window* window() const { return window_; }
    // Size of the default framebuffer in pixels (can differ from the window size on HiDPI).
    int drawableWidth() const;
    int drawableHeight() const;
    // Window size in screen coordinates, the units of SDL's mouse events.
    int windowWidth() const;
    int windowHeight() const;
    void SetWindowSize(int width, int height);
    void SetVSync(bool on);

    // The framebuffer the frame is drawn into; bind this instead of framebuffer 0. With a
    // readable screen it is an offscreen "screen" target of the drawable size that Present copies
    // to the window, so its pixels can be read back at any time (screenshots, tests); otherwise
    // it is the window's own (0).
    unsigned screenFramebuffer();
    bool readableScreen() const { return readable_; }
    // Pixels of the frame, bottom row first (without a readable screen: only before Present).
    Image ReadScreenPixels();
    // Shows the frame: copies the screen target to the window (when there is one) and swaps
    // buffers; a hidden (headless) window shows nothing, so there it flushes and waits for the
    // frame before (one frame in flight).
    void Present();

private:
    GraphicsDevice() = default;
    void DestroyScreenTarget();
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    GraphicsCaps caps_;
    bool visible_ = true;
    bool readable_ = true;
    unsigned screenFbo_ = 0, screenColor_ = 0, screenDepth_ = 0;
    void* frameFence_ = nullptr;  // GLsync of the last frame presented headless
    int screenW_ = 0, screenH_ = 0;
};

}  // namespace engine
