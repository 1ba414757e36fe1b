/*
 * Shows the favourites in a recycling scroll list and opens the object behind a tapped row. Each
 * showing rebuilds curCollectData from the ids and then, once the scroll rect reports ready,
 * refills the cells; RefreshCell draws one cell by index and ties its button to ChooseRow. The
 * object lists, pictures and compass handling come from DlgSerch. Rows hold plain pointers into
 * the scene, so both drawing and choosing first check that the object is still there.
 */
#include "ui/info/DlgCollect.h"

#include "app/base/LoginURL.h"
#include "astro/UtilsAstro.h"
#include "engine/core/GameObject.h"
#include "engine/host/HostBridge.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LoopScrollRect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "sky/ClickStar.h"
#include "sky/ConstellationLine.h"
#include "sky/StarManager.h"
#include "ui/frame/UIEventListener.h"
#include "ui/info/DlgSerch.h"
#include "ui/info/DlgStarInfo.h"
#include "ui/info/InfoLinks.h"
#include "ui/info/InitScrollRect.h"
#include "view/InputManager.h"

namespace {
void SetChildText(engine::Transform* cell, const char* path, const std::string& text) {
    if (auto* t = cell->Find(path))
        if (auto* label = t->gameObject()->GetComponent<engine::ui::Text>()) label->text = text;
}
void SetChildActive(engine::Transform* cell, const char* path, bool on) {
    if (auto* t = cell->Find(path)) t->gameObject()->SetActive(on);
}
// Uses the live transform when the star has one, otherwise a position computed for the current
// moment.
glm::vec3 StarPosition(const StarObject* so) {
    return so->trans ? so->trans->position() : so->GetCurrentStarPosition();
}
}  // namespace

void DlgCollect::SetVisible(bool bIsVisible) {
    DlgBaseCore::SetVisible(bIsVisible);
    // The settings are hidden on closing as well as on opening. The hook is tested first because
    // calling an empty std::function throws.
    if (InfoLinks::hideSettings) InfoLinks::hideSettings();
}

void DlgCollect::OnShow() {
    if (UIAsset) UIAsset->transform()->SetAsLastSibling();
    OnOpenCollect(LoginURL::Instance().collectList);
}

void DlgCollect::Init() {
    // If the node is not found, loop stays empty and waitForRefillCells ends without filling
    // anything.
    if (auto* t = Find("VerticalScroll"))
        loop = engine::Ref<engine::ui::LoopVerticalScrollRect>(
            t->gameObject()->GetComponent<engine::ui::LoopVerticalScrollRect>());
}

void DlgCollect::Init2() {
    ApplyTopInset();
    if (auto* t = Find("Arrow"))
        UIEventListener::Get(t->gameObject())->_OnPointerClick = [this](engine::ui::PointerEventData& e) {
            OnClickArrow(e);
        };
}

void DlgCollect::OnOpenCollect(const std::vector<int32_t>& collectIds) {
    curCollectData = CollectRows::Build(collectIds, DlgSerch::Instance().Sources());
    // Not awaited, so this returns while the fill may still be pending. The task reads
    // curCollectData when it resumes, so if the list is opened again before the scroll rect is
    // ready, the newer rows are the ones shown.
    waitForRefillCells().Forget();
}

engine::Task<> DlgCollect::waitForRefillCells() {
    co_await engine::WaitUntil([] { return InitScrollRect_Collect::isReady; });
    if (!loop) co_return;
    // The count must be set before the refill, since the refill draws cells by index up to it.
    loop->totalCount = int(curCollectData.size());
    loop->RefillCells(0, false, 0);
}

void DlgCollect::OnClickArrow(engine::ui::PointerEventData&) {
    SetVisible(false);
}

// Cells are reused for different rows, so each path sets the active state of BG and Title anew
// instead of relying on what the cell showed before.
void DlgCollect::RefreshCell(engine::Transform* cell, int idx) {
    if (!cell || idx < 0 || idx >= int(curCollectData.size())) return;
    const CollectData row = curCollectData[idx];
    auto& serch = DlgSerch::Instance();
    if (!CollectRows::StillThere(row, serch.Sources())) {
        // Its object went away after the list was built: an empty row, not a dangling one.
        SetChildActive(cell, "BG", false);
        SetChildActive(cell, "Title", false);
        return;
    }
    SetChildActive(cell, "BG", true);
    SetChildActive(cell, "Title", false);
    // The separator is hidden under the last row: with 5 rows, index 4 has no line.
    SetChildActive(cell, "BG/Line", idx != int(curCollectData.size()) - 1);
    std::pair<std::string, std::string> texts;
    bool moon = false;
    switch (row.type) {
        case InfoType::Star:
            SetChildText(cell, "BG/Name", row.starObject->name);
            texts = UtilsAstro::GetIntersectionTime(StarPosition(row.starObject));
            break;
        case InfoType::Nebula:
            SetChildText(cell, "BG/Name", row.nebulaObject->name);
            texts =
                UtilsAstro::GetIntersectionTime(StarManager::Instance().GetPosByVec(row.nebulaObject->pos));
            break;
        case InfoType::Planet:
            SetChildText(cell, "BG/Name", row.planetObject->name_ch);
            moon = row.planetObject->name == PlanetName::MOON;
            // For the moon the texts stay empty and are not written below; SetMoonIcon fills in
            // the visibility and the times together with the phase picture.
            if (!moon) texts = UtilsAstro::GetPlantsIntersectionTime(row.planetObject->name);
            break;
        case InfoType::Constellation:
            SetChildText(cell, "BG/Name", row.constallationObject->name);
            texts = UtilsAstro::GetIntersectionTime(
                StarManager::Instance().GetPosByVec(row.constallationObject->pos));
            break;
        default:
            break;
    }
    if (!moon) {
        SetChildText(cell, "BG/Visible", texts.first);
        SetChildText(cell, "BG/Details", texts.second);
    }
    if (row.iconName == "月")
        serch.SetMoonIcon(cell);
    else
        DlgSerch::SetPicture(cell, serch.RowPicture(row.type, row.iconName));
    if (auto* bg = cell->Find("BG"))
        if (auto* button = bg->gameObject()->GetComponent<engine::ui::Button>()) {
            // A reused cell still carries the handler of its former row. Without the Clear, one
            // tap would choose several rows.
            button->onClick.Clear();
            button->onClick.Add([this, idx] { ChooseRow(idx); });
        }
    // The row's texts may have changed its size, so the whole content is laid out again at once.
    if (auto* content = Find("Content"))
        engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(engine::ui::RectOf(content));
}

// The button remembers only an index, and the list or the scene may have changed since the cell
// was drawn. The range and the object are therefore checked again; if either check fails, nothing
// happens and the list stays open.
void DlgCollect::ChooseRow(int idx) {
    if (idx < 0 || idx >= int(curCollectData.size())) return;
    const CollectData row = curCollectData[idx];
    if (!CollectRows::StillThere(row, DlgSerch::Instance().Sources())) return;
    engine::HostBridge::Default().Call("searchCount");
    auto& input = InputManager::Instance();
    auto& click = ClickStar::Instance();
    switch (row.type) {
        case InfoType::Star:
            input.SetView(10.0f);
            // In compass mode the view is not turned; the compass gets the target to aim at
            // instead. The other kinds make the same choice.
            if (DlgSerch::CompassMode())
                DlgSerch::AimAt(row.starObject->trans.get(), row.starObject->pos);
            else
                input.SetLookAt(StarPosition(row.starObject), false);
            click.ResetStateAll();
            click.ShowStarPanel(row.starObject);
            break;
        case InfoType::Nebula:
            input.SetView(10.0f);
            if (DlgSerch::CompassMode())
                DlgSerch::AimAt(nullptr, row.nebulaObject->pos);
            else
                input.SetLookAt(StarManager::Instance().GetPosByVec(row.nebulaObject->pos), false);
            click.ResetStateAll();
            // Set after ResetStateAll, so the new nebula and its circle are not affected by the
            // reset.
            click.curNebula = row.nebulaObject;
            if (row.nebulaObject->cricleMR) row.nebulaObject->cricleMR->gameObject()->SetActive(true);
            click.ShowNebulaPanel(row.nebulaObject);
            break;
        case InfoType::Planet:
            // A body without a scene object leaves the view where it is, but its page still opens.
            if (row.planetObject->gameObject) {
                if (DlgSerch::CompassMode())
                    DlgSerch::AimAt(row.planetObject->gameObject->transform(), {});
                else
                    input.SetLookAt(row.planetObject->gameObject->transform()->position(), false);
            }
            click.ResetStateAll();
            click.ShowPlanetPanel(row.planetObject);
            break;
        case InfoType::Constellation: {
            ConstellationObject* con = row.constallationObject;
            input.SetView(30.0f);
            // When the figure lies below y = 0 while the landscape is shown, the landscape is
            // toggled. The state is asked first because the hook only flips it: called blindly, it
            // could bring the landscape up.
            if (con->textureTransform && con->textureTransform->position().y < 0 &&
                InfoLinks::landscapeShown && InfoLinks::landscapeShown() && InfoLinks::toggleLandscape)
                InfoLinks::toggleLandscape();
            if (DlgSerch::CompassMode())
                DlgSerch::AimAt(con->position.get(), con->pos);
            else
                input.SetLookAt(
                    con->position ? con->position->position() : StarManager::Instance().GetPosByVec(con->pos),
                    false);
            click.ResetStateAll();
            // The constellation entered earlier is left before the new one is entered.
            ConstellationClick::Instance().ExitConstellation();
            ConstellationClick::Instance().EntryConstellation(con);
            break;
        }
        default:
            return;
    }
    SetVisible(false);
}
