#pragma once
// The creature's drawing resources as data: materials (a shader name and named texture
// properties), the textures of each atlas page, the atlas assets that bind pages to materials, and
// the loaded genes tables and sample store per form type. The client's renderer turns materials
// into its own shader programs and textures; nothing here touches a graphics API.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "creature/core/vorpel_genes_stuff.h"
#include "creature/core/vorpel_mixer_stuff.h"
#include "engine/skeleton2d/atlas.h"

namespace creature {

namespace mixer = VorpelCore::VorpelMixer;

enum class VorpelFormType : int32_t { Normal = 0, Count = 1 };

// An image of the resource folder: its name (what the atlas binds pages by), file and size. Pixels
// are read by the renderer when it uploads the texture.
struct Texture {
    std::string name;
    std::filesystem::path file;
    int width = 0;
    int height = 0;
};

// The shaders the client can draw with, by name ("Vorpel/Splat", ...).
class ShaderRegistry {
public:
    void Register(std::string name) { _names.insert(std::move(name)); }
    bool Has(std::string_view name) const { return _names.count(std::string(name)) != 0; }

private:
    std::set<std::string, std::less<>> _names;
};

struct Material {
    std::string name;
    std::string shaderName;
    int renderQueue = 3000;
    bool gpuInstancing = false;
    bool hiddenAndNotSaved = true;
    // Texture property ("_MainTex", ...) to texture; null when the page lacked that image.
    std::map<std::string, std::shared_ptr<const Texture>> textures;

    const Texture* MainTexture() const;
};

using MaterialMap = std::map<std::string, std::shared_ptr<const Material>>;

struct SplatAtlasStuff {
    std::string tag;             // the atlas folder, "atlas-single"
    std::string atlasAssetText;  // the atlas text
    // "[<page>]_MainTex", "[<page>]_LineTex", "[<page>]_Splat0Tex", "[<page>]_Splat1Tex", "[<page>]_SwapTex"
    std::map<std::string, std::shared_ptr<const Texture>> textures;
};

// An atlas with one material per page, in page order.
struct AtlasAsset {
    engine::skeleton2d::Atlas atlas;
    std::vector<std::shared_ptr<const Material>> pageMaterials;

    // The material drawn for a page of this atlas, or null.
    const Material* MaterialFor(const engine::skeleton2d::AtlasPage* page) const;
};

// Page names of an atlas text: the lines that hold ".png", with ".png" deleted (carriage returns
// removed first), in text order.
std::vector<std::string> PageNamesOf(std::string_view atlasText);

class IVorpelMixerMaterials {
public:
    virtual ~IVorpelMixerMaterials() = default;
    virtual std::shared_ptr<const AtlasAsset> GetFullSplatAtlasAsset(VorpelFormType formType) const = 0;
    virtual std::shared_ptr<const AtlasAsset> GetSingleSplatAtlasAsset(VorpelFormType formType) const = 0;
    virtual const mixer::IVorpelGenesStuff* GetGenesStuff(VorpelFormType formType) const = 0;
    virtual const mixer::IVorpelMixerStuff* GetMixerStuff(VorpelFormType formType) const = 0;
    virtual std::shared_ptr<const Material> GetSampleGraphicMaterial(VorpelFormType formType) const = 0;
};

class VorpelMixerMaterials final : public IVorpelMixerMaterials {
public:
    struct SingleStuff {
        std::vector<SplatAtlasStuff> atlasStuffs;
        std::shared_ptr<const AtlasAsset> fullSplatAtlasAsset;
        std::shared_ptr<const AtlasAsset> singleSplatAtlasAsset;
        std::shared_ptr<const mixer::IVorpelGenesStuff> vorpelGenesStuff;
        std::shared_ptr<const mixer::IVorpelMixerStuff> vorpelMixerStuff;
        std::shared_ptr<const Material> sampleGraphicMaterial;
        // The graphic material of every page of the single atlas: a creature drawn in the interface
        // takes the one of the page each batch uses.
        std::vector<std::shared_ptr<const Material>> sampleGraphicMaterials;
        MaterialMap materials;
    };

    std::shared_ptr<const AtlasAsset> GetFullSplatAtlasAsset(VorpelFormType formType) const override;
    std::shared_ptr<const AtlasAsset> GetSingleSplatAtlasAsset(VorpelFormType formType) const override;
    const mixer::IVorpelGenesStuff* GetGenesStuff(VorpelFormType formType) const override;
    const mixer::IVorpelMixerStuff* GetMixerStuff(VorpelFormType formType) const override;
    std::shared_ptr<const Material> GetSampleGraphicMaterial(VorpelFormType formType) const override;
    const MaterialMap* GetMaterials(VorpelFormType formType) const;
    const SingleStuff* GetStuff(VorpelFormType formType) const;

    // Throws std::runtime_error when the base materials lack "default" or an atlas cannot be bound.
    void InstallStuff(VorpelFormType formType, const SplatAtlasStuff& atlasStuffSingle,
                      const SplatAtlasStuff* atlasStuffHD,
                      std::shared_ptr<const mixer::IVorpelGenesStuff> genes,
                      std::shared_ptr<const mixer::IVorpelMixerStuff> store, MaterialMap baseMaterials);

    static std::shared_ptr<const AtlasAsset> LoadAtlas(const SplatAtlasStuff& stuff,
                                                       const Material& baseMaterial);
    static std::vector<std::shared_ptr<const Material>> LoadMaterials(const SplatAtlasStuff& stuff,
                                                                      const Material& baseMaterial);

private:
    std::array<std::optional<SingleStuff>, static_cast<size_t>(VorpelFormType::Count)> stuffs;
};

}  // namespace creature
