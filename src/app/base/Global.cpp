#include "app/base/Global.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include <fmt/format.h>

#include "astro/UtilsAstro.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/net/FormEncoding.h"
#include "engine/render/Camera.h"

namespace {

glm::vec4 MixTowardWhite(float r, float g, float b) {
    auto mix = [](float c) { return c + (1.0f - c) * 0.7f; };
    return {mix(r), mix(g), mix(b), 1.0f};
}

int Trunc(double v) {
    return int(v);
}

// Inserts "," between groups of three digits of the integer part.
std::string Group(std::string s) {
    size_t start = (s[0] == '-') ? 1 : 0;
    size_t end = s.find('.');
    if (end == std::string::npos) end = s.size();
    for (long i = long(end) - 3; i > long(start); i -= 3) s.insert(size_t(i), ",");
    return s;
}

}  // namespace

void Global::SetClock(std::function<DateTime()> utcNow) {
    s_clock = std::move(utcNow);
}

DateTime Global::GetUtcNow() {
    return s_clock ? s_clock() : DateTime::UtcNow();
}

DateTime Global::GetNow() {
    return DateTime::UtcToLocal(GetUtcNow());
}

DateTime Global::GetDateTime(DateTime panelLocal, DateTime skyTimeUtc, TimeSpan skyOffset) {
    if (!StarInfoMode) return DateTime::LocalToUtc(panelLocal);
    if (auto t = skyTimeUtc.TryAdd(skyOffset)) return *t;
    return GetNow();
}

glm::vec4 Global::GetColorFromSpectralType(std::string_view s) {
    float r = 1, g = 1, b = 1;
    if (!s.empty()) {
        char c = s[0];
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        switch (c) {
            case 'B':
                r = 0.7f;
                g = 0.9f;
                b = 1.0f;
                break;
            case 'F':
                r = 1.0f;
                g = 1.0f;
                b = 0.9f;
                break;
            case 'G':
                r = 1.0f;
                g = 235.0f / 255.0f;
                b = 4.0f / 255.0f;
                break;
            case 'K':
                r = 1.0f;
                g = 0.8f;
                b = 0.4f;
                break;
            case 'M':
                r = 1.0f;
                g = 0.4f;
                b = 0.4f;
                break;
            case 'O':
                r = 0.6f;
                g = 0.8f;
                b = 1.0f;
                break;
            default:
                break;  // A, C..N and anything else: white
        }
    }
    return MixTowardWhite(r, g, b);
}

glm::vec4 Global::BVToColor(float bv) {
    // B-V to temperature (Ballesteros 2012), then the black-body colour (T. Helland's fit), so that
    // hot stars are bluish, the Sun white and cool giants orange-red.
    const double c = std::fmin(2.0, std::fmax(-0.4, double(bv)));
    const double t =
        4600.0 * (1.0 / (0.92 * c + 1.7) + 1.0 / (0.92 * c + 0.62)) / 100.0;  // hundreds of kelvin
    const double r = t <= 66 ? 255.0 : 329.698727446 * std::pow(t - 60, -0.1332047592);
    const double g = t <= 66 ? 99.4708025861 * std::log(t) - 161.1195681661
                             : 288.1221695283 * std::pow(t - 60, -0.0755148492);
    const double b = t >= 66 ? 255.0 : t <= 19 ? 0.0 : 138.5177312231 * std::log(t - 10) - 305.0447927307;
    auto unit = [](double v) { return float(std::fmin(255.0, std::fmax(0.0, v)) / 255.0); };
    return MixTowardWhite(unit(r), unit(g), unit(b));
}

bool Global::StringContainsNumber(std::string_view input) {
    for (char c : input)
        if (c >= '0' && c <= '9') return true;
    return false;
}

std::string Global::UppercaseFirstLetter(std::string_view input) {
    std::string s(input);
    // Only ASCII letters have a one-byte upper case; other first characters are left as they are.
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = char(s[0] - 'a' + 'A');
    return s;
}

std::string Global::FormatNumber(double value, std::string_view pattern) {
    if (!pattern.empty() &&
        (pattern[0] == 'F' || pattern[0] == 'f' || pattern[0] == 'N' || pattern[0] == 'n')) {
        int digits = 2;
        if (pattern.size() > 1) digits = std::atoi(std::string(pattern.substr(1)).c_str());
        std::string s = fmt::format("{:.{}f}", value, digits);
        return (pattern[0] == 'N' || pattern[0] == 'n') ? Group(std::move(s)) : s;
    }
    // Custom pattern of '0' (digit always written) and '#' (digit written when not a trailing zero).
    const size_t dot = pattern.find('.');
    const std::string_view intPart = pattern.substr(0, dot);
    const std::string_view fracPart =
        dot == std::string_view::npos ? std::string_view() : pattern.substr(dot + 1);
    int intZeros = 0, fracZeros = 0, fracAll = 0;
    for (char c : intPart) intZeros += c == '0';
    for (char c : fracPart) {
        fracZeros += c == '0';
        fracAll += c == '0' || c == '#';
    }
    std::string s = fmt::format("{:.{}f}", value, fracAll);
    if (fracAll > fracZeros) {
        size_t keep = s.size() - size_t(fracAll - fracZeros);
        while (s.size() > keep && s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    const bool neg = s[0] == '-';
    std::string digits = neg ? s.substr(1) : s;
    size_t intLen = digits.find('.');
    if (intLen == std::string::npos) intLen = digits.size();
    if (intZeros == 0 && intLen == 1 && digits[0] == '0' && digits.size() > 1) digits.erase(0, 1);
    while (int(intLen) < intZeros) {
        digits.insert(0, "0");
        ++intLen;
    }
    return neg ? "-" + digits : digits;
}

std::string Global::FloatToAngleString(float v, bool hasAddSign, std::string_view fmtPattern) {
    const float a = std::fabs(v);
    const int d = int(a);
    const float fracMin = (a - float(d)) * 60.0f;
    const int m = int(fracMin);
    const float s = (fracMin - float(m)) * 60.0f;
    std::string text = fmt::format("{}° {}' {}\"", d, m, FormatNumber(s, fmtPattern));
    if (v < 0) return "-" + text;
    if (hasAddSign && v > 0) return "+" + text;
    return text;
}

namespace {
std::string DecText(float dec) {
    return Global::FloatToAngleString(dec, true, "0.00");
}
void RaParts(float ra, int& h, int& m, int& s) {
    h = int(ra);
    const float fracMin = (ra - float(h)) * 60.0f;
    m = int(fracMin);
    s = int((fracMin - float(m)) * 60.0f);
}
}  // namespace

std::string Global::RaDecToString(float ra, float dec) {
    int h, m, s;
    RaParts(ra, h, m, s);
    return fmt::format("{}h {}m {}s    ", h, m, s) + DecText(dec);
}

std::string Global::RaDecToString2(float ra, float dec) {
    int h, m, s;
    RaParts(ra, h, m, s);
    return fmt::format("RA: {}h {}m {}s\n{:22}DEC:", h, m, s, "") + DecText(dec);
}

std::string Global::getHourAngle(double ha) {
    const double x = ha / 15.0;
    const int h = Trunc(x);
    const int m = Trunc((x - h) * 60.0);
    const double s = ((x - h) * 60.0 - m) * 60.0;
    return fmt::format("{}h {}m {}s", h, m, FormatNumber(s, "0.0"));
}

AzAltHa Global::GetAzAltHa(double lon, double lat, double ra, double dec, DateTime timeUtc) {
    static const DateTime kJ2000 = DateTime::Make(2000, 1, 1, 12);
    const double days = (timeUtc - kJ2000).TotalDays();
    const double T = days / 36525.0;
    double theta = 280.46063232421875 + 360.98565673828125 * days + 0.0003879329888150096 * T * T -
                   T * T * T / 38710000.0 + lon;
    // Bring into (0, 360] from above or [0, 360) from below; each subtraction of 360 is exact.
    if (theta > 0) {
        if (theta > 360.0) {
            theta = std::fmod(theta, 360.0);
            if (theta == 0) theta = 360.0;
        }
    } else if (theta < 0) {
        theta = std::fmod(theta, 360.0);
        if (theta < 0) theta += 360.0;
    }
    double H = theta - 15.0 * ra;
    if (H < 0) H += 360.0;
    constexpr double kDeg2Rad = 0.01745329238474369;
    constexpr double kRad2Deg = 57.295780181884766;
    const double phi = lat * kDeg2Rad, delta = dec * kDeg2Rad, h = H * kDeg2Rad;
    const double alt =
        std::asin(std::sin(phi) * std::sin(delta) + std::cos(phi) * std::cos(delta) * std::cos(h));
    // Rounding can carry the cosine a hair past +-1 on the meridian; keep it a number.
    const double c = (std::sin(delta) - std::sin(phi) * std::sin(alt)) / (std::cos(phi) * std::cos(alt));
    const double A = std::acos(std::fmax(-1.0, std::fmin(1.0, c)));
    const double az = std::sin(h) > 0 ? 360.0 - A * kRad2Deg : A * kRad2Deg;
    return AzAltHa{float(az), float(alt * kRad2Deg), float(H)};
}

std::string Global::DayKey(DateTime local) {
    return fmt::format("{}|{}|{}", local.Year(), local.Month(), local.Day());
}

glm::quat Global::RotationFromForwardAndUp(glm::vec3 forward, glm::vec3 up) {
    const glm::mat3 m(glm::cross(up, forward), up, forward);  // columns
    return glm::quat_cast(m);
}

void Global::Convert2J2000(double ra, double dec, double& outRa, double& outDec) {
    constexpr double k = 0.9999914168377778;
    outRa = ra + std::cos(ra) * std::sin(dec) * (1.62557e-3 + (0.31919e-5 + 0.13843e-5 * k) * k);
    outDec = dec + std::sin(dec) * (0.31919e-5 + 2 * 0.13843e-5 * k) * k;
}

std::string Global::WithQuery(std::string_view url,
                              std::initializer_list<std::pair<std::string_view, std::string_view>> fields) {
    std::string out(url);
    char join = out.find('?') == std::string::npos ? '?' : '&';
    for (const auto& [name, value] : fields) {
        out += join;
        out += name;
        out += '=';
        out += engine::FormEscape(value);
        join = '&';
    }
    return out;
}

std::string Global::GetDeviceCode() {
    // An app-specific identifier derived from the machine id, so the raw machine id never leaves it.
    static const std::string code = [] {
        std::string id;
        for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
            std::ifstream f(path);
            if (f && std::getline(f, id) && !id.empty()) break;
        }
        if (id.empty()) id = "orvanta-unknown-machine";
        auto fnv = [&](uint64_t h) {
            for (unsigned char c : "orvanta:" + id) {
                h ^= c;
                h *= 1099511628211ULL;
            }
            return h;
        };
        return fmt::format("{:016x}{:016x}", fnv(14695981039346656037ULL), fnv(0x9E3779B97F4A7C15ULL));
    }();
    return code;
}

namespace {
// The stored place, or the default place when either half is not finite or off the globe (a
// damaged file): such values must reach neither an int conversion nor the server.
std::pair<float, float> StoredPlace() {
    constexpr float kLat = 39.9f, kLon = 116.38f;
    const float lat = engine::Prefs::GetFloat("latitude", kLat);
    const float lon = engine::Prefs::GetFloat("longitude", kLon);
    if (std::isfinite(lat) && std::isfinite(lon) && std::fabs(lat) <= 90 && std::fabs(lon) <= 180)
        return {lat, lon};
    static std::string reported;  // once per damaged place, not per read
    std::string line = fmt::format(
        "The place stored in {} (latitude {}, longitude {}) is out of range; the default place is used",
        engine::Prefs::kFileName, lat, lon);
    if (line != reported) {
        engine::Log::Warning(line);
        reported = std::move(line);
    }
    return {kLat, kLon};
}
}  // namespace

int Global::GetLat() {
    return int(StoredPlace().first);
}
int Global::GetLon() {
    return int(StoredPlace().second);
}

bool Global::FirstFlagPerDay() {
    const std::string key = DayKey(GetNow());
    if (engine::Prefs::GetString(key, "0") == "0") {
        engine::Prefs::SetString(key, "1");
        return false;
    }
    return true;
}

std::string Global::GetUID() {
    using engine::Prefs;
    if (Prefs::HasKey("uid")) return std::to_string(Prefs::GetInt("uid"));
    if (Prefs::HasKey("tempUid")) return std::to_string(Prefs::GetInt("tempUid"));
    return "0";
}

DateTime Global::GetDateTime() {
    const DateTime panel = PanelTime ? PanelTime() : GetNow();
    return GetDateTime(panel, UtilsAstro::_Time, UtilsAstro::_TimeOffset);
}

namespace {
engine::Ref<engine::Transform> s_cameraRoot;
}  // namespace

engine::Transform* Global::GetCameraRoot() {
    if (!s_cameraRoot) {
        if (engine::GameObject* go = engine::GameObject::Find("CameraRoot")) s_cameraRoot = go->transform();
    }
    return s_cameraRoot.get();
}

engine::Camera* Global::GetCamera() {
    static engine::Ref<engine::Camera> s_camera;
    if (!s_camera) s_camera = engine::Camera::main();
    return s_camera.get();
}
