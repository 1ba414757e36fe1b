/*
 * Asks the GeoClue2 service for the machine's position over the system message bus, as a chain of
 * asynchronous calls in which each callback checks its reply and sends the next call. The chain
 * runs from the bus connection through GetClient and two client properties to Start; after that, a
 * LocationUpdated signal fetches the new location, and a usable latitude and longitude make the
 * status Running. Callbacks run only while the private main context is stepped, which State(),
 * LastFix() and Stop() do, so a caller must keep polling after Start. Without GIO, a small variant
 * that fails on Start is built instead.
 */
#include "engine/device/Location.h"

#ifdef ORVANTA_HAVE_GIO
#include <gio/gio.h>
#endif

namespace engine::device {

#ifdef ORVANTA_HAVE_GIO

namespace {
constexpr const char* kService = "org.freedesktop.GeoClue2";
constexpr const char* kClientInterface = "org.freedesktop.GeoClue2.Client";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr guint32 kCityAccuracy = 4;  // GeoClue's accuracy levels: the sky needs a town, not a street
constexpr int kCallTimeoutMs = 10000;
}  // namespace

// The conversation with the service, all of it asynchronous on a main context of its own that
// State() steps: never a wait on the frame loop's thread.
struct GeoClueLocationSource::Impl {
    GMainContext* ctx = g_main_context_new();
    // One per start, shared by its calls. A cancelled one stays cancelled, so Start makes a new
    // one.
    GCancellable* cancel = nullptr;
    GDBusConnection* bus = nullptr;
    std::string client;  // the client object's path
    guint signal = 0;
    Status status = Status::Stopped;
    std::optional<LocationFix> fix;
    std::string reason;

    ~Impl() {
        Stop();
        // The cancelled calls still report to their callbacks; they find nothing to do.
        for (int i = 0; i < 100 && g_main_context_iteration(ctx, FALSE); ++i) {
        }
        g_main_context_unref(ctx);
    }

    // Dispatches what is ready and ends at the first empty pass. FALSE keeps it from blocking, and
    // the cap of 100 rounds keeps a busy bus from holding up the frame.
    void Pump() {
        for (int i = 0; i < 100 && g_main_context_iteration(ctx, FALSE); ++i) {
        }
    }

    // Runs `f` with this source's context as the thread's default, so that what it starts
    // reports there.
    template <class F>
    void InContext(F f) {
        // GDBus delivers a reply or signal in the context that was the thread's default when the
        // call or subscription was made; on the global default, Pump would not reach it. Push and
        // pop must stay paired.
        g_main_context_push_thread_default(ctx);
        f();
        g_main_context_pop_thread_default(ctx);
    }

    // True for a call cut short by Stop (nothing more to do); otherwise a failure ends the start.
    bool Failed(GError* e, const char* step) {
        // Takes over the error and frees it below, so callers must not touch it afterwards.
        if (!e) return false;
        // A cancelled call may report after a new Start has set Starting, so it must leave status
        // and reason alone.
        const bool cancelled = g_error_matches(e, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        if (!cancelled) {
            std::string why = e->message ? e->message : "unknown error";
            if (g_dbus_error_is_remote_error(e)) {
                // The remote name is read before stripping, which cuts it out of the message.
                gchar* name = g_dbus_error_get_remote_error(e);
                const std::string remote = name ? name : "";
                g_free(name);
                g_dbus_error_strip_remote_error(e);
                why = e->message ? e->message : why;
                if (remote == "org.freedesktop.DBus.Error.ServiceUnknown" ||
                    remote == "org.freedesktop.DBus.Error.NameHasNoOwner")
                    why = "GeoClue2 is not running on this machine";
                else if (remote == "org.freedesktop.DBus.Error.AccessDenied")
                    why = "GeoClue2 refused this program the location (" + why + ")";
            }
            status = Status::Failed;
            // The step leads the text: a missing service met at GetClient reads "GeoClue2:
            // GeoClue2 is not running on this machine".
            reason = std::string(step) + ": " + why;
        }
        g_error_free(e);
        return true;
    }

    // Passes this object as the callback's data. A null `reply` accepts any reply type; otherwise
    // a reply of another type comes back as an error, so callbacks can unpack it without checking.
    void Call(const char* path, const char* iface, const char* method, GVariant* args,
              const GVariantType* reply, GAsyncReadyCallback done) {
        InContext([&] {
            g_dbus_connection_call(bus, kService, path, iface, method, args, reply, G_DBUS_CALL_FLAGS_NONE,
                                   kCallTimeoutMs, cancel, done, this);
        });
    }

    void Start() {
        // Ends an earlier run first, so that starting twice leaves one connection. Stop keeps a
        // failed state, hence the clearing after it.
        Stop();
        status = Status::Starting;
        reason.clear();
        fix.reset();
        cancel = g_cancellable_new();
        GError* e = nullptr;
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, cancel, &e);
        if (!address) {
            Failed(e, "no system message bus");
            return;
        }
        // A connection of its own: the shared one would outlive a bus that went away.
        InContext([&] {
            // The message bus flag makes GDBus send the Hello greeting, which a bus requires
            // before it routes calls.
            g_dbus_connection_new_for_address(
                address,
                GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                     G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, cancel, OnBus, this);
        });
        g_free(address);
    }

    // Works in any state and repeatedly: what does not exist is skipped, and the handles are
    // cleared at the end.
    void Stop() {
        if (cancel) g_cancellable_cancel(cancel);
        if (bus) {
            if (signal) g_dbus_connection_signal_unsubscribe(bus, signal);
            // Sent with neither callback nor cancellable: the answer is not needed, and the cancel
            // above must not cut this call short.
            if (!client.empty())
                g_dbus_connection_call(bus, kService, client.c_str(), kClientInterface, "Stop", nullptr,
                                       nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr,
                                       nullptr);
            g_object_unref(bus);
        }
        if (cancel) g_object_unref(cancel);
        bus = nullptr;
        cancel = nullptr;
        signal = 0;
        client.clear();
        // A failure outlasts Stop; the next Start clears it.
        if (status != Status::Failed) status = Status::Stopped;
    }

    static void OnBus(GObject*, GAsyncResult* res, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        GError* e = nullptr;
        GDBusConnection* bus = g_dbus_connection_new_for_address_finish(res, &e);
        if (self->Failed(e, "no system message bus")) return;
        self->bus = bus;
        self->Call("/org/freedesktop/GeoClue2/Manager", "org.freedesktop.GeoClue2.Manager", "GetClient",
                   nullptr, G_VARIANT_TYPE("(o)"), OnClient);
    }

    static void OnClient(GObject* src, GAsyncResult* res, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        GError* e = nullptr;
        // The connection comes from `src`, not from `bus`, because a cancelled call reports after
        // Stop has set `bus` to null.
        GVariant* r = g_dbus_connection_call_finish(G_DBUS_CONNECTION(src), res, &e);
        if (self->Failed(e, "GeoClue2")) return;
        const gchar* path = nullptr;
        g_variant_get(r, "(&o)", &path);
        // `path` points into the reply, so it is copied before the reply is released.
        self->client = path;
        g_variant_unref(r);
        // Subscribed before the client is started, so that the first update is not missed. The
        // path filter leaves out signals of other clients.
        self->InContext([&] {
            self->signal = g_dbus_connection_signal_subscribe(
                self->bus, kService, kClientInterface, "LocationUpdated", self->client.c_str(), nullptr,
                G_DBUS_SIGNAL_FLAGS_NONE, OnLocationUpdated, self, nullptr);
        });
        // GeoClue2 wants the desktop id before Start, so each step waits for the reply to the one
        // before.
        self->Call(self->client.c_str(), kProperties, "Set",
                   g_variant_new("(ssv)", kClientInterface, "DesktopId", g_variant_new_string("orvanta")),
                   nullptr, OnDesktopId);
    }

    static void OnDesktopId(GObject* src, GAsyncResult* res, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        GError* e = nullptr;
        GVariant* r = g_dbus_connection_call_finish(G_DBUS_CONNECTION(src), res, &e);
        if (self->Failed(e, "GeoClue2 (desktop id)")) return;
        g_variant_unref(r);
        self->Call(self->client.c_str(), kProperties, "Set",
                   g_variant_new("(ssv)", kClientInterface, "RequestedAccuracyLevel",
                                 g_variant_new_uint32(kCityAccuracy)),
                   nullptr, OnAccuracy);
    }

    static void OnAccuracy(GObject* src, GAsyncResult* res, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        GError* e = nullptr;
        GVariant* r = g_dbus_connection_call_finish(G_DBUS_CONNECTION(src), res, &e);
        if (self->Failed(e, "GeoClue2 (accuracy)")) return;
        g_variant_unref(r);
        self->Call(self->client.c_str(), kClientInterface, "Start", nullptr, nullptr, OnStarted);
    }

    // A good reply leaves the status at Starting; only OnLocation, with a position in hand, makes
    // it Running.
    static void OnStarted(GObject* src, GAsyncResult* res, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        GError* e = nullptr;
        GVariant* r = g_dbus_connection_call_finish(G_DBUS_CONNECTION(src), res, &e);
        if (self->Failed(e, "GeoClue2 (start)")) return;
        g_variant_unref(r);
    }

    static void OnLocationUpdated(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                  GVariant* params, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        // Stop may have dropped the connection, and GLib does not allow unpacking a value of
        // another type. The first path, the old location, is skipped.
        if (!self->bus || !g_variant_is_of_type(params, G_VARIANT_TYPE("(oo)"))) return;
        const gchar* now = nullptr;
        g_variant_get(params, "(&o&o)", nullptr, &now);
        self->Call(now, kProperties, "GetAll", g_variant_new("(s)", "org.freedesktop.GeoClue2.Location"),
                   G_VARIANT_TYPE("(a{sv})"), OnLocation);
    }

    static void OnLocation(GObject* src, GAsyncResult* res, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        GError* e = nullptr;
        GVariant* r = g_dbus_connection_call_finish(G_DBUS_CONNECTION(src), res, &e);
        if (self->Failed(e, "GeoClue2 (location)")) return;
        GVariant* props = g_variant_get_child_value(r, 0);
        double lat = 0, lon = 0;
        // A lookup also fails when the value is not a double.
        const bool ok =
            g_variant_lookup(props, "Latitude", "d", &lat) && g_variant_lookup(props, "Longitude", "d", &lon);
        g_variant_unref(props);
        g_variant_unref(r);
        // A position outside the Earth's ranges is not a position.
        if (!ok || !(lat >= -90 && lat <= 90) || !(lon >= -180 && lon <= 180)) {
            // Latitude 90 passes and 90.5 ends here. So does NaN, because the negated test is true
            // when a comparison with NaN is false.
            self->status = Status::Failed;
            self->reason = "GeoClue2 gave no usable position";
            return;
        }
        self->fix = LocationFix{lat, lon};
        self->status = Status::Running;
    }
};

GeoClueLocationSource::GeoClueLocationSource() : impl_(std::make_unique<Impl>()) {}
// Defaulted here, where Impl is complete, as unique_ptr needs to delete it.
GeoClueLocationSource::~GeoClueLocationSource() = default;
bool GeoClueLocationSource::Built() {
    return true;
}
void GeoClueLocationSource::Start() {
    impl_->Start();
}
void GeoClueLocationSource::Stop() {
    impl_->Stop();
    // Lets cancelled calls report now, since the caller may not poll again after a stop.
    impl_->Pump();
}
LocationSource::Status GeoClueLocationSource::State() const {
    impl_->Pump();
    return impl_->status;
}
std::optional<LocationFix> GeoClueLocationSource::LastFix() const {
    impl_->Pump();
    // The status is read after the pump, which may have changed it; a fix from before a failure is
    // withheld.
    return impl_->status == Status::Running ? impl_->fix : std::nullopt;
}
std::string GeoClueLocationSource::FailureReason() const {
    // Does not pump, so the reason still matches the status State() last returned.
    return impl_->reason;
}

#else

// Here Stop clears a failure too, unlike the GIO variant.
struct GeoClueLocationSource::Impl {
    Status status = Status::Stopped;
};
GeoClueLocationSource::GeoClueLocationSource() : impl_(std::make_unique<Impl>()) {}
GeoClueLocationSource::~GeoClueLocationSource() = default;
bool GeoClueLocationSource::Built() {
    return false;
}
void GeoClueLocationSource::Start() {
    impl_->status = Status::Failed;
}
void GeoClueLocationSource::Stop() {
    impl_->status = Status::Stopped;
}
LocationSource::Status GeoClueLocationSource::State() const {
    return impl_->status;
}
std::optional<LocationFix> GeoClueLocationSource::LastFix() const {
    return std::nullopt;
}
std::string GeoClueLocationSource::FailureReason() const {
    return "this build has no GeoClue2 support";
}

#endif

}  // namespace engine::device
