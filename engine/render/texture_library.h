#pragma once
// Textures by name under a folder: "atlas/page_0" is <folder>/atlas/page_0.png
// (or a name with its extension). Each is read once; a missing or broken
// one is logged once and gives nullptr. Textures made in code (a skeleton's
// swap texture) can be added under a name of their own.

#include <filesystem>
#include <map>
#include <string>

#include "engine/render/texture.h"

namespace engine::render {

class TextureLibrary {
public:
    explicit TextureLibrary(std::filesystem::path folder) : _folder(std::move(folder)) {}

    TextureRef Get(const std::string& name);
    void Add(const std::string& name, TextureRef texture) { _cache[name] = std::move(texture); }
    const std::filesystem::path& Folder() const { return _folder; }

private:
    std::filesystem::path _folder;
    std::map<std::string, TextureRef> _cache;
};

// Whether a name stays inside its library's folder (no "..", not absolute).
bool IsLibraryName(const std::string& name);

}  // namespace engine::render
