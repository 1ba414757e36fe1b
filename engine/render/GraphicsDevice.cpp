/*
 * Owns the window, its OpenGL context and, for a readable screen, an offscreen target that stands
 * in for the window's framebuffer. Create tries context versions from newest to oldest, records
 * the capabilities and publishes the device as the current one. A frame is drawn into
 * screenFramebuffer() and ends with Present(), which swaps the window or, when hidden, limits how
 * far the CPU runs ahead. A generation counter lets holders of GL ids notice that the context was
 * replaced.
 */
#include "engine/render/GraphicsDevice.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <string>
#include <vector>
#include "engine/core/Log.h"
#include "engine/render/Image.h"

#include "engine/render/Gl.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {
// At most one device exists at a time; Create refuses a second. Not owned here: the destructor
// clears it.
GraphicsDevice* g_current = nullptr;
GraphicsCaps g_noCaps;
// Goes up with each successful Create and never down. The first device gets 1, so 0 never matches
// a live device.
unsigned g_generation = 0;
// GL errors reach the log (the first few of each kind), so a wrong call is seen where it happens.
// Shader compile errors are logged with the shader's name by the shader itself.
void GLAPIENTRY OnGlMessage(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei,
                            const GLchar* message, const void*) {
    if (source == GL_DEBUG_SOURCE_SHADER_COMPILER) return;
    if (type != GL_DEBUG_TYPE_ERROR && severity != GL_DEBUG_SEVERITY_HIGH) return;
    // One count for the whole process, shared by all kinds of message: after 20 lines the rest are
    // dropped.
    static int logged = 0;
    if (logged >= 20) return;
    ++logged;
    Log::Error("OpenGL error {}: {}", id, message ? message : "");
}

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer with a macro, while Clang is asked through __has_feature. That query
// sits in its own nested #if because a preprocessor without it could not parse the expression.
#define ORVANTA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANTA_ASAN 1
#endif
#endif

// Under LeakSanitizer: keeps every library loaded by now (the GL driver that the context brought
// in and its own dependencies) mapped until exit. The driver is unloaded when the context goes,
// and the memory that its globals still held would then be reported as leaked from an unknown
// module, where no suppression can name it.
void KeepLibrariesMappedForLeakCheck() {
#ifdef ORVANTA_ASAN
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            // The main program is listed with an empty name and needs no pinning.
            if (info->dlpi_name && info->dlpi_name[0])
                static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name);
            return 0;
        },
        &names);
    // RTLD_NOLOAD loads nothing new and only reopens what is mapped; RTLD_NODELETE then makes it
    // permanent. The handles are dropped because nothing will close them.
    for (const auto& name : names) dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

}  // namespace

std::unique_ptr<GraphicsDevice> GraphicsDevice::Create(const GraphicsDeviceOptions& options) {
    if (g_current) {
        Log::Error("GraphicsDevice: a device exists already");
        return nullptr;
    }
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error("GraphicsDevice: SDL video init failed: {}", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<GraphicsDevice> device(new GraphicsDevice());
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;

    // Tried in order, best first. With maxGlVersion 43 the 4.5 entry is skipped (45 > 43), then
    // 4.3 is tried, then 3.3.
    static constexpr int kVersions[][2] = {{4, 5}, {4, 3}, {3, 3}};
    for (const auto& v : kVersions) {
        if (v[0] * 10 + v[1] > options.maxGlVersion) continue;
        // Attributes must be set before the window is created, since its pixel format is chosen
        // from them. That is why each attempt makes a new window as well as a new context.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, v[0]);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, v[1]);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                              SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
        if (!window) continue;
        SDL_GLContext context = SDL_GL_CreateContext(window);
        if (!context) {
            SDL_DestroyWindow(window);
            continue;
        }
        device->window_ = window;
        device->visible_ = options.visible;
        device->readable_ = options.readableScreen;
        device->context_ = context;
        break;
    }
    // A maxGlVersion below 33 ends here too, as it skips every entry. The device destroyed on
    // return holds no window or context, which its destructor allows for.
    if (!device->window_) {
        Log::Error("GraphicsDevice: no OpenGL 3.3 core context: {}", SDL_GetError());
        return nullptr;
    }
    // Has to follow context creation, which is what loads the driver's libraries.
    KeepLibrariesMappedForLeakCheck();
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // Drivers may hand out a newer core context than asked; report no more than was asked so
    // that the older path can be run on purpose.
    if (major * 10 + minor > options.maxGlVersion) {
        // With a 4.6 context and maxGlVersion 33, 46 > 33 reports 3.3, which turns compute support
        // off below even though the driver has it.
        major = options.maxGlVersion / 10;
        minor = options.maxGlVersion % 10;
    }
    device->caps_.glMajor = major;
    device->caps_.glMinor = minor;
    device->caps_.supportsComputeShaders = major > 4 || (major == 4 && minor >= 3);
    if (device->caps_.supportsComputeShaders) {  // 4.3 also brings debug output
        glEnable(GL_DEBUG_OUTPUT);
        glDebugMessageCallback(OnGlMessage, nullptr);
    }
    GLint maxTexture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    SetImageSideLimit(maxTexture);
    const char* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString returns null on an error.
    device->caps_.renderer = rendererName ? rendererName : "";
    Log::Debug("GraphicsDevice: OpenGL {}.{} core on {} ({}), compute shaders {}", major, minor,
               device->caps_.renderer, SDL_GetCurrentVideoDriver(),
               device->caps_.supportsComputeShaders ? "available" : "unavailable");
    // Published last, so Current() never returns a device that is only partly set up.
    g_current = device.get();
    ++g_generation;
    return device;
}

// GL objects go first, while the context still exists, then the context, then the window it draws
// to. Clearing g_current makes later destructors that check Current() skip their GL calls.
GraphicsDevice::~GraphicsDevice() {
    if (frameFence_) glDeleteSync(static_cast<GLsync>(frameFence_));
    DestroyScreenTarget();
    if (g_current == this) g_current = nullptr;
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
}

GraphicsDevice* GraphicsDevice::Current() {
    return g_current;
}

unsigned GraphicsDevice::Generation() {
    return g_generation;
}

// Can be called with no device, when it returns default capabilities. The reference into a device
// is valid only as long as that device.
const GraphicsCaps& GraphicsDevice::Caps() {
    return g_current ? g_current->caps_ : g_noCaps;
}

// In pixels, unlike windowWidth(), which is in window units; on a high-DPI display the pixel size
// can be larger.
int GraphicsDevice::drawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int GraphicsDevice::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

int GraphicsDevice::windowWidth() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return w;
}

int GraphicsDevice::windowHeight() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return h;
}

// The offscreen target is not resized here; screenFramebuffer() notices the new size at its next
// call.
void GraphicsDevice::SetWindowSize(int width, int height) {
    SDL_SetWindowSize(window_, width, height);
}

void GraphicsDevice::SetVSync(bool on) {
    SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void GraphicsDevice::DestroyScreenTarget() {
    if (screenFbo_) glDeleteFramebuffers(1, &screenFbo_);
    if (screenColor_) glDeleteTextures(1, &screenColor_);
    if (screenDepth_) glDeleteRenderbuffers(1, &screenDepth_);
    // Zero marks the objects as absent, so this can run twice and the next screenFramebuffer()
    // call builds new ones.
    screenFbo_ = screenColor_ = screenDepth_ = 0;
}

// Returns 0, the window's own framebuffer, unless the screen must be readable; then it returns an
// offscreen target rebuilt whenever the drawable size changes. Ask for it each time instead of
// storing the id, as a resize replaces it. A rebuild leaves the new target bound, while a cached
// return binds nothing.
unsigned GraphicsDevice::screenFramebuffer() {
    // A drawable can report a size of 0, and a framebuffer with empty attachments would be
    // incomplete.
    const int w = std::max(drawableWidth(), 1), h = std::max(drawableHeight(), 1);
    if (!readable_) {
        screenW_ = w;
        screenH_ = h;
        return 0;
    }
    if (screenFbo_ && w == screenW_ && h == screenH_) return screenFbo_;
    DestroyScreenTarget();
    screenW_ = w;
    screenH_ = h;
    glGenTextures(1, &screenColor_);
    glBindTexture(GL_TEXTURE_2D, screenColor_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps, and without them the texture could not be
    // sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenRenderbuffers(1, &screenDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, screenDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glGenFramebuffers(1, &screenFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, screenFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, screenColor_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, screenDepth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("GraphicsDevice: screen target {}x{} incomplete", w, h);
    // New storage has undefined contents, so it starts as opaque black.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    return screenFbo_;
}

Image GraphicsDevice::ReadScreenPixels() {
    // Must come before the read, because this call also brings screenW_ and screenH_ up to date.
    const GLuint fbo = screenFramebuffer();
    return ReadFramebufferPixels(fbo, 0, 0, screenW_, screenH_);
}

void GraphicsDevice::Present() {
    if (!visible_) {
        // Nothing swaps here to hold the frames back: the software rasteriser would take every
        // frame the main thread can issue, each binned scene holding its memory (some 200 MB at
        // 1080x1920). One frame in flight, as a window's swap allows.
        GLsync previous = static_cast<GLsync>(frameFence_);
        frameFence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        // Pushes the new fence to the GPU. The next Present waits on it with no flush flag, and a
        // fence still queued on the CPU side might never signal.
        glFlush();
        // Waits for the frame before the one just issued, so the first call has nothing to wait
        // for.
        if (previous) {
            glClientWaitSync(previous, 0, GL_TIMEOUT_IGNORED);
            glDeleteSync(previous);
        }
        return;
    }
    // Here the frame was drawn straight into framebuffer 0, so the swap alone shows it.
    if (!readable_) {
        SDL_GL_SwapWindow(window_);
        return;
    }
    const GLuint fbo = screenFramebuffer();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Source and destination have the same size, so pixels map one to one. Only colour is copied,
    // as the window needs no depth to be shown.
    glBlitFramebuffer(0, 0, screenW_, screenH_, 0, 0, screenW_, screenH_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Some platforms need framebuffer 0 bound when the window is swapped.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    SDL_GL_SwapWindow(window_);
}

}  // namespace engine
