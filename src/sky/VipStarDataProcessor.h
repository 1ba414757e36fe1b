#pragma once
// The special stars in the sky: a record naming an object the scene holds re-skins it (through
// StarTextureManager); any other record becomes a new star at its ra/dec, a copy of the star
// field's satellite template when it has a picture, of its star template otherwise. Pictures are
// downloaded once into "DownloadedImages" of the data folder, one after another, under a name
// made from a hash of their address (server text never becomes a path), and read from there
// afterwards. The processor also holds the renderers drawn with the black-background star
// material, whose "_Alpha", "_EnableYCheck" and "_BlueMask" follow the sky's fade and the AR
// screen.
//
// A clear cancels a pass still running, so a pass never adds stars after the clear that was
// meant to remove them.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/base/Singleton.h"
#include "engine/core/Object.h"
#include "engine/task/Task.h"
#include "sky/SceneRecords.h"
#include "sky/VipStarRecords.h"

namespace engine {
class MeshRenderer;
class Texture2D;
}  // namespace engine

class VipStarDataProcessor : public Singleton<VipStarDataProcessor> {
public:
    // Receives 0 to 1 while the pictures are fetched; may be empty.
    using Progress = std::function<void(float)>;

    // Largest width or height of a picture taken from the network or the picture folder.
    static constexpr int kMaxPictureSide = 4096;

    std::vector<StarObject*> StarsAdd;           // new stars placed and not yet removed
    std::vector<StarObject*> _previousVipStars;  // those of the last pass
    std::filesystem::path localImageDirectory;
    bool isInitialized = false;
    std::vector<engine::Ref<engine::MeshRenderer>> blackBG_meshRenderers;

    // Run after every clear (the updater's busy flag and its running update); unset: nothing.
    std::function<void()> onCleared;

    void Init();
    engine::Task<> ProcessVipStarData(std::optional<VipStarRoot> starData, Progress progress);
    static std::string GetStarTypeDescription(int starType);
    engine::Task<engine::Ref<engine::Texture2D>> GetTextureFromUrl(std::string url);
    engine::Task<StarObject*> InstantiateStarAndApplyPreloadedTextureAsync(
        std::string desc_starType, int starId, int data_id, float ra, float dec, std::string starName,
        std::string starDesc, float mag, bool isShowSign, std::string constellation, std::string imgUrl,
        engine::Ref<engine::Texture2D> preloadedTexture);
    void RemovePreviousVipStarsFromStarManager();
    void RemoveAddStars();
    void ClearAllVipStarDataAndObjects();
    void SetBlackBGAlpha(float alpha);
    void SetStarYCheck(bool bIsEnable);
    void SetBlueMask(float v);

    // Whether the address's path (its query and fragment left out) ends in ".jpeg", ".jpg" or
    // ".png", in any letter case.
    static bool IsPictureAddress(std::string_view url);
    // The picture file's name for an address: a hash of the whole address, ".png".
    static std::string PictureFileName(std::string_view url);

    // Passes run and passes ended by a clear (for tests and the log).
    int passesStarted = 0;
    int passesCanceled = 0;

    // A new run of the app: forgets the stars of the last one, whose scene is gone.
    void Reset();

private:
    friend class Singleton<VipStarDataProcessor>;
    VipStarDataProcessor() = default;
    engine::Task<> Pass(std::optional<VipStarRoot> starData, Progress progress, engine::CancellationToken ct);
    std::shared_ptr<engine::CancellationTokenSource> pass_;
    uint64_t fadeId_ = 0;
};
