// Loads the WebKitGTK back-end module on first need (see WebKitModule.h).
#include "engine/web/WebKitModule.h"

#include <dlfcn.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/player/Application.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/web/WebViewBackend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

namespace engine::web {
namespace {

// Logged once: why pages open in the system browser instead.
bool Unusable(const char* why) {
    // One flag serves all the reasons, so just the first one passed in is logged.
    static bool told = false;
    if (!told) Log::Debug("WebView: {}; pages open in the system browser", why);
    told = true;
    return false;
}

// The host table and the entry points live in one static object, because views keep using the
// table. `make` is set last and doubles as the mark of a successful load.
struct Module {
    OrvantaWebKitHost host;
    OrvantaWebKitUsable usable = nullptr;
    OrvantaWebKitMake make = nullptr;
};

// The module, loaded once for a run with an X11 window; null (logged once) otherwise.
const Module* Loaded() {
    static bool tried = false;
    static Module module;
    // Later calls repeat the first outcome. A failed first attempt leaves `make` null and is not
    // tried again, so a call made before the window exists settles the answer for the run.
    if (tried) return module.make ? &module : nullptr;
    tried = true;
#ifndef ORVANTA_WEBKIT_MODULE
    Unusable("this build has no WebKitGTK");
    return nullptr;
#else
    GraphicsDevice* gd = GraphicsDevice::Current();
    if (Application::isHeadless() || !gd || !gd->window()) {
        Unusable("no window in this run");
        return nullptr;
    }
    SDL_SysWMinfo info;
    // SDL reads the version from the struct to know its layout, so it must be filled in before the
    // query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(gd->window(), &info) || info.subsystem != SDL_SYSWM_X11) {
        Unusable("the window is not an X11 window");
        return nullptr;
    }
    // RTLD_NOW makes an unresolved function fail here, where it can be logged, and not at its
    // first call. RTLD_LOCAL keeps the module's symbols out of later lookups by other libraries.
    void* handle = dlopen(ORVANTA_WEBKIT_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror clears its message when read, so the text is taken once and kept.
        const char* error = dlerror();
        Log::Warning("WebView: the WebKitGTK module cannot be loaded ({}); pages open in the system browser",
                     error ? error : ORVANTA_WEBKIT_MODULE);
        return nullptr;
    }
    auto usable = reinterpret_cast<OrvantaWebKitUsable>(dlsym(handle, "orvanta_webkit_usable"));
    auto make = reinterpret_cast<OrvantaWebKitMake>(dlsym(handle, "orvanta_webkit_make"));
    if (!usable || !make) {
        Log::Warning("WebView: {} is not the WebKitGTK module; pages open in the system browser",
                     ORVANTA_WEBKIT_MODULE);
        return nullptr;
    }
    module.host.parentWindow = info.info.x11.window;
    // Lambdas without captures convert to the plain function pointers the table holds.
    module.host.frameCount = [] { return static_cast<long long>(Time::frameCount()); };
    module.host.warning = [](const char* text) { Log::Warning("{}", text); };
    module.usable = usable;
    module.make = make;
    return &module;
#endif
}

}  // namespace

bool WebKitInBuild() {
#ifdef ORVANTA_WEBKIT_MODULE
    return true;
#else
    return false;
#endif
}

bool WebKitBackendUsable() {
    const Module* m = Loaded();
    // Loading happens once, but this question goes to the module on each call.
    return m && m->usable(&m->host);
}

std::unique_ptr<IWebViewBackend> MakeWebKitBackend() {
    const Module* m = Loaded();
    return std::unique_ptr<IWebViewBackend>(m ? m->make(&m->host) : nullptr);
}

}  // namespace engine::web
