/*
 * Builds a creature's skeleton asset from its genes in stages, each of which can also be entered
 * directly. Gene text becomes a body structure, the structure becomes a combo of parts and a
 * colour variant, and the mixer turns these into mixed records that SkeletonMixed reads against
 * the loaded atlas. Errors in mixing and reading are logged and come back as an error text in the
 * result, not as exceptions. Attachment caches live in the builder, one for each atlas, and are
 * shared by successive builds.
 */
#include "creature/vorpel_2d_builder.h"

#include "creature/core/data_error.h"
#include "creature/core/genes512.h"
#include "creature/creature_errors.h"
#include "creature/skeleton_mixed.h"
#include "engine/core/log.h"

namespace creature {

// The first atlas that knows the page wins; null means that none of them does.
const Material* SkeletonDataAsset::MaterialFor(const engine::skeleton2d::AtlasPage* page) const {
    for (const auto& atlas : atlasAssets) {
        if (const Material* m = atlas->MaterialFor(page)) {
            return m;
        }
    }
    return nullptr;
}

// Pages of the first atlas and graphicMaterials are parallel lists, so a page's position picks its
// material. If the lists differ in length, pages beyond the shorter one give null.
const Material* Vorpel2dBuilderResult::GraphicMaterialFor(const engine::skeleton2d::AtlasPage* page) const {
    if (!skeletonDataAsset || skeletonDataAsset->atlasAssets.empty()) {
        return nullptr;
    }
    const auto& pages = skeletonDataAsset->atlasAssets.front()->atlas.Pages();
    for (size_t i = 0; i < pages.size() && i < graphicMaterials.size(); ++i) {
        if (pages[i].get() == page) {
            return graphicMaterials[i].get();
        }
    }
    return nullptr;
}

// Roughly centres a short id in a width of 7 by putting half of the free room in front as spaces.
// An id of 3 characters gets (7 - 3) / 2 = 2 spaces and one of 4 gets 3 / 2 = 1; nothing is added
// behind. Ids of 6 or more characters come back unchanged, which also keeps the unsigned 7 - n
// from wrapping.
std::string Vorpel2dBuilder::PadVorpelId(std::string_view vorpelId) {
    size_t n = vorpelId.size();
    if (n > 5) {
        return std::string(vorpelId);
    }
    size_t width = n + (7 - n) / 2;
    return std::string(width - n, ' ') + std::string(vorpelId);
}

Vorpel2dBuilderResult Vorpel2dBuilder::BuildSpineFromGene(const std::optional<std::string>& vorpelId,
                                                          std::string_view genesStr, float scale,
                                                          bool isGraphic) const {
    const mixer::IVorpelGenesStuff* genes =
        vorpelMixerMaterials ? vorpelMixerMaterials->GetGenesStuff(VorpelFormType::Normal) : nullptr;
    if (genes == nullptr) {
        Vorpel2dBuilderResult result;
        result.error = kGenerateFailed;
        return result;
    }
    auto body = genes->GetVorpelBodyStructure512(mixer::Genes512::FromGenesText(genesStr));
    return BuildSpineFromGene(vorpelId, body, scale, isGraphic);
}

Vorpel2dBuilderResult Vorpel2dBuilder::BuildSpineFromGene(const std::optional<std::string>& vorpelId,
                                                          const mixer::VorpelBodyStructure& bodyStructure,
                                                          float scale, bool isGraphic) const {
    const mixer::IVorpelGenesStuff* genes =
        vorpelMixerMaterials ? vorpelMixerMaterials->GetGenesStuff(VorpelFormType::Normal) : nullptr;
    Vorpel2dBuilderResult failed;
    failed.error = kGenerateFailed;
    if (genes == nullptr) {
        return failed;
    }
    mixer::AdultCombo combo = genes->GetAdultCombo(bodyStructure);
    // A null id fails the build, but the combo has been worked out by now and is returned with the
    // error. An empty id is not null: it passes and is padded to 3 spaces.
    if (!vorpelId) {
        failed.adultCombo = std::move(combo);
        failed.error = "vorpelId cannot be null.";
        engine::Log::Error("BuildSpineFromGene: vorpelId cannot be null.");
        return failed;
    }
    // The id travels inside the combo, already padded, and whoever reads "body-id" from the result
    // gets the leading spaces too.
    combo.Set("body-id", PadVorpelId(*vorpelId));
    auto variant = static_cast<uint8_t>(genes->GetVorpelColorVariant(bodyStructure));
    return BuildSpineAdultCombo(std::move(combo), variant, scale, isGraphic);
}

Vorpel2dBuilderResult Vorpel2dBuilder::BuildSpineAdultCombo(mixer::AdultCombo adultCombo,
                                                            uint8_t colorVariant, float scale,
                                                            bool isGraphic) const {
    Vorpel2dBuilderResult result;
    // The combo is stored before anything can fail, so a failed result from here on still carries
    // it.
    result.adultCombo = std::move(adultCombo);
    const VorpelMixerMaterials::SingleStuff* stuff =
        vorpelMixerMaterials ? vorpelMixerMaterials->GetStuff(VorpelFormType::Normal) : nullptr;
    if (stuff == nullptr || !stuff->vorpelGenesStuff || !stuff->vorpelMixerStuff) {
        result.error = kGenerateFailed;
        return result;
    }
    int32_t mask = stuff->vorpelGenesStuff->GetVorpelColorPartShift(colorVariant);
    std::vector<mixer::ColorVariant> variants;
    variants.reserve(mixer::kBoneComboCount);
    for (size_t k = 0; k < mixer::kBoneComboCount; ++k) {
        // The mask is read from bit 6 downwards: k = 0 takes bit 6 and k = 6 takes bit 0. A mask
        // of 65 (binary 1000001) therefore shifts the first and the seventh part and leaves the
        // others at 0. As 6 - k is unsigned, this needs kBoneComboCount to be at most 7.
        bool shifted = ((mask >> (6 - k)) & 1) != 0;
        variants.push_back(
            {static_cast<mixer::BoneComboType>(k), colorVariant, static_cast<uint8_t>(shifted ? 2 : 0)});
    }
    std::shared_ptr<SkeletonDataAsset> asset;
    // An exception from the mixer leaves asset null, as does a failed read in
    // CreateMixedSkeletonDataAsset, which logs its own errors. The check after the block handles
    // both.
    try {
        mixer::MixedSkeletonData mixed =
            stuff->vorpelMixerStuff->GenerateAssetLite(result.adultCombo, variants, "");
        asset = CreateMixedSkeletonDataAsset(&mixed, scale, isGraphic);
    } catch (const std::exception& e) {
        engine::Log::Error(FullDescription(e));
    }
    if (!asset) {
        result.error = kGenerateFailed;
        return result;
    }
    result.skeletonDataAsset = std::move(asset);
    // The interface materials are handed over whatever isGraphic says, so a caller that built with
    // the full atlas can still draw in the interface.
    result.sharedGraphicMaterial = stuff->sampleGraphicMaterial;
    result.graphicMaterials = stuff->sampleGraphicMaterials;
    return result;
}

std::shared_ptr<SkeletonDataAsset> Vorpel2dBuilder::CreateMixedSkeletonDataAsset(
    const mixer::MixedSkeletonData* mixed, float scale, bool isGraphic) const {
    if (mixed == nullptr || !vorpelMixerMaterials) {
        return nullptr;
    }
    try {
        auto atlas = isGraphic ? vorpelMixerMaterials->GetSingleSplatAtlasAsset(VorpelFormType::Normal)
                               : vorpelMixerMaterials->GetFullSplatAtlasAsset(VorpelFormType::Normal);
        if (!atlas) {
            // Thrown only to reach the handler below, so that an absent atlas is logged and turned
            // into null like any read error.
            throw std::runtime_error("no creature atlas is loaded");
        }
        auto asset = std::make_shared<SkeletonDataAsset>();
        // The asset shares ownership of the atlas, so the pages its attachments were read from
        // stay alive as long as the asset does.
        asset->atlasAssets = {atlas};
        asset->scale = scale;
        SkeletonMixed reader(std::vector<const engine::skeleton2d::Atlas*>{&atlas->atlas});
        reader.Scale = scale;
        // Cached attachments refer to regions of one atlas, so each atlas has a cache of its own,
        // created on first use. Scale needs no separate cache because it is part of the cache's
        // keys.
        reader.attachmentCache = &_attachmentCaches[atlas.get()];
        std::shared_ptr<const engine::skeleton2d::SkeletonData> data = reader.ReadSkeletonData(mixed, true);
        asset->skeletonData = data;
        asset->stateData = std::make_shared<engine::skeleton2d::AnimationStateData>(data);
        return asset;
    } catch (const std::exception& e) {
        engine::Log::Error(FullDescription(e));
        return nullptr;
    }
}

// Only the genes decide the result, the primary colours of the body structure; it is empty when no
// genes data is loaded.
std::vector<int32_t> Vorpel2dBuilder::partsOfBody(const std::optional<std::string>& /*vorpelId*/,
                                                  std::string_view genesStr, float /*scale*/) const {
    const mixer::IVorpelGenesStuff* genes =
        vorpelMixerMaterials ? vorpelMixerMaterials->GetGenesStuff(VorpelFormType::Normal) : nullptr;
    if (genes == nullptr) {
        return {};
    }
    return genes->GetVorpelBodyStructure512(mixer::Genes512::FromGenesText(genesStr)).primaryColors;
}

// Picks a row of the skin colour table for a class. Rows of that class with skin 0 are collected
// in table order, and colorValue wraps around their number: with rows 3, 8 and 12, a value of 7
// gives 7 % 3 = 1, so row 8. The result is an index into the whole table, or nothing when no row
// matches.
std::optional<int32_t> Vorpel2dBuilder::GetSampleColorVariant(int32_t characterClass,
                                                              int32_t colorValue) const {
    engine::Log::Info(std::to_string(colorValue));
    const mixer::IVorpelGenesStuff* genes =
        vorpelMixerMaterials ? vorpelMixerMaterials->GetGenesStuff(VorpelFormType::Normal) : nullptr;
    // Negative values are refused here because the cast to size_t below would turn them into huge
    // numbers and pick an arbitrary row.
    if (genes == nullptr || colorValue < 0) {
        return std::nullopt;
    }
    std::vector<int32_t> rows;
    const auto& colors = genes->vorpelSkinColors();
    for (size_t i = 0; i < colors.size(); ++i) {
        if (static_cast<int32_t>(colors[i].class_) == characterClass && colors[i].skin == 0) {
            rows.push_back(static_cast<int32_t>(i));
        }
    }
    // An empty list must leave before the remainder below, which would divide by zero.
    if (rows.empty()) {
        return std::nullopt;
    }
    return rows[static_cast<size_t>(colorValue) % rows.size()];
}

}  // namespace creature
