#pragma once
// The solar system in the sky scene: the Sun, the Moon, the eight planets and Pluto placed
// from their orbits for the sky time, the scene's light taken from the Sun, and the bodies'
// surface pictures switched between a small and a large set.
//
// Frames and units: bodies stand in the scene frame (y zenith, +z north, +x east) at
// SphereRadius + 25 from the observer, turned by the Euler angles (-altitude, azimuth, 0)
// degrees, front facing away from the observer. Times are UTC unless a name says local.
//
// One sky time: every time step places the bodies for the observer frame's sky time
// (UtilsAstro::SkyTime), the moment the star sphere is turned to, whatever the caller hands in.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "app/base/Singleton.h"
#include "astro/AstroTypes.h"
#include "astro/DateTime.h"
#include "engine/core/Object.h"
#include "sky/SceneRecords.h"

namespace engine {
class GameObject;
class MeshRenderer;
class Material;
class Renderer;
class Texture;
class Texture2D;
}  // namespace engine

namespace skyfade {
struct Sky;
}

class SunSystemManager : public Singleton<SunSystemManager> {
public:
    using StarObject = ::StarObject;
    using ConstellationObject = ::ConstellationObject;
    using ConstellationLineCell = ::ConstellationLineCell;
    using NebulaObject = ::NebulaObject;
    using PlanetObject = ::PlanetObject;

    static constexpr int kBodyCount = 10;
    static constexpr float kBodyDistanceOffset = 25.0f;  // bodies stand this far outside the sphere
    static constexpr float kSharpMask = 0.02f,
                           kSoftMask = 0.25f;  // the Moon mask's edge, fraction of the radius

    // Creates the ten bodies (again, replacing earlier ones) and subscribes the time step.
    void Start();
    void Update() {}

    engine::Ref<engine::Texture> circle128, circle128_soft;  // the Moon's disc mask, sharp and soft
    engine::Ref<engine::Renderer> _renderer;                 // "AtmosphereRoot/Atmosphere"
    glm::vec3 sunPosition{0}, moonPosition{0};               // scene, after the last time step
    engine::Ref<engine::MeshRenderer> moonMR;                // set at every time step
    engine::Ref<engine::GameObject> planetsParent;           // "Planets"
    engine::Ref<engine::GameObject> DirectLight;             // the Sun's light (forward = light direction)
    std::vector<PlanetObject*> planets;                      // SUN first, MOON last
    PlanetObject* moon = nullptr;
    static const std::array<const char*, kBodyCount> names_ch;
    static const std::array<float, kBodyCount> clickRect;
    static const std::array<float, kBodyCount> alpha_fov;
    // Loaded when a body is drawn large; absent pictures are left out.
    std::map<PlanetName, engine::Ref<engine::Texture2D>> m_HD, m_LD;
    float sunLerpMin = 0;

    void LoadTextureInit();
    PlanetObject* InstantiatePlanet(engine::GameObject* prefab, PlanetName name);
    // The time step. `dateTime` is the time panel's local time; the bodies follow the sky time.
    void TimeUpdate(DateTime dateTime);
    // Places every body for `utc` (the time step's work, callable directly).
    void PlaceBodies(DateTime utc);
    void UpdatePlanetTexture();
    // The bodies' part of the sky's fade (added at Start): their materials and the Sun's pictures.
    void ApplySkyFade(const skyfade::Sky& sky);
    void SetUpdateTexture();
    void SetMoonSoft(bool soft);
    void ShowOnlySunMoon() { SetMoonSoft(true); }
    void ShowAll() { SetMoonSoft(false); }
    void HideAll() {}
    void ChangeHD();
    void ChangeLD();  // also sets StarManager::ChangeLDFinish
    const std::vector<PlanetObject*>& GetPlanetList() const { return planets; }
    static float Map(float s, float a1, float a2, float b1, float b2) {
        return a1 == a2 ? b1 : (s - a1) * (b2 - b1) / (a2 - a1) + b1;
    }

    // Scene position of altitude/azimuth (degrees) at SphereRadius + 25.
    static glm::vec3 GetPlanetsGamePositionFromAltAz(double altDeg, double azDeg);
    // Position record and (alt, az, distance) of a body for a UTC time at the observer's place.
    static glm::vec3 BodyHorizontal(PlanetName name, DateTime utc, PlanetPosData& data);
    PlanetObject* Find(PlanetName name) const;
    // World direction towards the Sun that lights a planet's disc as seen from the observer:
    // the Sun's side on the sky, tilted from the line of sight by the phase angle that the
    // distances (AU from the observer) give.
    static glm::vec3 PlanetLightDirection(glm::vec3 planetPos, glm::vec3 sunPos, double planetDistAu,
                                          double sunDistAu);

    // Field of view the blends read (degrees); the main camera's by default.
    std::function<float()> fieldOfView;
    // The name-label dialog's part (made visible at start, one label per body); unset, no labels.
    std::function<void()> showLabelDialog;
    std::function<void(PlanetObject*)> addLabel;
    // Whether the AR camera dialog is shown (the Moon then keeps its background blend); unset: no.
    std::function<bool()> arCameraVisible;

private:
    friend class Singleton<SunSystemManager>;
    SunSystemManager() = default;
    float CurrentFov() const;
    engine::Material* MaterialOf(const PlanetObject* po) const;
    std::vector<std::unique_ptr<PlanetObject>> owned_;
    int timeHandler_ = 0;
    uint64_t fadeId_ = 0;
    int64_t lastMoonMinute_ = -1;
    bool missingPicturesLogged_ = false;
    // The set ChangeHD/ChangeLD chose; a body shows its picture once that is loaded.
    std::map<PlanetName, engine::Ref<engine::Texture2D>> wantedPictures_;
    int uploadListener_ = 0;
    void BindPlanetPictures();
};

// A procedural disc mask (white inside, transparent outside, `softness` of the radius blurred).
engine::Texture2D* MakeCircleMask(int size, float softness, const char* name);
