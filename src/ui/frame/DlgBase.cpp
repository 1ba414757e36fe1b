/*
 * Loads, places, shows, hides and destroys a dialog's object tree. SetVisible drives it: the first
 * show goes through LoadUI, which hands the new root to SetUIAsset and then to the Init hooks, and
 * later calls just switch that root on or off. Prepared and UIAsset together decide which way is
 * taken, so CloseAndDestroyAsset resets both and the next show loads afresh.
 */
#include "ui/frame/DlgBase.h"

#include "app/base/AppEntry.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/ui/RectTransform.h"

void DlgBaseCore::SetVisible(bool bIsVisible) {
    if (!Prepared || !UIAsset) {
        Prepared = false;  // a root destroyed from outside counts as not loaded
        if (!bIsVisible) return;
        LoadUI();
        // OnShow runs even when LoadUI found no template, so an override has to allow for a null
        // UIAsset.
        OnShow();
        return;
    }
    if (bIsVisible) {
        if (m_bVisible) return;
        OnShow();
        UIAsset->SetActive(true);
        m_bVisible = true;
    } else {
        UIAsset->SetActive(false);
        m_bVisible = false;
    }
}

engine::Transform* DlgBaseCore::GetCanvas() const {
    AppEntry* entry = AppEntry::Current.get();
    return entry && entry->UIRoot ? entry->UIRoot.get() : nullptr;
}

void DlgBaseCore::LoadUI() {
    const std::string path = "UI/" + folderName() + "/" + fileName();
    auto* tpl = engine::Resources::Load<engine::GameObject>(path);
    if (!tpl) {
        engine::Log::Warning(fmt::format("{}: no template at {}", className(), path));
        return;
    }
    engine::GameObject* go = engine::Instantiate(tpl);
    if (!go) return;
    go->name = folderName();
    Prepared = true;
    m_bVisible = true;
    // Must be set before the calls below: SetUIAsset returns early without a root, and Find yields
    // null.
    UIAsset = go;
    SetUIAsset();
    Init();
    Init2();
}

void DlgBaseCore::CloseAndDestroyAsset() {
    Prepared = false;
    m_bVisible = false;
    if (UIAsset) engine::Destroy(UIAsset.get());
    UIAsset.reset();
}

void DlgBaseCore::SetUIAsset() {
    if (!UIAsset) return;
    engine::Transform* t = UIAsset->transform();
    t->SetParent(GetCanvas(), false);
    t->SetLocalScale(glm::vec3(1));
    t->SetLocalPosition(glm::vec3(0));
    t->SetLocalRotation(glm::quat(1, 0, 0, 0));
    if (auto* rt = dynamic_cast<engine::ui::RectTransform*>(t)) {
        const Anchor a = anchor();
        rt->SetLayout(a.min, a.max, glm::vec2(a.pivot), glm::vec2(a.position), a.sizeDelta);
    }
    UIAsset->SetActive(true);
}

engine::Transform* DlgBaseCore::FindChildByName(engine::Transform* t, std::string_view name) {
    if (!t) return nullptr;
    if (t->gameObject()->name == name) return t;
    for (engine::Transform* c : t->children())
        if (engine::Transform* f = FindChildByName(c, name)) return f;
    return nullptr;
}

// Replaces the top offset instead of adding to it, so repeated calls do not pile up: a
// reservedSpace of 80 gives -80 each time.
void DlgBaseCore::ApplyTopInset() {
    AppEntry* entry = AppEntry::Current.get();
    if (!entry || !UIAsset) return;
    if (auto* rt = dynamic_cast<engine::ui::RectTransform*>(UIAsset->transform()))
        rt->SetOffsetMax({rt->offsetMax().x, -entry->reservedSpace});
}
