/*
 * Shows and hides the labels, markers and figures of sky objects. Each request goes to the current
 * IStarTipsService; without one, the record sets its own flags instead. Entry and Exit start
 * coroutines without waiting for them, while the sign methods act at once.
 */
#include "sky/SceneRecords.h"

#include <exception>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "sky/StarManager.h"

std::vector<StarObject*> StarObject::starList;

void StarObject::Entry() {
    if (isShowSign) return;  // a marked object keeps its label
    AddStarName().Forget();
}

void StarObject::Exit() {
    if (isShowSign) return;
    RemoveStarName().Forget();
}

engine::Task<> StarObject::AddStarName() {
    // The record is used again after this wait, so it must still exist at the end of the update
    // stage.
    co_await engine::Yield(engine::Stage::EndOfUpdate);
    if (auto* s = IStarTipsService::Current())
        s->AddStarName(this);
    else
        isShowTips = true;
}

engine::Task<> StarObject::RemoveStarName() {
    co_await engine::Yield(engine::Stage::EndOfUpdate);
    if (auto* s = IStarTipsService::Current())
        s->RemoveStarName(this);
    else
        isShowTips = false;
}

void StarObject::EntrySign() {
    isSelected = true;
    if (!isShowTips) AddStarName().Forget();
    if (auto* s = IStarTipsService::Current())
        s->ShowStarTips(this);
    else
        isShowSign = true;
}

void StarObject::ExitSign() {
    isSelected = false;
    // Clearing isShowSign here lets a later Exit remove the label again.
    DestroySign();
}

void StarObject::DestroySign() {
    try {
        // Cleared before the marker is destroyed, so the flag is down even if that throws.
        isShowSign = false;
        if (sign) engine::DestroyImmediate(sign.get());
        sign.reset();
    } catch (const std::exception&) {
        engine::Log::Error("DestroySign " + name + " error");
    }
}

void StarObject::DestoryTips() {
    isShowTips = false;
}

glm::vec3 StarObject::GetCurrentStarPosition() const {
    return StarManager::Instance().GetCurrentStarPosition(pos);
}

void PlanetObject::ShowSign() {
    if (auto* s = IStarTipsService::Current())
        s->ShowPlanetTips(this);
    else
        isShowSign = true;
}

void PlanetObject::HideSign() {
    if (auto* s = IStarTipsService::Current())
        s->HidePlanetTips(this);
    else
        isShowSign = false;
}

void ConstellationObject::Entry() {
    AddConstellation().Forget();
}
void ConstellationObject::Exit() {
    RemoveConstellation().Forget();
}

engine::Task<> ConstellationObject::AddConstellation() {
    // Unlike a star's label, this is asked for before the first wait, not at the end of the update
    // stage.
    if (auto* s = IStarTipsService::Current())
        s->AddConstellation(this);
    else {
        isShowTips = true;
        ShowFigure(true);
    }
    co_await engine::NextFrame();
}

engine::Task<> ConstellationObject::RemoveConstellation() {
    if (auto* s = IStarTipsService::Current())
        s->RemoveConstellation(this);
    else {
        isShowTips = false;
        ShowFigure(false);
    }
    co_await engine::NextFrame();
}

void ConstellationObject::ShowFigure(bool on) {
    for (auto& cell : line) {
        if (!cell.gameObject) continue;
        // Point 1 is the line's far end: showing puts it at to, hiding draws it back to from,
        // which leaves a line of no length.
        if (auto* lr = cell.gameObject->GetComponent<engine::LineRenderer>())
            lr->SetPosition(1, on ? cell.to : cell.from);
        cell.gameObject->SetActive(on);
    }
    if (textureTransform) textureTransform->gameObject()->SetActive(on);
    if (texMeshRender) texMeshRender->material()->SetFloat("_Alpha", on ? 1.0f : 0.0f);
}
