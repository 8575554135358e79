#pragma once
// One creature's skeleton as mixed from its seven samples: ordered bones and slots, constraints, one
// skin, event names and, once the store adds them, animations.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "creature/core/ordered_map.h"
#include "creature/core/sample_data.h"

namespace creature::VorpelCore::VorpelMixer {

enum class BoneComboType : int32_t {
    body = 0,
    back = 1,
    ear = 2,
    eyes = 3,
    horn = 4,
    tail = 5,
    mouth = 6,
    count = 7
};

inline constexpr size_t kBoneComboCount = 7;

// Sample names indexed by BoneComboType (index 0: the body sample).
using BoneCombo = std::array<std::string, kBoneComboCount>;

struct ColorVariant {
    BoneComboType type = BoneComboType::body;
    uint8_t variant = 0;
    uint8_t shift = 0;
};

// Sample name to sample; the order is the order in which samples are walked while sorting.
using SampleSkeletonMap = OrderedMap<std::string, const SampleSkeletonData*>;
// Entry name to the names that must come before it.
using SortingRules = OrderedMap<std::string, std::vector<std::string>>;

struct MixedSlotData : ISampleEntryData {
    std::string bone;
    std::string color;
    std::string attachment;
    std::string blendMode;
    uint8_t colorVariant = 0;
    uint8_t colorShift = 0;

    static MixedSlotData FromSample(const SampleSlotData& sample) {
        MixedSlotData s;
        s.name = sample.name;
        s.bone = sample.bone;
        s.color = sample.color;
        s.attachment = sample.attachment;
        s.blendMode = sample.blendMode;
        return s;
    }
};

struct MixedSkeletonData {
    std::optional<std::string> name;
    // Bones and constraints are the sample store's own records.
    std::vector<std::shared_ptr<const SampleBoneData>> bones;
    std::vector<MixedSlotData> slots;
    std::vector<std::shared_ptr<SampleSkinData>> skins;
    std::vector<std::shared_ptr<const SampleIkData>> ik;
    SampleEventMap events;
    std::optional<OrderedMap<std::string, SampleAnimationData>> animations;
};

}  // namespace creature::VorpelCore::VorpelMixer
