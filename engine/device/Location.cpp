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
    if (!s) s = std::make_unique<NoLocationSource>(kNoService);
    return s.get();
}

void SetLocation(std::unique_ptr<LocationSource> source) {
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

}  // namespace engine::device
