#include "view/DlgBG.h"

#include "app/base/Global.h"
#include "ui/frame/UIEventListener.h"
#include "ui/frame/UIFind.h"

void DlgBG::Init() {}

void DlgBG::Init2() {
    if (UIAsset) UIAsset->transform()->SetAsFirstSibling();
}

void DlgBG::AddClickEventListener(std::function<void(engine::ui::PointerEventData&)> handler) {
    if (auto* bg = UIFind::Node(*this, "BG")) UIEventListener::Get(bg)->_OnPointerClick = std::move(handler);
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
