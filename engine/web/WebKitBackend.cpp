// The desktop's web view: WebKitGTK in a GTK pop-up window made a child of the app's X11 window,
// so the page sits on the element's rectangle, moves with the window and takes its own mouse
// and keyboard input. GTK's main context is pumped from the views' per-frame poll; every signal
// is queued and handed to the component from its own back-end's Poll.
//
// Built as a module of its own (liborvanta_webkit.so) that WebKitModule.cpp loads when a page is
// first asked for; it reaches the program only through the host table it is given.
#include <memory>
#include <vector>

#include "engine/web/WebKitModule.h"
#include "engine/web/WebViewBackend.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace engine::web {
namespace {

const OrvantaWebKitHost* g_host = nullptr;

bool EnsureGtk() {
    if (!g_host || !g_host->parentWindow) return false;
    static bool tried = false, ok = false;
    if (tried) return ok;
    tried = true;
    // The app formats and parses without the locale; GTK must not set it for the process.
    gtk_disable_setlocale();
    gdk_set_allowed_backends("x11");
    ok = gtk_init_check(nullptr, nullptr);
    if (!ok) g_host->warning("WebView: GTK cannot open the display; pages open in the system browser");
    return ok;
}

// Once per frame, whichever view polls first.
void Pump() {
    static long long lastFrame = -1;
    const long long frame = g_host->frameCount();
    if (frame == lastFrame) return;
    lastFrame = frame;
    for (int i = 0; i < 256 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
}

class WebKitBackend : public IWebViewBackend {
public:
    WebKitBackend() {
        window_ = gtk_window_new(GTK_WINDOW_POPUP);
        gtk_window_set_default_size(GTK_WINDOW(window_), 16, 16);
        view_ = WEBKIT_WEB_VIEW(webkit_web_view_new());
        WebKitSettings* settings = webkit_web_view_get_settings(view_);
        // Software drawing works on every X server, Xvfb and remote displays included.
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
        g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
        g_signal_connect(view_, "load-failed", G_CALLBACK(OnLoadFailed), this);
        g_signal_connect(view_, "notify::uri", G_CALLBACK(OnUriChanged), this);
        gtk_widget_realize(window_);
        GdkWindow* gw = gtk_widget_get_window(window_);
        Display* dpy = GDK_DISPLAY_XDISPLAY(gdk_window_get_display(gw));
        XReparentWindow(dpy, GDK_WINDOW_XID(gw), g_host->parentWindow, 0, 0);
        XFlush(dpy);
    }

    ~WebKitBackend() override {
        *alive_ = false;
        g_signal_handlers_disconnect_by_data(view_, this);
        gtk_widget_destroy(window_);
        gdk_display_flush(gdk_display_get_default());
    }

    bool Initialized() const override { return initialized_; }

    void Load(const std::string& url) override {
        failed_ = false;
        error_.clear();
        webkit_web_view_load_uri(view_, url.c_str());
    }

    void RunScript(const std::string& script, ScriptDone done) override {
        auto* call = new ScriptCall{alive_, this, std::move(done)};
        webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr,
                                            OnScriptDone, call);
    }

    bool CanGoBack() const override { return webkit_web_view_can_go_back(view_); }
    void GoBack() override { webkit_web_view_go_back(view_); }
    std::string Url() const override {
        const char* uri = webkit_web_view_get_uri(view_);
        return uri ? uri : "";
    }

    void Place(const WindowRect& rect, bool visible) override {
        visible = visible && rect.width > 0 && rect.height > 0;
        if (visible && !(rect == rect_)) {
            gtk_window_move(GTK_WINDOW(window_), rect.x, rect.y);
            gtk_window_resize(GTK_WINDOW(window_), rect.width, rect.height);
            rect_ = rect;
        }
        if (visible != shown_) {
            if (visible)
                gtk_widget_show_all(window_);
            else
                gtk_widget_hide(window_);
            shown_ = visible;
        }
    }

    void Poll() override {
        Pump();
        initialized_ = true;
        auto queued = std::move(queued_);
        queued_.clear();
        for (auto& fn : queued) fn();
    }

private:
    struct ScriptCall {
        std::shared_ptr<bool> alive;
        WebKitBackend* self;
        ScriptDone done;
    };

    static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
        auto* self = static_cast<WebKitBackend*>(data);
        if (event == WEBKIT_LOAD_STARTED) {
            self->failed_ = false;
            self->cancelled_ = false;
            self->error_.clear();
            const std::string url = self->Url();
            self->queued_.push_back([self, url] {
                if (self->events.loadStarted) self->events.loadStarted(url);
            });
        } else if (event == WEBKIT_LOAD_FINISHED) {
            if (self->cancelled_) return;  // a newer load took its place and reports for itself
            const bool ok = !self->failed_;
            const std::string url = self->Url(), error = self->error_;
            self->queued_.push_back([self, ok, url, error] {
                if (self->events.loadFinished) self->events.loadFinished(ok, url, error);
            });
        }
    }

    static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
        auto* self = static_cast<WebKitBackend*>(data);
        if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
            self->cancelled_ = true;
            return FALSE;
        }
        self->failed_ = true;
        self->error_ = error && error->message ? error->message : "load failed";
        return FALSE;
    }

    static void OnUriChanged(WebKitWebView*, GParamSpec*, gpointer data) {
        auto* self = static_cast<WebKitBackend*>(data);
        const std::string url = self->Url();
        self->queued_.push_back([self, url] {
            if (self->events.urlChanged) self->events.urlChanged(url);
        });
    }

    static void OnScriptDone(GObject* object, GAsyncResult* result, gpointer data) {
        std::unique_ptr<ScriptCall> call(static_cast<ScriptCall*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(object), result, &error);
        bool ok = value != nullptr;
        std::string text, why;
        if (value) {
            char* s = nullptr;
            if (jsc_value_is_string(value))
                s = jsc_value_to_string(value);
            else if (!jsc_value_is_undefined(value) && !jsc_value_is_null(value))
                s = jsc_value_to_json(value, 0);
            if (s) text = s;
            g_free(s);
            g_object_unref(value);
        } else {
            why = error && error->message ? error->message : "the script failed";
        }
        if (error) g_error_free(error);
        if (!*call->alive) return;
        WebKitBackend* self = call->self;
        self->queued_.push_back([done = std::move(call->done), ok, text, why] { done(ok, text, why); });
    }

    GtkWidget* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool initialized_ = false;
    bool failed_ = false;
    bool cancelled_ = false;
    std::string error_;
    WindowRect rect_;
    bool shown_ = false;
    std::vector<std::function<void()>> queued_;
};

}  // namespace
}  // namespace engine::web

extern "C" __attribute__((visibility("default"))) bool orvanta_webkit_usable(const OrvantaWebKitHost* host) {
    engine::web::g_host = host;
    return engine::web::EnsureGtk();
}

extern "C" __attribute__((visibility("default"))) engine::web::IWebViewBackend* orvanta_webkit_make(
    const OrvantaWebKitHost* host) {
    engine::web::g_host = host;
    return engine::web::EnsureGtk() ? new engine::web::WebKitBackend() : nullptr;
}
