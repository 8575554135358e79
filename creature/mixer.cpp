/*
 * Turns resource files into one ready builder and hands it out through a process-wide entry.
 * Control runs from Mixer::Init to MixerEntry::Init and LoadMixer, which reads the texts,
 * materials and atlas, fills the genes and sample stores, and passes them all to the builder.
 * Failures travel as exceptions up to MixerEntry::Init, where they are logged, so callers see only
 * a null builder. Configure has an effect only before the entry exists, and Builder gives null
 * until Init has succeeded.
 */
#include "creature/mixer.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <stb/stb_image.h>
#include <nlohmann/json.hpp>

#include "creature/creature_errors.h"
#include "engine/core/log.h"
#include "engine/skeleton2d/atlas.h"

namespace creature {
namespace {

constexpr const char* kAtlasSingle = "atlas-single";

std::string Resource(std::string_view path) {
    return std::string(MixerEntry::StuffName) + "/" + std::string(path);
}

}  // namespace

std::optional<std::string> ResourceFolder::Text(std::string_view path) const {
    // The first extension that opens wins, so a ".json" file hides a ".txt" of the same name. The
    // extension is joined as a string, because replacing it through the path type would cut a name
    // at its last dot.
    for (const char* extension : {".json", ".txt", ".atlas.txt", ""}) {
        std::filesystem::path file = _root / (std::string(path) + extension);
        std::ifstream in(file, std::ios::binary);
        if (in) {
            std::ostringstream text;
            text << in.rdbuf();
            return text.str();
        }
    }
    return std::nullopt;
}

std::shared_ptr<Texture> ResourceFolder::LoadTexture(std::string_view path) const {
    std::filesystem::path file = _root / (std::string(path) + ".png");
    int w = 0, h = 0, channels = 0;
    // Only the image header is parsed here. A missing or unreadable file gives 0 and so a null
    // texture, which the caller must check wherever the texture is required.
    if (stbi_info(file.string().c_str(), &w, &h, &channels) == 0) {
        return nullptr;
    }
    auto texture = std::make_shared<Texture>();
    texture->name = std::filesystem::path(std::string(path)).filename().string();
    texture->file = file;
    texture->width = w;
    texture->height = h;
    return texture;
}

MaterialMap MixerEntry::LoadVorpelMaterials(std::string_view stuffMaterialsString,
                                            const ShaderRegistry& shaders) {
    MaterialMap materials;
    nlohmann::ordered_json root;
    try {
        root = nlohmann::ordered_json::parse(stuffMaterialsString);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(std::string("materials file: not JSON: ") + e.what());
    }
    // Any version other than 2 yields an empty map without an error, unlike malformed JSON, which
    // throws. The type test comes after contains, so a missing key is never looked up.
    if (!root.is_object() || !root.contains("version") || !root["version"].is_number() ||
        root["version"] != 2) {
        return materials;
    }
    const auto* items = root.contains("items") && root["items"].is_array() ? &root["items"] : nullptr;
    if (items == nullptr) {
        return materials;
    }
    for (const auto& item : *items) {
        // A missing key, a value that is not a string or an item that is not an object all read as
        // empty text, so a bad item goes on to the shader check instead of throwing.
        auto text = [&](const char* key) {
            return item.is_object() && item.contains(key) && item[key].is_string()
                       ? item[key].get<std::string>()
                       : std::string();
        };
        std::string name = text("name");
        std::string shaderName = text("shaderName");
        if (!shaders.Has(shaderName)) {
            engine::Log::Warning("Shader " + shaderName + " not found");
            continue;
        }
        auto material = std::make_shared<Material>();
        material->name = name;
        material->shaderName = shaderName;
        // Skipped items never get here, so a name counts as given twice only when both entries
        // have a known shader.
        if (!materials.emplace(name, std::move(material)).second) {
            throw std::runtime_error("materials file: material \"" + name + "\" given twice");
        }
    }
    return materials;
}

std::map<std::string, SplatAtlasStuff> MixerEntry::LoadVorpelAtlasStuff() const {
    std::map<std::string, SplatAtlasStuff> out;
    // Loaded once and shared by every page. It may be null, since nothing below requires it.
    std::shared_ptr<const Texture> swap = _resources.LoadTexture(Resource("vorpel-2d-v3-swap-tex"));
    for (const char* tag : {kAtlasSingle}) {
        std::optional<std::string> text = _resources.Text(Resource(std::string(tag) + "/vorpel-2d-v3-stuff"));
        if (!text) {
            throw std::runtime_error(std::string("atlas ") + tag + ": no atlas text");
        }
        SplatAtlasStuff stuff;
        stuff.tag = tag;
        stuff.atlasAssetText = *text;
        // For a page "body" the base is "vorpel-2d-v3-stuff/atlas-single/body", the colour file is
        // that plus "_color.png", and the texture key is "[body]_MainTex".
        for (const std::string& page : PageNamesOf(*text)) {
            // Page names become resource paths.
            if (!engine::skeleton2d::IsSafePageName(page)) {
                throw std::runtime_error(std::string("atlas ") + tag + ": page name \"" + ForLog(page) +
                                         "\" is refused");
            }
            const std::string base = Resource(std::string(tag) + "/" + page);
            std::shared_ptr<Texture> color = _resources.LoadTexture(base + "_color");
            if (!color) {
                throw std::runtime_error(std::string("atlas ") + tag + ": no colour texture for page \"" +
                                         page + "\"");
            }
            // Replaces the file-based name, such as "body_color", with the bare page name.
            color->name = page;
            stuff.textures["[" + page + "]_MainTex"] = color;
            // The line and splat textures are optional: a missing file leaves its key in the map
            // with a null value, so a reader must test the pointer as well as the key.
            stuff.textures["[" + page + "]_LineTex"] = _resources.LoadTexture(base + "_line");
            stuff.textures["[" + page + "]_Splat0Tex"] = _resources.LoadTexture(base + "_splat0");
            stuff.textures["[" + page + "]_Splat1Tex"] = _resources.LoadTexture(base + "_splat1");
            stuff.textures["[" + page + "]_SwapTex"] = swap;
        }
        out.emplace(tag, std::move(stuff));
    }
    return out;
}

void MixerEntry::LoadMixer() {
    auto genesText = _resources.Text(Resource("vorpel-2d-v3-stuff-genes"));
    auto samplesText = _resources.Text(Resource("vorpel-2d-v3-stuff-samples"));
    auto animationsText = _resources.Text(Resource("vorpel-2d-v3-stuff-animations"));
    auto materialsText = _resources.Text(Resource("vorpel-2d-v3-stuff-materials"));
    // All four texts are checked before any is parsed, so the dereferences below always have a
    // value.
    if (!genesText || !samplesText || !animationsText || !materialsText) {
        throw std::runtime_error("the creature resources are incomplete under " + _resources.Root().string());
    }
    MaterialMap baseMaterials = LoadVorpelMaterials(*materialsText, *_shaders);
    auto atlases = LoadVorpelAtlasStuff();
    auto single = atlases.find(kAtlasSingle);
    if (single == atlases.end()) {
        throw std::runtime_error("no \"atlas-single\" atlas");
    }
    auto genes = std::make_shared<mixer::VorpelGenesStuff>();
    // Both stores are filled before they are shared with the materials, and the materials are
    // installed before the builder takes them over.
    genes->Load(*genesText);
    auto store = std::make_shared<mixer::VorpelMixerStuff>();
    store->Load(*samplesText, *animationsText);
    auto materials = std::make_shared<VorpelMixerMaterials>();
    materials->InstallStuff(VorpelFormType::Normal, single->second, nullptr, genes, store,
                            std::move(baseMaterials));
    auto builder = std::make_unique<Vorpel2dBuilder>();
    builder->Init(std::move(materials));
    // Assigned last, so an exception in any earlier step leaves _builder null rather than half set
    // up.
    _builder = std::move(builder);
}

void MixerEntry::Init() {
    if (_initialized) {
        return;
    }
    _initialized = true;
    try {
        // Exceptions derived from std::exception stop here. The flag stays set after a failure, so
        // initialized() means that loading was attempted, not that it succeeded.
        LoadMixer();
    } catch (const std::exception& e) {
        engine::Log::Error("Mixer.Init failed: " + FullDescription(e));
    }
}

const Vorpel2dBuilder* MixerEntry::Builder() const {
    if (!_initialized) {
        engine::Log::Warning("Mixer is not initialzed. Please call Mixer.Init() first!");
        return nullptr;
    }
    // Null here, without a warning, means that Init ran and failed. The entry keeps ownership of
    // the builder.
    return _builder.get();
}

std::unique_ptr<MixerEntry>& Mixer::Entry() {
    // Created on first use, so callers in other static initialisers do not depend on
    // initialisation order.
    static std::unique_ptr<MixerEntry> entry;
    return entry;
}

void Mixer::Configure(ResourceFolder resources, const ShaderRegistry& shaders) {
    // The first call wins; later calls, or one made after Init, are ignored. The entry keeps only
    // a pointer to the shaders, so the registry must outlive it.
    if (!Entry()) {
        Entry() = std::make_unique<MixerEntry>(std::move(resources), shaders);
    }
}

void Mixer::Init() {
    // Static because the entry stores its address and uses it after this block ends.
    if (!Entry()) {
        // Not configured: the resources are where the build writes them next to the program.
        static const ShaderRegistry kNoShaders;
        Entry() = std::make_unique<MixerEntry>(ResourceFolder("assets"), kNoShaders);
    }
    Entry()->Init();
}

const Vorpel2dBuilder* Mixer::Builder() {
    if (!Entry()) {
        engine::Log::Warning("Mixer is not initialzed. Please call Mixer.Init() first!");
        return nullptr;
    }
    return Entry()->Builder();
}

bool Mixer::initialized() {
    return Entry() && Entry()->initialized();
}

}  // namespace creature
