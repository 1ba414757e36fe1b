/*
 * Holds the process's one location source and finds out whether it can give a position. The
 * options choose the source; LocationCheck starts it, reads its state at each Poll and stops it
 * once the answer is known.
 */
#include "engine/device/Location.h"

namespace engine::device {
namespace {
std::unique_ptr<LocationSource>& Current() {
    static std::unique_ptr<LocationSource> source;
    return source;
}

constexpr const char* kNoService =
    "this machine has no location service; start the program with --lat and --lon to give the place";
}  // namespace

LocationSource* Location() {
    auto& s = Current();
    // Also restores the default after SetLocation was given null.
    if (!s) s = std::make_unique<NoLocationSource>(kNoService);
    return s.get();
}

void SetLocation(std::unique_ptr<LocationSource> source) {
    // Destroys the former source, so pointers obtained earlier from Location() must not be used
    // afterwards.
    Current() = std::move(source);
}

void SetLocationFromOptions(std::optional<double> lat, std::optional<double> lon, bool headless) {
    if (lat && lon)
        SetLocation(std::make_unique<FixedLocationSource>(LocationFix{*lat, *lon}));
    else if (!headless && GeoClueLocationSource::Built())
        SetLocation(std::make_unique<GeoClueLocationSource>());
    else
        SetLocation(std::make_unique<NoLocationSource>(kNoService));
}

LocationCheck::Result LocationCheck::Poll(double now) {
    using Status = LocationSource::Status;
    LocationSource* source = Location();
    if (!started_) {
        started_ = now;
        why_.clear();
        source->Start();
    }
    Result result = Result::Pending;
    switch (source->State()) {
        case Status::Running:
            result = source->LastFix() ? Result::Available : Result::Pending;
            break;
        case Status::Failed:
            why_ = source->FailureReason();
            result = Result::Unavailable;
            break;
        case Status::Stopped:
            why_ = "the location service stopped";
            result = Result::Unavailable;
            break;
        case Status::Starting:
            break;
    }
    // With a limit of 30 and a start at 100, 130 is still Pending and 130.5 is Unavailable. A
    // running source without a fix times out too.
    if (result == Result::Pending && now - *started_ > limit_) {
        why_ = "the location service did not answer within " + std::to_string(int(limit_)) + " s";
        result = Result::Unavailable;
    }
    if (result != Result::Pending) {
        source->Stop();
        // The next Poll begins a new check.
        started_.reset();
    }
    return result;
}

}  // namespace engine::device
