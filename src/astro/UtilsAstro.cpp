/*
 * Holds the sky's current time and place as static state and derives from them the sky's rotation,
 * coordinate conversions, Moon data and rise and set times. Init must come first: it loads the
 * place, then freezes a start frame against which later rotations are measured. Step moves the
 * time and refreshes the rotation, while SetLatLon changes the place and leaves the start frame
 * alone. Fixed directions get their rise and set from a closed formula, whereas planets, the Sun
 * and the Moon are sampled through the day because they move among the stars.
 */
#include "astro/UtilsAstro.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include "astro/CelestialCoordinates.h"
#include "astro/SkyFrame.h"
#include "log/LogSink.h"

float UtilsAstro::Radius = 0;
DateTime UtilsAstro::_Time{};
TimeSpan UtilsAstro::_TimeOffset{};
glm::quat UtilsAstro::EarchQuaternion{1, 0, 0, 0};
DateTime UtilsAstro::m_StartTime{};
float UtilsAstro::m_Latitude = 0;
float UtilsAstro::m_Longitude = 0;
glm::vec3 UtilsAstro::m_InitEarthAxis{};
glm::vec3 UtilsAstro::m_InitEarthForward{};
glm::quat UtilsAstro::m_OffsetQuaternion{1, 0, 0, 0};
glm::vec3 UtilsAstro::EarthAxis{};
glm::vec3 UtilsAstro::EarthForward{};
MoonCoordinate UtilsAstro::m_coordinate;
MoonPhaseInfo UtilsAstro::MoonPhaseData;

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;
// Altitude of a star's or planet's centre at rise and set (refraction 34′), degrees.
constexpr double kStarHorizon = -34.0 / 60.0;
constexpr double kSunHorizon = -50.0 / 60.0;  // refraction plus the Sun's semi-diameter
constexpr double kMoonRadiusKm = 1737.4;
constexpr double kAuKm = 149597870.7;
// Sidereal turn of the sky, degrees per hour of time.
constexpr double kSiderealDegPerHour = 360.98564736629 / 24.0;

// Each hook may be empty, so it is tested before every call.
AstroHooks g_hooks;
// Place of the start frame. InitAxis copies it from the current place and SetLatLon does not touch
// it, so the two differ after a move.
float g_startLat = 0, g_startLon = 0;
glm::dmat3 g_startMatrixT(1.0);  // transpose of the start frame's scene matrix

const char* const kPhaseNames[8] = {"新月", "上弦月初", "上弦月", "盈凸月初",
                                    "满月", "亏凸月初", "下弦月", "下弦月初"};

// A vector of almost no length becomes zero instead of NaN.
glm::vec3 Unit(glm::vec3 v) {
    const float len = glm::length(v);
    return len > 0.00001f ? v / len : glm::vec3(0);
}

// Scene matrix of J2000 directions for a moment and place.
glm::dmat3 SceneMatrix(DateTime utc, double lat, double lon) {
    return CelestialCoordinates::J2000ToHorizonMatrix(lon, lat, utc);
}

std::string LocalText(DateTime utc) {
    return DateTime::UtcToLocal(utc).ToString("MM-dd HH:mm");
}

// Hour angle and declination (degrees) of a scene direction for the place's true pole.
void HourAngleDec(glm::vec3 p, double latDeg, double& haDeg, double& decDeg) {
    // Tilts the scene axes (x east, y up, z north) by the latitude onto the equator and pole. At
    // latitude 0 the zenith (0, 1, 0) gives xm = 1, ym = 0, zp = 0, so hour angle and declination
    // are both 0. Hour angle grows westward, hence −ym.
    const glm::dvec3 u = glm::normalize(glm::dvec3(p));
    const double phi = latDeg * kDeg;
    const double xm = std::cos(phi) * u.y - std::sin(phi) * u.z;  // toward the meridian's equator point
    const double ym = u.x;                                        // toward the east point
    const double zp = std::sin(phi) * u.y + std::cos(phi) * u.z;  // toward the pole
    haDeg = std::atan2(-ym, xm) / kDeg;
    decDeg = std::asin(std::clamp(zp, -1.0, 1.0)) / kDeg;
}

// Turn of the sky (degrees, (0, 360]) until a fixed direction next rises and sets over the
// standard horizon; nothing for one that stays up or down.
bool RiseSetTurn(glm::vec3 p, double latDeg, double& riseTurn, double& setTurn) {
    double H, dec;
    HourAngleDec(p, latDeg, H, dec);
    const double phi = latDeg * kDeg, d = dec * kDeg;
    const double den = std::cos(phi) * std::cos(d);
    if (std::fabs(den) < 1e-12) return false;  // pole or observer at a pole: never crosses
    // Cosine of the hour angle at which the direction stands on the horizon. At or below −1 it
    // never sets, at or above 1 it never rises. Latitude 0 and declination 0 give about −0.0099,
    // so H0 is about 90.57°: a body now on the meridian sets after 90.57° of turn and rises after
    // 269.43°.
    const double c = (std::sin(kStarHorizon * kDeg) - std::sin(phi) * std::sin(d)) / den;
    if (c <= -1 || c >= 1) return false;
    const double H0 = std::acos(c) / kDeg;
    auto turn = [&](double target) {
        double t = std::fmod(target - H, 360.0);
        // A turn of exactly 0 becomes 360, so a body on the horizon now gets its next crossing and
        // not the present one.
        if (t <= 0) t += 360.0;
        return t;
    };
    setTurn = turn(H0);
    riseTurn = turn(-H0);
    return true;
}

// The Moon's semi-diameter depends on its distance: at 384400 km it is about 0.26°, which puts the
// limit near −0.83°. Without a positive distance the Moon falls back to the star limit, and min
// keeps the argument of asin in its domain.
double BodyHorizon(PlanetName name, double distanceAu) {
    if (name == PlanetName::SUN) return kSunHorizon;
    if (name == PlanetName::MOON && distanceAu > 0)
        return kStarHorizon - std::asin(std::min(1.0, kMoonRadiusKm / (distanceAu * kAuKm))) / kDeg;
    return kStarHorizon;
}

}  // namespace

// ---- life cycle ----

void UtilsAstro::SetHooks(AstroHooks hooks) {
    g_hooks = std::move(hooks);
}
const AstroHooks& UtilsAstro::Hooks() {
    return g_hooks;
}

// The order is fixed: InitAxis reads the place that InitLatLon sets, the Moon object needs both
// place and _Time, and GetMoonPhase reads that object.
void UtilsAstro::Init(float sphereRadius, DateTime utcNow) {
    Radius = sphereRadius;
    InitLatLon();
    InitAxis(utcNow);
    m_coordinate = MoonCoordinate(m_Latitude, m_Longitude, _Time);
    MoonPhaseData = GetMoonPhase();
}

void UtilsAstro::InitLatLon() {
    // The default stands in both when no load hook is set and when the hook has no value for the
    // key.
    auto load = [](const char* key, float def) {
        if (g_hooks.LoadFloat)
            if (auto v = g_hooks.LoadFloat(key)) return *v;
        return def;
    };
    float lat = load("latitude", 39.9f), lon = load("longitude", 116.38f);
    // A damaged stored place (not finite, off the globe) gives the default place, said once.
    if (!(std::fabs(lat) <= 90 && std::fabs(lon) <= 180)) {
        // The test is written as a negated "in range" because comparisons with NaN are false, so
        // NaN lands here too.
        LogSink::Warning("The stored place (latitude " + std::to_string(lat) + ", longitude " +
                         std::to_string(lon) + ") is out of range; the default place is used");
        lat = 39.9f;
        lon = 116.38f;
    }
    m_Latitude = lat;
    m_Longitude = lon;
    if (g_hooks.PlaceChanged) g_hooks.PlaceChanged(m_Latitude, m_Longitude);
}

// Freezes the present time and place as the start frame. _Time and the start place must be set
// before SetEarthAxis, which reads them; the rotations then begin as exact identities, free of
// rounding.
void UtilsAstro::InitAxis(DateTime utcNow) {
    _Time = utcNow;
    _TimeOffset = {};
    m_StartTime = _Time;
    g_startLat = m_Latitude;
    g_startLon = m_Longitude;
    g_startMatrixT = glm::transpose(SceneMatrix(m_StartTime, g_startLat, g_startLon));
    SetEarthAxis();
    m_InitEarthAxis = EarthAxis;
    m_InitEarthForward = EarthForward;
    m_OffsetQuaternion = glm::quat(1, 0, 0, 0);
    EarchQuaternion = glm::quat(1, 0, 0, 0);
}

// EarthAxis and EarthForward are the scene images of the J2000 pole and of right ascension 0. They
// are renewed here, from InitAxis and SetLatLon, and not by Step. The offset rotation uses the
// same time on both sides, so it holds only the effect of the change of place.
void UtilsAstro::SetEarthAxis() {
    const glm::dmat3 m = SceneMatrix(_Time, m_Latitude, m_Longitude);
    EarthAxis = Unit(glm::vec3(m * glm::dvec3(0, 0, 1)));
    EarthForward = Unit(glm::vec3(m * glm::dvec3(1, 0, 0)));
    m_OffsetQuaternion = SkyRotation(_Time, g_startLat, g_startLon, _Time, m_Latitude, m_Longitude);
}

// A place that is not finite is refused before any state changes. Otherwise the new place is
// stored first, since the axes below are computed from it, and the rotation is rebuilt at once so
// the sky does not wait for the next Step.
void UtilsAstro::SetLatLon(float lat, float lon) {
    if (!std::isfinite(lat) || !std::isfinite(lon)) {
        LogSink::Warning("SetLatLon ignored a place that is not a number");
        return;
    }
    m_Latitude = std::clamp(lat, -90.0f, 90.0f);
    m_Longitude = lon;
    if (g_hooks.PlaceChanged) g_hooks.PlaceChanged(m_Latitude, m_Longitude);
    if (g_hooks.SaveFloat) {
        g_hooks.SaveFloat("latitude", m_Latitude);
        g_hooks.SaveFloat("longitude", m_Longitude);
    }
    m_coordinate.SetPlace(m_Latitude, m_Longitude);
    SetEarthAxis();
    EarchQuaternion = SkyRotation(m_StartTime, g_startLat, g_startLon, SkyTime(), m_Latitude, m_Longitude);
}

// A time-travel moment is given in local time and replaces the clock altogether; without one the
// clock's UTC passes through.
DateTime UtilsAstro::SkyBaseTime(DateTime utcNow, std::optional<DateTime> timeTravelLocal) {
    return timeTravelLocal ? DateTime::LocalToUtc(*timeTravelLocal) : utcNow;
}

// If the offset would leave the range of DateTime, it is dropped and the base time is used.
DateTime UtilsAstro::SkyTime() {
    return _Time.TryAdd(_TimeOffset).value_or(_Time);
}

void UtilsAstro::Step(DateTime utcNow, std::optional<DateTime> timeTravelLocal) {
    UpdateAxis(utcNow, timeTravelLocal);
}

void UtilsAstro::UpdateAxis(DateTime utcNow, std::optional<DateTime> timeTravelLocal) {
    _Time = SkyBaseTime(utcNow, timeTravelLocal);
    const glm::dmat3 now = SceneMatrix(SkyTime(), m_Latitude, m_Longitude);
    // Read right to left: start scene to J2000, then J2000 to the present scene. The transpose
    // serves as the inverse because the matrix is orthonormal, and keeping it from InitAxis leaves
    // one matrix to compute per step.
    EarchQuaternion = glm::normalize(glm::quat(glm::quat_cast(now * g_startMatrixT)));
}

glm::quat UtilsAstro::SkyRotation(DateTime startUtc, double startLat, double startLon, DateTime utc,
                                  double lat, double lon) {
    // Both maps are reflections (the scene is left-handed); their product is a proper rotation.
    const glm::dmat3 now = SceneMatrix(utc, lat, lon);
    const glm::dmat3 start = SceneMatrix(startUtc, startLat, startLon);
    return glm::normalize(glm::quat(glm::quat_cast(now * glm::transpose(start))));
}

// ---- Moon ----

MoonPhaseInfo UtilsAstro::GetMoonPhase() {
    // Answers for the date m_coordinate holds at the time of the call, which need not be _Time.
    // The mask keeps the index inside the table of eight names.
    MoonPhaseInfo info;
    info.phase = m_coordinate.GetMoonIllumination().phase;
    info.name = kPhaseNames[static_cast<int>(m_coordinate.GetMoonPhase()) & 7];
    info.rise = m_coordinate.MoonRise();
    info.set = m_coordinate.MoonSet();
    info.motion = m_coordinate.IsMoonUp() ? "正在上升" : "正在下降";
    return info;
}

// Leaves date set in the shared m_coordinate, so a GetMoonPhase call after this one also answers
// for it.
MoonIllumination UtilsAstro::GetMoonIllum(DateTime date) {
    m_coordinate.SetDate(date);
    return m_coordinate.GetMoonIllumination();
}

// ---- conversions ----

glm::vec2 UtilsAstro::RaDec2AltAz(float ra, float dec, TimeSpan span) {
    const DateTime t = _Time.TryAdd(span).value_or(_Time);
    return CelestialCoordinates::CalculateHorizontalCoordinatesStar(m_Longitude, m_Latitude, ra, dec, t);
}

glm::vec3 UtilsAstro::AltAz2Position(float alt, float az) {
    if (!std::isfinite(alt) || !std::isfinite(az)) {
        LogSink::Warning("AltAz2Position received invalid parameters: alt=" + std::to_string(alt) +
                         ", az=" + std::to_string(az));
        // Input that is not finite gives a point due north on the horizon, so callers still get a
        // usable position.
        return {0, 0, Radius};
    }
    const double h = std::clamp(double(alt), -90.0, 90.0) * kDeg;
    // fmod keeps the sign, so −90 stays −90 and is lifted to 270, which puts the point at x =
    // −Radius, due west.
    double a = std::fmod(double(az), 360.0);
    if (a < 0) a += 360.0;
    a *= kDeg;
    return {float(Radius * std::cos(h) * std::sin(a)), float(Radius * std::sin(h)),
            float(Radius * std::cos(h) * std::cos(a))};
}

// Inverse of AltAz2Position for any radius, as only ratios are used. The zero vector gives
// altitude 0 and azimuth 0 without dividing by its length.
glm::vec2 UtilsAstro::Position2AltAz(glm::vec3 p) {
    double az = std::atan2(double(p.x), double(p.z)) / kDeg;
    if (az < 0) az += 360.0;
    const double len = glm::length(glm::dvec3(p));
    const double alt = len > 0 ? std::asin(std::clamp(double(p.y) / len, -1.0, 1.0)) / kDeg : 0.0;
    return {float(alt), float(az)};
}

// Returns hours and degrees. It goes through a point on the sphere, so Radius must already be set:
// with radius 0 every direction collapses to the zero vector.
glm::vec2 UtilsAstro::AltAz2Radec(float alt, float az) {
    return GetRaDec(AltAz2Position(alt, az));
}

// N is the direction of right ascension 0 and, because the scene is left-handed, E points to 18h
// and not 6h. Hence the −90: for 0h the angle is atan2(1, 0) = 90°, giving 0; for 6h it is
// atan2(0, −1) = 180°, giving 90° or 6h; for 18h it is 0, giving −90°, wrapped to 270°.
glm::vec2 UtilsAstro::GetRaDec(glm::vec3 p) {
    const glm::vec3 A = Unit(EarthAxis);
    const glm::vec3 E = Unit(glm::cross(A, EarthForward));
    const glm::vec3 N = Unit(glm::cross(E, A));
    const glm::vec3 P = Unit(p);
    const double dec = std::asin(std::clamp(double(glm::dot(P, A)), -1.0, 1.0)) / kDeg;
    double ra = std::atan2(double(glm::dot(P, N)), double(glm::dot(P, E))) / kDeg - 90.0;
    if (ra < 0) ra += 360.0;
    return {float(ra / 15.0), float(dec)};
}

// Components along right ascension 6h, the pole and right ascension 0h, in that order. The cross
// product is taken the other way round from GetRaDec, so W points to 6h. The length of p is kept.
glm::vec3 UtilsAstro::WorldToCelestialCoordinate(glm::vec3 p) {
    const glm::vec3 A = Unit(EarthAxis), F = Unit(EarthForward);
    const glm::vec3 W = Unit(glm::cross(F, A));
    return {glm::dot(W, p), glm::dot(A, p), glm::dot(F, p)};
}

// Result in degrees; Dm = 2 and Do = 1 give 2·atan(1) = 90.
float UtilsAstro::FieldOfView(float Dm, float Do) {
    return float(2.0 * std::atan(double(Dm) / (2.0 * double(Do))) * 180.0 / 3.141592653589793);
}

glm::vec3 UtilsAstro::DeCasteljauAlgorithm(std::vector<glm::vec3> pts, float t) {
    if (pts.empty()) return glm::vec3(0);
    while (pts.size() > 1) {
        // Overwriting in place works because pts[i + 1] still holds the previous pass's value when
        // pts[i] is formed. Values 0, 0, 4 at t = 0.5 become 0, 2 and then 1. pts is a copy, so
        // the caller's points stay as they were.
        for (size_t i = 0; i + 1 < pts.size(); ++i) pts[i] = (1 - t) * pts[i] + t * pts[i + 1];
        pts.pop_back();
    }
    return pts[0];
}

// ---- rise, set, visibility ----

std::pair<int, int> UtilsAstro::GetIntersectionPoint(glm::vec3 p) {
    double rise, set;
    if (!RiseSetTurn(p, m_Latitude, rise, set)) return {-1, -1};
    // Whole degrees of turn; 359.7 rounds to 360 and is folded to 0. The pair −1, −1 marks a
    // direction that never crosses the horizon.
    return {int(std::lround(rise)) % 360, int(std::lround(set)) % 360};
}

// Turns become hours at about 15.04° per hour, so 90.57° is roughly 6.02 hours ahead. When the
// result is false both outputs are left untouched.
bool UtilsAstro::NextRiseSet(glm::vec3 p, DateTime& riseUtc, DateTime& setUtc) {
    double rise, set;
    if (!RiseSetTurn(p, m_Latitude, rise, set)) return false;
    const DateTime now = SkyTime();
    auto at = [&](double turn) {
        return now.TryAdd(TimeSpan::FromHours(turn / kSiderealDegPerHour)).value_or(now);
    };
    riseUtc = at(rise);
    setUtc = at(set);
    return true;
}

std::pair<std::string, std::string> UtilsAstro::GetIntersectionTime(glm::vec3 p) {
    const bool up = Position2AltAz(p).x > kStarHorizon;
    std::pair<std::string, std::string> r;
    r.first = up ? "当前可见" : "当前不可见";
    DateTime rise, set;
    if (!NextRiseSet(p, rise, set)) {
        r.second = up ? "全天可见" : "全天不可见";
        return r;
    }
    const std::string risePart = "升起：" + LocalText(rise) + "   ";
    const std::string setPart = "落下：" + LocalText(set) + "   ";
    // The event that comes next goes first: a body that is up sets before it rises again.
    r.second = up ? setPart + risePart : risePart + setPart;
    return r;
}

bool UtilsAstro::IsVisible(DateTime time, PlanetName planetName) {
    PlanetPosData pd;
    const glm::vec3 h = CelestialCoordinates::CalculateHorizontalCoordinatesPlanets(m_Longitude, m_Latitude,
                                                                                    planetName, time, pd);
    // pd is filled by the call above, and its distance matters here because the Moon's limit
    // depends on it.
    return pd.alt > BodyHorizon(planetName, pd.distance) && std::isfinite(h.x);
}

std::vector<UtilsAstro::VisibleChange> UtilsAstro::CheckVisibilityChanges(DateTime currentTime,
                                                                          PlanetName planetName) {
    // Ten-minute steps over the next 24 hours, each change narrowed to a second: a rise and a set
    // less than an hour apart are both found.
    std::vector<VisibleChange> changes;
    const TimeSpan step = TimeSpan::FromMinutes(10);
    bool prev = IsVisible(currentTime, planetName);
    DateTime t0 = currentTime;
    for (int k = 1; k <= 144; ++k) {
        const auto t1 = currentTime.TryAdd(TimeSpan{step.Ticks * k});
        // At the end of the DateTime range the search stops and returns the changes found so far.
        if (!t1) break;
        const bool v = IsVisible(*t1, planetName);
        if (v != prev) {
            DateTime lo = t0, hi = *t1;
            // Keeps lo in the old state and hi in the new one. Ten halvings bring 600 s down to
            // about 0.6 s, and hi is reported, so the body already has its new state at that time.
            while ((hi - lo) > TimeSpan::FromSeconds(1)) {
                const DateTime mid{lo.Ticks + (hi.Ticks - lo.Ticks) / 2};
                (IsVisible(mid, planetName) == prev ? lo : hi) = mid;
            }
            changes.push_back({hi, v});
            prev = v;
        }
        t0 = *t1;
    }
    return changes;
}

namespace {
// List rows ask for the same bodies every frame: the day's changes are searched once a minute
// per body and place (the search takes milliseconds).
struct ChangesEntry {
    // Name, place and minute form the key. Exact float comparison is enough, as the place is a
    // plain copy of the current one.
    PlanetName name;
    float lat, lon;
    int64_t minute;
    std::vector<UtilsAstro::VisibleChange> changes;
};
std::vector<ChangesEntry> g_changesCache;
}  // namespace

std::pair<std::string, std::string> UtilsAstro::GetPlantsIntersectionTime(PlanetName planetName) {
    const bool up = IsVisible(_Time, planetName);
    const int64_t minute = _Time.Ticks / TimeSpan::TicksPerMinute;
    auto it = std::find_if(g_changesCache.begin(), g_changesCache.end(), [&](const ChangesEntry& e) {
        return e.name == planetName && e.lat == m_Latitude && e.lon == m_Longitude && e.minute == minute;
    });
    if (it == g_changesCache.end()) {
        if (g_changesCache.size() >= 32) g_changesCache.erase(g_changesCache.begin());
        // The search starts at the beginning of the minute, not at _Time, so the stored result
        // does not depend on which moment of the minute asked first.
        g_changesCache.push_back(
            {planetName, m_Latitude, m_Longitude, minute,
             CheckVisibilityChanges(DateTime{minute * TimeSpan::TicksPerMinute}, planetName)});
        // push_back may move the elements, so the iterator is taken anew.
        it = std::prev(g_changesCache.end());
    }
    std::vector<VisibleChange> changes;
    // Since the search began up to a minute early and the entry is reused, a change may already
    // lie in the past; such ones are dropped.
    for (const auto& c : it->changes)
        if (c.Time > _Time) changes.push_back(c);
    std::pair<std::string, std::string> r;
    r.first = up ? "当前可见" : "当前不可见";
    if (changes.empty()) {
        r.second = up ? "全天可见" : "全天不可见";
        return r;
    }
    auto text = [](const VisibleChange& c) {
        return std::string(c.IsVisible ? "升起：" : "落下：") + LocalText(c.Time);
    };
    // Changes are in time order, so the next event comes first; further ones beyond the second are
    // not shown.
    r.second = text(changes[0]) + "   " + (changes.size() > 1 ? text(changes[1]) : std::string());
    return r;
}
