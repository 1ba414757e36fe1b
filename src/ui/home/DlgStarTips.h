#pragma once

// The name labels over the sky: one label per star or constellation the look-at loop brings in
// front, markers of the selected object, and a label per solar-system body. Each label follows
// its object at the end of every frame's update stage until its flag is cleared.

#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/task/Task.h"
#include "sky/SceneRecords.h"
#include "ui/frame/DlgBase.h"

class DlgStarTips : public DlgBase<DlgStarTips>, public IStarTipsService {
public:
    static constexpr const char* kClassName = "DlgStarTips";
    Anchor anchor() const override { return Anchor::Full(); }
    void Init() override;
    void CloseAndDestroyAsset() override;

    // Labels under the horizon are hidden at any view (the AR screen's rule).
    static inline bool IsHideBottomForce = false;

    void Update();
    // The root of every name label over the sky.
    void SetStarsRootActive(bool isActive);
    bool starsRootActive = true;
    // The constellation labels' group, and both groups (stars' and bodies' labels with the markers).
    void SetConstellationActive(bool isActive);
    void SetStarActive(bool isActive);

    // IStarTipsService
    void AddStarName(StarObject* so) override;
    void RemoveStarName(StarObject* so) override;
    void ShowStarTips(StarObject* so) override;
    void ShowPlanetTips(PlanetObject* po) override;
    void HidePlanetTips(PlanetObject* po) override;
    void AddConstellation(ConstellationObject* co) override;
    void RemoveConstellation(ConstellationObject* co) override;
    // A label bound to a solar-system body for as long as the dialog lives.
    void AddStar(PlanetObject* po);

    int LabelCount() const;  // labels and markers alive now

    // Seconds the lines of a constellation take to grow or shrink.
    static constexpr float kLineSeconds = 0.5f;
    // One step of the line animation at value v in [0, 1]: second points at pos + v * forward,
    // the label coloured, the picture shown above 0.01 with "_Alpha" = min(5v, 1); `exiting`
    // also hides each line below 0.01.
    static void StepConstellationLines(ConstellationObject* co, float v, bool exiting);
    int PlanetLabelCount() const { return int(planetLabels_.size()); }

private:
    engine::Transform* ParentOf(bool constellation) const;
    engine::GameObject* MakeFrom(const char* templateName, const std::string& text, int fontSize,
                                 bool constellation = false);
    // AfterEachFrame: placed at the end of each later frame's update, so it follows the camera
    // as moved in that frame. ThenWaitForUpdate: placed at once, then in each frame's update.
    enum class Placing { AfterEachFrame, ThenWaitForUpdate };
    // Follows `target` while `keep` holds, then destroys the label.
    engine::Task<> Follow(engine::Ref<engine::GameObject> label, std::function<engine::Transform*()> target,
                          std::function<bool()> keep, float height, Placing placing);

    engine::Task<> ConstellationLabel(ConstellationObject* co);
    // Completes when the lines have grown; cancelled with the constellation's token source.
    engine::Task<> SetConstellationLineEntry(ConstellationObject* co);
    engine::Task<> SetConstellationLineExit(ConstellationObject* co);

    engine::Ref<engine::Transform> starsRoot_, starParent_, constellationParent_;
    engine::Ref<engine::GameObject> labelTemplate_, signTemplate_;
    struct Bound {
        PlanetObject* body;
        engine::Ref<engine::GameObject> label;
    };
    std::vector<Bound> planetLabels_;
    // The label and marker made for each record, to find one still alive.
    std::unordered_map<StarObject*, engine::Ref<engine::GameObject>> starLabels_;
    std::unordered_map<PlanetObject*, engine::Ref<engine::GameObject>> planetSigns_;
};
