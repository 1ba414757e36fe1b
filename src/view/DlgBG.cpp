#include "view/DlgBG.h"

#include "app/base/Global.h"
#include "ui/frame/UIEventListener.h"
#include "ui/frame/UIFind.h"

void DlgBG::Init() {}

void DlgBG::Init2() {
    if (UIAsset) UIAsset->transform()->SetAsFirstSibling();
    // The listeners belong to this object, not to the template: a new template calls them too.
    if (auto* bg = UIFind::Node(*this, "BG"))
        UIEventListener::Get(bg)->_OnPointerClick = [this](engine::ui::PointerEventData& e) { OnClick(e); };
}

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

void DlgBG::OnClick(engine::ui::PointerEventData& eventData) {
    // A listener may add another; that one hears the next tap.
    const auto listeners = listeners_;
    for (const auto& l : listeners)
        if (l.handler) l.handler(eventData);
}

bool DlgBG::IsPointerOverSky(int pointerId) const {
    const auto* data = engine::ui::EventSystem::Current().PointerData(pointerId);
    if (!data || !data->pointerCurrentRaycast.isValid()) return true;
    const engine::GameObject* bg = UIFind::Node(*this, "BG");
    return data->pointerCurrentRaycast.gameObject == bg;
}

void DlgBG::HideBlackBg() {
    Global::LoadReady = true;
}

void DlgBG::SetHidePermission() {
    if (auto* tip = UIFind::Node(*this, "PermissionTip")) tip->SetActive(false);
}

void DlgBG::SetShowPermission1() {
    auto* tip = UIFind::Node(*this, "PermissionTip");
    if (!tip) return;
    tip->SetActive(true);
    UIFind::SetText(*this, "PermissionTip", "授权开启“位置”权限，才能查看当前星星实时信息。");
}

void DlgBG::SetShowPermission2() {
    auto* tip = UIFind::Node(*this, "PermissionTip");
    if (!tip) return;
    tip->SetActive(true);
    UIFind::SetText(*this, "PermissionTip", "授权开启“位置”、“相机”权限，才能使用AR实时星空功能！");
}

void DlgBG::SetPermissionAsLast() {
    if (auto* tip = UIFind::Node(*this, "PermissionTip")) tip->transform()->SetAsLastSibling();
}
