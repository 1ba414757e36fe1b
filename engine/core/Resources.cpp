/*
 * Finds resource files in an ordered list of folders, turns them into objects by type and
 * remembers the results. The load path is LoadRaw: it asks the cache, then picks the built-in
 * branch or a registered loader, finds the file through FindFile, builds the object and caches it.
 * Folders, loaders and cache sit in one process-wide state, so folders and loaders must be set
 * before the loads that need them. The cache does not keep its objects alive; its Refs turn null
 * when an object is destroyed.
 */
#include "engine/core/Resources.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"

#include <nlohmann/json.hpp>

#include <map>

namespace engine {

namespace {
struct LoaderEntry {
    std::vector<std::string> extensions;
    Resources::RawLoader load;
};

struct ResourcesState {
    std::vector<std::filesystem::path> folders;
    std::map<std::type_index, LoaderEntry> loaders;
    std::map<std::pair<std::type_index, std::string>, Ref<Object>> cache;
};

// The order matters: within one folder, "a.txt" is found before "a.json".
const std::vector<std::string> kTextExtensions = {".txt", ".json", ".bytes", ".csv", ".xml", ".html", ".ini"};

ResourcesState& R() {
    static auto* r = new ResourcesState();  // never destroyed: see Scene's store
    return *r;
}

// Resource paths are relative and stay inside the folders.
bool SafePath(std::string_view path) {
    // A path with a leading slash would replace the folder when joined to it in FindFile. Only a
    // whole ".." part is refused: "a/../b" fails, while "a..b" passes.
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
    std::filesystem::path p(path);
    for (auto& part : p)
        if (part == "..") return false;
    return true;
}

}  // namespace

void Resources::SetFolders(std::vector<std::filesystem::path> folders) {
    R().folders = std::move(folders);
}
void Resources::AddFolder(std::filesystem::path folder) {
    R().folders.push_back(std::move(folder));
}
const std::vector<std::filesystem::path>& Resources::folders() {
    return R().folders;
}

void Resources::RegisterLoaderRaw(std::type_index type, std::vector<std::string> extensions, RawLoader load) {
    // A second registration for a type replaces the first. For GameObject and TextAsset an entry
    // here has no effect, as LoadRaw tests those types first.
    R().loaders[type] = LoaderEntry{std::move(extensions), std::move(load)};
}

std::optional<std::filesystem::path> Resources::FindFile(std::string_view path,
                                                         const std::vector<std::string>& extensions) {
    if (!SafePath(path)) return std::nullopt;
    for (const auto& folder : R().folders)
        for (const auto& ext : extensions) {
            // The extension is appended, not swapped, so "a.b" with ".json" looks for "a.b.json".
            std::filesystem::path p = folder / (std::string(path) + ext);
            std::error_code ec;
            if (std::filesystem::is_regular_file(p, ec)) return p;
        }
    return std::nullopt;
}

std::optional<std::string> Resources::ReadText(std::string_view path) {
    // The exact path is tried in all folders before any extension, so "Star.glsl" in the last
    // folder wins over "Star.glsl.txt" in the first.
    auto file = FindFile(path, {""});
    if (!file) file = FindFile(path, kTextExtensions);
    if (!file) return std::nullopt;
    return Paths::ReadFile(*file);
}

std::optional<std::string> Resources::ReadBytes(std::string_view path) {
    auto file = FindFile(path, {""});
    if (!file) return std::nullopt;
    return Paths::ReadFile(*file);
}

Object* Resources::LoadRaw(std::type_index type, std::string_view path) {
    auto& r = R();
    auto key = std::make_pair(type, std::string(path));
    if (auto it = r.cache.find(key); it != r.cache.end()) {
        // A null Ref means the cached object was destroyed since, so the entry is dropped and the
        // file is loaded anew.
        if (it->second) return it->second.get();
        r.cache.erase(it);
    }
    Object* result = nullptr;
    if (type == std::type_index(typeid(GameObject))) {
        auto file = FindFile(path, {".json"});
        if (file) {
            auto text = Paths::ReadFile(*file);
            nlohmann::json j = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
            if (!text || j.is_discarded())
                Log::Error("Resources: '{}' ({}) is not readable JSON", std::string(path), file->string());
            else
                result = TemplateBuilder::Build(j, path);
        }
    } else if (type == std::type_index(typeid(TextAsset))) {
        auto file = FindFile(path, kTextExtensions);
        if (file) {
            if (auto text = Paths::ReadFile(*file)) {
                auto* t = NewObject<TextAsset>();
                t->name = file->stem().string();
                t->text = std::move(*text);
                result = t;
            }
        }
    } else if (auto it = r.loaders.find(type); it != r.loaders.end()) {
        auto file = FindFile(path, it->second.extensions);
        if (file) {
            // A loader may throw or return null; both leave `result` null and end in the warning
            // below.
            try {
                std::unique_ptr<Object> obj = it->second.load(ResourceRequest{*file, std::string(path)});
                if (obj) {
                    // A name given by the loader is kept; otherwise "Textures/moon.png" gives
                    // "moon".
                    if (obj->name.empty()) obj->name = file->stem().string();
                    result = AdoptObject(std::move(obj));
                }
            } catch (const std::exception& e) {
                Log::Error("Resources: loading '{}' failed: {}", std::string(path), e.what());
            }
        }
    } else {
        Log::Error("Resources: no loader for the type asked for '{}'", std::string(path));
        return nullptr;
    }
    // Failures are not cached, so the next request searches the folders again and can find a file
    // added since.
    if (!result) {
        Log::Warning("Resources: no resource at '{}'", std::string(path));
        return nullptr;
    }
    r.cache[key] = Ref<Object>(result);
    return result;
}

void Resources::UnloadAll() {
    // The entries are moved to a local map first, so the loop does not walk the shared cache while
    // objects are being destroyed. Folders and loaders stay.
    auto cache = std::move(R().cache);
    R().cache.clear();
    // A Ref can be null here because the object was destroyed earlier, on its own or along with
    // another.
    for (auto& [k, ref] : cache)
        if (ref) DestroyImmediate(ref.get());
}

}  // namespace engine
