/*
 * Runs the AR control bar: showing or hiding it rearranges the compass dial, the landscape and the
 * neighbouring buttons, and its toggles either call out through the static hooks or write shader
 * values to the sky objects' materials. Constellations and tips keep their state with the
 * neighbours and are only repainted here, whereas the horizon check and the tint toggle are kept
 * in this dialog. The horizon check ends with the bar; the tint toggle survives it. A photograph
 * goes from PhotoCapture through a PNG in memory to a new file.
 */
#include "view/DlgCloseCamera.h"

#include <fmt/format.h>

#include "app/base/AppEntry.h"
#include "app/base/Global.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "sky/CelestialManager.h"
#include "sky/ConstellationLine.h"
#include "sky/SatelliteManager.h"
#include "sky/SceneRecords.h"
#include "sky/SunSystemManager.h"
#include "sky/VipStarDataProcessor.h"
#include "ui/frame/UIEventListener.h"
#include "ui/frame/UIFind.h"
#include "view/CompassManager.h"
#include "view/DlgCompass.h"
#include "view/PhotoCapture.h"

namespace {
constexpr const char* kPhotoFailed = "照片保存失败，请检查存储空间后再试。";

// Null when the planet has no object or no renderer, which the callers skip. This is the shared
// material, so a value written to it shows on everything drawn with it.
engine::Material* PlanetMaterial(const PlanetObject* po) {
    if (!po || !po->gameObject) return nullptr;
    auto* r = po->gameObject->GetComponentInChildren<engine::Renderer>(true);
    return r ? r->sharedMaterial() : nullptr;
}
}  // namespace

// The horizon flag is cleared before SetDefaultState paints the toggles, so the bar comes back
// with that toggle grey. Hiding goes through the tint reset as well.
void DlgCloseCamera::SetVisible(bool bIsVisible) {
    DlgBaseCore::SetVisible(bIsVisible);
    auto& compass = DlgCompass::Instance();
    if (bIsVisible) {
        compass.SetAsLastSibling();
        compass.SetPanelPosition(false);
    } else {
        bIsHorizon = false;
        SetStarYCheck(false);
        compass.SetPanelPosition(true);
    }
    if (hooks.setARLayout) hooks.setARLayout(bIsVisible);
    if (hooks.setLandscapeActive) hooks.setLandscapeActive(!bIsVisible);
    engine::Log::Debug(fmt::format("SetLandscapeActive: {}", !bIsVisible ? "True" : "False"));
    compass.SetPanelActive(true);
    SetDefaultState();
    ResetTintNextFrame().Forget();
}

// Each call takes a new number, and only the latest still matches after the wait. When the bar is
// shown and hidden within one frame, the first call holds 1, finds 2 and stops, and the second
// does the reset. AppEntry::Alive is asked before the member is read, so nothing here is touched
// once the app has ended.
engine::Task<> DlgCloseCamera::ResetTintNextFrame() {
    const int run = ++shown_;
    co_await engine::NextFrame();
    if (!AppEntry::Alive() || run != shown_) co_return;
    SetBlueMaskRoot(0);
}

void DlgCloseCamera::Init() {
    engine::GameObject* root = UIAsset.get();
    m_BottomRight_Hide = UIFind::NodeAtPath(root, "BottomRight/Hide");
    m_BottomRight_Photo = UIFind::NodeAtPath(root, "BottomRight/Photo");
    m_Bottom_Ceil1_Constellation_Image =
        UIFind::AtPath<engine::ui::Image>(root, "Bottom/Ceil1/Constellation");
    m_Bottom_Ceil2_Tips_Image = UIFind::AtPath<engine::ui::Image>(root, "Bottom/Ceil2/Tips");
    m_Bottom_Ceil3_Horizon_Image = UIFind::AtPath<engine::ui::Image>(root, "Bottom/Ceil3/Horizon");
    m_Bottom_Ceil4_MyStar_Image = UIFind::AtPath<engine::ui::Image>(root, "Bottom/Ceil4/MyStar");
    m_Bottom_Ceil1_Constellation_Text_Text =
        UIFind::AtPath<engine::ui::Text>(root, "Bottom/Ceil1/Constellation/Text");
    m_Bottom_Ceil2_Tips_Text_Text = UIFind::AtPath<engine::ui::Text>(root, "Bottom/Ceil2/Tips/Text");
    m_Bottom_Ceil3_Horizon_Text_Text = UIFind::AtPath<engine::ui::Text>(root, "Bottom/Ceil3/Horizon/Text");
    m_Bottom_Ceil4_MyStar_Text_Text = UIFind::AtPath<engine::ui::Text>(root, "Bottom/Ceil4/MyStar/Text");
    m_Bottom_Ceil5_Mask_Mask1 = UIFind::NodeAtPath(root, "Bottom/Ceil5/Mask/Mask1");
    m_Bottom_Ceil5_Mask_Mask2 = UIFind::NodeAtPath(root, "Bottom/Ceil5/Mask/Mask2");
}

void DlgCloseCamera::Init2() {
    engine::GameObject* root = UIAsset.get();
    if (auto* b = UIFind::AtPath<engine::ui::Button>(root, "BottomRight/Hide"))
        b->onClick.Add([this] { OnClickHide(); });
    if (auto* b = UIFind::AtPath<engine::ui::Button>(root, "BottomRight/Photo"))
        b->onClick.Add([this] { OnClickPhoto(); });
    const std::pair<const char*, void (DlgCloseCamera::*)()> toggles[] = {
        {"Bottom/Ceil1/Constellation", &DlgCloseCamera::OnClickConstellation},
        {"Bottom/Ceil2/Tips", &DlgCloseCamera::OnClickTips},
        {"Bottom/Ceil3/Horizon", &DlgCloseCamera::OnClickHorizon},
        {"Bottom/Ceil4/MyStar", &DlgCloseCamera::OnClickMyStar},
        {"Bottom/Ceil5/Mask", &DlgCloseCamera::OnClickMask},
    };
    for (const auto& [path, handler] : toggles)
        if (engine::GameObject* go = UIFind::NodeAtPath(root, path))
            UIEventListener::Get(go)->_OnPointerClick = [this, h = handler](engine::ui::PointerEventData&) {
                (this->*h)();
            };
    if (m_Bottom_Ceil5_Mask_Mask1) m_Bottom_Ceil5_Mask_Mask1->SetActive(bIsMask);
    if (m_Bottom_Ceil5_Mask_Mask2) m_Bottom_Ceil5_Mask_Mask2->SetActive(!bIsMask);
}

void DlgCloseCamera::Paint(engine::ui::Image* image, engine::ui::Text* text, bool on) {
    // Off halves the alpha as well as the colour: all four components become 0.5.
    const glm::vec4 c = on ? glm::vec4(1) : glm::vec4(0.5f);
    if (image) image->color = c;
    if (text) text->color = c;
}

void DlgCloseCamera::OnClickHide() {
    SetVisible(false);
    if (hooks.showOnlyTimePanel) hooks.showOnlyTimePanel(false);
    // The camera flag is cleared before the camera is closed; with the flag still set, the
    // watchdog could find the camera not playing and open it again.
    if (hooks.clearCamOpen) hooks.clearCamOpen();
    CompassManager::Instance().CloseCamera();
    DlgCompass::Instance().SetPanelActive(true);
}

// A failure returns no path and shows the same pop-up whatever the cause, if its hook is set; the
// details go only to the log. The photograph is this method's to destroy, which it does right
// after encoding, also when the encoder gave nothing.
std::optional<std::filesystem::path> DlgCloseCamera::OnClickPhoto() {
    engine::Log::Debug("[DlgCloseCamera] OnClickPhoto - 开始拍照...");
    auto tell = [](const std::string& why) {
        engine::Log::Error(fmt::format("[DlgCloseCamera] 照片未保存: {}", why));
        if (hooks.showPop) hooks.showPop(kPhotoFailed);
    };
    engine::Texture2D* p = PhotoCapture::Instance().TakePhoto();
    if (!p) {
        engine::Log::Error("[DlgCloseCamera] 拍照失败或未返回Texture2D。请检查PhotoCapture中的日志。");
        if (hooks.showPop) hooks.showPop(kPhotoFailed);
        return std::nullopt;
    }
    engine::Log::Debug(
        fmt::format("[DlgCloseCamera] 拍照成功！获取到 Texture2D，尺寸: {}x{}", p->width(), p->height()));
    std::vector<std::uint8_t> png;
    try {
        png = p->EncodeToPNG();
    } catch (const std::exception& e) {
        png.clear();
    }
    engine::DestroyImmediate(p);
    if (png.empty()) {
        tell("the picture could not be encoded as PNG");
        return std::nullopt;
    }
    const std::filesystem::path folder = engine::Paths::DataDir();
    // Read once, so that the names tried in the loop differ only in their number.
    const DateTime now = Global::GetNow();
    // A view into png, not a copy: png must stay alive and unchanged until the last write.
    const std::string_view bytes(reinterpret_cast<const char*>(png.data()), png.size());
    // A photograph never replaces another: one taken in the same second gets the next number.
    for (int n = 1; n <= 1000; ++n) {
        const std::filesystem::path path = folder / PhotoCapture::FileName(now, n);
        const engine::FileWriteResult r = engine::Paths::WriteNewFileAtomic(path, bytes);
        if (r) {
            engine::Log::Debug("[DlgCloseCamera] 图片已尝试保存到: " + path.string());
            return path;
        }
        // Only a name already taken moves on to the next number. With two photographs saved in
        // this second, 1 and 2 are refused and 3 is written. Another error, such as a full disk,
        // would not go away with a new name, so it ends the loop at once.
        if (!r.exists) {
            tell(r.error);
            return std::nullopt;
        }
    }
    tell("too many photographs in one second");
    return std::nullopt;
}

// The neighbour switches first and is asked afterwards, so the colour shows the state after the
// click. Without constellationOn the colour stays as it was.
void DlgCloseCamera::OnClickConstellation() {
    if (hooks.onClickConstellation) hooks.onClickConstellation();
    if (hooks.constellationOn)
        Paint(m_Bottom_Ceil1_Constellation_Image, m_Bottom_Ceil1_Constellation_Text_Text,
              hooks.constellationOn());
}

void DlgCloseCamera::OnClickTips() {
    if (hooks.onClickTips) hooks.onClickTips();
    if (hooks.tipsOn) Paint(m_Bottom_Ceil2_Tips_Image, m_Bottom_Ceil2_Tips_Text_Text, hooks.tipsOn());
}

void DlgCloseCamera::OnClickMyStar() {
    if (hooks.onClickMyStar) hooks.onClickMyStar();
}

void DlgCloseCamera::OnClickHorizon() {
    bIsHorizon = !bIsHorizon;
    Paint(m_Bottom_Ceil3_Horizon_Image, m_Bottom_Ceil3_Horizon_Text_Text, bIsHorizon);
    SetStarYCheck(bIsHorizon);
}

// Swaps only the two pictures; the materials follow at the next SetBlueMaskRoot call, which reads
// this flag.
void DlgCloseCamera::OnClickMask() {
    bIsMask = !bIsMask;
    if (m_Bottom_Ceil5_Mask_Mask1) m_Bottom_Ceil5_Mask_Mask1->SetActive(bIsMask);
    if (m_Bottom_Ceil5_Mask_Mask2) m_Bottom_Ceil5_Mask_Mask2->SetActive(!bIsMask);
}

void DlgCloseCamera::SetDefaultState() {
    if (hooks.constellationOn)
        Paint(m_Bottom_Ceil1_Constellation_Image, m_Bottom_Ceil1_Constellation_Text_Text,
              hooks.constellationOn());
    if (hooks.tipsOn) Paint(m_Bottom_Ceil2_Tips_Image, m_Bottom_Ceil2_Tips_Text_Text, hooks.tipsOn());
    Paint(m_Bottom_Ceil3_Horizon_Image, m_Bottom_Ceil3_Horizon_Text_Text, bIsHorizon);
}

// The sky objects keep their materials in several places, so a new kind of object has to be added
// here too, or it would go on being drawn below the horizon. Planets and constellations without a
// material are skipped.
void DlgCloseCamera::SetStarYCheck(bool bIsEnable) {
    const float x = bIsEnable ? 1.0f : 0.0f;
    if (AppEntry* e = AppEntry::Current.get())
        for (engine::Material* m :
             {e->hd_material, e->starMaterial, e->comet_material, e->constellationLineMaterial})
            if (m) m->SetFloat("_EnableYCheck", x);
    CelestialManager::Instance().SetStarYCheck(bIsEnable);
    SatelliteManager::Instance().SetStarYCheck(bIsEnable);
    VipStarDataProcessor::Instance().SetStarYCheck(bIsEnable);
    for (PlanetObject* po : SunSystemManager::Instance().planets)
        if (engine::Material* m = PlanetMaterial(po)) m->SetFloat("_EnableYCheck", x);
    for (ConstellationObject* co : ConstellationLine::Instance().Stars)
        if (co && co->texMeshRender)
            if (engine::Material* m = co->texMeshRender->sharedMaterial()) m->SetFloat("_EnableYCheck", x);
    if (hooks.hideLabelsBelowHorizon) hooks.hideLabelsBelowHorizon(bIsEnable);
}

// Callers pass the plain daylight value and need not know the toggle: 0.6 stays 0.6 while it is on
// and becomes 0 while it is off.
void DlgCloseCamera::SetBlueMaskRoot(float v) {
    ApplyBlueMask(bIsMask ? v : 0.0f);
}

void DlgCloseCamera::ApplyBlueMask(float v) {
    VipStarDataProcessor::Instance().SetBlueMask(v);
    CelestialManager::Instance().SetBlueMask(v);
    SatelliteManager::Instance().SetBlueMask(v);
    for (PlanetObject* po : SunSystemManager::Instance().planets) {
        engine::Material* m = PlanetMaterial(po);
        if (!m) continue;
        // The Sun is written too, with 0, so a tint left on its material does not persist.
        if (po->name == PlanetName::SUN)
            m->SetFloat("_BlueMask", 0.0f);
        else if (po->name == PlanetName::MOON)
            m->SetFloat("_BackgroundBlend", v);
        else
            m->SetFloat("_BlueMask", v);
    }
}
