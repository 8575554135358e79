/*
 * Resolves names to shared textures, reading a file only when the cache has no entry for the name.
 */
#include "engine/render/texture_library.h"

#include "engine/core/log.h"

namespace engine::render {

bool IsLibraryName(const std::string& name) {
    // The ".." test covers the whole string, so "a..b" is refused too.
    return !name.empty() && name.front() != '/' && name.find("..") == std::string::npos;
}

TextureRef TextureLibrary::Get(const std::string& name) {
    if (auto it = _cache.find(name); it != _cache.end()) return it->second;
    TextureRef texture;
    if (!IsLibraryName(name)) {
        Log::Error("Texture name refused: " + name);
    } else {
        std::filesystem::path file = _folder / name;
        // "page_0" becomes "page_0.png", but "page.v2" already has an extension and stays.
        if (!file.has_extension()) file += ".png";
        std::string error;
        if (auto image = LoadImageFile(file, &error)) {
            texture = std::make_shared<Texture>(name, std::move(*image));
        } else {
            Log::Error("Texture " + name + " not loaded: " + error);
        }
    }
    // Failures are cached as null, so a bad name is not retried unless Add replaces it.
    _cache.emplace(name, texture);
    return texture;
}

}  // namespace engine::render
