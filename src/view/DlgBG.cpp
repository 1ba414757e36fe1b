/*
 * Hangs the sky background in the camera canvas and hands each tap on it to the registered
 * listeners, in the order in which they were added. Init2 binds the template's parts, while the
 * listeners and the camera texture belong to the object and carry over a reload. SetCamTex stores
 * or drops that texture and switches its picture; Update then reads the camera's state and refits
 * the picture, and does nothing while it is hidden.
 */
#include "view/DlgBG.h"

#include <algorithm>
#include <cmath>

#include "app/base/AppEntry.h"
#include "app/base/Global.h"
#include "engine/core/Log.h"
#include "engine/device/Camera.h"
#include "engine/render/Material.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "ui/frame/UIEventListener.h"
#include "ui/frame/UIFind.h"

engine::Transform* DlgBG::GetCanvas() const {
    if (engine::GameObject* c = engine::GameObject::Find("Canvas_Cam")) return c->transform();
    return DlgBaseCore::GetCanvas();
}

void DlgBG::Init() {
    CamImg = UIFind::Get<engine::ui::RawImage>(*this, "CamImage");
}

// The tip has to be found by name before it is moved: afterwards it is no longer a child of this
// template. That is also why a reload destroys the previous one explicitly.
void DlgBG::Init2() {
    // A reloaded background brings its own tip; the old one goes with the old template.
    if (tips_) engine::Destroy(tips_.get());
    tips_ = UIFind::Node(*this, "TipsRect");
    if (tips_) {
        auto* rt = engine::ui::RectOf(tips_.get());
        if (rt && AppEntry::Current)
            rt->SetAnchoredPosition(rt->anchoredPosition() - glm::vec2(0, AppEntry::Current->reservedSpace));
        if (auto* b = UIFind::AtPath<engine::ui::Button>(tips_.get(), "Root/Button"))
            b->onClick.Add([this] { OnClickTips(); });
        if (auto* b = UIFind::AtPath<engine::ui::Button>(tips_.get(), "Root/Cancel"))
            b->onClick.Add([this] { OnClickTipsCancel(); });
        if (engine::Transform* main = DlgBaseCore::GetCanvas()) tips_->transform()->SetParent(main, false);
    }
    // The listeners belong to this object, not to the template: a new template calls them too.
    if (auto* bg = UIFind::Node(*this, "BG")) {
        auto* l = UIEventListener::Get(bg);
        l->_OnPointerClick = [this](engine::ui::PointerEventData& e) { OnClick(e); };
        l->_OnPointerEnter = [this](engine::ui::PointerEventData&) { PointerState = true; };
        l->_OnPointerExit = [this](engine::ui::PointerEventData&) { PointerState = false; };
    }
    CamImg = UIFind::Get<engine::ui::RawImage>(*this, "CamImage");
    if (auto* start = UIFind::Node(*this, "Start")) start->SetActive(false);
    // A camera shown before the reload stays shown.
    if (webcamTexture) SetCamTex(true, webcamTexture.get());
}

// Replacing keeps the owner's old place in the call order. Without an owner nothing is compared,
// so adding the same function twice calls it twice per tap.
void DlgBG::AddClickEventListener(ClickHandler handler, const void* owner) {
    if (!UIFind::Node(*this, "BG")) SetVisible(true);
    if (owner) {
        for (auto& l : listeners_)
            if (l.owner == owner) {
                l.handler = std::move(handler);
                return;
            }
    }
    listeners_.push_back({owner, std::move(handler)});
}

// Goes through a copy, since a handler that calls AddClickEventListener can make the vector
// reallocate, which would leave the loop with dangling iterators.
void DlgBG::OnClick(engine::ui::PointerEventData& eventData) {
    // A listener may add another; that one hears the next tap.
    const auto listeners = listeners_;
    for (const auto& l : listeners)
        if (l.handler) l.handler(eventData);
}

bool DlgBG::IsPointerOverSky(int pointerId) const {
    const auto* data = engine::ui::EventSystem::Current().PointerData(pointerId);
    // No data for the pointer, or a ray that hit nothing, counts as sky.
    if (!data || !data->pointerCurrentRaycast.isValid()) return true;
    const engine::GameObject* bg = UIFind::Node(*this, "BG");
    return data->pointerCurrentRaycast.gameObject == bg;
}

void DlgBG::HideBlackBg() {
    Global::LoadReady = true;
}

void DlgBG::ShowTip(const char* message) {
    if (!tips_) return;
    tips_->SetActive(true);
    if (auto* t = UIFind::AtPath<engine::ui::Text>(tips_.get(), "Root/Tips")) t->text = message;
}

void DlgBG::SetShowPermission1() {
    ShowTip("授权开启“位置”权限，才能查看当前星星实时信息。");
}

void DlgBG::SetShowPermission2() {
    ShowTip("授权开启“位置”、“相机”权限，才能使用AR实时星空功能！");
}

void DlgBG::SetHidePermission() {
    if (tips_) tips_->SetActive(false);
}

void DlgBG::SetPermissionAsLast() {
    if (tips_) tips_->transform()->SetAsLastSibling();
}

bool DlgBG::PermissionTipShown() const {
    return tips_ && tips_->activeSelf();
}

void DlgBG::OnClickTips() {
    if (hooks.showPop4) hooks.showPop4();
}

void DlgBG::OnClickTipsCancel() {
    if (hooks.askLocationPermission) hooks.askLocationPermission();
    SetHidePermission();
}

// Showing with a null texture keeps the one stored before and only switches the picture on. Hiding
// releases the reference and clears the material too, so the picture no longer holds on to the
// camera.
void DlgBG::SetCamTex(bool isActive, engine::WebCamTexture* camTex) {
    if (!CamImg) CamImg = UIFind::Get<engine::ui::RawImage>(*this, "CamImage");
    if (!CamImg) return;
    engine::GameObject* go = CamImg->gameObject();
    if (isActive && camTex) {
        webcamTexture = camTex;
        if (engine::Material* m = CamImg->material.get()) m->SetTexture("_MainTex", camTex);
        CamImg->texture = camTex;
        // Off and on again, so that it is drawn anew.
        go->SetActive(false);
    } else if (!isActive) {
        webcamTexture.reset();
        CamImg->texture.reset();
        if (engine::Material* m = CamImg->material.get()) m->SetTexture("_MainTex", nullptr);
    }
    go->SetActive(isActive);
    if (isActive) Update();
}

void DlgBG::SetCamAlpha(float alpha) {
    if (!GetCamImgActive()) return;
    if (engine::Material* m = CamImg->material.get()) m->SetFloat("_Alpha", alpha);
}

bool DlgBG::GetWebCamState() const {
    return CamImg && GetCamImgActive();
}

bool DlgBG::GetCamImgActive() const {
    return CamImg && CamImg->gameObject()->activeSelf();
}

// Scales by the larger of the two ratios, so neither side falls short. A 1280x720 texture turned
// by 90 degrees shows as 720x1280; on a 1080x2400 canvas the ratios are 1.5 and 1.875, so the
// result is 2400x1350. After the turn that is 1350 wide and 2400 high, with 135 units cut off on
// the left and on the right. An empty texture or canvas returns the canvas size, which also avoids
// a division by zero.
glm::vec2 DlgBG::CoverSize(glm::vec2 texture, float rotationDegrees, glm::vec2 canvas) {
    if (texture.x <= 0 || texture.y <= 0 || canvas.x <= 0 || canvas.y <= 0) return canvas;
    // A quarter turn puts the picture's width along the screen's height.
    const int quarter = static_cast<int>(std::lround(rotationDegrees / 90.0f)) & 3;
    // The mask with 3 brings negative turns into 0 to 3 as well: -90 degrees gives -1, then 3,
    // which is odd and swaps the sides just as 90 does.
    const glm::vec2 shown = quarter % 2 ? glm::vec2(texture.y, texture.x) : texture;
    const float k = std::max(canvas.x / shown.x, canvas.y / shown.y);
    return texture * k;
}

void DlgBG::Update() {
    if (!IsVisible() || !webcamTexture || !GetCamImgActive()) return;
    engine::WebCamTexture* cam = webcamTexture.get();
    cam->Update();
    mirrored = cam->videoVerticallyMirrored();
    videoRotationAngle = cam->videoRotationAngle();
    auto* rt = engine::ui::RectOf(CamImg->gameObject());
    auto* parent = UIAsset ? engine::ui::RectOf(UIAsset.get()) : nullptr;
    if (!rt || !parent) return;
    // Until the first frame the picture has no size; it covers the screen meanwhile.
    const glm::vec2 canvas(parent->rect().width, parent->rect().height);
    const glm::vec2 size = CoverSize(glm::vec2(cam->width(), cam->height()), videoRotationAngle, canvas);
    if (rt->sizeDelta() != size) rt->SetSizeDelta(size);
    if (rt->localScale() != glm::vec3(1)) rt->SetLocalScale(glm::vec3(1));
    // Starting at 1 with a height of -1 samples the texture upside down, which undoes the vertical
    // mirroring.
    CamImg->uvRect = mirrored ? engine::ui::Rect{0, 1, 1, -1} : engine::ui::Rect{0, 0, 1, 1};
    const glm::quat turn = glm::quat(glm::radians(glm::vec3(0, 0, -videoRotationAngle)));
    if (rt->localRotation() != turn) rt->SetLocalRotation(turn);
}
