/*
 * Fills and runs the information page of the object chosen in the sky: a star, planet, nebula or
 * constellation. An opener shows the dialog and calls the matching ShowData, which keeps the
 * object, sets infoType, writes title, rows, description and voice text, picks the first tab and
 * ends in Finish. From then on a per-frame loop rereads the kept object and rewrites hour angle,
 * Ra/Dec and Az/Alt, so infoType and the kept object must agree. Favourites go to the server one
 * request at a time, and the voice controls share tempVoice and a five-second countdown that
 * closes the audio panel.
 */
#include "ui/info/DlgStarInfo.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "app/base/AppEntry.h"
#include "app/base/Global.h"
#include "app/base/LoginURL.h"
#include "astro/CelestialCoordinates.h"
#include "astro/Precession.h"
#include "astro/UtilsAstro.h"
#include "data/ConstellationBounds.h"
#include "data/DataAssets.h"
#include "data/GameTables.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/host/HostBridge.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "sky/ClickStar.h"
#include "sky/ConstellationLine.h"
#include "sky/StarManager.h"
#include "ui/frame/UIEventListener.h"
#include "ui/frame/UIFind.h"
#include "ui/info/DlgSerch.h"
#include "ui/info/DlgStarInfoWebView.h"
#include "ui/info/InfoLinks.h"
#include "ui/info/UtilsSkyMap.h"
#include "view/InputManager.h"

namespace {

// A float as the general number format writes it (shortest text that reads back the same).
std::string General(float v) {
    return fmt::format("{}", v);
}

// Used for the spectral type, whose table text may carry question marks that are not to be shown;
// "G2V?" becomes "G2V".
std::string WithoutQuestionMarks(std::string s) {
    std::erase(s, '?');
    return s;
}

// The IAU boundaries shipped with the data, read once; nothing when the file is missing or
// damaged (logged once).
const ConstellationBounds* Bounds() {
    static std::optional<ConstellationBounds> bounds;
    static bool read = false;
    if (!read) {
        // Set before the attempt, so a missing or damaged file is not opened again for each object
        // shown, and the warning below appears once.
        read = true;
        std::string error;
        const auto file = DataAssets::PathOf("constellation_bounds.bin");
        if (auto bytes = DataAssets::ReadFile(file, error))
            bounds = ConstellationBounds::Parse(*bytes, error);
        if (!bounds)
            engine::Log::Warning("constellation boundaries: " + error +
                                 "; the page names the constellation by its nearest label");
    }
    // The pointer leads into the function's static storage: the caller does not own it, and it
    // stays valid between calls.
    return bounds ? &*bounds : nullptr;
}

// The constellation holding a place (right ascension in hours, declination in degrees, of the
// equinox `jd`), by the IAU boundaries; by the nearest label point where those are missing.
std::string ConstellationAt(double raHours, double decDeg, glm::vec3 scenePos, double jd = kJdJ2000) {
    if (const ConstellationBounds* bounds = Bounds()) {
        // The IAU boundaries are drawn along coordinate lines of the 1875 equinox, so the place is
        // carried there before the lookup. Hours become degrees first: 6 h is 90. A place already
        // of date must come with its own `jd`, or it would be precessed by the wrong span near a
        // border.
        const RaDecDeg b1875 = PrecessToB1875(raHours * 15.0, decDeg, jd);
        const std::string abbr = bounds->Find(b1875.ra, b1875.dec);
        for (const auto& row : Game::DataConstellationNameManager::Instance().Rows())
            if (row && row->ALIAS == abbr) return row->CH;
    }
    // Also reached when the boundaries gave an abbreviation that no table row carries. Only this
    // path uses scenePos; an empty string means that no label was found either.
    return ConstellationLine::Instance().GetConstellationNameByPos(scenePos).value_or("");
}

// Without `arg` the host receives no argument at all, which is kept distinct from an empty text.
void HostCall(const char* method, std::optional<std::string_view> arg = std::nullopt) {
    engine::HostBridge::Default().Call(method, arg);
}

}  // namespace

// ---------------------------------------------------------------- pure pieces

std::string DlgStarInfo::GetStarTypeText(const StarObject& so) {
    // The object's own wording wins. After that an empty starType means a fixed star, and a type
    // that is neither comet nor satellite is called an asteroid, so a new kind needs its own line
    // here.
    if (!so.desc_starType.empty()) return so.desc_starType;
    if (so.starType == "comet") return "彗星";
    if (so.starType == "satellite") return so.satelliteType == "kjz" ? "空间站" : "人造卫星";
    return so.starType.empty() ? "恒星" : "小行星";
}

// Takes the first text found: the object's own, then the table row's Tips (or tipsAddStar when
// there is no row), then the general text of its kind. An empty result is meaningful to ShowData:
// it hides the tab switch and opens the page on the data rows.
std::string DlgStarInfo::StarDescription(const StarObject& so) {
    if (!so.starDesc.empty()) return so.starDesc;
    std::string text = so.data ? so.data->Tips : so.tipsAddStar;
    if (!text.empty()) return text;
    const auto cfg = Game::DataConfigManager::Instance().GetDataBySettingID(1);
    if (!cfg) return "";
    if (so.starType.empty()) return cfg->StarInfo;
    if (so.starType == "comet") return cfg->CometInfo;
    if (so.starType != "satellite") return cfg->AsteroidInfo;
    const std::string& t = so.satelliteType;
    // Stations have two general texts, chosen by whether the name contains "中国".
    if (t == "kjz")
        return so.name.find("中国") != std::string::npos ? cfg->Satellite_kjz_cn : cfg->Satellite_kjz_us;
    if (t == "habo") return cfg->Satellite_hobo;
    if (t == "gps") return cfg->Satellite_gps;
    if (t == "beidou") return cfg->Satellite_beidou;
    if (t == "jd") return cfg->Satellite_jd;
    // A satellite type not listed above has no general text and so gets a page without a
    // description.
    return "";
}

// A missing row and a row with empty Tips look the same to the caller: no description.
std::string DlgStarInfo::NebulaDescription(const NebulaObject& n) {
    const auto row = Game::DataNebulaManager::Instance().GetDataByUuid(n.uuid);
    return row ? row->Tips : std::string();
}

std::string DlgStarInfo::AbsoluteMagnitudeText(float apparent, float distanceLy) {
    // Written as a negated comparison so that a NaN distance is refused along with zero and
    // negative ones; the logarithm below needs a positive number.
    if (!(distanceLy > 0) || !std::isfinite(apparent)) return "--";
    const double parsecs = double(distanceLy) / 3.261563777;
    // Distance modulus, M = m - 5 log10(d) + 5 with d in parsecs. Magnitude 1 at 326.1563777 light
    // years is 100 parsecs: 1 - 10 + 5 = -4. At 10 parsecs both magnitudes are equal.
    const double m = double(apparent) - 5.0 * std::log10(parsecs) + 5.0;
    return Global::FormatNumber(m, "0.##");
}

// Altitude and azimuth of the J2000 place reduced to the moment (precession, nutation,
// aberration), and the hour angle of that apparent place: the plain sidereal-time formula on
// J2000 coordinates is off by a quarter degree in these years.
DlgStarInfo::LiveTexts DlgStarInfo::LiveFor(float raHours, float decDeg, DateTime utc) {
    const double lat = UtilsAstro::Latitude(), lon = UtilsAstro::Longitude();
    const glm::vec2 altAz =
        CelestialCoordinates::CalculateHorizontalCoordinatesStar(lon, lat, raHours, decDeg, utc);
    constexpr double kRad = 3.14159265358979323846 / 180.0;
    const double h = altAz.x * kRad, A = altAz.y * kRad, phi = lat * kRad;
    // Turns altitude h and azimuth A (from north through east) back into an hour angle that grows
    // westward. On the horizon due west, A = 270 and h = 0 give atan2(1, 0) = 90 degrees, or 6 h;
    // due east gives -90, which the next step turns into 270.
    double ha = std::atan2(-std::sin(A) * std::cos(h),
                           std::cos(phi) * std::sin(h) - std::sin(phi) * std::cos(h) * std::cos(A)) /
                kRad;
    if (ha < 0) ha += 360.0;
    // A tiny negative angle plus 360 can round to exactly 360, so the upper end is folded as well
    // and the result stays in 0 up to but not including 360.
    if (ha >= 360.0) ha -= 360.0;
    return {Global::getHourAngle(ha), Global::RaDecToString(raHours, decDeg),
            Global::FloatToAngleString(altAz.y, false, "00.0") + "    " +
                Global::FloatToAngleString(altAz.x, true, "00.0")};
}

DlgStarInfo::LiveTexts DlgStarInfo::LiveForPlanet(const PlanetPosData& d) {
    // The solar system stores the azimuth from north through east already: shown as it is.
    const double az = d.az;
    // Right ascension is held in degrees here while RaDecToString takes hours, hence the division:
    // 90 becomes 6 h. Nothing is recomputed from the time; the values are those the solar system
    // last stored.
    return {Global::getHourAngle(d.ha), Global::RaDecToString(float(d.ra / 15.0), float(d.dec)),
            Global::FloatToAngleString(float(az), false, "00.0") + "    " +
                Global::FloatToAngleString(float(d.alt), true, "00.0")};
}

// ---------------------------------------------------------------- set-up

void DlgStarInfo::Init() {}

void DlgStarInfo::Init2() {
    // The template's two colours are read before a tab click repaints the buttons. From here on
    // slot 0 is the colour of the selected tab and slot 1 that of the other, whichever button
    // wears them.
    for (int i = 0; i < 2; ++i)
        if (auto* img = UIFind::Get<engine::ui::Image>(*this, i == 0 ? "Button1" : "Button2"))
            defaultButtonColor[i] = img->color;
    // The button goes through OnClickInfoButton2, which keeps the description hidden when a web
    // page has taken its place.
    UIFind::OnClick(*this, "Button1", [this] { OnClickInfoButton2(); });
    UIFind::OnClick(*this, "Button2", [this] { OnClickDataButton(); });
    UIFind::OnClick(*this, "DownButton", [this] { OnClickExit(); });
    UIFind::OnClick(*this, "CloseButton", [this] { OnClickExit(); });
    UIFind::OnClick(*this, "Add", [this] { OnClickAdd(); });
    UIFind::OnClick(*this, "Minus", [this] { OnClickMinus(); });
    // One loop serves the dialog for its whole life, sleeping through the hidden periods; it ends
    // by itself once UIAsset is gone.
    liveLoop_ = UpdateVisible();
    liveLoop_.Forget();
    UtilsSkyMap::Instance().Init(Find("SkyMapRoot"));
    // The click is taken by the child "Icon", not by "AudioIcon" itself, so both names must exist
    // in the template for the voice to start from here.
    if (auto* icon = Find("AudioIcon"))
        if (auto* img = icon->Find("Icon"))
            UIEventListener::Get(img->gameObject())->_OnPointerClick = [this](engine::ui::PointerEventData&) {
                OnClickPlayAudio();
            };
    DlgStarInfoWebView::Instance().Initialize(Find("Info"));
    if (auto* n = UIFind::Node(*this, "Collection"))
        UIEventListener::Get(n)->_OnPointerClick = [this](engine::ui::PointerEventData&) {
            OnClickCollect();
        };
    if (auto* n = UIFind::Node(*this, "CollectionCancel"))
        UIEventListener::Get(n)->_OnPointerClick = [this](engine::ui::PointerEventData&) {
            OnClickCollectCancel();
        };
}

void DlgStarInfo::SetVisible(bool bIsVisible) {
    DlgBaseCore::SetVisible(bIsVisible);
    // Showing only brings the dialog to the end of its siblings. All the clean-up below belongs to
    // hiding, whatever caused it: the close buttons, the voice icon or another dialog's call.
    if (bIsVisible) {
        if (UIAsset) UIAsset->transform()->SetAsLastSibling();
        return;
    }
    ClickStar::Instance().ResetStartAll_OnActiveFalse();
    UtilsSkyMap::Instance().HidePanel();
    // The pending load is cancelled before the web view is hidden, so that it does not go on for a
    // page nobody sees.
    DlgStarInfoWebView::Instance().CancelLoading();
    DlgStarInfoWebView::Instance().SetVisible(false, false);
}

// ---------------------------------------------------------------- openers

void DlgStarInfo::OpenStar(StarObject* s) {
    // As in the other openers, null leaves the page as it stands, and the dialog is shown before
    // it is filled.
    if (!s) return;
    Instance().SetVisible(true);
    Instance().ShowData(s);
}

// Opens the reduced star page of ShowDataHip: no favourite icons, no voice, and the data tab
// first.
void DlgStarInfo::OpenStarHip(StarObject* s) {
    if (!s) return;
    Instance().SetVisible(true);
    Instance().ShowDataHip(s);
}

void DlgStarInfo::OpenPlanet(PlanetObject* p) {
    if (!p) return;
    Instance().SetVisible(true);
    Instance().ShowData(p);
}

void DlgStarInfo::OpenNebula(NebulaObject* n) {
    if (!n) return;
    Instance().SetVisible(true);
    Instance().ShowData(n);
}

void DlgStarInfo::OpenConstellation(ConstellationObject* c) {
    if (!c) return;
    Instance().SetVisible(true);
    Instance().ShowData(c);
}

// ---------------------------------------------------------------- the five kinds

void DlgStarInfo::Show(const char* path, bool on) {
    // `path` starts below the dialog's root. A node that is not found is passed over silently, so
    // renaming one in the template shows up only as a part that no longer switches.
    if (auto* t = UIAsset ? UIAsset->transform()->Find(path) : nullptr) t->gameObject()->SetActive(on);
}

// Writes label and value of one row, for example "Grid/RootStar/panel3/Tips" and ".../Content". A
// missing label node does not stop the value from being written.
void DlgStarInfo::SetRow(const char* root, int panel, const std::string& tips, const std::string& content) {
    if (!UIAsset) return;
    auto* p = UIAsset->transform()->Find(fmt::format("Grid/{}/panel{}", root, panel));
    if (!p) return;
    if (auto* t = p->Find("Tips"))
        if (auto* text = t->gameObject()->GetComponent<engine::ui::Text>()) text->text = tips;
    SetContent(root, panel, content);
}

// The value alone; the live rows use this each frame because their labels do not change while an
// object is shown.
void DlgStarInfo::SetContent(const char* root, int panel, const std::string& content) {
    if (!UIAsset) return;
    auto* t = UIAsset->transform()->Find(fmt::format("Grid/{}/panel{}/Content", root, panel));
    if (!t) return;
    if (auto* text = t->gameObject()->GetComponent<engine::ui::Text>()) text->text = content;
}

void DlgStarInfo::ShowStarInfo(const std::string& name, const std::string& constellation, float magnitude,
                               const std::string& absolute, float distance, const std::string& type) {
    // Remembered for OnClickDataButton, which shows one of the two row blocks by it, and for
    // RefreshLiveRows, which writes to the block in use.
    isStarInfo = true;
    Global::StarInfoMode = true;
    Show("Grid/RootStar", true);
    Show("Grid/RootOther", false);
    SetRow("RootStar", 1, "名称", name);
    SetRow("RootStar", 2, "星座", constellation);
    SetRow("RootStar", 3, "视星等", General(magnitude));
    SetRow("RootStar", 4, "绝对星等", absolute);
    SetRow("RootStar", 5, "距离", distance > 0 ? General(distance) + "  ly" : "--");
    SetRow("RootStar", 6, "光谱类型", WithoutQuestionMarks(type));
    // Rows 7 to 9 are blanked to remove the previous object's values; RefreshLiveRows fills them.
    // Its panel numbers must change together with these.
    SetRow("RootStar", 7, "时角", "");
    SetRow("RootStar", 8, "Ra/Dec", "");
    SetRow("RootStar", 9, "Az/Alt", "");
}

void DlgStarInfo::ShowOtherInfo(const std::string& name, const std::string& constellation) {
    isStarInfo = false;
    Global::StarInfoMode = true;
    Show("Grid/RootStar", false);
    Show("Grid/RootOther", true);
    SetRow("RootOther", 1, "名称", name);
    SetRow("RootOther", 2, "星座", constellation);
    // Here the live rows are 3 to 5, blanked for the same reason as in the star block.
    SetRow("RootOther", 3, "时角", "");
    SetRow("RootOther", 4, "Ra/Dec", "");
    SetRow("RootOther", 5, "Az/Alt", "");
}

void DlgStarInfo::SetTips(const std::string& tips) {
    description = tips;
    auto* t = UIAsset ? UIAsset->transform()->Find("Grid/Info/ScrollView/Content/Tips") : nullptr;
    if (!t) return;
    auto* text = t->gameObject()->GetComponent<engine::ui::Text>();
    if (!text) return;
    text->text = tips;
    auto* content = UIAsset->transform()->Find("Grid/Info/ScrollView/Content");
    if (auto* rt = engine::ui::RectOf(content)) {
        // Both anchors and the pivot sit at the top left corner, so the height set next is the
        // height itself and position 0, 0 starts the text at its first line. The text must already
        // be set, since preferredHeight measures it: 560 of text gives a content height of 600.
        rt->SetAnchorMin({0, 1});
        rt->SetAnchorMax({0, 1});
        rt->SetPivot({0, 1});
        rt->SetSizeWithCurrentAnchors(engine::ui::RectTransform::Axis::Vertical,
                                      text->preferredHeight() + 40);
        rt->SetAnchoredPosition({0, 0});
    }
    // Returns the list to the top; otherwise a new description would open where the last one had
    // been scrolled to.
    if (auto* sv = UIFind::Get<engine::ui::ScrollRect>(*this, "ScrollView"))
        sv->SetNormalizedPosition({0, 1});
}

// `scenePos` serves only the visibility word. The three title nodes are looked up separately, so
// one that is missing leaves the others working.
void DlgStarInfo::SetTitle(const std::string& name, const std::string& kind, glm::vec3 scenePos) {
    if (!UIAsset) return;
    auto* root = UIAsset->transform();
    if (auto* t = root->Find("Grid/Title/TitleName/Name"))
        if (auto* text = t->gameObject()->GetComponent<engine::ui::Text>()) {
            text->text = name;
            // A long name (a comet's, a nebula's with its other name) is set smaller so that it ends
            // before the voice icon: at the template's size it ran on under the icon.
            if (titleFontSize_ <= 0) titleFontSize_ = text->fontSize;
            // The template's size is restored before measuring. Otherwise a short name after a
            // long one would stay small, and the scaling below would start from an already reduced
            // width.
            text->fontSize = titleFontSize_;
            const float room = engine::ui::RectOf(t) ? engine::ui::RectOf(t)->rect().width : 0;
            const float width = text->preferredWidth();
            if (room > 0 && width > room) {
                const int least = titleFontSize_ / 2;
                // First guess by proportion, never below half the template's size: size 40 with
                // room for 300 and a width of 400 gives 30. Text width does not shrink exactly
                // with the size, so the loop then takes off single points until it fits or the
                // lower limit is reached.
                text->fontSize = std::max(least, int(std::floor(titleFontSize_ * room / width)));
                while (text->fontSize > least && text->preferredWidth() > room) --text->fontSize;
            }
        }
    if (auto* t = root->Find("Grid/Title/StarType"))
        if (auto* text = t->gameObject()->GetComponent<engine::ui::Text>()) text->text = kind;
    if (auto* t = root->Find("Grid/Title/Visible"))
        if (auto* text = t->gameObject()->GetComponent<engine::ui::Text>())
            text->text = VisibleWord(scenePos);
}

// The voice icon and the text it reads are the shown object's: an object without a
// description has neither, so no page speaks the previous object's text.
void DlgStarInfo::SetVoice(const std::string& text) {
    // Assigned here as well because SetAudioActive ignores an empty text and would leave the
    // previous one in place.
    tempVoice = text;
    voiceIconShown = !text.empty();
    Show("Grid/Title/TitleName/AudioIcon", voiceIconShown);
    SetAudioActive(!text.empty(), text);
}

void DlgStarInfo::LoadEncyclopedia(int dataId) {
    // The address comes through a hook that may be unset; the prefix is then empty and the
    // description stays.
    const std::string prefix = InfoLinks::tagDetailUrl ? InfoLinks::tagDetailUrl() : std::string();
    // Only an http(s) page takes the description's place.
    if (prefix.empty() || dataId <= 0 || !DlgStarInfoWebView::IsWebAddress(prefix + std::to_string(dataId)))
        return;
    Show("Grid/Info/ScrollView", false);
    DlgStarInfoWebView::Instance().LoadUrl(prefix + std::to_string(dataId)).Forget();
    // Tells OnClickInfoButton2 that a web page stands in the description's place. FirstTab clears
    // it when a new object opens on the information tab.
    isShowInfo2 = true;
}

// OnClickInfoButton finds the page id through infoType and the kept object, so both must be set
// before this call.
void DlgStarInfo::FirstTab(bool info, int /*dataId*/) {
    if (info) {
        isShowInfo2 = false;
        OnClickInfoButton();
    } else {
        OnClickDataButton();
    }
}

void DlgStarInfo::Finish() {
    // A locked switch means there is only one tab worth showing, so it is hidden.
    Show("Grid/Toggle", !islockToggle);
    if (!UIAsset) return;
    // Rebuilt from the inside out, because "Grid" takes its arrangement from the sizes of the
    // other two. Finish therefore comes after texts and visibility have been set.
    for (const char* p : {"Grid/Title/TitleName", "Grid/Info/ScrollView/Content", "Grid"})
        if (auto* t = UIAsset->transform()->Find(p))
            engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(engine::ui::RectOf(t));
}

void DlgStarInfo::ShowData(NebulaObject* n) {
    if (!n) return;
    // RefreshLiveRows reads this object again on each frame, so the assignment goes together with
    // infoType below.
    no = n;
    infoType = InfoType::Nebula;
    uuid = n->uuid;
    GetCollectState(uuid);
    const std::string objName = n->trans ? n->trans->gameObject()->name : n->path;
    // The picture's object stands at the sphere's centre (its mesh carries the corners), so its
    // position says nothing of the nebula's height: the picture's centre direction does.
    const glm::vec3 scenePos = StarManager::Instance().GetPosByVec(n->pos);
    // A nebula without a name of its own has its designation there too: not said twice.
    const bool otherName = !n->addName.empty() && n->addName != objName;
    // "M42" with the other name "猎户座大星云" is titled "M42 (猎户座大星云)"; with an empty or equal other
    // name it stays "M42".
    SetTitle(otherName ? objName + " (" + n->addName + ")" : objName, "星云", scenePos);
    ShowOtherInfo(objName + " 星云",
                  ConstellationAt(n->ra, n->dec, StarManager::Instance().GetPosByVec(n->pos)));
    UtilsSkyMap::Instance().ShowByRaDec(n->ra, n->dec);
    // A nebula has a description of its own facts (written by the data tools): it shows and
    // reads like a star's.
    const std::string desc = NebulaDescription(*n);
    SetTips(desc);
    islockToggle = desc.empty();
    // A planet shown earlier may have left its picture on, so the kinds without one turn it off.
    Show("Grid/Info/ScrollView/Content/Pic", false);
    SetVoice(desc);
    isShowInfo = !desc.empty();
    // Without a description the page opens on the data rows, and the switch stays hidden.
    FirstTab(!desc.empty(), 0);
    Finish();
}

void DlgStarInfo::ShowData(ConstellationObject* c) {
    if (!c) return;
    co = c;
    infoType = InfoType::Constellation;
    uuid = c->uuid;
    GetCollectState(uuid);
    const glm::vec3 scenePos =
        c->position ? c->position->position() : StarManager::Instance().GetPosByVec(c->pos);
    SetTitle(c->name, "星座", scenePos);
    // The constellation row repeats the object's own name, so no boundary lookup is needed.
    ShowOtherInfo(c->name, c->name);
    UtilsSkyMap::Instance().ShowByRaDec(c->ra, c->dec);
    SetTips(c->tips);
    islockToggle = c->tips.empty();
    Show("Grid/Info/ScrollView/Content/Pic", false);
    SetVoice(c->tips);
    isShowInfo = true;
    FirstTab(true, c->dataId);
    Finish();
}

void DlgStarInfo::ShowData(PlanetObject* p) {
    if (!p) return;
    po = p;
    infoType = InfoType::Planet;
    uuid = p->uuid;
    GetCollectState(uuid);
    const glm::vec3 scenePos = p->gameObject ? p->gameObject->transform()->position() : glm::vec3(0);
    // The Sun and the Moon come through the planet path and are told apart by name only.
    const char* kind = p->name_ch == "月" ? "卫星" : p->name_ch == "日" ? "恒星" : "行星";
    SetTitle(p->name_ch, kind, scenePos);
    // Planet places are in degrees and of the current date, unlike the J2000 hours of stars and
    // nebulae. So they are divided by 15, and the sky's Julian date is passed for the precession.
    ShowOtherInfo(p->name_ch, ConstellationAt(p->data.ra / 15.0, p->data.dec, scenePos,
                                              UtilsAstro::SkyTime().JulianDate()));
    UtilsSkyMap::Instance().ShowByRaDec(float(p->data.ra / 15.0), float(p->data.dec));
    description = p->planetTips;
    if (UIAsset) {
        // The text has to be in place before the picture is positioned further down, because that
        // position depends on the text's height.
        if (auto* t = UIAsset->transform()->Find("Grid/Info/ScrollView/Content/Tips"))
            if (auto* text = t->gameObject()->GetComponent<engine::ui::Text>()) text->text = p->planetTips;
        if (auto* rt = engine::ui::RectOf(UIAsset->transform()->Find("Grid/Info/ScrollView/Content")))
            rt->SetAnchoredPosition({0, 0});
    }
    islockToggle = false;
    if (auto* pic = UIAsset ? UIAsset->transform()->Find("Grid/Info/ScrollView/Content/Pic") : nullptr) {
        auto& serch = DlgSerch::Instance();
        // Uses the search dialog's picture cache, so both dialogs load an icon once. The Moon's
        // own file is "月1", since its pictures are numbered by phase.
        engine::ui::Sprite* s =
            serch.LoadPicture("SerchIcon/" + (p->name_ch == "月" ? std::string("月1") : p->name_ch));
        if (!s) s = serch.LoadPicture(DlgSerch::DefaultPicPath(InfoType::Planet, p->name_ch));
        if (auto* img = pic->gameObject()->GetComponent<engine::ui::Image>())
            img->sprite = engine::Ref<engine::ui::Sprite>(s);
        // When neither the own nor the default picture loads, the node is hidden rather than drawn
        // empty.
        pic->gameObject()->SetActive(s != nullptr);
        // The picture goes under the text, not over it.
        auto* tips = engine::ui::RectOf(UIAsset->transform()->Find("Grid/Info/ScrollView/Content/Tips"));
        auto* text = tips ? tips->gameObject()->GetComponent<engine::ui::Text>() : nullptr;
        // Heights run downward as negative numbers: a text at -10 that is 300 high puts the
        // picture at -10 - 300 - 20 = -330.
        if (auto* rt = engine::ui::RectOf(pic); rt && text)
            rt->SetAnchoredPosition(
                {rt->anchoredPosition().x, tips->anchoredPosition().y - text->preferredHeight() - 20});
    }
    SetVoice(p->planetTips);
    isShowInfo = true;
    FirstTab(true, p->dataId);
    Finish();
}

void DlgStarInfo::ShowData(StarObject* s) {
    if (!s) return;
    so = s;
    infoType = InfoType::Star;
    uuid = s->uuid;
    GetCollectState(uuid);
    // The scene object's position is used when there is one; a star without it has its position
    // computed.
    const glm::vec3 scenePos = s->trans ? s->trans->position() : s->GetCurrentStarPosition();
    SetTitle(s->name, GetStarTypeText(*s), scenePos);
    const std::string constellation =
        ConstellationAt(s->ra, s->dec, StarManager::Instance().GetPosByVec(s->pos));
    // Magnitudes, distance and spectrum exist only in a table row. A star without one, such as an
    // added object, gets the shorter block of five rows.
    if (s->data)
        ShowStarInfo(s->name, constellation, s->data->ApparentMagnitude,
                     AbsoluteMagnitudeText(s->data->ApparentMagnitude, s->data->Distance), s->data->Distance,
                     s->data->Spectrum);
    else
        ShowOtherInfo(s->name, constellation);
    UtilsSkyMap::Instance().ShowByRaDec(s->ra, s->dec);
    const std::string desc = StarDescription(*s);
    SetTips(desc);
    islockToggle = desc.empty();
    Show("Grid/Info/ScrollView/Content/Pic", false);
    SetVoice(desc);
    isShowInfo = !desc.empty();
    FirstTab(!desc.empty(), s->dataId);
    Finish();
}

void DlgStarInfo::ShowDataHip(StarObject* s) {
    if (!s) return;
    so = s;
    infoType = InfoType::Star;
    // This page offers no favourites, so both icons go off directly instead of through
    // GetCollectState.
    Show("Grid/Title/Collection", false);
    Show("Grid/Title/CollectionCancel", false);
    SetTitle(s->name, "恒星", s->GetCurrentStarPosition());
    ShowOtherInfo(s->name, ConstellationAt(s->ra, s->dec, StarManager::Instance().GetPosByVec(s->pos)));
    UtilsSkyMap::Instance().ShowByRaDec(s->ra, s->dec);
    SetTips(s->starDesc);
    islockToggle = s->starDesc.empty();
    Show("Grid/Info/ScrollView/Content/Pic", false);
    tempVoice.clear();
    voiceIconShown = false;
    Show("Grid/Title/TitleName/AudioIcon", false);
    isShowInfo = false;
    isShowInfo2 = false;
    // Opens on the data rows even when there is a description, which then remains reachable
    // through the switch.
    OnClickDataButton();
    Finish();
}

// ---------------------------------------------------------------- closing, tabs, zoom

void DlgStarInfo::OnClickExit() {
    // Without this check a second call would cancel a star or constellation chosen after the page
    // was closed.
    if (!IsVisible()) return;
    DlgStarInfoWebView::Instance().SetVisible(false, false);
    SetVisible(false);
    ClickStar::Instance().Cancel();
    ConstellationClick::Instance().ExitConstellation();
}

void DlgStarInfo::OnClickAdd() {
    InputManager::Instance().SetViewAdd();
}
void DlgStarInfo::OnClickMinus() {
    InputManager::Instance().SetViewMinus();
}

void DlgStarInfo::OnClickInfoButton() {
    // The selected tab gets slot 0 and the other slot 1; OnClickDataButton swaps them.
    if (auto* b = UIFind::Get<engine::ui::Image>(*this, "Button1")) b->color = defaultButtonColor[0];
    if (auto* b = UIFind::Get<engine::ui::Image>(*this, "Button2")) b->color = defaultButtonColor[1];
    if (UIAsset)
        if (auto* t = UIAsset->transform()->Find("Grid/Toggle/BG"))
            if (auto* img = t->gameObject()->GetComponent<engine::ui::Image>())
                img->color = defaultButtonColor[1];
    isShowInfo = true;
    Show("Grid/SkyMapRoot", false);
    Show("Grid/RootStar", false);
    Show("Grid/RootOther", false);
    Show("Grid/Info", true);
    // The description is switched on first, and LoadEncyclopedia may switch it off again for a web
    // page; in the other order both would show.
    Show("Grid/Info/ScrollView", true);
    // Stays 0 for a nebula or when no object is kept, and LoadEncyclopedia then leaves the
    // description in place.
    int dataId = 0;
    if (infoType == InfoType::Star && so) dataId = so->dataId;
    if (infoType == InfoType::Planet && po) dataId = po->dataId;
    if (infoType == InfoType::Constellation && co) dataId = co->dataId;
    LoadEncyclopedia(dataId);
    Finish();
}

void DlgStarInfo::OnClickInfoButton2() {
    OnClickInfoButton();
    if (isShowInfo2) Show("Grid/Info/ScrollView", false);
}

void DlgStarInfo::OnClickDataButton() {
    // The web view has its own visibility, so it is put away explicitly before the data rows
    // appear.
    if (DlgStarInfoWebView::Instance().IsVisible()) DlgStarInfoWebView::Instance().SetVisible(false, false);
    isShowInfo = false;
    if (auto* b = UIFind::Get<engine::ui::Image>(*this, "Button1")) b->color = defaultButtonColor[1];
    if (auto* b = UIFind::Get<engine::ui::Image>(*this, "Button2")) b->color = defaultButtonColor[0];
    if (UIAsset)
        if (auto* t = UIAsset->transform()->Find("Grid/Toggle/BG"))
            if (auto* img = t->gameObject()->GetComponent<engine::ui::Image>())
                img->color = defaultButtonColor[1];
    Show("Grid/SkyMapRoot", true);
    Show("Grid/RootStar", isStarInfo);
    Show("Grid/RootOther", !isStarInfo);
    Show("Grid/Info", false);
    Finish();
}

// ---------------------------------------------------------------- live rows

void DlgStarInfo::RefreshLiveRows() {
    if (!IsVisible()) return;
    // The sky's moment, including the offset by which the user has moved time, so the rows follow
    // the displayed sky and not the clock.
    const DateTime t = UtilsAstro::_Time + UtilsAstro::_TimeOffset;
    LiveTexts live;
    switch (infoType) {
        case InfoType::Star:
            if (!so) return;
            live = LiveFor(so->ra, so->dec, t);
            SetContent("RootStar", 7, live.ha);
            SetContent("RootStar", 8, live.radec);
            SetContent("RootStar", 9, live.azalt);
            // A star without a table row is shown in the other block, where the same three values
            // sit in rows 3 to 5.
            if (!isStarInfo) {
                SetContent("RootOther", 3, live.ha);
                SetContent("RootOther", 4, live.radec);
                SetContent("RootOther", 5, live.azalt);
            }
            return;
        case InfoType::Nebula:
            if (!no) return;
            live = LiveFor(no->ra, no->dec, t);
            break;
        case InfoType::Constellation:
            if (!co) return;
            live = LiveFor(co->ra, co->dec, t);
            break;
        case InfoType::Planet:
            if (!po) return;
            live = LiveForPlanet(po->data);
            break;
        default:
            return;
    }
    SetContent("RootOther", 3, live.ha);
    SetContent("RootOther", 4, live.radec);
    SetContent("RootOther", 5, live.azalt);
}

engine::Task<> DlgStarInfo::UpdateVisible() {
    // While the dialog is hidden, the loop also puts away a web page that became visible late, for
    // example from a load that finished after closing.
    while (UIAsset) {
        if (IsVisible())
            RefreshLiveRows();
        else if (DlgStarInfoWebView::Instance().IsVisible())
            DlgStarInfoWebView::Instance().SetVisible(false, false);
        co_await engine::NextFrame();
    }
}

void DlgStarInfo::Update() {
    if (pauseTimeStart) {
        // Unscaled time keeps the countdown running at real speed when the sky's time scale is
        // changed or stopped. After five seconds without playback the audio panel closes;
        // tempVoice survives, as the text passed is empty.
        pauseTime += float(engine::Time::unscaledDeltaTime());
        if (pauseTime >= 5.0f) {
            pauseTime = 0;
            pauseTimeStart = false;
            SetAudioActive(false, "");
        }
    }
    DlgStarInfoWebView::Instance().Update();
}

// ---------------------------------------------------------------- favourites

void DlgStarInfo::GetCollectState(int dataId) {
    // Id 0 marks an object that cannot be collected, so neither icon is offered.
    if (dataId == 0) {
        Show("Grid/Title/Collection", false);
        Show("Grid/Title/CollectionCancel", false);
        return;
    }
    const auto& list = LoginURL::Instance().collectList;
    Show("Grid/Title/Collection", true);
    // "Collection" stays on in both states; only this second icon tells whether the id is in the
    // list.
    Show("Grid/Title/CollectionCancel", std::find(list.begin(), list.end(), dataId) != list.end());
}

void DlgStarInfo::OnClickCollect() {
    // User id "0" stands for nobody logged in: the user is asked to log in and nothing is sent.
    if (Global::GetUID() == "0") {
        if (InfoLinks::showPop) InfoLinks::showPop("请登录后收藏", "确定");
        return;
    }
    SendCollect("1");
}

void DlgStarInfo::OnClickCollectCancel() {
    if (Global::GetUID() == "0") {
        if (InfoLinks::showPop) InfoLinks::showPop("请登录后进行操作", "确定");
        return;
    }
    SendCollect("2");
}

// The flag clears on the answer, on a failed request and after a time limit, so a lost answer
// never leaves the star dead; an answer changes the list for the id it was sent for.
void DlgStarInfo::SendCollect(const char* type) {
    if (isCollecting) return;
    isCollecting = true;
    ++collectRequests;
    // Each request gets its own number, by which the answer and the time limit can tell whether
    // they still concern the latest one.
    const int request = ++collectSerial_;
    // Copied now, because another object may be on the page by the time the answer arrives.
    const int id = uuid;
    const bool add = std::string_view(type) == "1";
    auto done = [this, request, id, add](bool ok) {
        // If request 1 times out and request 2 is under way, a late answer to 1 must not release
        // the flag held for 2. Its effect on the list still counts, since the server has carried
        // it out.
        if (request == collectSerial_) isCollecting = false;
        if (!ok) return;
        auto list = LoginURL::Instance().collectList;
        if (add) {
            // Keeps an id from entering twice when two answers both add it.
            if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
        } else {
            std::erase(list, id);
        }
        LoginURL::Instance().collectList = std::move(list);
        // The icon changes only if the page still shows the object the request was made for.
        if (uuid == id && IsVisible()) Show("Grid/Title/CollectionCancel", add);
    };
    LoginURL::Instance().PostSendCollectAsync(id, type, done, [done](const std::string&) { done(false); });
    CollectTimeout(request).Forget();
}

engine::Task<> DlgStarInfo::CollectTimeout(int request) {
    // Real time, so a stopped or accelerated sky does not alter the limit.
    co_await engine::Delay(collectTimeLimit, engine::TimeKind::Real);
    // Acts only if this request is the latest and still unanswered. The favourites list is left
    // alone, as the outcome is unknown.
    if (request == collectSerial_ && isCollecting) {
        engine::Log::Warning("收藏请求超时");
        isCollecting = false;
    }
}

// ---------------------------------------------------------------- voice

void DlgStarInfo::SetAudioActive(bool active, const std::string& content) {
    if (InfoLinks::setAudioPanel) InfoLinks::setAudioPanel(active, content);
    pauseTime = 0;
    // Showing the panel starts the countdown in Update; unless playback starts, the panel closes
    // after five seconds.
    if (active) pauseTimeStart = true;
    // An empty text keeps the last one, so closing the panel with "" does not lose what was to be
    // read.
    if (!content.empty()) tempVoice = content;
}

void DlgStarInfo::SetAudioActiveTrue() {
    if (InfoLinks::setAudioPanelTrue) InfoLinks::setAudioPanelTrue();
    pauseTime = 0;
    pauseTimeStart = true;
    isPlaying = true;
}

void DlgStarInfo::ShowVoiceTips(const std::string& tips) {
    // Tips that arrive before the dialog is prepared are dropped. Afterwards an empty tip closes
    // the panel, and any other opens it with a fresh countdown.
    if (!Prepared) return;
    if (InfoLinks::setAudioText) InfoLinks::setAudioText(tips);
    if (tips.empty())
        SetAudioActive(false, "");
    else
        SetAudioActiveTrue();
}

void DlgStarInfo::OnClickPlayAudio() {
    if (tempVoice.empty()) return;
    SetAudioActive(true, tempVoice);
    // Must follow SetAudioActive, which starts the countdown: this call stops it, or the panel
    // would close in the middle of the reading. Hiding the page next does not stop the voice.
    OnClickAudioStartForce();
    SetVisible(false);
}

void DlgStarInfo::OnClickAudioStartForce() {
    pauseTimeStart = false;
    pauseTime = 0;
    if (InfoLinks::setAudioPlayOrPause) InfoLinks::setAudioPlayOrPause(true);
    HostCall("playVoice", tempVoice);
    isPlaying = true;
}

void DlgStarInfo::OnClickAudioStart() {
    pauseTimeStart = false;
    pauseTime = 0;
    if (InfoLinks::setAudioPlayOrPause) InfoLinks::setAudioPlayOrPause(true);
    // isPlaying chooses the host command: set, the paused voice goes on; clear, the text is read
    // from its beginning.
    if (isPlaying) {
        HostCall("continueVoice");
        isPlaying = false;
    } else {
        HostCall("playVoice", tempVoice);
        isPlaying = true;
    }
}

void DlgStarInfo::OnClickAudioPause() {
    if (InfoLinks::setAudioPlayOrPause) InfoLinks::setAudioPlayOrPause(false);
    HostCall("pauseVoice");
    // A paused panel closes after five seconds unless playback is started again. isPlaying is left
    // as it is, since OnClickAudioStart reads it to decide whether to continue.
    pauseTimeStart = true;
    pauseTime = 0;
}

void DlgStarInfo::OnClickAudioClose() {
    SetAudioActive(false, "");
    HostCall("stopVoice");
    // The voice has been stopped, not paused, so the next start must read from the beginning.
    isPlaying = false;
    if (InfoLinks::setAudioPlayOrPause) InfoLinks::setAudioPlayOrPause(false);
}
