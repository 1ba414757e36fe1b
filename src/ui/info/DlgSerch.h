#pragma once

// The search dialog: two buttons over the sky (search, encyclopedia) and, expanded, the search
// field, the bar of seven kind buttons and the pooled result list. Choosing a row turns the view
// to the object, marks it and opens its information page.

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "astro/UtilsAstro.h"
#include "engine/core/Object.h"
#include "engine/ui/EventSystem.h"
#include "ui/frame/DlgBase.h"
#include "ui/info/SerchMatcher.h"

namespace engine {
class Transform;
namespace ui {
class Button;
class Image;
class InputField;
class LoopVerticalScrollRect;
class Sprite;
class Text;
}  // namespace ui
}  // namespace engine

class DlgSerch : public DlgBase<DlgSerch> {
public:
    static constexpr const char* kClassName = "DlgSerch";
    Anchor anchor() const override { return Anchor::Full(); }
    void Init() override;
    void Init2() override;

    void OnClickSerch();
    void ClosePanel();
    void OnClickReturn(engine::ui::PointerEventData& e);
    void OnClickBaike();
    void SetProgress(float progress);

    // Text search, kind listing or the default panel for the field's text.
    void OnValueChanged(const std::string& content);
    void OnInputFieldSelect(const std::string& content);
    void OnClickSelectTypeStar() { OnClickKind(m_IsSelectTypeStar); }
    void OnClickSelectTypePlanet() { OnClickKind(m_IsSelectTypePlanet); }
    void OnClickSelectTypeConstellation() { OnClickKind(m_IsSelectTypeConstellation); }
    void OnClickSelectTypeNebula() { OnClickKind(m_IsSelectTypeNebula); }
    void OnClickSelectTypeComet() { OnClickKind(m_IsSelectTypeComet); }
    void OnClickSelectTypeAsteroid() { OnClickKind(m_IsSelectTypeAsteroid); }
    void OnClickSelectTypeSatellite() { OnClickKind(m_IsSelectTypeSatellite); }
    void ResetButtonState();
    void OnSerchPanelInit();

    void RefreshCell(engine::Transform* cell, int idx);
    // Chooses row `idx` of curSerchData as its button does.
    void ChooseRow(int idx);

    void SelectMyStar(StarObject* so);
    void SelectStar(StarObject* so);
    void SelectPlanet(PlanetObject* po);

    // Compass mode (the compass panel's switch): a chosen object is aimed at by the compass's
    // marker instead of turning the view.
    static bool CompassMode();
    // The marker towards an object: its scene object when it has one, else its star-sphere
    // direction `spherePos`.
    static void AimAt(engine::Transform* target, glm::vec3 spherePos);

    static std::string GetPicPath(InfoType type, const std::string& name);
    // The picture a kind shows when its own is missing; the Sun and the Moon, bodies like no
    // planet, have their own marks (`name` is the row's icon name).
    static std::string DefaultPicPath(InfoType type, std::string_view name = {});
    // Scale of an x by y picture in a max_x by max_y box; 1 for an empty picture.
    static float ResizeImage(int x, int y, int max_x, int max_y);
    // The Moon phase picture number 1..14 for a phase fraction.
    static int MoonPhaseIndex(double phase);
    // Rise and set part of the Moon row ("上升：MM-dd HH:mm   落下：...").
    static std::string MoonDetails(const MoonPhaseInfo& m);

    // A picture by resource path, cached (kind and name make the path); null when missing.
    engine::ui::Sprite* LoadPicture(const std::string& path);
    // The row picture of a kind and name: its own, else the kind's default, else null.
    engine::ui::Sprite* RowPicture(InfoType type, const std::string& iconName);
    // Draws a picture into a row's "BG/Pic" (hidden when there is none), scaled into 80 x 80.
    static void SetPicture(engine::Transform* cell, engine::ui::Sprite* sprite);
    // The Moon row's picture and texts.
    void SetMoonIcon(engine::Transform* cell);

    SerchSources Sources() const;

    std::vector<StarObject*>* Stars = nullptr;
    std::vector<SerchData> curSerchData;
    bool m_IsSelectTypeAll = false;
    bool m_IsSelectTypeStar = false, m_IsSelectTypePlanet = false, m_IsSelectTypeConstellation = false,
         m_IsSelectTypeNebula = false, m_IsSelectTypeComet = false, m_IsSelectTypeAsteroid = false,
         m_IsSelectTypeSatellite = false;
    int maxCount = 0;
    engine::Ref<engine::ui::LoopVerticalScrollRect> loop;
    std::map<std::string, engine::Ref<engine::ui::Sprite>> m_SpriteDic;  // by resource path
    bool panelOpen = false;

private:
    void OnClickKind(bool& flag);
    void RefillList();
    void SetPanelShown(bool on);
    engine::Ref<engine::ui::InputField> inputField_;
    engine::Ref<engine::ui::Image> progressValue_;
    std::vector<std::string> missing_;  // picture paths that did not load
};
