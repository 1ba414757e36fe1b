#pragma once
// The device's location service. A desktop has no GPS: the player's --lat/--lon options stand in
// for it (a service that answers at once with that place); without them there is no service,
// and asking for a fix says so. Tests install their own source.
//
//   auto* src = engine::device::Location();   // never null
//   src->Start();
//   ... once per frame: src->State() is Starting, then Running or Failed (FailureReason())
//   src->LastFix();  src->Stop();
#include <memory>
#include <optional>
#include <string>

namespace engine::device {

struct LocationFix {
    double latitude = 0;   // degrees, north positive
    double longitude = 0;  // degrees, east positive
};

class LocationSource {
public:
    enum class Status { Stopped, Starting, Running, Failed };
    virtual ~LocationSource() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual Status State() const = 0;
    // The latest fix while running; none before the first one.
    virtual std::optional<LocationFix> LastFix() const = 0;
    // Why the service failed or gives no fix (empty while it works).
    virtual std::string FailureReason() const = 0;
};

// A service that runs at once and reports one place (the command line's).
class FixedLocationSource : public LocationSource {
public:
    explicit FixedLocationSource(LocationFix fix) : fix_(fix) {}
    void Start() override { running_ = true; }
    void Stop() override { running_ = false; }
    Status State() const override { return running_ ? Status::Running : Status::Stopped; }
    std::optional<LocationFix> LastFix() const override {
        return running_ ? std::optional<LocationFix>(fix_) : std::nullopt;
    }
    std::string FailureReason() const override { return {}; }

private:
    LocationFix fix_;
    bool running_ = false;
};

// No location service: fails as soon as it is started, with `reason`.
class NoLocationSource : public LocationSource {
public:
    explicit NoLocationSource(std::string reason) : reason_(std::move(reason)) {}
    void Start() override { started_ = true; }
    void Stop() override { started_ = false; }
    Status State() const override { return started_ ? Status::Failed : Status::Stopped; }
    std::optional<LocationFix> LastFix() const override { return std::nullopt; }
    std::string FailureReason() const override { return reason_; }

private:
    std::string reason_;
    bool started_ = false;
};

// GeoClue2, the desktop's location service, over the system message bus (its address from
// DBUS_SYSTEM_BUS_ADDRESS when set). Start asks the service for a client at city accuracy and
// waits for its first position without blocking: State() is Starting until it comes, then
// Running with it, or Failed with the reason (no bus, no service, refused). Built where the
// system has GIO; otherwise Start fails at once, saying so.
class GeoClueLocationSource : public LocationSource {
public:
    GeoClueLocationSource();
    ~GeoClueLocationSource() override;
    static bool Built();
    void Start() override;
    void Stop() override;
    Status State() const override;
    std::optional<LocationFix> LastFix() const override;
    std::string FailureReason() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Whether the current location service answers with a place: what a desktop host grants the
// location permission on. The first Poll starts the service; Available once it runs with a
// place, Unavailable (with Why()) when it fails or is still starting after `limitSeconds`. The
// service is stopped again once the answer is known.
class LocationCheck {
public:
    enum class Result { Pending, Available, Unavailable };
    explicit LocationCheck(double limitSeconds = 30.0) : limit_(limitSeconds) {}
    // `now` in seconds on any steady clock.
    Result Poll(double now);
    const std::string& Why() const { return why_; }

private:
    double limit_;
    std::optional<double> started_;
    std::string why_;
};

// The process's location service; a NoLocationSource until one is set.
LocationSource* Location();
void SetLocation(std::unique_ptr<LocationSource> source);
// The player's choice for a run: the fixed place when both are given, else GeoClue2 where it is
// built, in a window (headless runs stay reproducible: no service), else none.
void SetLocationFromOptions(std::optional<double> lat, std::optional<double> lon, bool headless = true);

}  // namespace engine::device
