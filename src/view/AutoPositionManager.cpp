/*
 * Sets the observer's place from one reading of the device's location service and formats places
 * as degrees, minutes and seconds. SetData runs as a task that waits for the permission, then for
 * the service, and ends either by applying a fix or in NoFix with a reason. The position panel is
 * reached through optional hooks and gets the place from UtilsAstro, whether or not a fix was
 * applied.
 */
#include "view/AutoPositionManager.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <fmt/format.h>

#include "app/base/AppEntry.h"
#include "astro/UtilsAstro.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/device/Location.h"

void AutoPositionManager::Start() {
    SetData().Forget();
}

namespace {
using Status = engine::device::LocationSource::Status;

double Elapsed(double since) {
    return engine::Time::unscaledTime() - since;
}
}  // namespace

// Changes neither the place nor DataState, so a fix applied earlier keeps the panel's toggle on.
void AutoPositionManager::NoFix(std::string reason) {
    noFixReason = std::move(reason);
    engine::Log::Warning("No location fix ({}): the observer stays at {} {}", noFixReason,
                         GetLatitudeValue(UtilsAstro::Latitude()),
                         GetLongitudeValue(UtilsAstro::Longitude()));
}

engine::Task<> AutoPositionManager::SetData() {
    noFixReason.clear();
    const double asked = engine::Time::unscaledTime();
    bool noticed = false;
    co_await engine::WaitUntil([&] {
        // Shutdown also ends the wait, so the task must check Alive again afterwards before it
        // touches the service.
        if (AppEntry::PermissionSucceed || !AppEntry::Alive()) return true;
        if (!noticed && Elapsed(asked) > kPermissionNoticeSeconds) {
            noticed = true;
            engine::Log::Debug("No location fix yet: the location permission has not been granted");
        }
        return false;
    });
    if (!AppEntry::Alive()) co_return;

    auto* source = engine::device::Location();
    source->Start();
    // Taken only now, so the time the user needs for the permission does not count against the
    // service.
    const double started = engine::Time::unscaledTime();
    co_await engine::WaitUntil([&, this] {
        return source->State() != Status::Starting || !AppEntry::Alive() ||
               Elapsed(started) > serviceWaitSeconds;
    });
    if (!AppEntry::Alive()) {
        source->Stop();
        co_return;
    }
    if (source->State() != Status::Running) {
        // The reason is read before Stop, so it does not depend on what stopping leaves in the
        // source. A failure without a text gets the general one below.
        std::string reason = source->State() == Status::Failed
                                 ? source->FailureReason()
                                 : "the location service did not start within " +
                                       std::to_string(int(serviceWaitSeconds)) + " s";
        if (reason.empty()) reason = "the location service stopped";
        source->Stop();
        NoFix(std::move(reason));
        co_return;
    }
    co_await engine::NextFrame();
    const auto fix = source->LastFix();
    const std::string why = source->FailureReason();
    source->Stop();
    // A running service may still have no position, so the state alone does not prove a fix.
    if (!fix) {
        NoFix(why.empty() ? "the location service has no position yet" : why);
        co_return;
    }
    UtilsAstro::SetLatLon(float(fix->latitude), float(fix->longitude));
    // Set only after the place has been applied; this is the one spot where it becomes true.
    DataState = true;
    engine::Log::Debug("Location fix: {} {}", GetLatitudeValue(UtilsAstro::Latitude()),
                       GetLongitudeValue(UtilsAstro::Longitude()));
}

void AutoPositionManager::OnOpenPanel() {
    if (panel.setToggleState) panel.setToggleState(DataState);
    SetPositionString();
    if (panel.setPointPosition) panel.setPointPosition(UtilsAstro::m_Longitude, UtilsAstro::m_Latitude);
}

void AutoPositionManager::SetPositionString() {
    if (panel.setPositionString)
        panel.setPositionString(GetLongitudeValue(UtilsAstro::m_Longitude),
                                GetLatitudeValue(UtilsAstro::m_Latitude));
}

namespace {
struct Dms {
    int64_t d = 0, m = 0, s = 0;
};
// In exact decimal: |value| read as seven significant digits, so that 39.9f is 39.90000 and
// gives 54 minutes, not 53 and 59.99 seconds.
std::optional<Dms> Split(float value) {
    if (!std::isfinite(value)) return std::nullopt;
    const std::string e = fmt::format("{:.6e}", std::fabs(double(value)));  // d.dddddde±x
    const auto ePos = e.find('e');
    int64_t mantissa = 0;
    for (char c : e.substr(0, ePos))
        if (c >= '0' && c <= '9') mantissa = mantissa * 10 + (c - '0');
    // Traced for 116.38: the text 1.163800e+02 gives mantissa 1163800 and exp -4, so scale is
    // 10000. That leaves 116 degrees and a rest of 3800; 3800 * 60 / 10000 is 22 minutes, and the
    // rest 8000 * 60 / 10000 is 48 seconds.
    int exp = std::stoi(e.substr(ePos + 1)) - 6;  // value = mantissa * 10^exp
    int64_t scale = 1;
    for (; exp > 0; --exp) mantissa *= 10;
    // The cap keeps the scale and the products with 60 below within 64 bits; for tiny values the
    // remaining powers of ten come off the mantissa instead.
    for (; exp < 0 && scale < 1'000'000'000'000LL; ++exp) scale *= 10;
    for (; exp < 0; ++exp) mantissa /= 10;  // far below a second of arc
    Dms r;
    r.d = mantissa / scale;
    const int64_t minutes = (mantissa % scale) * 60;
    r.m = minutes / scale;
    // Seconds are cut off, not rounded, so they never reach 60 and no carry into the minutes is
    // needed.
    r.s = ((minutes % scale) * 60) / scale;
    return r;
}
std::string Text(float value, const char* positive, const char* negative) {
    const auto p = Split(value);
    if (!p) return "";
    // The letter alone carries the sign: -0.5 as a longitude reads 0°30'0" W. Negative zero has
    // its sign bit set but takes the positive letter.
    return fmt::format("{}°{}'{}\" {}", p->d, p->m, p->s,
                       std::signbit(value) && value != 0 ? negative : positive);
}
}  // namespace

std::string AutoPositionManager::ChangeValue(float value) {
    const auto p = Split(value);
    return p ? fmt::format("{}|{}|{}", p->d, p->m, p->s) : "";
}

std::string AutoPositionManager::GetLongitudeValue(float value) {
    return Text(value, "E", "W");
}

std::string AutoPositionManager::GetLatitudeValue(float value) {
    return Text(value, "N", "S");
}

// The list is empty for a value that is not finite, so check its size before taking a part.
std::vector<std::string> AutoPositionManager::LgetValid(float value) {
    const auto p = Split(value);
    if (!p) return {};
    return {std::to_string(p->d), std::to_string(p->m), std::to_string(p->s)};
}

std::optional<double> AutoPositionManager::TimeToValue(const std::string& Degrees, const std::string& Minutes,
                                                       const std::string& Seconds) {
    auto parse = [](const std::string& s) -> std::optional<double> {
        if (s.empty()) return std::nullopt;
        char* end = nullptr;
        const double v = std::strtod(s.c_str(), &end);
        // strtod stops at the first character it cannot use, so the end test turns away texts such
        // as "12x" that begin with a number.
        if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
        return v;
    };
    const auto d = parse(Degrees), m = parse(Minutes), s = parse(Seconds);
    if (!d || !m || !s) return std::nullopt;
    // The parts are added without range or sign rules: 116, 22 and 48 give 116.38, and 75 minutes
    // would count as 1.25 degrees.
    return *d + *m / 60.0 + *s / 3600.0;
}
