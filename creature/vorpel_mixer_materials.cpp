/*
 * Holds, per form type, the atlases, materials and gene tables a creature build draws on.
 * InstallStuff fills a slot: LoadMaterials makes one material per page named in the atlas text,
 * and LoadAtlas parses the same text and pairs each page with its material. The getters then read
 * the slot and give null for a form that was not installed. Later drawing code asks
 * AtlasAsset::MaterialFor which material belongs to a page.
 */
#include "creature/vorpel_mixer_materials.h"

#include <stdexcept>

namespace creature {

// Null both when the entry is absent and when it holds a null texture; LoadAtlas treats either as
// no match.
const Texture* Material::MainTexture() const {
    auto it = textures.find("_MainTex");
    return it == textures.end() ? nullptr : it->second.get();
}

// Relies on pageMaterials running parallel to the atlas pages, as LoadAtlas builds it. Pages are
// compared by address, so a page of another atlas gives null even if its name is the same.
const Material* AtlasAsset::MaterialFor(const engine::skeleton2d::AtlasPage* page) const {
    const auto& pages = atlas.Pages();
    for (size_t i = 0; i < pages.size() && i < pageMaterials.size(); ++i) {
        if (pages[i].get() == page) {
            return pageMaterials[i].get();
        }
    }
    return nullptr;
}

// Takes each line containing ".png" as a page and strips the extension: "skin.png" gives "skin".
// Carriage returns are dropped, so files with Windows line ends give the same names.
std::vector<std::string> PageNamesOf(std::string_view atlasText) {
    std::vector<std::string> pages;
    size_t start = 0;
    // With "<=" a text ending in a newline yields one last empty line, which names no page. After
    // the final line start becomes size + 1 and the loop ends.
    while (start <= atlasText.size()) {
        size_t end = atlasText.find('\n', start);
        if (end == std::string_view::npos) {
            end = atlasText.size();
        }
        std::string line;
        for (char c : atlasText.substr(start, end - start)) {
            if (c != '\r') {
                line += c;
            }
        }
        if (line.find(".png") != std::string::npos) {
            for (size_t at; (at = line.find(".png")) != std::string::npos;) {
                line.erase(at, 4);
            }
            pages.push_back(std::move(line));
        }
        start = end + 1;
    }
    return pages;
}

namespace {

// An index past the end and an empty slot both give null, and the getters below build on that.
const VorpelMixerMaterials::SingleStuff* At(const auto& stuffs, VorpelFormType formType) {
    auto i = static_cast<size_t>(formType);
    return i < stuffs.size() && stuffs[i] ? &*stuffs[i] : nullptr;
}

}  // namespace

const VorpelMixerMaterials::SingleStuff* VorpelMixerMaterials::GetStuff(VorpelFormType formType) const {
    return At(stuffs, formType);
}

std::shared_ptr<const AtlasAsset> VorpelMixerMaterials::GetFullSplatAtlasAsset(
    VorpelFormType formType) const {
    const SingleStuff* s = GetStuff(formType);
    if (s == nullptr) {
        return nullptr;
    }
    // Falls back to the single atlas when the slot has no full one.
    return s->fullSplatAtlasAsset ? s->fullSplatAtlasAsset : s->singleSplatAtlasAsset;
}

std::shared_ptr<const AtlasAsset> VorpelMixerMaterials::GetSingleSplatAtlasAsset(
    VorpelFormType formType) const {
    const SingleStuff* s = GetStuff(formType);
    return s == nullptr ? nullptr : s->singleSplatAtlasAsset;
}

const mixer::IVorpelGenesStuff* VorpelMixerMaterials::GetGenesStuff(VorpelFormType formType) const {
    const SingleStuff* s = GetStuff(formType);
    return s == nullptr ? nullptr : s->vorpelGenesStuff.get();
}

const mixer::IVorpelMixerStuff* VorpelMixerMaterials::GetMixerStuff(VorpelFormType formType) const {
    const SingleStuff* s = GetStuff(formType);
    return s == nullptr ? nullptr : s->vorpelMixerStuff.get();
}

std::shared_ptr<const Material> VorpelMixerMaterials::GetSampleGraphicMaterial(
    VorpelFormType formType) const {
    const SingleStuff* s = GetStuff(formType);
    return s == nullptr ? nullptr : s->sampleGraphicMaterial;
}

const MaterialMap* VorpelMixerMaterials::GetMaterials(VorpelFormType formType) const {
    const SingleStuff* s = GetStuff(formType);
    // Points into the slot itself, so a later InstallStuff for the same form replaces what the
    // caller sees.
    return s == nullptr ? nullptr : &s->materials;
}

std::vector<std::shared_ptr<const Material>> VorpelMixerMaterials::LoadMaterials(
    const SplatAtlasStuff& stuff, const Material& baseMaterial) {
    std::vector<std::shared_ptr<const Material>> materials;
    for (const std::string& page : PageNamesOf(stuff.atlasAssetText)) {
        // Each page gets its own copy of the base, so its textures do not leak into the other
        // pages' materials.
        auto material = std::make_shared<Material>(baseMaterial);
        const std::string prefix = "[" + page + "]";
        for (const auto& [key, texture] : stuff.textures) {
            std::string property = key;
            // For page "skin" the key "[skin]_MainTex" becomes "_MainTex". A key of another page,
            // such as "[wing]_MainTex", keeps its prefix and therefore does not overwrite this
            // page's main texture.
            for (size_t at; (at = property.find(prefix)) != std::string::npos;) {
                property.erase(at, prefix.size());
            }
            material->textures[property] = texture;
        }
        materials.push_back(std::move(material));
    }
    return materials;
}

std::shared_ptr<const AtlasAsset> VorpelMixerMaterials::LoadAtlas(const SplatAtlasStuff& stuff,
                                                                  const Material& baseMaterial) {
    auto asset = std::make_shared<AtlasAsset>();
    std::vector<std::shared_ptr<const Material>> materials = LoadMaterials(stuff, baseMaterial);
    asset->atlas = engine::skeleton2d::Atlas::Parse(stuff.atlasAssetText);
    // Each page is drawn with the material whose main texture carries the page's name.
    for (const auto& page : asset->atlas.Pages()) {
        std::shared_ptr<const Material> bound;
        for (const auto& m : materials) {
            // Matched by texture name and not by position, so the order of the materials does not
            // matter.
            if (const Texture* main = m->MainTexture(); main != nullptr && main->name == page->name) {
                bound = m;
                break;
            }
        }
        if (!bound) {
            // Failing here guarantees that a loaded atlas has one non-null material per page, in
            // page order.
            throw std::runtime_error("atlas " + stuff.tag + ": no material for page \"" + page->name + "\"");
        }
        asset->pageMaterials.push_back(std::move(bound));
    }
    return asset;
}

// Everything is built in a local and stored in the last step, so a throw on the way leaves the
// slot's earlier content in place.
void VorpelMixerMaterials::InstallStuff(VorpelFormType formType, const SplatAtlasStuff& atlasStuffSingle,
                                        const SplatAtlasStuff* atlasStuffHD,
                                        std::shared_ptr<const mixer::IVorpelGenesStuff> genes,
                                        std::shared_ptr<const mixer::IVorpelMixerStuff> store,
                                        MaterialMap baseMaterials) {
    auto index = static_cast<size_t>(formType);
    if (index >= stuffs.size()) {
        throw std::runtime_error("no such form type");
    }
    SingleStuff stuff;
    stuff.atlasStuffs.push_back(atlasStuffSingle);
    auto base = baseMaterials.find("default");
    if (base == baseMaterials.end()) {
        throw std::runtime_error("the base materials have no \"default\" material");
    }
    stuff.singleSplatAtlasAsset = LoadAtlas(atlasStuffSingle, *base->second);
    // Without an HD atlas both pointers share one asset, so asking for the full atlas still works.
    stuff.fullSplatAtlasAsset = stuff.singleSplatAtlasAsset;
    if (atlasStuffHD != nullptr) {
        stuff.fullSplatAtlasAsset = LoadAtlas(*atlasStuffHD, *base->second);
        stuff.atlasStuffs.push_back(*atlasStuffHD);
    }
    // The interface materials are optional and come from the single atlas even when an HD one is
    // given. With no "graphic" base, or no pages, sampleGraphicMaterial stays null.
    if (auto graphic = baseMaterials.find("graphic"); graphic != baseMaterials.end()) {
        stuff.sampleGraphicMaterials = LoadMaterials(atlasStuffSingle, *graphic->second);
        if (!stuff.sampleGraphicMaterials.empty()) {
            stuff.sampleGraphicMaterial = stuff.sampleGraphicMaterials.front();
        }
    }
    stuff.vorpelGenesStuff = std::move(genes);
    stuff.vorpelMixerStuff = std::move(store);
    // Moved only now, because the "default" and "graphic" lookups above still read from the map.
    stuff.materials = std::move(baseMaterials);
    stuffs[index] = std::move(stuff);
}

}  // namespace creature
