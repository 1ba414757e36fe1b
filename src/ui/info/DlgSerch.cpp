/*
 * Runs the search panel: it builds a result list, draws its rows into recycled cells and turns the
 * view to the chosen object. Typing and the kind buttons both lead to OnValueChanged, which picks
 * a kind listing, a text search or the default panel and stores it in curSerchData. RefillList
 * then makes the scroll rect redraw through RefreshCell, whose buttons call ChooseRow with an
 * index into that same list. The kind flags, the input text and curSerchData are the shared state,
 * and Init and Init2 must have run before the panel is used. Picture loading and compass aiming
 * also serve the favourites list.
 */
#include "ui/info/DlgSerch.h"

#include <algorithm>
#include <cmath>
#include <random>

#include <fmt/format.h>

#include "app/base/Extensions.h"
#include "app/base/Global.h"
#include "astro/UtilsAstro.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/host/HostBridge.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/task/Task.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LoopScrollRect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "sky/ClickStar.h"
#include "sky/ConstellationLine.h"
#include "sky/NebulaManager.h"
#include "sky/StarManager.h"
#include "sky/SunSystemManager.h"
#include "ui/frame/UIFind.h"
#include "ui/info/DlgStarInfo.h"
#include "ui/info/InfoLinks.h"
#include "view/DlgBG.h"
#include "view/DlgCompass.h"
#include "view/InputManager.h"

namespace {

// Nodes that appear and vanish together with the panel. SerchButton is not among them because it
// shows the opposite state.
constexpr const char* kPanelParts[] = {"InputField", "VerticalScroll", "InputFieldBG", "SelectType",
                                       "SelectTypeLine"};

struct KindButton {
    const char* name;
    bool DlgSerch::*flag;
    void (DlgSerch::*handler)();
};
// One entry per kind button: the name of its node, the flag it toggles and its click handler. The
// loops that clear flags, colour buttons and attach handlers all walk this table, so a new kind
// needs an entry here as well as a place in the SerchKinds built by OnValueChanged.
constexpr KindButton kKinds[] = {
    {"Star", &DlgSerch::m_IsSelectTypeStar, &DlgSerch::OnClickSelectTypeStar},
    {"Planet", &DlgSerch::m_IsSelectTypePlanet, &DlgSerch::OnClickSelectTypePlanet},
    {"Constellation", &DlgSerch::m_IsSelectTypeConstellation, &DlgSerch::OnClickSelectTypeConstellation},
    {"Nebula", &DlgSerch::m_IsSelectTypeNebula, &DlgSerch::OnClickSelectTypeNebula},
    {"Comet", &DlgSerch::m_IsSelectTypeComet, &DlgSerch::OnClickSelectTypeComet},
    {"Asteroid", &DlgSerch::m_IsSelectTypeAsteroid, &DlgSerch::OnClickSelectTypeAsteroid},
    {"Satellite", &DlgSerch::m_IsSelectTypeSatellite, &DlgSerch::OnClickSelectTypeSatellite},
};

// Accepts a null parent, so lookups can be chained without a check at each step.
engine::Transform* Child(engine::Transform* t, const char* path) {
    return t ? t->Find(path) : nullptr;
}
void SetChildText(engine::Transform* cell, const char* path, const std::string& text) {
    if (auto* t = Child(cell, path))
        if (auto* label = t->gameObject()->GetComponent<engine::ui::Text>()) label->text = text;
}
void SetChildActive(engine::Transform* cell, const char* path, bool on) {
    if (auto* t = Child(cell, path)) t->gameObject()->SetActive(on);
}

glm::vec3 StarPosition(const StarObject* so) {
    return so->trans ? so->trans->position() : so->GetCurrentStarPosition();
}

// Seeded once, on first use, and then shared by later draws, so successive default panels continue
// one random sequence.
std::mt19937& Random() {
    static std::mt19937 rng(std::random_device{}());
    return rng;
}

}  // namespace

// Hands out pointers to the live scene lists, not copies, so the matcher and the row checks see
// the current contents. The values are matched to the fields of SerchSources by position, so their
// order here must follow that struct.
SerchSources DlgSerch::Sources() const {
    auto& sky = ConstellationLine::Instance();
    return {&sky.Stars, &SunSystemManager::Instance().planets, &NebulaManager::Instance().nebulas,
            Stars,      &StarManager::Instance().StarsAdd,     &StarObject::starList};
}

void DlgSerch::Init() {
    inputField_ =
        engine::Ref<engine::ui::InputField>(UIFind::Get<engine::ui::InputField>(*this, "InputField"));
    if (auto* t = Find("ImageValue"))
        progressValue_ = engine::Ref<engine::ui::Image>(t->gameObject()->GetComponent<engine::ui::Image>());
    if (auto* t = Find("VerticalScroll"))
        loop = engine::Ref<engine::ui::LoopVerticalScrollRect>(
            t->gameObject()->GetComponent<engine::ui::LoopVerticalScrollRect>());
}

void DlgSerch::Init2() {
    // The bar starts hidden; SetProgress brings it up when there is progress to show.
    if (auto* p = UIFind::Node(*this, "Progress")) p->SetActive(false);
    ApplyTopInset();
    // Sources passes this pointer on, so it is set before any handler below can start a search.
    Stars = &StarManager::Instance().Stars;
    UIFind::OnClick(*this, "SerchButton", [this] { OnClickSerch(); });
    UIFind::OnClick(*this, "BookButton", [this] { OnClickBaike(); });
    if (inputField_) {
        inputField_->onValueChanged.Add([this](const std::string& s) { OnValueChanged(s); });
        inputField_->onSelect.Add([this](const std::string& s) { OnInputFieldSelect(s); });
    }
    // The handler pointer is copied into the lambda, and one loop serves all the kind buttons.
    for (const KindButton& k : kKinds)
        UIFind::OnClick(*this, k.name, [this, h = k.handler] { (this->*h)(); });
    ClosePanel();
    DlgBG::Instance().AddClickEventListener([this](engine::ui::PointerEventData& e) { OnClickReturn(e); });
}

void DlgSerch::SetPanelShown(bool on) {
    for (const char* name : kPanelParts)
        if (auto* n = UIFind::Node(*this, name)) n->SetActive(on);
    // Each node is tested for itself, so a layout that lacks one of them still gets the others
    // switched.
    if (auto* n = UIFind::Node(*this, "SerchPanel")) n->SetActive(on);
    if (auto* n = UIFind::Node(*this, "SerchButton")) n->SetActive(!on);
    // BookButton stays active whether the panel is open or closed.
    if (auto* n = UIFind::Node(*this, "BookButton")) n->SetActive(true);
    panelOpen = on;
}

void DlgSerch::OnClickSerch() {
    if (!Prepared) return;
    // The satellite button appears only when the hook is set and reports that satellites are
    // loaded. It is asked at each opening, so satellites that finish loading later show up the
    // next time.
    if (auto* sat = UIFind::Node(*this, "Satellite"))
        sat->SetActive(InfoLinks::satellitesLoaded && InfoLinks::satellitesLoaded());
    ResetButtonState();
    // The default list is filled in before the panel becomes visible, and the star page, settings
    // and time editor are closed so that they do not compete with it.
    OnSerchPanelInit();
    DlgStarInfo::Instance().OnClickExit();
    if (InfoLinks::hideSettings) InfoLinks::hideSettings();
    SetPanelShown(true);
    if (InfoLinks::menuVisible) InfoLinks::menuVisible(false);
    if (InfoLinks::timePanelActive) InfoLinks::timePanelActive(false);
    if (InfoLinks::closeTimeEditor) InfoLinks::closeTimeEditor();
    // Drawn last among its siblings, the panel lies over the other dialogs.
    if (UIAsset) UIAsset->transform()->SetAsLastSibling();
}

// Undoes OnClickSerch: the menu and the time panel come back, and the text and the kind choice are
// dropped so that the next opening starts from the default list. Does nothing until the dialog is
// prepared.
void DlgSerch::ClosePanel() {
    if (!Prepared) return;
    SetPanelShown(false);
    if (InfoLinks::menuVisible) InfoLinks::menuVisible(true);
    // If the field held text, this runs OnValueChanged at once, while the kind flags still have
    // their old values, so the list is rebuilt here before the flags are cleared below.
    if (inputField_) inputField_->SetText("");
    if (InfoLinks::timePanelActive) InfoLinks::timePanelActive(true);
    m_IsSelectTypeAll = false;
    for (const KindButton& k : kKinds) this->*k.flag = false;
    ResetButtonState();
}

void DlgSerch::OnClickReturn(engine::ui::PointerEventData& e) {
    // A drag across the sky also ends in a pointer event; only a plain click closes the panel.
    if (!e.dragging) ClosePanel();
}

void DlgSerch::OnClickBaike() {
    if (InfoLinks::openBaike) InfoLinks::openBaike();
}

// A value of 0.4 shows the bar filled to 40 percent; 1 or more fills it and hides it again.
void DlgSerch::SetProgress(float progress) {
    if (!progressValue_) return;
    auto* bar = UIFind::Node(*this, "Progress");
    if (bar) bar->SetActive(true);
    progressValue_->fillAmount = progress;
    if (progress >= 1 && bar) bar->SetActive(false);
}

// ---------------------------------------------------------------- rebuilding the list

void DlgSerch::RefillList() {
    // The reference is empty until Init has found the scroll node, and then there is nothing to
    // refill.
    if (!loop) return;
    // RefreshCell is asked for indices below this count, so it has to match curSerchData before
    // the refill starts.
    loop->totalCount = int(curSerchData.size());
    loop->RefillCells(0, false, 0);
}

// A chosen kind takes precedence: the text then only narrows that kind's listing. Without a kind,
// text searches all sources and empty text brings back the default panel.
void DlgSerch::OnValueChanged(const std::string& content) {
    maxCount = 0;
    if (m_IsSelectTypeAll) {
        // The flags fill SerchKinds by position, so their order must match the order of its
        // fields.
        SerchKinds k{m_IsSelectTypeStar,     m_IsSelectTypePlanet, m_IsSelectTypeConstellation,
                     m_IsSelectTypeNebula,   m_IsSelectTypeComet,  m_IsSelectTypeAsteroid,
                     m_IsSelectTypeSatellite};
        curSerchData = SerchMatcher::KindListing(Sources(), k, content);
    } else if (!content.empty()) {
        curSerchData = SerchMatcher::TextSearch(Sources(), content);
    } else {
        OnSerchPanelInit();
        // OnSerchPanelInit has already refilled the list, so the refill below is skipped.
        return;
    }
    RefillList();
}

// Tapping into the field gives up the kind filter and searches again with the text already there.
// Flags and colours are reset together so that no button stays highlighted without its filter.
void DlgSerch::OnInputFieldSelect(const std::string& /*content*/) {
    ResetButtonState();
    for (const KindButton& k : kKinds) this->*k.flag = false;
    OnValueChanged(inputField_ ? inputField_->text() : std::string());
}

void DlgSerch::OnSerchPanelInit() {
    // The picker returns an index from 0 to n - 1, for example 0 to 4 for n = 5. It needs n of at
    // least 1, since the distribution requires its lower bound not to exceed its upper one.
    curSerchData = SerchMatcher::DefaultPanel(
        Sources(), [](int n) { return std::uniform_int_distribution<int>(0, n - 1)(Random()); });
    RefillList();
    // Once more a frame later, with whatever list is current then.
    [](DlgSerch* self) -> engine::Task<> {
        // The dialog is passed as a parameter because the coroutine keeps its own copy of
        // parameters. A captured this would live in the temporary lambda, which is gone by the
        // time the next frame resumes the task.
        co_await engine::NextFrame();
        self->RefillList();
    }(this)
                              .Forget();
}

// Clears m_IsSelectTypeAll and restores the idle colours but leaves the flags of the single kinds
// alone. OnClickKind relies on this, as it reads its flag after the call; callers that want no
// kind at all clear the flags themselves.
void DlgSerch::ResetButtonState() {
    m_IsSelectTypeAll = false;
    for (const KindButton& k : kKinds) {
        if (auto* bg = UIFind::Get<engine::ui::Image>(*this, k.name))
            bg->color = ColorExtension::HexToColor("#1E2C3A");
        if (auto* t = Find(k.name))
            if (auto* label = Child(t, "Text"))
                if (auto* text = label->gameObject()->GetComponent<engine::ui::Text>())
                    text->color = ColorExtension::HexToColor("#8899A6");
    }
}

void DlgSerch::OnClickKind(bool& flag) {
    ResetButtonState();
    // Read before the loop clears the flags, because flag refers to one of them. Tapping an active
    // kind thus gives false and switches the filter off, while tapping another kind moves the
    // filter there.
    const bool on = !flag;
    for (const KindButton& k : kKinds) this->*k.flag = false;
    flag = on;
    if (on) {
        m_IsSelectTypeAll = true;
        for (const KindButton& k : kKinds) {
            // Finds the table entry of the tapped button by comparing the flags' addresses; their
            // values would not tell which member was passed in.
            if (&(this->*k.flag) != &flag) continue;
            if (auto* bg = UIFind::Get<engine::ui::Image>(*this, k.name))
                bg->color = ColorExtension::HexToColor("#3B82F6");
            if (auto* t = Find(k.name))
                if (auto* label = Child(t, "Text"))
                    if (auto* text = label->gameObject()->GetComponent<engine::ui::Text>())
                        text->color = ColorExtension::HexToColor("#FFFFFF");
        }
    }
    if (inputField_) inputField_->SetText("");  // runs OnValueChanged when the text was not empty
    // This call covers a field that was already empty. It comes after the flags are set, so it
    // lists the chosen kind, or shows the default panel when the kind was switched off.
    OnValueChanged("");
}

// ---------------------------------------------------------------- drawing a row

std::string DlgSerch::GetPicPath(InfoType type, const std::string& name) {
    // Stars share a single icon; the other kinds use a file named after the object. Kinds without
    // a picture give an empty path, for which LoadPicture returns null.
    switch (type) {
        case InfoType::Star:
            return "SerchIcon/star";
        case InfoType::Nebula:
            return "Nebula/" + name;
        case InfoType::Planet:
        case InfoType::Constellation:
            return "SerchIcon/" + name;
        default:
            return "";
    }
}

std::string DlgSerch::DefaultPicPath(InfoType type, std::string_view name) {
    // The sun and the moon have pictures of their own and are tested before the general planet
    // icon would apply.
    if (type == InfoType::Planet && name == "日") return "SerchIcon/sun";
    if (type == InfoType::Planet && (name == "月" || name == "月1")) return "MoonPhase/7";  // full
    switch (type) {
        case InfoType::Star:
            return "SerchIcon/star";
        case InfoType::Nebula:
            return "SerchIcon/nebula";
        case InfoType::Planet:
            return "SerchIcon/planet";
        case InfoType::Constellation:
            return "SerchIcon/constellation";
        default:
            return "";
    }
}

// Returns the factor that fits a picture into the box, enlarging small ones too. With a box of 80
// by 80, a 40 by 20 picture gets 80 / 40 = 2, and a 160 by 100 one gets the smaller of 0.5 and
// 0.8, so 0.5.
float DlgSerch::ResizeImage(int x, int y, int max_x, int max_y) {
    // An empty size would divide by zero; the picture keeps its scale instead.
    if (x <= 0 || y <= 0) return 1.0f;
    if (x <= max_x && y <= max_y) return float(x) / float(y) > 1 ? float(max_x) / x : float(max_y) / y;
    return std::min(float(max_x) / x, float(max_y) / y);
}

int DlgSerch::MoonPhaseIndex(double phase) {
    // Rounds the phase to one of 14 pictures: 0.5 gives 7, the full moon, and 1 gives 14. There is
    // no picture 0, so a phase such as 0.02, which rounds to 0, is raised to 1.
    return std::clamp(int(std::nearbyint(phase * 14)), 1, 14);
}

std::string DlgSerch::MoonDetails(const MoonPhaseInfo& m) {
    auto when = [](const DateTime& utc) { return Global::UtcToLocal(utc).ToString("MM-dd HH:mm"); };
    std::string s;
    // Rise and set are both optional, and a missing one is left out of the text. The times arrive
    // in UTC and are shown in local time.
    if (m.rise) s += "上升：" + when(*m.rise) + "   ";
    if (m.set) s += "落下：" + when(*m.set) + "   ";
    return s;
}

// Looks in the cache first, then among the paths known to be missing, and only then at the files.
// Returns null when there is no picture.
engine::ui::Sprite* DlgSerch::LoadPicture(const std::string& path) {
    if (path.empty()) return nullptr;
    if (auto it = m_SpriteDic.find(path); it != m_SpriteDic.end() && it->second) return it->second.get();
    if (std::find(missing_.begin(), missing_.end(), path) != missing_.end()) return nullptr;
    engine::ui::Sprite* sprite = nullptr;
    if (engine::Resources::FindFile(path, {".png", ".jpg"})) sprite = engine::ui::LoadSprite(path);
    if (!sprite) {
        // Remembering the failure spares a file search each time a row with this path is drawn
        // while scrolling. The path is then not tried again, even if the file appears later.
        missing_.push_back(path);
        return nullptr;
    }
    // The cache holds a reference to the sprite, so later rows with the same path reuse it.
    m_SpriteDic[path] = engine::Ref<engine::ui::Sprite>(sprite);
    return sprite;
}

engine::ui::Sprite* DlgSerch::RowPicture(InfoType type, const std::string& iconName) {
    // The object's own picture comes first, then the general one for its kind. If neither loads
    // the result is null, which SetPicture answers by hiding the image.
    if (auto* s = LoadPicture(GetPicPath(type, iconName))) return s;
    return LoadPicture(DefaultPicPath(type, iconName));
}

void DlgSerch::SetPicture(engine::Transform* cell, engine::ui::Sprite* sprite) {
    auto* pic = Child(cell, "BG/Pic");
    if (!pic) return;
    auto* image = pic->gameObject()->GetComponent<engine::ui::Image>();
    if (!sprite || !image) {
        // Hiding the image keeps a reused cell from showing the picture of its former row.
        pic->gameObject()->SetActive(false);
        return;
    }
    image->sprite = engine::Ref<engine::ui::Sprite>(sprite);
    // Brings the image back to the sprite's own size first, since the factor below is worked out
    // from that size. A cell that last showed the moon has a fixed size left over from
    // SetMoonIcon.
    image->SetNativeSize();
    const float s = ResizeImage(int(sprite->rect.width), int(sprite->rect.height), 80, 80);
    pic->SetLocalScale({s, s, s});
    pic->gameObject()->SetActive(true);
}

// Draws the moon's whole row, not just its picture: name, visibility and times come from the same
// phase data. Callers therefore leave those texts out for the moon.
void DlgSerch::SetMoonIcon(engine::Transform* cell) {
    const MoonPhaseInfo m = UtilsAstro::GetMoonPhase();
    const int n = MoonPhaseIndex(m.phase);
    if (auto* pic = Child(cell, "BG/Pic")) {
        engine::ui::Sprite* sprite = LoadPicture("MoonPhase/" + std::to_string(n));
        // If the picture for this phase is missing, a default planet picture stands in.
        if (!sprite) sprite = LoadPicture(DefaultPicPath(InfoType::Planet));
        auto* image = pic->gameObject()->GetComponent<engine::ui::Image>();
        if (image && sprite) {
            image->sprite = engine::Ref<engine::ui::Sprite>(sprite);
            // Phase pictures get a fixed size instead of the fitting in SetPicture: 128 scaled by
            // 0.7 is about 90 units on a side.
            if (auto* rt = engine::ui::RectOf(pic)) rt->SetSizeDelta({128, 128});
            pic->SetLocalScale({0.7f, 0.7f, 0.7f});
        }
        pic->gameObject()->SetActive(image && sprite);
    }
    SetChildText(cell, "BG/Visible", m.motion);
    SetChildText(cell, "BG/Details", MoonDetails(m));
    SetChildText(cell, "BG/Name", m.name);
}

// Fills one recycled cell from row idx. An index outside the current list is ignored, which also
// covers a request that arrives after the list has shrunk.
void DlgSerch::RefreshCell(engine::Transform* cell, int idx) {
    if (!cell || idx < 0 || idx >= int(curSerchData.size())) return;
    const SerchData row = curSerchData[idx];
    if (row.type == InfoType::Title) {
        // Cells alternate between headings and objects as they are reused, so each branch switches
        // one part on and the other off.
        SetChildActive(cell, "BG", false);
        SetChildActive(cell, "Title", true);
        SetChildText(cell, "Title", row.titleName);
    } else {
        SetChildActive(cell, "BG", true);
        SetChildActive(cell, "Title", false);
        std::pair<std::string, std::string> texts;
        bool moon = false;
        switch (row.type) {
            case InfoType::Star:
                SetChildText(cell, "BG/Name", row.starObject->name);
                texts = UtilsAstro::GetIntersectionTime(StarPosition(row.starObject));
                break;
            case InfoType::Nebula:
                InputManager::Instance().CancelLookAt();
                SetChildText(cell, "BG/Name", row.nebulaObject->name);
                texts = UtilsAstro::GetIntersectionTime(
                    StarManager::Instance().GetPosByVec(row.nebulaObject->pos));
                break;
            case InfoType::Planet:
                InputManager::Instance().CancelLookAt();
                SetChildText(cell, "BG/Name", row.planetObject->name_ch);
                moon = row.planetObject->name == PlanetName::MOON;
                // The moon's times are left empty here because SetMoonIcon writes them further
                // down.
                if (!moon) texts = UtilsAstro::GetPlantsIntersectionTime(row.planetObject->name);
                break;
            case InfoType::Constellation:
                InputManager::Instance().CancelLookAt();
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
        // The picture.
        if (row.iconName == "月") {
            SetMoonIcon(cell);
        } else if (row.starType == "comet") {
            SetPicture(cell, LoadPicture("SerchIcon/comet"));
        } else if (row.starType == "satellite") {
            std::string path = "satellite_icon";
            // For this subtype the icon depends on the name: one that contains 中国 gets
            // kjz_cn_icon, any other gets kjz_icon.
            if (row.starTypeChild == "kjz")
                path = row.starObject->name.find("中国") != std::string::npos ? "kjz_cn_icon" : "kjz_icon";
            engine::ui::Sprite* s = LoadPicture(path);
            // If the satellite icon cannot be loaded, the star icon takes its place.
            SetPicture(cell, s ? s : LoadPicture(DefaultPicPath(InfoType::Star)));
        } else {
            SetPicture(cell, RowPicture(row.type, row.iconName));
        }
        if (auto* bg = Child(cell, "BG"))
            if (auto* button = bg->gameObject()->GetComponent<engine::ui::Button>()) {
                // The cell may still hold the handler of an earlier row; clearing first leaves
                // exactly one, for this index.
                button->onClick.Clear();
                button->onClick.Add([this, idx] { ChooseRow(idx); });
            }
    }
    // Headings and objects differ in layout, so the content is measured again after each cell is
    // filled.
    if (auto* content = Find("Content"))
        engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(engine::ui::RectOf(content));
}

// ---------------------------------------------------------------- choosing a row

bool DlgSerch::CompassMode() {
    return DlgCompass::Instance().m_compassState;
}

// A transform is preferred as the target, and the position on the sphere is used only when there
// is none. That is why callers with a certain transform can pass an empty position.
void DlgSerch::AimAt(engine::Transform* target, glm::vec3 spherePos) {
    auto& compass = DlgCompass::Instance();
    if (target)
        compass.SetAimActive(target);
    else
        compass.SetAimActive(spherePos);
}

// Turns to the row's object, resets the click state, opens the object's page and closes the panel.
// The index refers to the list as it is at the moment of the tap, not when the cell was drawn,
// hence the range check.
void DlgSerch::ChooseRow(int idx) {
    if (idx < 0 || idx >= int(curSerchData.size())) return;
    const SerchData row = curSerchData[idx];
    auto& input = InputManager::Instance();
    auto& click = ClickStar::Instance();
    // A star chosen before is no longer followed, whatever is chosen now.
    input.CancelLookAt();
    switch (row.type) {
        case InfoType::Star: {
            StarObject* so = row.starObject;
            engine::HostBridge::Default().Call("searchCount");
            // The view value depends on the kind of row: 3 for a satellite and 6 for other stars.
            input.SetView(row.starType == "satellite" ? 3.0f : 6.0f);
            if (CompassMode()) {
                AimAt(so->trans.get(), so->pos);
            } else {
                input.SetLookAt(StarPosition(so), false);
                // The call above turns to where the star is now; this one starts a task for the
                // star itself and does not wait for it. The CancelLookAt at the top of this method
                // ends it at the next choice.
                input.SetLookAt(so).Forget();
            }
            click.ResetStateAll();
            click.ShowStarPanel(so);
            break;
        }
        case InfoType::Nebula: {
            NebulaObject* neb = row.nebulaObject;
            engine::HostBridge::Default().Call("searchCount");
            input.SetView(3.0f);
            if (CompassMode())
                AimAt(nullptr, neb->pos);
            else
                input.SetLookAt(StarManager::Instance().GetPosByVec(neb->pos), false);
            click.ResetStateAll();
            // Assigned after ResetStateAll so that the reset cannot wipe the new choice, and
            // before the panel opens.
            click.curNebula = neb;
            if (neb->cricleMR) neb->cricleMR->gameObject()->SetActive(true);
            click.ShowNebulaPanel(neb);
            break;
        }
        case InfoType::Planet: {
            PlanetObject* body = row.planetObject;
            engine::HostBridge::Default().Call("searchCount");
            input.SetView(3.0f);
            // Without a scene object there is nothing to turn to, so only the page opens.
            if (body->gameObject) {
                if (CompassMode())
                    AimAt(body->gameObject->transform(), {});
                else
                    input.SetLookAt(body->gameObject->transform()->position(), false);
            }
            click.ResetStateAll();
            click.ShowPlanetPanel(body);
            break;
        }
        case InfoType::Constellation: {
            ConstellationObject* con = row.constallationObject;
            engine::HostBridge::Default().Call("searchCount");
            input.SetView(30.0f);
            // A figure below y = 0 would be looked for behind the ground, so a visible landscape
            // is toggled first. Each hook is tested because it may not be set.
            if (con->textureTransform && con->textureTransform->position().y < 0 &&
                InfoLinks::landscapeShown && InfoLinks::landscapeShown() && InfoLinks::toggleLandscape)
                InfoLinks::toggleLandscape();
            if (CompassMode()) {
                AimAt(con->position.get(), con->pos);
            } else {
                const glm::vec3 at =
                    con->position ? con->position->position() : StarManager::Instance().GetPosByVec(con->pos);
                input.SetLookAt(at, false);
            }
            click.ResetStateAll();
            auto& choose = ConstellationClick::Instance();
            // Leaving comes first so that the constellation entered before does not stay active
            // beside the new one.
            choose.ExitConstellation();
            choose.EntryConstellation(con);
            // The panel is closed before the constellation page opens, because ClosePanel brings
            // back the menu and the time panel and would otherwise do so after the page had made
            // its own changes. The return avoids a second close below.
            ClosePanel();
            if (InfoLinks::openConstellation) InfoLinks::openConstellation();
            return;
        }
        // Headings have no object, so a tap on one leaves the panel open.
        default:
            return;
    }
    ClosePanel();
}

// Goes to a star given directly instead of through a row: turns the view or aims the compass, then
// opens its page. A null star is ignored.
void DlgSerch::SelectMyStar(StarObject* so) {
    if (!so) return;
    InputManager::Instance().SetView(2.0f);
    if (CompassMode())
        AimAt(so->trans.get(), so->pos);
    else
        InputManager::Instance().SetLookAt(StarPosition(so), false);
    ClickStar::Instance().ResetStateAll();
    // Cleared before the page is shown, so the flag is already false while the page is being set
    // up.
    DlgStarInfo::isShowInfo = false;
    ClickStar::Instance().ShowStarPanelImmediately(so);
    ClosePanel();
}

// Like SelectMyStar, but the view and the compass stay where they are; only the page changes.
void DlgSerch::SelectStar(StarObject* so) {
    if (!so) return;
    ClickStar::Instance().ResetStateAll();
    DlgStarInfo::isShowInfo = false;
    ClickStar::Instance().ShowStarPanelImmediately(so);
    ClosePanel();
}

// The counterpart of SelectStar for planets, again without moving the view.
void DlgSerch::SelectPlanet(PlanetObject* po) {
    if (!po) return;
    ClickStar::Instance().ResetStateAll();
    DlgStarInfo::isShowInfo = false;
    ClickStar::Instance().ShowPlanetPanel(po);
    ClosePanel();
}
