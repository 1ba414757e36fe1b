/*
 * Makes name labels and marker signs from two UI templates and keeps them at the screen positions
 * of their sky objects. Star names, star signs and planet signs each run a Follow routine that
 * lives until a flag on the object is cleared and then destroys the element, so removing one means
 * only clearing its flag. Constellations have their own routine, which first grows their lines,
 * and planet names sit in a list that Update places. Init must come first: it finds the templates
 * and parents and registers the dialog as the service.
 */
#include "ui/home/DlgStarTips.h"

#include <algorithm>

#include "app/base/AppEntry.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Tween.h"
#include "sky/ConstellationLine.h"
#include "ui/frame/UIEventListener.h"
#include "ui/frame/UIFind.h"
#include "ui/home/StarTipsManager.h"

namespace {
const glm::vec4 kLabelColor{0.87f, 0.87f, 0.87f, 1.0f};
const glm::vec4 kConstellationColor{0.37f, 0.9f, 0.82f, 1.0f};
}  // namespace

void DlgStarTips::Init() {
    if (engine::Transform* t = Find("StarsRoot")) starsRoot_ = t;
    if (engine::Transform* t = Find("StarParent")) starParent_ = t;
    if (engine::Transform* t = Find("ConstellationParent")) constellationParent_ = t;
    if (auto* go = UIFind::Node(*this, "Label")) labelTemplate_ = go;
    if (auto* go = UIFind::Node(*this, "Sign")) signTemplate_ = go;
    IStarTipsService::Set(this);
}

void DlgStarTips::CloseAndDestroyAsset() {
    // Only its own registration is withdrawn; a service set since by another object stays in
    // place.
    if (IStarTipsService::Current() == this) IStarTipsService::Set(nullptr);
    planetLabels_.clear();
    starLabels_.clear();
    planetSigns_.clear();
    DlgBaseCore::CloseAndDestroyAsset();
}

void DlgStarTips::SetStarsRootActive(bool isActive) {
    starsRootActive = isActive;
    if (starsRoot_) starsRoot_->gameObject()->SetActive(isActive);
}

void DlgStarTips::SetConstellationActive(bool isActive) {
    if (constellationParent_) constellationParent_->gameObject()->SetActive(isActive);
}

void DlgStarTips::SetStarActive(bool isActive) {
    if (starParent_) starParent_->gameObject()->SetActive(isActive);
    SetConstellationActive(isActive);
}

engine::Transform* DlgStarTips::ParentOf(bool constellation) const {
    engine::Transform* group = constellation ? constellationParent_.get() : starParent_.get();
    // Without the group node the elements go straight under StarsRoot, where SetStarActive no
    // longer reaches them but SetStarsRootActive does.
    return group ? group : starsRoot_.get();
}

// Returns null when the template or parent is absent, and callers then leave before setting any
// flag. The copy comes back inactive, so that it does not show at the template's place; callers
// that want it on at once activate it themselves. A fontSize of 0 keeps the template's size.
engine::GameObject* DlgStarTips::MakeFrom(const char* which, const std::string& text, int fontSize,
                                          bool constellation) {
    engine::GameObject* tpl = std::string_view(which) == "Sign" ? signTemplate_.get() : labelTemplate_.get();
    engine::Transform* parent = ParentOf(constellation);
    if (!tpl || !parent) return nullptr;
    engine::GameObject* go = engine::Instantiate(tpl, parent, false);
    go->transform()->SetLocalScale(glm::vec3(1));
    if (auto* label = go->GetComponentInChildren<engine::ui::Text>(true)) {
        label->text = text;
        if (fontSize > 0) label->fontSize = fontSize;
    }
    go->SetActive(false);
    return go;
}

// The flag is looked at once per frame, so clearing and setting it again between two looks keeps
// the same element. AfterEachFrame waits first and places at the end of the update, once that
// frame's moves are done; ThenWaitForUpdate places at once and then waits. The callbacks hold raw
// pointers to the sky object, which must outlive this routine.
engine::Task<> DlgStarTips::Follow(engine::Ref<engine::GameObject> label,
                                   std::function<engine::Transform*()> target, std::function<bool()> keep,
                                   float height, Placing placing) {
    const bool placeFirst = placing == Placing::ThenWaitForUpdate;
    while (label) {
        if (!keep() || (placeFirst && !AppEntry::Alive())) break;
        if (placeFirst) {
            StarTipsManager::Instance().SetTipsPosition(target(), label.get(), height);
            co_await engine::NextFrame(engine::Stage::Update);
            continue;
        }
        co_await engine::NextFrame(engine::Stage::EndOfUpdate);
        // The app is closing: its objects go with it.
        if (!AppEntry::Alive() || !label) co_return;
        StarTipsManager::Instance().SetTipsPosition(target(), label.get(), height);
    }
    if (label) engine::Destroy(label.get());
}

void DlgStarTips::AddStarName(StarObject* so) {
    if (!so || !AppEntry::Alive()) return;
    // One label per object: a label still alive (its flag cleared but not yet seen by its
    // routine) is kept by setting the flag again, not doubled by a second one.
    if (auto it = starLabels_.find(so); it != starLabels_.end() && it->second) {
        so->isShowTips = true;
        return;
    }
    // Half the star's size, cut to a whole number: 45 gives 22. A size below 2 gives 0, which
    // leaves the template's size.
    engine::GameObject* label = MakeFrom("Label", so->name, int(so->fontSize * 0.5f));
    if (!label) return;
    if (auto* text = label->GetComponentInChildren<engine::ui::Text>(true)) text->color = kLabelColor;
    so->isShowTips = true;
    starLabels_[so] = label;
    Follow(
        label, [so] { return so->trans.get(); }, [so] { return so->isShowTips; }, 90, Placing::AfterEachFrame)
        .Forget();
}

void DlgStarTips::RemoveStarName(StarObject* so) {
    // The label's Follow routine sees the cleared flag and destroys it; destroying it here as well
    // is not needed.
    if (so) so->isShowTips = false;
}

void DlgStarTips::ShowStarTips(StarObject* so) {
    if (!so) return;
    if (so->sign) {  // its marker is there: keep that one
        so->isShowSign = true;
        return;
    }
    engine::GameObject* sign = MakeFrom("Sign", "", 0);
    if (!sign) return;
    sign->SetActive(bool(so->trans));
    so->isShowSign = true;
    so->sign = sign;
    Follow(
        sign, [so] { return so->trans.get(); }, [so] { return so->isShowSign; }, 0, Placing::AfterEachFrame)
        .Forget();
}

void DlgStarTips::ShowPlanetTips(PlanetObject* po) {
    if (!po) return;
    if (auto it = planetSigns_.find(po); it != planetSigns_.end() && it->second) {
        po->isShowSign = true;
        return;
    }
    engine::GameObject* sign = MakeFrom("Sign", "", 0);
    if (!sign) return;
    sign->SetActive(true);
    po->isShowSign = true;
    planetSigns_[po] = sign;
    // The target is looked up afresh each frame, so a body whose scene object is replaced is still
    // followed, and one without an object yields null.
    Follow(
        sign, [po] { return po->gameObject ? po->gameObject->transform() : nullptr; },
        [po] { return po->isShowSign; }, 0, Placing::ThenWaitForUpdate)
        .Forget();
}

void DlgStarTips::HidePlanetTips(PlanetObject* po) {
    if (po) po->isShowSign = false;
}

void DlgStarTips::AddConstellation(ConstellationObject* co) {
    // A constellation whose label is showing is not given a second one.
    if (!co || (co->isShowTips && co->ui)) return;
    ConstellationLabel(co).Forget();
}

engine::Task<> DlgStarTips::ConstellationLabel(ConstellationObject* co) {
    if (!labelTemplate_) co_return;
    engine::Ref<engine::GameObject> label = MakeFrom("Label", co->name, 42, true);
    if (!label) co_return;
    engine::Ref<engine::ui::Text> text = label->GetComponentInChildren<engine::ui::Text>(true);
    if (text) text->color = kConstellationColor;
    label->SetActive(true);
    co->ui = text;
    // Text and flag are set before the first wait, so that AddConstellation already counts this
    // label as showing and the growth steps colour the right text.
    co->isShowTips = true;
    co->cancellationTokenSource.Cancel();
    // Cancel stops a growth or shrink still running on the same lines. The source must then be
    // replaced, as the new tween would otherwise start with a token already cancelled.
    co->cancellationTokenSource = engine::CancellationTokenSource();
    if (text) {
        text->raycastTarget = true;
        UIEventListener::Get(text->gameObject())->_OnPointerClick = [co](engine::ui::PointerEventData&) {
            ConstellationClick::Instance().EntryConstellation(co);
        };
    }
    try {
        co_await SetConstellationLineEntry(co);
    } catch (const engine::TaskCanceled&) {
        // Removal during the growth lands here; the loop below, which otherwise ends in destroying
        // the label, is never reached.
        if (label) engine::Destroy(label.get());
        co_return;
    }
    // A later add made its own label: this one would only double it.
    auto ours = [&] { return co->isShowTips && (!text || co->ui.get() == text.get()); };
    // If the constellation is removed and added again while this routine sleeps, the flag is up
    // once more, but co->ui is the newer text; the older routine leaves the loop and destroys its
    // own label.
    while (ours()) {
        co_await engine::NextFrame(engine::Stage::EndOfUpdate);
        if (!AppEntry::Alive()) co_return;
        if (!label) co_return;
        engine::Transform* target = co->textureTransform ? co->textureTransform.get() : co->position.get();
        StarTipsManager::Instance().SetTipsPosition(target, label.get(), 90);
    }
    if (label) engine::Destroy(label.get());
}

// v is the grown share of each line, 0 to 1: the far end lies at pos + forward × v, so 0.5 draws
// half. Lines are switched off only on the way out. The growth also begins near 0, and a line
// switched off there would stay off, since SetConstellationLineEntry switches them on just once,
// before its tween.
void DlgStarTips::StepConstellationLines(ConstellationObject* co, float v, bool exiting) {
    for (auto& cell : co->line) {
        if (!cell.gameObject) continue;
        if (auto* lr = cell.gameObject->GetComponent<engine::LineRenderer>())
            lr->SetPosition(1, cell.pos + cell.forward * v);
        if (exiting && v < 0.01f) cell.gameObject->SetActive(false);
    }
    if (co->ui) co->ui->color = kConstellationColor;
    if (co->texMeshRender) {
        // The texture fades in early: v = 0.1 gives opacity 0.5, and from 0.2 on it is 1.
        const bool shown = v > 0.01f;
        co->texMeshRender->gameObject()->SetActive(shown);
        // Full at a fifth of the growth; an opacity, so never above 1.
        if (shown) co->texMeshRender->material()->SetFloat("_Alpha", std::min(v * 5, 1.0f));
    }
}

engine::Task<> DlgStarTips::SetConstellationLineEntry(ConstellationObject* co) {
    for (auto& cell : co->line)
        if (cell.gameObject) cell.gameObject->SetActive(true);
    auto tween = engine::ui::TweenRunner::Default().To(
        0, 1, kLineSeconds, [co](float v) { StepConstellationLines(co, v, false); });
    co_await engine::ui::AsTask(tween, co->cancellationTokenSource.Token());
}

engine::Task<> DlgStarTips::SetConstellationLineExit(ConstellationObject* co) {
    auto tween = engine::ui::TweenRunner::Default().To(
        1, 0, kLineSeconds, [co](float v) { StepConstellationLines(co, v, true); });
    co_await engine::ui::AsTask(tween, co->cancellationTokenSource.Token());
    // Reached only when the shrink runs to its end. If a new add cancels it, the wait throws and
    // this is skipped, so the lines the new growth has just switched on are not hidden again.
    for (auto& cell : co->line)
        if (cell.gameObject) cell.gameObject->SetActive(false);
    if (co->texMeshRender) co->texMeshRender->gameObject()->SetActive(false);
}

void DlgStarTips::RemoveConstellation(ConstellationObject* co) {
    if (!co) return;
    // The cleared flag ends a label that is already following, and the cancel ends one still
    // growing. The exit takes its token from the new source, so the replacement has to come before
    // the call.
    co->isShowTips = false;
    co->cancellationTokenSource.Cancel();
    co->cancellationTokenSource = engine::CancellationTokenSource();
    SetConstellationLineExit(co).Forget();
}

// Planet names have no flag and no routine: an entry stays in the list until CloseAndDestroyAsset
// clears it.
void DlgStarTips::AddStar(PlanetObject* po) {
    if (!po) return;
    engine::GameObject* label = MakeFrom("Label", po->name_ch, 35);
    if (!label) return;
    if (auto* text = label->GetComponentInChildren<engine::ui::Text>(true)) text->color = kLabelColor;
    planetLabels_.push_back({po, label});
}

void DlgStarTips::Update() {
    if (!Prepared || !IsVisible()) return;
    // A body without a scene object is skipped, which leaves its label where it last stood.
    for (auto& b : planetLabels_)
        if (b.label && b.body->gameObject)
            StarTipsManager::Instance().SetTipsPosition(b.body->gameObject->transform(), b.label.get(), 90);
}

// Signs are counted along with names, since MakeFrom puts both under these parents. If either
// group is absent, the direct children of StarsRoot are counted instead.
int DlgStarTips::LabelCount() const {
    if (!starParent_ || !constellationParent_) return starsRoot_ ? starsRoot_->childCount() : 0;
    return starParent_->childCount() + constellationParent_->childCount();
}
