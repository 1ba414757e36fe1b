/*
 * Gives the astronomy classes bodies that link but compute nothing: most results are zeros, empty
 * optionals or an argument handed back. What state there is sits in the UtilsAstro statics, the
 * event's handler list and one hook record. Init fills the radius and both times, Step then moves
 * _Time alone, and SkyTime reads that value back. Nothing here assigns EarchQuaternion or the axis
 * vectors after their initial values, so code that reads them sees the same frame throughout
 * unless it writes them itself.
 */
#include "src/astro/AstroTypes.h"
#include "src/astro/CelestialCoordinates.h"
#include "src/astro/CelestialObservation.h"
#include "src/astro/HourAngleCalculator.h"
#include "src/astro/MoonLib.h"
#include "src/astro/SatelliteCoordinates.h"
#include "src/astro/ScreenToSky.h"
#include "src/astro/Sgp4.h"
#include "src/astro/SunPosition.h"
#include "src/astro/UtilsAstro.h"
// Placeholder bodies while the real ones land.
std::optional<PlanetName> PlanetNameFromString(std::string_view) { return std::nullopt; }
const char* PlanetNameToString(PlanetName) { return ""; }
glm::vec2 CelestialCoordinates::CalculateHorizontalCoordinatesStar(double, double, double, double, DateTime) { return {}; }
// The PlanetPosData reference is not written, so the caller's record keeps whatever it held before
// the call. The Moon, comet and asteroid versions below do the same.
glm::vec3 CelestialCoordinates::CalculateHorizontalCoordinatesPlanets(double, double, PlanetName, DateTime, PlanetPosData&) { return {}; }
glm::vec3 CelestialCoordinates::CalculateHorizontalCoordinatesMoon(double, double, DateTime, PlanetPosData&) { return {}; }
glm::vec3 CelestialCoordinates::CalculateCometPosition(double, double, double, double, double, double, double, double, DateTime, PlanetPosData&) { return {}; }
glm::vec3 CelestialCoordinates::CalculateAsteroidPosition(double, double, double, double, double, double, double, double, double, DateTime, PlanetPosData&) { return {}; }
// The angle comes back unreduced: 7.0 gives 7.0, and a negative angle stays negative.
double CelestialCoordinates::Mod2Pi(double x) { return x; }
double CelestialCoordinates::TrueAnomaly(double M, double) { return M; }
double CelestialCoordinates::HyperbolicKepler(double M, double) { return M; }
double CelestialCoordinates::CalculateHyperbolicTrueAnomaly(double M, double) { return M; }
// All three elements are assigned, so the array is defined after the call; it must have room for
// three doubles.
void CelestialCoordinates::TwoBodyPosition(double, double, double, double, double, double, double out[3]) { out[0] = out[1] = out[2] = 0; }
glm::dvec3 CelestialObservation::RaDec2EquatorialCoords(double, double) { return {}; }
double HourAngleCalculator::JulianDate(DateTime t) { return t.JulianDate(); }
double HourAngleCalculator::GreenwichSiderealTime(double) { return 0; }
// Hands back the Greenwich value and takes no account of the longitude; fed from
// GreenwichSiderealTime above, the result is 0 for every place.
double HourAngleCalculator::LocalSiderealTime(double g, double) { return g; }
double HourAngleCalculator::CalculateHourAngle(double, DateTime, double, double) { return 0; }
// Keeps the place and the moment, though none of the queries below reads them.
MoonCoordinate::MoonCoordinate(double la, double lo, DateTime u) : m_lat(la), m_lon(lo), m_utc(u) {}
MoonIllumination MoonCoordinate::GetMoonIllumination() const { return {}; }
MoonPhase MoonCoordinate::GetMoonPhase() const { return MoonPhase::NewMoon; }
std::optional<DateTime> MoonCoordinate::MoonRise() const { return std::nullopt; }
std::optional<DateTime> MoonCoordinate::MoonSet() const { return std::nullopt; }
bool MoonCoordinate::IsMoonUp() const { return false; }
// The error string is left alone even though the result is empty, so a caller that prints it must
// have given it a value first.
std::optional<glm::vec3> SatelliteCoordinates::CalculateSatellitePositionFromTLE(double, double, const SatelliteData&, DateTime, PlanetPosData&, std::string*) { return std::nullopt; }
// Unlike its neighbours this one does real work: the accepted formats, and the empty result for
// text that does not fit, are those of DateTime::Parse.
std::optional<DateTime> SatelliteCoordinates::ParseEpochTime(std::string_view s) { return DateTime::Parse(s); }
double SatelliteCoordinates::Mod2Pi(double a) { return a; }
// The chained assignment sets both outputs, so neither is left uninitialised in the caller.
void ScreenToSky::CalculateEquatorialCoordinates(double, double, double, double, DateTime, double& ra, double& dec) { ra = dec = 0; }
glm::dvec2 ScreenToSky::DirectionToRaDec(glm::dvec3, double, double, DateTime) { return {}; }
glm::dvec2 ScreenToSky::RayToRaDec(glm::dvec3, glm::dvec3, double, double, double, DateTime) { return {}; }
std::optional<Sgp4> Sgp4::Create(const Sgp4Elements&, Error*) { return std::nullopt; }
std::optional<Sgp4Elements> Sgp4::ParseTle(std::string_view, std::string_view) { return std::nullopt; }
// Neither array is written, so both hold after the call what the caller put in them before it.
Sgp4::Error Sgp4::Propagate(double, double[3], double[3]) const { return Error::None; }
namespace USunPosition {
glm::vec3 SphericalCoordinates::ToCartesianCoordinates() const { return {}; }
glm::quat SphericalCoordinates::GetRotation() const { return {}; }
glm::quat SphericalCoordinates::GetFlippedRotation() const { return {}; }
SphericalCoordinates SunPosition::GetSunCoordinates(int, int, int, float, float, float) { return {}; }
int SunPosition::GetJulianDate(int, int, int) { return 0; }
}
float UtilsAstro::Radius = 0;
DateTime UtilsAstro::_Time{};
TimeSpan UtilsAstro::_TimeOffset{};
// GLM's quaternion constructor takes w first by default, so 1, 0, 0, 0 is the identity: the star
// sphere starts unturned.
glm::quat UtilsAstro::EarchQuaternion{1, 0, 0, 0};
DateTime UtilsAstro::m_StartTime{};
float UtilsAstro::m_Latitude = 0, UtilsAstro::m_Longitude = 0;
glm::vec3 UtilsAstro::m_InitEarthAxis{}, UtilsAstro::m_InitEarthForward{};
glm::quat UtilsAstro::m_OffsetQuaternion{1, 0, 0, 0};
// Zero vectors have no direction, so these cannot be normalised or used as a rotation axis until
// something assigns them.
glm::vec3 UtilsAstro::EarthAxis{}, UtilsAstro::EarthForward{};
AstroEvent UtilsAstro::MainUpdate;
MoonCoordinate UtilsAstro::m_coordinate;
MoonPhaseInfo UtilsAstro::MoonPhaseData;
// The handler is stored under the present m_next and the same number is returned before it is
// raised, so two handlers do not share an id. With m_next at 5, the entry and the result are both
// 5 and the next handler gets 6.
int AstroEvent::Add(std::function<void()> h) { m_handlers.emplace_back(m_next, std::move(h)); return m_next++; }
void AstroEvent::Remove(int) {}
void AstroEvent::Invoke() {}
// Starts with three empty std::function members; calling an empty one throws, so each must be
// tested before use.
static AstroHooks g_hooks;
// Replaces the whole record: a hook left empty in the new one is cleared, not merged with the old.
void UtilsAstro::SetHooks(AstroHooks h) { g_hooks = std::move(h); }
// The reference is to the live record, so a later SetHooks changes what its holder sees.
const AstroHooks& UtilsAstro::Hooks() { return g_hooks; }
// Start time and sky time get the same moment, so no time has passed between them right after
// Init. The place is not touched and no hook is called.
void UtilsAstro::Init(float r, DateTime u) { Radius = r; _Time = u; m_StartTime = u; }
void UtilsAstro::Step(DateTime u, std::optional<DateTime>) { _Time = u; }
void UtilsAstro::SetLatLon(float a, float b) { m_Latitude = a; m_Longitude = b; }
DateTime UtilsAstro::SkyTime() { return _Time; }
DateTime UtilsAstro::SkyBaseTime(DateTime u, std::optional<DateTime>) { return u; }
glm::quat UtilsAstro::SkyRotation(DateTime, double, double, DateTime, double, double) { return {1, 0, 0, 0}; }
MoonPhaseInfo UtilsAstro::GetMoonPhase() { return {}; }
MoonIllumination UtilsAstro::GetMoonIllum(DateTime) { return {}; }
glm::vec2 UtilsAstro::RaDec2AltAz(float, float, TimeSpan) { return {}; }
glm::vec3 UtilsAstro::AltAz2Position(float, float) { return {}; }
glm::vec2 UtilsAstro::Position2AltAz(glm::vec3) { return {}; }
glm::vec2 UtilsAstro::AltAz2Radec(float, float) { return {}; }
glm::vec2 UtilsAstro::GetRaDec(glm::vec3) { return {}; }
glm::vec3 UtilsAstro::WorldToCelestialCoordinate(glm::vec3) { return {}; }
float UtilsAstro::FieldOfView(float, float) { return 0; }
// The empty case is tested first because back() on an empty vector is undefined. Otherwise the
// last control point is returned, which is where a Bézier curve ends at t = 1.
glm::vec3 UtilsAstro::DeCasteljauAlgorithm(std::vector<glm::vec3> c, float) { return c.empty() ? glm::vec3{} : c.back(); }
std::pair<std::string, std::string> UtilsAstro::GetIntersectionTime(glm::vec3) { return {}; }
// Both halves carry the header's mark for no event, so a caller must test for −1 before using
// either as an angle.
std::pair<int, int> UtilsAstro::GetIntersectionPoint(glm::vec3) { return {-1, -1}; }
std::pair<std::string, std::string> UtilsAstro::GetPlantsIntersectionTime(PlanetName) { return {}; }
bool UtilsAstro::IsVisible(DateTime, PlanetName) { return false; }
std::vector<UtilsAstro::VisibleChange> UtilsAstro::CheckVisibilityChanges(DateTime, PlanetName) { return {}; }
void UtilsAstro::Log(int, const std::string&) {}
