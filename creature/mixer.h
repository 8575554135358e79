#pragma once
// The mixer entry: loads, once per process, the genes tables, the sample store, the base materials
// and the creature atlas with its page textures, and then offers the one 2D builder.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "creature/vorpel_2d_builder.h"
#include "creature/vorpel_mixer_materials.h"

namespace creature {

class SkeletonAnimation;
class SkeletonGraphic;

// The application's resources: a resource path names a file under the root with one of the usual
// extensions (".json", ".txt", ".atlas.txt" for texts, ".png" for textures).
class ResourceFolder {
public:
    explicit ResourceFolder(std::filesystem::path root) : _root(std::move(root)) {}
    const std::filesystem::path& Root() const { return _root; }
    std::optional<std::string> Text(std::string_view path) const;
    // The texture's size is read from its header; pixels stay on disk until the renderer uploads them.
    std::shared_ptr<Texture> LoadTexture(std::string_view path) const;

private:
    std::filesystem::path _root;
};

// One mixer: the steps of the entry without the process-wide state, so they can be tested apart.
class MixerEntry {
public:
    static constexpr const char* StuffName = "vorpel-2d-v3-stuff";

    MixerEntry(ResourceFolder resources, const ShaderRegistry& shaders)
        : _resources(std::move(resources)), _shaders(&shaders) {}

    // Loads once: the flag is set before the load, so a failed load is logged once and not tried
    // again; the builder then stays absent.
    void Init();
    bool initialized() const { return _initialized; }
    // The builder once initialised; before Init a warning and null; after a failed Init null.
    const Vorpel2dBuilder* Builder() const;

    // The materials text to materials by name; a shader the registry lacks is left out with a
    // warning; text that is not JSON, or a name given twice, is a std::runtime_error.
    static MaterialMap LoadVorpelMaterials(std::string_view stuffMaterialsString,
                                           const ShaderRegistry& shaders);
    // Atlas tag to its text and page textures; a missing atlas text or colour texture, or a page name
    // that could leave the atlas folder, is a std::runtime_error.
    std::map<std::string, SplatAtlasStuff> LoadVorpelAtlasStuff() const;

private:
    void LoadMixer();

    ResourceFolder _resources;
    const ShaderRegistry* _shaders;
    bool _initialized = false;
    std::unique_ptr<Vorpel2dBuilder> _builder;
};

// The process-wide mixer of the client. Configure names the resource folder and the shaders before
// the first Init; the dedicated server never calls any of this.
class Mixer {
public:
    static constexpr const char* StuffName = MixerEntry::StuffName;
    static void Configure(ResourceFolder resources, const ShaderRegistry& shaders);
    static void Init();
    static const Vorpel2dBuilder* Builder();
    static bool initialized();

    // Builds a creature into an existing skeleton component (world space: no blending; interface:
    // the blending component), with the mystic marks when the creature is mystic. A failed build
    // leaves the component as it was and adds nothing; the result says why.
    static Vorpel2dBuilderResult SpawnSkeletonAnimation(SkeletonAnimation& component,
                                                        std::string_view vorpelId, std::string_view genesStr,
                                                        float scale);
    static Vorpel2dBuilderResult SpawnSkeletonAnimation(SkeletonGraphic& component, std::string_view vorpelId,
                                                        std::string_view genesStr, float scale);

private:
    static std::unique_ptr<MixerEntry>& Entry();
};

}  // namespace creature
