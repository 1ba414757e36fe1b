#pragma once

// Touch picking: a tap on the sky background becomes a chosen object. The tap's direction is
// compared with the planets, then the catalogue stars, then (zoomed in) the high-definition
// stars, then the nebulae; the winner is marked and its information page opened. Also the
// operations other screens use to open an object's page and to clear the marks.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "app/base/Singleton.h"
#include "engine/core/Object.h"
#include "engine/ui/EventSystem.h"
#include "sky/SceneRecords.h"

namespace engine {
class GameObject;
}

class ClickStar : public Singleton<ClickStar> {
public:
    // Scores a tap must beat (cosines of the angle between the tap and the object).
    static constexpr float kPlanetScore = 0.999995f;
    static constexpr float kStarScore = 0.999996f;
    static constexpr float kMaxTapView = 100.0f;  // degrees: wider views take no pick

    // Registers the tap handler and takes the star list and the nebula dictionary.
    void Start();
    void Update() {}
    void OnClick(engine::ui::PointerEventData& eventData);
    // The pick of a tap at a screen point (pixels, y up), as OnClick runs it for a tap.
    void PickAt(glm::vec2 screenPos);

    void ShowPlanetPanel(PlanetObject* po);
    void ShowStarPanel(StarObject* so);
    void ShowStarPanelImmediately(StarObject* so);
    void ShowNebulaPanel(NebulaObject* no);
    // Closes the page and clears every mark.
    void ResetStateAll();
    void ResetState_Planet();
    // Clears every mark; the page stays open.
    void ResetStartAll_OnActiveFalse();
    void Cancel();

    const std::vector<StarObject*>* Stars = nullptr;                              // the star field's list
    const std::vector<std::pair<std::string, NebulaObject*>>* nebulas = nullptr;  // the nebula manager's
    StarObject* curStarSign = nullptr;
    NebulaObject* curNebula = nullptr;
    PlanetObject* curPlanet = nullptr;

    // The information page and the host, filled by the app at start-up; unset ones are skipped.
    struct Hooks {
        std::function<void(PlanetObject*)> showPlanet;  // make the page visible with the body's data
        std::function<void(StarObject*)> showStar;
        std::function<void(StarObject*)> showStarHip;  // a high-definition star's data
        std::function<void(NebulaObject*)> showNebula;
        std::function<void()> closePage;  // DlgStarInfo.OnClickExit
        std::function<void()> viewStarCount, viewStarPeople;
    };
    Hooks hooks;

private:
    friend class Singleton<ClickStar>;
    ClickStar() = default;
    void ReportStatistics();
};

// The high-definition stars: found through the catalogue's nearest-star index, marked with
// the aim marker. The transient record of the last pick is kept here (nothing else holds it).
class ClickStarOther : public Singleton<ClickStarOther> {
public:
    static constexpr float kMaxView = 10.0f;      // degrees: only narrower views pick them
    static constexpr float kMaxAngleDeg = 0.06f;  // tap to star

    void Init();
    // Picks the catalogue star nearest to the tap (world point `worldPos`); false when none is
    // close enough or the view is too wide.
    bool OnClick(glm::vec2 screenPos, glm::vec3 worldPos);
    void ShowAim(glm::vec3 worldPos);
    void HideAim();

    engine::Ref<engine::GameObject> AimPrefab;  // "Models/StarAim"
    engine::Ref<engine::GameObject> currentAim;
    StarObject* picked() { return lastPick_.get(); }

private:
    friend class Singleton<ClickStarOther>;
    ClickStarOther() = default;
    std::unique_ptr<StarObject> lastPick_;
};
