#include "view/AutoPositionManager.h"

#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "app/base/AppEntry.h"
#include "astro/UtilsAstro.h"
#include "engine/core/Log.h"

void AutoPositionManager::Start() {
    SetData().Forget();
}

engine::Task<> AutoPositionManager::SetData() {
    co_await engine::WaitUntil([] { return AppEntry::PermissionSucceed || !AppEntry::Alive(); });
    if (!AppEntry::Alive()) co_return;
    const auto fix = locationFix ? locationFix() : std::nullopt;
    if (!fix) {
        engine::Log::Debug("No location fix: the stored place stays");
        co_return;
    }
    UtilsAstro::SetLatLon(fix->x, fix->y);
    DataState = true;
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
    int exp = std::stoi(e.substr(ePos + 1)) - 6;  // value = mantissa * 10^exp
    int64_t scale = 1;
    for (; exp > 0; --exp) mantissa *= 10;
    for (; exp < 0 && scale < 1'000'000'000'000LL; ++exp) scale *= 10;
    for (; exp < 0; ++exp) mantissa /= 10;  // far below a second of arc
    Dms r;
    r.d = mantissa / scale;
    const int64_t minutes = (mantissa % scale) * 60;
    r.m = minutes / scale;
    r.s = ((minutes % scale) * 60) / scale;
    return r;
}
std::string Text(float value, const char* positive, const char* negative) {
    const auto p = Split(value);
    if (!p) return "";
    return fmt::format("{}°{}'{}\" {}", p->d, p->m, p->s, value > 0 ? positive : negative);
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
