#pragma once
// Turns a creature's identifier and genes (or a ready combo) into skeleton data of the 2D runtime,
// bound to the creature atlas. A build never throws: whatever the genes, the identifier or the
// sample set, the result carries either the skeleton or its error, and always the combo.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "creature/core/mixed_skeleton_data.h"
#include "creature/core/vorpel_genes_types.h"
#include "creature/skeleton_mixed.h"
#include "creature/vorpel_mixer_materials.h"
#include "engine/skeleton2d/animation_state.h"
#include "engine/skeleton2d/skeleton_data.h"

namespace creature {

// Skeleton data with the atlases it is drawn from.
struct SkeletonDataAsset {
    std::vector<std::shared_ptr<const AtlasAsset>> atlasAssets;
    float scale = 1.0F;
    std::string skeletonText;  // always empty: the data comes straight from the mixed records
    std::shared_ptr<const engine::skeleton2d::SkeletonData> skeletonData;
    std::shared_ptr<const engine::skeleton2d::AnimationStateData> stateData;

    // The material to draw a page of this creature with, in the world.
    const Material* MaterialFor(const engine::skeleton2d::AtlasPage* page) const;
};

struct Vorpel2dBuilderResult {
    std::optional<std::string> error;
    std::shared_ptr<const SkeletonDataAsset> skeletonDataAsset;
    mixer::AdultCombo adultCombo;
    std::shared_ptr<const Material> sharedGraphicMaterial;  // the interface material of the first page
    // The interface material of every page, in page order (see GraphicMaterialFor).
    std::vector<std::shared_ptr<const Material>> graphicMaterials;

    bool Ok() const { return !error.has_value() && skeletonDataAsset != nullptr; }
    // The interface material for the page a batch is drawn from.
    const Material* GraphicMaterialFor(const engine::skeleton2d::AtlasPage* page) const;
};

class Vorpel2dBuilder {
public:
    static constexpr const char* kGenerateFailed = "GenerateAsset Failed";

    void Init(std::shared_ptr<const VorpelMixerMaterials> materials) {
        vorpelMixerMaterials = std::move(materials);
    }
    std::shared_ptr<const VorpelMixerMaterials> vorpelMixerMaterials;

    Vorpel2dBuilderResult BuildSpineFromGene(const std::optional<std::string>& vorpelId,
                                             std::string_view genesStr, float scale, bool isGraphic) const;
    Vorpel2dBuilderResult BuildSpineFromGene(const std::optional<std::string>& vorpelId,
                                             const mixer::VorpelBodyStructure& bodyStructure, float scale,
                                             bool isGraphic) const;
    Vorpel2dBuilderResult BuildSpineAdultCombo(mixer::AdultCombo adultCombo, uint8_t colorVariant,
                                               float scale, bool isGraphic) const;
    // Null (with the failure logged) when the data cannot be read.
    std::shared_ptr<SkeletonDataAsset> CreateMixedSkeletonDataAsset(const mixer::MixedSkeletonData* mixed,
                                                                    float scale, bool isGraphic) const;
    std::vector<int32_t> partsOfBody(const std::optional<std::string>& vorpelId, std::string_view genesStr,
                                     float scale) const;
    // A row of the colour table for a class and a colour value; nothing when the class has no
    // skin-0 rows or the value is negative.
    std::optional<int32_t> GetSampleColorVariant(int32_t characterClass, int32_t colorValue) const;

    // Identifiers of up to five characters padded on the left with spaces to n + (7 - n) / 2, so they
    // sit near the middle of the mystic mark's six digit places.
    static std::string PadVorpelId(std::string_view vorpelId);

private:
    // Attachments read once per atlas and shared by every creature built on it (main thread only).
    mutable std::map<const AtlasAsset*, AttachmentCache> _attachmentCaches;
};

}  // namespace creature
