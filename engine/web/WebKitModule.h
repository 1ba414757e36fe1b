#pragma once
// Between the program and the WebKitGTK back-end module (liborvanta_webkit.so): the module is
// loaded when a page is first asked for, so that a run that shows no page never maps WebKitGTK
// and GTK (some 35 MB resident). The module reaches the program only through this table.

extern "C" {

struct OrvantaWebKitHost {
    unsigned long parentWindow = 0;  // the app window's X11 id
    long long (*frameCount)() = nullptr;
    void (*warning)(const char* text) = nullptr;
};

// The module's entry points (dlsym names "orvanta_webkit_usable", "orvanta_webkit_make"); the
// host table must outlive the module's views.
using OrvantaWebKitUsable = bool (*)(const OrvantaWebKitHost* host);
}

namespace engine::web {
class IWebViewBackend;
}

extern "C" {
using OrvantaWebKitMake = engine::web::IWebViewBackend* (*)(const OrvantaWebKitHost* host);
}
