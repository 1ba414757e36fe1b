#pragma once

// The name labels over the sky: one label per star or constellation the look-at loop brings in
// front, markers of the selected object, and a label per solar-system body. Each label follows
// its object at the end of every frame's update stage until its flag is cleared.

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
    int PlanetLabelCount() const { return int(planetLabels_.size()); }

private:
    engine::GameObject* MakeFrom(const char* templateName, const std::string& text, int fontSize);
    // Follows `target` while `keep` holds, then destroys the label.
    engine::Task<> Follow(engine::Ref<engine::GameObject> label, std::function<engine::Transform*()> target,
                          std::function<bool()> keep, float height);

    engine::Ref<engine::Transform> starsRoot_;
    engine::Ref<engine::GameObject> labelTemplate_, signTemplate_;
    struct Bound {
        PlanetObject* body;
        engine::Ref<engine::GameObject> label;
    };
    std::vector<Bound> planetLabels_;
};
