#pragma once
// Resources loaded by path from the resource folders, the usual engine way:
// a path has no extension ("UI/DlgHomeNew/DlgHomeNew", "Textures/moon"); each resource type
// has a loader with the extensions it reads; the folders are searched in order, and for each
// folder the extensions in order. A loaded resource is cached by (type, path) until it is
// destroyed; loading it again then reads the file again.
//
// Built in:  GameObject  from ".json" templates (see ComponentRegistry.h); the result is an
//                        asset tree, put into the scene with Instantiate.
//            TextAsset   from ".txt", ".json", ".bytes", ".csv", ".xml", ".html", ".ini".
// Others register theirs (engine/render for textures and shaders):
//
//     engine::Resources::RegisterLoader<Texture2D>({".png", ".jpg"},
//         [](const engine::ResourceRequest& r) -> std::unique_ptr<Texture2D> { ... r.file ... });
//
// A missing or unreadable resource gives null and one warning line; nothing throws.

#include "engine/core/Object.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

// Text or bytes of a resource file.
class TextAsset : public Object {
public:
    std::string text;  // the file's bytes as they are (UTF-8 for text)
    const std::string& bytes() const { return text; }
};

struct ResourceRequest {
    std::filesystem::path file;  // the file found
    std::string resourcePath;    // the path asked for
};

class Resources {
public:
    // Resource folders, searched in order (the player sets the packaged resources folder).
    static void SetFolders(std::vector<std::filesystem::path> folders);
    static void AddFolder(std::filesystem::path folder);
    static const std::vector<std::filesystem::path>& folders();

    template <class T>
    static T* Load(std::string_view path) {
        return static_cast<T*>(LoadRaw(typeid(T), path));
    }

    template <class T>
    static void RegisterLoader(std::vector<std::string> extensions,
                               std::function<std::unique_ptr<T>(const ResourceRequest&)> load) {
        RegisterLoaderRaw(typeid(T), std::move(extensions),
                          [load](const ResourceRequest& r) -> std::unique_ptr<Object> { return load(r); });
    }

    // The first file for `path` with one of the extensions ("" matches the path as given).
    static std::optional<std::filesystem::path> FindFile(std::string_view path,
                                                         const std::vector<std::string>& extensions);
    // A text resource's content without caching an asset: the path as given (with its own
    // extension, e.g. "Shaders/Star.glsl") or with one of TextAsset's; nullopt when missing.
    static std::optional<std::string> ReadText(std::string_view path);
    // The bytes of the file at `path` (with its extension) in the first folder that has it.
    static std::optional<std::string> ReadBytes(std::string_view path);

    // Drop the cache and destroy the cached assets (tests).
    static void UnloadAll();

    using RawLoader = std::function<std::unique_ptr<Object>(const ResourceRequest&)>;
    static void RegisterLoaderRaw(std::type_index type, std::vector<std::string> extensions, RawLoader load);
    static Object* LoadRaw(std::type_index type, std::string_view path);
};

}  // namespace engine
