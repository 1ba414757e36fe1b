#pragma once
// The observer frame of the sky scene: the observer's place, the sky time, the earth axis and
// the rotation of the star sphere, with the conversions between right ascension/declination,
// altitude/azimuth and scene positions, and rise/set texts.
//
// Scene frame (left-handed): +y zenith, +z north horizon (azimuth 0), +x east horizon
// (azimuth 90). Altitude h and azimuth A give (R·cos h·sin A, R·sin h, R·cos h·cos A), R = Radius.
// Right ascension in hours, declination/altitude/azimuth in degrees unless a name says otherwise;
// equatorial inputs are J2000 (catalogue) coordinates.
//
// Driving it (the app's frame loop):
//   UtilsAstro::SetHooks(...)                  once, before Init (stored place, atmosphere)
//   UtilsAstro::Init(Global.SphereRadius, DateTime::UtcNow())
//   every frame: UtilsAstro::Step(DateTime::UtcNow(), timeTravelLocal)
//     timeTravelLocal = the time panel's chosen time (local, machine zone) while time travel is on
//     (StateOffsetTime), std::nullopt otherwise. Step sets _Time and rebuilds EarchQuaternion for
//     _Time + _TimeOffset; the layers that follow it are called by the caller (sky/SkyClock.h).
//     Stop calling it when the entry object is gone.
//   After Init the caller sets the time panel's current time to the local now itself.
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "astro/AstroTypes.h"
#include "astro/DateTime.h"
#include "astro/MoonLib.h"

// What the observer frame needs of the app, set once by the app (everything optional: without a
// hook the place is not stored). Messages go through LogSink.
struct AstroHooks {
    // Stored preferences (float): "latitude", "longitude". Load returns nothing when the key is absent.
    std::function<std::optional<float>(const std::string& key)> LoadFloat;
    std::function<void(const std::string& key, float value)> SaveFloat;
    // Called with the new place at Init and at every SetLatLon (the atmosphere's SetLatLon).
    std::function<void(float lat, float lon)> PlaceChanged;
};

// The Moon's state: phase value (fraction of the cycle), phase name, rise and set (UTC, each may
// be absent), motion text.
struct MoonPhaseInfo {
    double phase = 0;
    std::string name;
    std::optional<DateTime> rise;
    std::optional<DateTime> set;
    std::string motion;
};

class UtilsAstro {
public:
    struct VisibleChange {
        DateTime Time;   // UTC
        bool IsVisible;  // above the standard horizon from this moment on
    };

    // ---- state ----
    static float Radius;                   // sky-sphere radius in scene units
    static DateTime _Time;                 // UTC base of the sky time, rewritten every frame
    static TimeSpan _TimeOffset;           // added to _Time to give the sky time (the altitude chart's)
    static glm::quat EarchQuaternion;      // rotation of the star sphere: start frame -> present frame
    static DateTime m_StartTime;           // _Time at Init; the star sphere is laid out for it
    static float m_Latitude, m_Longitude;  // degrees, north and east positive
    static glm::vec3 m_InitEarthAxis, m_InitEarthForward;
    static glm::quat m_OffsetQuaternion;  // start place -> present place, at the time of the change
    static glm::vec3 EarthAxis;           // unit scene direction of the J2000 north pole (RA 0 h, Dec +90°)
    static glm::vec3 EarthForward;        // unit scene direction of RA 0 h, Dec 0° (J2000)
    static MoonCoordinate m_coordinate;   // the Moon library object (place and time)
    static MoonPhaseInfo MoonPhaseData;   // the Moon at Init

    static float Latitude() { return m_Latitude; }
    static float Longitude() { return m_Longitude; }

    // ---- life cycle ----
    static void SetHooks(AstroHooks hooks);
    static const AstroHooks& Hooks();
    static void Init(float sphereRadius, DateTime utcNow);
    static void Step(DateTime utcNow, std::optional<DateTime> timeTravelLocal);
    static void SetLatLon(float lat, float lon);
    // The sky time every layer follows: _Time + _TimeOffset (UTC).
    static DateTime SkyTime();
    // The sky time for a time-travel state: the chosen local time turned to UTC in the machine's
    // zone, or utcNow. The one place where the sky's moment is derived.
    static DateTime SkyBaseTime(DateTime utcNow, std::optional<DateTime> timeTravelLocal);
    // Rotation that turns the star sphere laid out for (startUtc, startLat, startLon) into the
    // sky of (utc, lat, lon): a pure function of its arguments.
    static glm::quat SkyRotation(DateTime startUtc, double startLat, double startLon, DateTime utc,
                                 double lat, double lon);

    // ---- Moon ----
    static MoonPhaseInfo GetMoonPhase();
    static MoonIllumination GetMoonIllum(DateTime date);  // date UTC; stays set on m_coordinate

    // ---- conversions ----
    // J2000 point at the observer's place for _Time + span (without _TimeOffset) -> (alt, az).
    static glm::vec2 RaDec2AltAz(float ra, float dec, TimeSpan span);
    static glm::vec3 AltAz2Position(float alt, float az);
    static glm::vec2 Position2AltAz(glm::vec3 p);
    static glm::vec2 AltAz2Radec(float alt, float az);  // (RA hours, Dec degrees), J2000 of the start frame
    static glm::vec2 GetRaDec(glm::vec3 p);  // (RA hours, Dec degrees) in the frame of EarthAxis/EarthForward
    static glm::vec3 WorldToCelestialCoordinate(glm::vec3 p);
    static float FieldOfView(float Dm, float Do);
    static glm::vec3 DeCasteljauAlgorithm(std::vector<glm::vec3> controlPoints, float t);

    // ---- rise, set, visibility ----
    // p: the object's present scene position (at the sky time). Texts: state, rise-and-set;
    // times in the machine's zone as "MM-dd HH:mm".
    static std::pair<std::string, std::string> GetIntersectionTime(glm::vec3 p);
    // Next rise and set (UTC) after the sky time of a fixed direction given by its present scene
    // position, over the standard horizon (−34′); false when it stays above or below it.
    static bool NextRiseSet(glm::vec3 p, DateTime& rise, DateTime& set);
    // (rise, set) as whole degrees of the sky's turn from now, −1 when none.
    static std::pair<int, int> GetIntersectionPoint(glm::vec3 p);
    static std::pair<std::string, std::string> GetPlantsIntersectionTime(PlanetName planetName);
    static bool IsVisible(DateTime time, PlanetName planetName);
    static std::vector<VisibleChange> CheckVisibilityChanges(DateTime currentTime, PlanetName planetName);

private:
    static void InitLatLon();
    static void InitAxis(DateTime utcNow);
    static void SetEarthAxis();
    static void UpdateAxis(DateTime utcNow, std::optional<DateTime> timeTravelLocal);
};
