/*
 * Attaches the two event components on demand and keeps UIManager's hover flag current. Enter and
 * exit set the flag directly, while drag recomputes it. The flag is shared, so the latest event to
 * reach a hover object decides its value.
 */
#include "ui/frame/UIEventListener.h"

#include "ui/frame/UIManager.h"

UIEventListener* UIEventListener::Get(engine::GameObject* go) {
    if (!go) return nullptr;
    if (auto* l = go->GetComponent<UIEventListener>()) return l;
    return go->AddComponent<UIEventListener>();
}

UGUIHover* UGUIHover::Get(engine::GameObject* go) {
    if (!go) return nullptr;
    if (auto* h = go->GetComponent<UGUIHover>()) return h;
    return go->AddComponent<UGUIHover>();
}

void UGUIHover::OnPointerEnter(engine::ui::PointerEventData& e) {
    EventTrigger::OnPointerEnter(e);
    UIManager::Instance().IsHoverUI = true;
}

void UGUIHover::OnPointerExit(engine::ui::PointerEventData& e) {
    EventTrigger::OnPointerExit(e);
    UIManager::Instance().IsHoverUI = false;
}

void UGUIHover::OnDrag(engine::ui::PointerEventData& e) {
    EventTrigger::OnDrag(e);
    // A null pointerEnter, with no object under the pointer, clears the flag mid-drag.
    UIManager::Instance().IsHoverUI = e.pointerEnter != nullptr;
}
