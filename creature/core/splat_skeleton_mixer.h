#pragma once
// Merges the seven sample skeletons of a creature into one skeleton. Each sample keeps its own order
// of bones, slots and constraints; a dependency graph over the entry names interleaves these orders
// and a depth-first sort puts predecessors first. Errors (a sample that is missing or lacks the
// entries a chain starts from) are DataError.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "creature/core/mixed_skeleton_data.h"

namespace creature::VorpelCore::VorpelMixer {

class SplatSkeletonMixer {
public:
    static const std::array<std::string_view, kBoneComboCount> BONE_NAMES;

    // sortingRules may be null (no rules).
    static MixedSkeletonData Mix(const BoneCombo& boneCombo, const std::vector<ColorVariant>& colorVariants,
                                 const SampleSkeletonMap& samples, const SortingRules* sortingRules,
                                 std::string_view skinPrefix = {});

    // One kind of entry ("bones", "slots", "ik" or "skins") merged and ordered; other kinds give none.
    static std::vector<std::shared_ptr<const ISampleEntryData>> MixEntry(std::string_view entryName,
                                                                         const BoneCombo& boneCombo,
                                                                         const SampleSkeletonMap& samples,
                                                                         const SortingRules* sortingRules,
                                                                         std::string_view skinPrefix = {});

    static std::vector<std::shared_ptr<SampleSkinData>> MixSkins(
        const BoneCombo& boneCombo, const SampleSkeletonMap& samples,
        const std::vector<std::string_view>& boneNames, const std::vector<std::string>& skinNames,
        const std::vector<std::string_view>& slotNames, std::string_view skinPrefix = {});

    // Reorders bones so that every bone comes after its parent. Passes repeat until no set-aside bone
    // can be placed; bones whose parent never appears (or that form a parent loop) follow at the end
    // in their order.
    static std::vector<std::shared_ptr<const SampleBoneData>> CorrectBones(
        const std::vector<std::shared_ptr<const SampleBoneData>>& mixingBones);

    static BoneComboType GetSampleBoneType(std::string_view name);
    static const std::string& GetSampleName(std::string_view name, const BoneCombo& boneCombo);
    static bool IsBodySample(std::string_view name);
    static bool CustomStartsWith(std::string_view a, std::string_view b);
    // The attachments of slotName in the first skin named skinName of the sample, or null.
    static const SampleAttachmentMap* GetSlotInSampleSkins(const SampleSkeletonMap& samples,
                                                           std::string_view skinName,
                                                           std::string_view slotName,
                                                           std::string_view sampleName);
};

}  // namespace creature::VorpelCore::VorpelMixer
