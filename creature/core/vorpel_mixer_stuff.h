#pragma once
// The sample store: every sample skeleton, animation clip, sorting rule and accessory animation, read
// once from the samples and animations files, and the mixed skeleton of any adult combo.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "creature/core/mixed_skeleton_data.h"
#include "creature/core/sample_data.h"
#include "creature/core/vorpel_genes_types.h"

namespace creature::VorpelCore::VorpelMixer {

class IVorpelMixerStuff {
public:
    virtual ~IVorpelMixerStuff() = default;
    virtual MixedSkeletonData GenerateAssetLite(const AdultCombo& adultCombo,
                                                std::string_view suffix) const = 0;
    virtual MixedSkeletonData GenerateAssetLite(const AdultCombo& adultCombo,
                                                const std::vector<ColorVariant>& colorVariants,
                                                std::string_view suffix) const = 0;
    // Null when the samples file has no rules.
    virtual const SortingRules* GetSortingRules() const = 0;
    virtual std::vector<std::string> GetAnimatioNames(bool includeMix) const = 0;
};

class VorpelMixerStuff : public IVorpelMixerStuff {
public:
    static constexpr int32_t VersionNumber = 1;

    using SampleMap = OrderedMap<std::string, std::shared_ptr<const SampleSkeletonData>>;
    using ClipMap = OrderedMap<std::string, SampleAnimationData>;
    using AccessoryMap =
        OrderedMap<std::string, OrderedMap<std::string, std::shared_ptr<const SampleAnimationSlotData>>>;

    // Reads both files. Each returns false and loads nothing when its "version" is not 1; text that is
    // not JSON or a record that cannot be read is a DataError naming the file, sample and key.
    void Load(std::string_view samplesJson, std::string_view animationsJson);
    bool LoadSamples(std::string_view samplesJson);
    bool LoadAnimations(std::string_view animationsJson);

    // A DataError when the combo lacks one of the seven parts, names a sample the store does not
    // hold, or names samples that cannot be mixed.
    MixedSkeletonData GenerateAssetLite(const AdultCombo& adultCombo, std::string_view suffix) const override;
    MixedSkeletonData GenerateAssetLite(const AdultCombo& adultCombo,
                                        const std::vector<ColorVariant>& colorVariants,
                                        std::string_view suffix) const override;
    const SortingRules* GetSortingRules() const override { return _sortingRules ? &*_sortingRules : nullptr; }
    std::vector<std::string> GetAnimatioNames(bool includeMix) const override;

    const std::optional<SampleMap>& sampleSkeletonMap() const { return _sampleSkeletonMap; }
    const std::optional<std::vector<AnimationHeader>>& animationHeaders() const { return _animationHeaders; }
    const std::optional<ClipMap>& animationCRCMap() const { return _animationCRCMap; }
    const std::optional<SortingRules>& sortingRules() const { return _sortingRules; }
    const std::optional<AccessoryMap>& accessoryAnims() const { return _accessoryAnims; }

private:
    std::optional<SampleMap> _sampleSkeletonMap;
    std::optional<std::vector<AnimationHeader>> _animationHeaders;
    std::optional<ClipMap> _animationCRCMap;
    std::optional<SortingRules> _sortingRules;
    std::optional<AccessoryMap> _accessoryAnims;
};

}  // namespace creature::VorpelCore::VorpelMixer
