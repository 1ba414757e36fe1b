#pragma once
// The atmosphere and sky background: drives the dynamic sky component (written here: an
// analytic daylight model with twilight and night, the Milky Way and a ground below the
// horizon) from the observer's place, the sky time and the Sun's direction; chooses the
// weather profile once per calendar day; switches the Milky Way view (stars only, no
// daylight); tells the native bridge's sky state which solar-system bodies to show.
//
// Scene objects (made when missing): "AtmosphereRoot/Atmosphere" (the sky dome, drawn first,
// behind everything; its triangles where the Milky Way picture is black are its child "Plain"),
// "AtmosphereRoot/Ground" (opaque lower hemisphere inside the star sphere, hiding what is below
// the horizon). Dates passed in are local (machine zone).

#include <functional>
#include <memory>

#include <glm/glm.hpp>

#include "app/base/Singleton.h"
#include "astro/DateTime.h"
#include "engine/core/Object.h"
#include "sky/SkyModel.h"

namespace engine {
class MeshRenderer;
class Material;
class Texture;
}  // namespace engine

enum class SkyState : int;
class SkyDomePart;
namespace skydome {
class Split;
}

class SkyAtmosphereManager : public Singleton<SkyAtmosphereManager> {
public:
    // The dynamic sky component's parts.
    struct TimeController {                 // place and local date and time of day
        float latitude = 0, longitude = 0;  // degrees
        int year = 1, month = 1, day = 1;
        float timeOfDay = 0;  // hours
    };
    struct WeatherController {
        int profileIndex = 1;
        skymodel::WeatherProfile profile = skymodel::Profile(1);
        void SetProfile(int index) {
            profileIndex = index;
            profile = skymodel::Profile(index);
        }
    };
    struct RenderController {
        engine::Ref<engine::Material> material;  // the dome's
        skymodel::SkyCoefficients coefficients;  // of the last Sun position
    };

    // Builds the sky component and its scene objects once (later calls do nothing).
    void Start();
    void Update() {}
    bool ready() const { return started_; }

    static inline bool isMilkyWay = false;  // stars-only look: star alpha stays 1
    TimeController skyTimeController;
    WeatherController skyWeatherController;
    RenderController skyRenderController;
    int currentWeather = -1;
    DateTime currentDate{}, updateDate{};  // local
    float audioVolume = 1;                 // the interface's audio volume (0..1)
    float tempVolume = -1;
    bool isClear = true;
    engine::Ref<SkyDomePart> Atmosphere;  // the dome (its part that may show the Milky Way)
    engine::Ref<engine::MeshRenderer> Ground;
    engine::Ref<engine::Material> material360;  // the ground's
    bool currentIsSun = false;
    float previousFov = -1;

    void SetLatLon(float lat, float lon);
    void TimeUpdate(DateTime localTime);
    void OnDayChange();
    void SetWeather(int index);
    void RandomWeather();
    void SetMilkyWay();
    void SetMilkyWayReturn();
    void SoundChange(float volume);
    void Set360SphereIntensity(bool isSun);
    void SetEmissionBasedOnIsSun(bool isSun);
    void UpdateSunEle(float ele, float moon);

    // The Sun's scene position changed (the solar system's time step): the sky's light.
    void SunMoved(glm::vec3 sunScenePosition);
    // The ground's brightness from the Sun's height (the star field's time step).
    void SetGroundLight(float light);
    // Colour the sky shows in a scene direction now (the CPU twin of the dome).
    glm::vec3 SkyColor(glm::vec3 dir) const;

    // Neighbours, wired by the app at start-up and replaceable for tests. Unset: no sky state is
    // sent, the main camera's field of view is used, the weather is clear (0), and the blue mask
    // is left alone.
    struct Hooks {
        std::function<void(SkyState, bool)> setSkyState;  // the native bridge's sky state
        std::function<float()> fieldOfView;               // degrees
        std::function<int()> serverWeather;               // the account page's weather index
        std::function<bool()> arCameraVisible;
        std::function<void(float)> setBlueMaskRoot;
    };
    Hooks hooks;

private:
    friend class Singleton<SkyAtmosphereManager>;
    SkyAtmosphereManager() = default;
    void ApplySkyState(SkyState state, bool force);
    SkyState ClearOrHide() const;
    void UpdateMilkyWayFrame();
    glm::vec3 sunDir_{0, -1, 0};
    bool started_ = false;
    float lastSunEle_ = -1;  // the daylight value last handed to the AR screen
    uint64_t fadeId_ = 0;
    engine::Ref<engine::Texture> milkyWay_;
    std::shared_ptr<skydome::Split> dome_;  // the dome's two parts
    // Scene -> J2000 equatorial for the Milky Way, and the sky time and place it was made for.
    bool frameValid_ = false;
    DateTime frameTime_{};
    glm::vec2 framePlace_{0};
};
