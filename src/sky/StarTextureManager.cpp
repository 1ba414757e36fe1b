/*
 * Puts custom pictures, names and texts on sky objects chosen by number, and can undo all of it.
 * The number's range, or for satellites a search of the live list, decides how an object is
 * changed: stars and satellites get a new material, while nebulas and solar-system bodies keep
 * theirs and have one texture swapped. Before the first change to an object its old state is
 * stored under its id, and RestoreAllChanges replays those records, destroys the materials made
 * here and empties the records.
 */
#include "sky/StarTextureManager.h"

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "sky/NebulaManager.h"
#include "sky/SatelliteManager.h"
#include "sky/SkyScene.h"
#include "sky/StarManager.h"
#include "sky/SunSystemManager.h"

namespace {
// Both ends belong to the range: 9762 is a star id, 9763 is not.
bool In(int id, int lo, int hi) {
    return id >= lo && id <= hi;
}
bool IsStarId(int id) {
    return In(id, 1, 9762) || In(id, 50000, 50082) || In(id, 60000, 60055) || In(id, 70000, 70370);
}
bool IsNebulaId(int id) {
    return In(id, 80001, 80555);
}
bool IsBodyId(int id) {
    return In(id, 90001, 90010);
}

NebulaObject* FindNebula(int id) {
    for (const auto& [key, no] : NebulaManager::Instance().nebulas)
        if (no && no->uuid == id) return no;
    return nullptr;
}
PlanetObject* FindBody(int id) {
    for (PlanetObject* po : SunSystemManager::Instance().planets)
        if (po && po->uuid == id) return po;
    return nullptr;
}
// A null object gives null, as does one without a mesh renderer, so callers test the result before
// using it.
engine::MeshRenderer* RendererOf(engine::GameObject* go) {
    return go ? go->GetComponentInChildren<engine::MeshRenderer>(true) : nullptr;
}
}  // namespace

// For the fixed ranges, true says nothing about whether the object exists at present. A satellite
// is known only while SatelliteManager lists it, so the answer for its id can change.
bool StarTextureManager::IsIdInKnownRange(int id) const {
    if (IsBodyId(id) || IsNebulaId(id) || IsStarId(id)) return true;
    return FindSatelliteInCollections(id) != nullptr;
}

// Linear search that skips null entries. The first match wins, so a record in Stars hides one with
// the same uuid in StarsAdd.
StarObject* StarTextureManager::FindStarInCollections(int id) const {
    auto& stars = StarManager::Instance();
    for (StarObject* so : stars.Stars)
        if (so && so->uuid == id) return so;
    for (StarObject* so : stars.StarsAdd)
        if (so && so->uuid == id) return so;
    return nullptr;
}

StarObject* StarTextureManager::FindSatelliteInCollections(int id) const {
    for (StarObject* so : SatelliteManager::Instance().starObjects)
        if (so && so->uuid == id) return so;
    return nullptr;
}

// Restoring uses this because the saved records hold only the id, not whether it was a star or a
// satellite.
StarObject* StarTextureManager::FindById(int id) const {
    if (StarObject* so = FindStarInCollections(id)) return so;
    return FindSatelliteInCollections(id);
}

// For a star or satellite, true means that the record was found, even if no picture was given or
// no renderer could take it. For a nebula or body it means that the texture was set. The star and
// nebula ranges are settled before satellites are searched.
bool StarTextureManager::ApplyTextureToStar(int id, engine::Texture* texture, const VipStarItem& dataItem) {
    if (IsStarId(id)) {
        StarObject* so = FindStarInCollections(id);
        ApplyData(so, dataItem);
        if (so) ApplyMaterialToStarInternal(so, texture);
        return so != nullptr;
    }
    if (IsNebulaId(id)) {
        NebulaObject* no = FindNebula(id);
        if (!no || !no->trans) return false;
        // An entry without a picture leaves the nebula's own picture in place.
        if (!texture) return false;
        auto* r = RendererOf(no->trans->gameObject());
        if (!r) return false;
        engine::Material* m = r->material();
        // Saved only once: a second picture would otherwise record the first one as the nebula's
        // own.
        if (!originalNebulaTextures.count(id)) originalNebulaTextures[id] = m->GetTexture("_Texture");
        m->SetTexture("_Texture", texture);
        return true;
    }
    if (StarObject* sat = FindSatelliteInCollections(id)) {
        engine::Log::Debug("ApplyTextureToSatellite: " + std::to_string(id));
        ApplyData(sat, dataItem);
        ApplyMaterialToStarInternal(sat, texture);
        return true;
    }
    if (IsBodyId(id)) {
        PlanetObject* po = FindBody(id);
        if (!po || !po->gameObject) return false;
        auto* r = RendererOf(po->gameObject.get());
        if (!r || !r->sharedMaterial()) return false;
        // The swap is made on the shared material, so whatever else draws with it shows the new
        // picture too.
        engine::Material* m = r->sharedMaterial();
        if (!originalPlanetTextures.count(id)) originalPlanetTextures[id] = m->GetTexture("_MainTexture");
        m->SetTexture("_MainTexture", texture);
        return true;
    }
    // These ids return false without the error logged for unknown ones, such as 60056 when no
    // satellite has it.
    if (In(id, 100001, 100089)) {
        // Special stars of their own: the processor makes these objects itself.
        engine::Log::Debug(fmt::format("特殊星星ID {0} 由特殊星星数据自行创建", id));
        return false;
    }
    engine::Log::Error(fmt::format("无效的恒星ID: {0}", id));
    return false;
}

// Only filled fields overwrite: an empty name or text, or a dataId of 0 or less, leaves the star's
// value. The old values are stored on the first call for a uuid, so repeated calls still restore
// to the state before them all.
void StarTextureManager::ApplyData(StarObject* star, const VipStarItem& dataItem) {
    if (!star) return;
    if (!originalData.count(star->uuid))
        originalData[star->uuid] = {star->name, star->starDesc, star->dataId};
    if (!dataItem.starName.empty()) star->name = dataItem.starName;
    if (!dataItem.starDesc.empty()) star->starDesc = dataItem.starDesc;
    if (dataItem.dataId > 0) star->dataId = dataItem.dataId;
}

// Without a texture the star keeps its present material, though ApplyData may already have changed
// its texts.
void StarTextureManager::ApplyMaterialToStarInternal(StarObject* starObject, engine::Texture* texture) {
    if (!texture) return;
    if (!starObject || !starObject->trans) {
        engine::Log::Error("尝试对空的 starObject 或其 trans 为空的对象应用材质。ID: " +
                           (starObject ? std::to_string(starObject->uuid) : std::string("未知")));
        return;
    }
    auto* r = RendererOf(starObject->trans->gameObject());
    if (!r) {
        engine::Log::Error(fmt::format("天体对象 {0} 没有 MeshRenderer 组件。", starObject->uuid));
        return;
    }
    engine::Material* m = skyscene::NewMaterial("Unlit/StarShader5_BlackBG");
    if (!m) return;
    m->renderQueue = kPictureQueue;
    m->SetTexture("_MainTex", texture);
    // Every material made is kept here, including those replaced by a later picture on the same
    // star, so that RestoreAllChanges can destroy them all.
    createdMaterials_.emplace_back(m);
    // Must come before SetOwnMaterial, which replaces both the material and the ownership read
    // here. Storing just the first time keeps a later picture from recording an earlier picture's
    // material, which the restore destroys.
    if (!originalMaterials.count(starObject->uuid)) {
        originalMaterials[starObject->uuid] = r->sharedMaterial();
        originalOwned[starObject->uuid] = r->ownsMaterialInstance();
    }
    // Its own material: the fades that write through material() change it rather than copy it.
    r->SetOwnMaterial(m);
    if (addPicturedRenderer) addPicturedRenderer(r);
    engine::Log::Debug("已为 Name: " + starObject->name + " 的星球设置了自定义纹理。");
}

// Objects that have since disappeared are logged and skipped, so one missing star does not stop
// the others from being restored. The records are cleared even for those skipped, so a second call
// finds nothing to redo.
void StarTextureManager::RestoreAllChanges() {
    for (const auto& [id, material] : originalMaterials) {
        StarObject* so = FindById(id);
        if (!so || !so->trans) {
            engine::Log::Warning(
                fmt::format("未能找到ID为 {0} 的天体对象，或其transform为空，无法还原材质。", id));
            continue;
        }
        auto* r = RendererOf(so->trans->gameObject());
        if (!r) {
            engine::Log::Warning(fmt::format("天体对象 {0} 没有 MeshRenderer 组件，无法还原材质。", id));
            continue;
        }
        if (!material) {
            engine::Log::Warning(fmt::format("天体对象 {0} 的 MeshRenderer 组件为空，无法还原材质。", id));
            continue;
        }
        // Ownership goes back along with the material, since it decides whether later writes
        // through material() change it in place or make a copy.
        if (originalOwned[id])
            r->SetOwnMaterial(material.get());
        else
            r->SetSharedMaterial(material.get());
    }
    for (const auto& [id, texture] : originalNebulaTextures) {
        NebulaObject* no = FindNebula(id);
        if (!no || !no->trans) {
            engine::Log::Warning(
                fmt::format("未能找到ID为 {0} 的星云对象或其 trans 为空，无法还原纹理。", id));
            continue;
        }
        auto* r = RendererOf(no->trans->gameObject());
        if (!r || !r->sharedMaterial()) {
            engine::Log::Warning(fmt::format(
                "未能找到ID为 {0} 的星云对象的 MeshRenderer 或其 material 为空，无法还原纹理。", id));
            continue;
        }
        r->material()->SetTexture("_Texture", texture.get());
    }
    for (const auto& [id, texture] : originalPlanetTextures) {
        PlanetObject* po = FindBody(id);
        if (!po || !po->gameObject) {
            engine::Log::Warning(
                fmt::format("未能找到ID为 {0} 的太阳系对象或其 trans 为空，无法还原纹理。", id));
            continue;
        }
        auto* r = RendererOf(po->gameObject.get());
        if (!r || !r->sharedMaterial()) {
            engine::Log::Warning(fmt::format(
                "未能找到ID为 {0} 的太阳系对象的 MeshRenderer 或其 material 为空，无法还原纹理。", id));
            continue;
        }
        r->sharedMaterial()->SetTexture("_MainTexture", texture.get());
    }
    // Names, texts and page ids go back too: a cleared special star is an ordinary one again.
    for (const auto& [id, data] : originalData) {
        // The lookup still works after a renaming because ApplyData never changes the uuid.
        StarObject* so = FindById(id);
        if (!so) continue;
        so->name = data.name;
        so->starDesc = data.starDesc;
        so->dataId = data.dataId;
    }
    // The pictures' materials are no one's any more.
    for (auto& m : createdMaterials_)
        if (m) engine::DestroyImmediate(m.get());
    // With the records empty, the next picture or text saves the object's state afresh.
    createdMaterials_.clear();
    originalMaterials.clear();
    originalOwned.clear();
    originalNebulaTextures.clear();
    originalPlanetTextures.clear();
    originalData.clear();
    engine::Log::Debug("所有材质和纹理更改已还原，记录已清除。");
}
