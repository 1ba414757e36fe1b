#pragma once

// Shared state and small helpers of the sky scene and the pages: the scene's scale, cached
// camera look-ups, the clock and the sky time, the stored place, star colours and the texts
// of angles and coordinates.
//
// Clock: "local" is the machine's time zone (TZ), not a fixed UTC+8.

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "astro/DateTime.h"
#include "engine/core/Event.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

// Which solar-system bodies and labels the sky shows.
enum class SkyState : int { AllShow = 0, SunMoon = 1, Hide = 2 };

struct AzAltHa {
    float az = 0;   // degrees from north through east, [0, 360]
    float alt = 0;  // degrees
    float ha = 0;   // hour angle, degrees [0, 360)
};

class Global {
public:
    // Radius of the sphere on which every sky object stands around the camera (scene units).
    static inline float SphereRadius = 777.0f;
    // Screen points become world points at depth SphereRadius + CameraDistance.
    static inline float CameraDistance = 700.0f;
    // Set when start-up hides the black cover; the look-at loop waits for it.
    static inline bool LoadReady = false;
    // Set while the information page shows its own time; changes GetDateTime.
    static inline bool StarInfoMode = false;

    // Main camera and the "CameraRoot" transform, looked up once and again when gone.
    static engine::Camera* GetCamera();
    static engine::Transform* GetCameraRoot();

    // The clock. Tests and reproducible runs replace the source of the present UTC.
    static DateTime GetUtcNow();
    static DateTime GetNow();                                // local
    static void SetClock(std::function<DateTime()> utcNow);  // empty restores the system clock

    // Local time <-> UTC with the zone's offset at that moment.
    static DateTime LocalToUtc(DateTime local) { return DateTime::LocalToUtc(local); }
    static DateTime UtcToLocal(DateTime utc) { return DateTime::UtcToLocal(utc); }

    // Sky time as the scene's moving bodies use it (UTC): the time panel's chosen local time
    // turned to UTC, or, while StarInfoMode is set, the observer frame's sky time plus its offset.
    // `panelLocal` is the time panel's chosen time; `skyTimeUtc` the observer frame's.
    static DateTime GetDateTime();
    // The time panel's chosen local time; the app wires it to the panel at start-up. Unset, the
    // local clock stands in.
    static inline std::function<DateTime()> PanelTime;
    // Raised by the time panel with its moment (local) whenever it changes the sky time.
    static inline engine::Event<DateTime> TimeUpdate;
    static DateTime GetDateTime(DateTime panelLocal, DateTime skyTimeUtc, TimeSpan skyOffset);

    // Stored "latitude" (39.9) and "longitude" (116.38), truncated toward zero; a stored place
    // that is not finite or outside ±90 / ±180 gives the default place, with one log line.
    static int GetLat();
    static int GetLon();

    static float Remap(float x, float t1, float t2, float s1, float s2) {
        return (x - t1) * ((s2 - s1) / (t2 - t1)) + s1;
    }

    // RGBA in 0..1, mixed 70 per cent toward white.
    static glm::vec4 GetColorFromSpectralType(std::string_view spectralType);
    // From the colour index B-V through the star's temperature (hot bluish, cool reddish).
    static glm::vec4 BVToColor(float bv);

    static bool StringContainsNumber(std::string_view input);
    static std::string UppercaseFirstLetter(std::string_view input);

    // `fmt` is a number pattern: "0", "0.0", "0.00"..., "0.##", "F2", "N1".
    static std::string FloatToAngleString(float v, bool hasAddSign, std::string_view fmt);
    static std::string RaDecToString(float raHours, float decDeg);
    static std::string RaDecToString2(float raHours, float decDeg);
    static std::string getHourAngle(double haDeg);
    // A number written with a pattern as above (also used by the pages).
    static std::string FormatNumber(double value, std::string_view pattern);

    // Longitude east and latitude in degrees, ra in hours, dec in degrees, time UTC.
    static AzAltHa GetAzAltHa(double longitude, double latitude, double raHours, double decDeg,
                              DateTime timeUtc);

    // False at the first call of each local day, true afterwards that day (stored preference).
    static bool FirstFlagPerDay();
    static std::string DayKey(DateTime local);  // "{year}|{month}|{day}"

    // Rotation whose third axis is forward, second up, first up x forward (inputs used as given).
    static glm::quat RotationFromForwardAndUp(glm::vec3 forward, glm::vec3 up);

    static std::string GetDeviceCode();
    // `url` with the query `fields` (name and value, the value escaped) added after "?", or after
    // "&" when the address has a query already.
    static std::string WithQuery(std::string_view url,
                                 std::initializer_list<std::pair<std::string_view, std::string_view>> fields);
    // Stored integer "uid", else "tempUid", else "0".
    static std::string GetUID();

    // FK4 to J2000 small terms; angles in radians.
    static void Convert2J2000(double fk4Ra, double fk4Dec, double& j2000Ra, double& j2000Dec);

private:
    static inline std::function<DateTime()> s_clock;
};
