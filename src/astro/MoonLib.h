#pragma once
// The Moon for a place and a time: illumination, phase, rise, set and whether it is up.
// A small place-and-time object in the manner of the usual Moon libraries; times are UTC.
#include <optional>

#include "astro/DateTime.h"

struct MoonIllumination {
    double fraction = 0;  // illuminated fraction of the disc, 0..1
    double phase =
        0;  // fraction of the synodic cycle: 0 new, 0.25 first quarter, 0.5 full, 0.75 last quarter
    double angle = 0;  // position angle of the bright limb's midpoint, radians, from north through east
};

// The eight phase names, in this order (phase value split into eighths centred on the four
// principal phases).
enum class MoonPhase : int {
    NewMoon = 0,
    WaxingCrescent = 1,
    FirstQuarter = 2,
    WaxingGibbous = 3,
    FullMoon = 4,
    WaningGibbous = 5,
    LastQuarter = 6,
    WaningCrescent = 7,
};

class MoonCoordinate {
public:
    MoonCoordinate() = default;
    // Degrees, north and east positive; utc the moment.
    MoonCoordinate(double latitude, double longitude, DateTime utc);

    void SetDate(DateTime utc) { utc_ = utc; }
    DateTime Date() const { return utc_; }
    void SetPlace(double latitude, double longitude) {
        lat_ = latitude;
        lon_ = longitude;
    }
    double Latitude() const { return lat_; }
    double Longitude() const { return lon_; }

    MoonIllumination GetMoonIllumination() const;
    MoonPhase GetMoonPhase() const;
    // The Moon's upper limb crossing the standard horizon (refraction and the Moon's parallax
    // and semi-diameter allowed for) during the local calendar day (machine zone) of the date;
    // nothing when it does not rise (set) that day.
    std::optional<DateTime> MoonRise() const;
    std::optional<DateTime> MoonSet() const;
    // Upper limb above the standard horizon at the date.
    bool IsMoonUp() const;

private:
    double lat_ = 0, lon_ = 0;
    DateTime utc_{};
};
