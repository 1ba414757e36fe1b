#pragma once
// Per-object pictures from the special-star data: an existing star, named star, nebula,
// solar-system body or satellite is dressed with a picture (and, for star-like objects, a new
// name, text and page), and everything it replaced is remembered so that one restore undoes
// all of it (the special-star data is cleared at log in and log out).

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/base/Singleton.h"
#include "engine/core/Object.h"
#include "sky/SceneRecords.h"
#include "sky/VipStarRecords.h"

namespace engine {
class Material;
class MeshRenderer;
class Texture;
}  // namespace engine

class StarTextureManager : public Singleton<StarTextureManager> {
public:
    static constexpr int kPictureQueue = 4972;

    // True when `id` names an object this manager dresses (ApplyTextureToStar then returns
    // true for it as well).
    bool IsIdInKnownRange(int id) const;
    // Dresses the object `id`; false when no object was changed.
    bool ApplyTextureToStar(int id, engine::Texture* texture, const VipStarItem& dataItem);
    StarObject* FindStarInCollections(int id) const;
    StarObject* FindSatelliteInCollections(int id) const;
    void ApplyData(StarObject* star, const VipStarItem& dataItem);
    void ApplyMaterialToStarInternal(StarObject* starObject, engine::Texture* texture);
    // Undoes every remembered change (pictures, names, texts, page ids) and frees the
    // materials made for the pictures.
    void RestoreAllChanges();

    std::map<int, engine::Ref<engine::Material>> originalMaterials;
    std::map<int, bool> originalOwned;  // the original was the renderer's own instance
    std::map<int, engine::Ref<engine::Texture>> originalNebulaTextures;
    std::map<int, engine::Ref<engine::Texture>> originalPlanetTextures;
    // The record fields ApplyData replaced, as they were before the first change.
    struct OriginalData {
        std::string name, starDesc;
        int dataId = 0;
    };
    std::map<int, OriginalData> originalData;
    // Materials made for pictures and not yet freed.
    int CreatedMaterialCount() const { return int(createdMaterials_.size()); }

    // The special-star processor's list of pictured renderers (their blend follows the
    // others'); unset, the renderers are only dressed.
    std::function<void(engine::MeshRenderer*)> addPicturedRenderer;

private:
    friend class Singleton<StarTextureManager>;
    StarTextureManager() = default;
    StarObject* FindById(int id) const;  // star, then satellite
    std::vector<engine::Ref<engine::Material>> createdMaterials_;
};
