#pragma once
// Sample skeletons and animation clips as read from the sample files. Records are created by the
// loader, owned by the sample store for the life of the process, and shared (never copied, never
// changed) by every mixed skeleton built from them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "creature/core/ordered_map.h"

namespace creature::VorpelCore::VorpelMixer {

// What the mixer needs of bones, slots, constraints and skins: a name.
struct ISampleEntryData {
    std::string name;
};

struct SampleBoneData : ISampleEntryData {
    std::string parent;  // empty for a root bone
    std::optional<float> length;
    std::string color;
    std::optional<float> x;
    std::optional<float> y;
    std::optional<float> rotation;
    float scaleX = 1.0F;
    float scaleY = 1.0F;
    std::string transform;
    std::optional<bool> skin;
};

struct SampleSlotData : ISampleEntryData {
    std::string bone;
    std::string color;
    std::string attachment;
    std::string blendMode;
};

struct SampleIkData : ISampleEntryData {
    std::optional<std::vector<std::string>> bones = std::vector<std::string>{};
    std::string target;
    std::optional<int32_t> order;
};

struct SampleSkinAttachmentData {
    std::string type;
    std::string path;
    std::optional<float> x;
    std::optional<float> y;
    std::optional<int32_t> rotation;
    int32_t width = 0;
    int32_t height = 0;
    // Lists are absent (null) when their key is missing; clones share them.
    std::shared_ptr<const std::vector<float>> uvs;
    std::shared_ptr<const std::vector<int32_t>> triangles;
    std::shared_ptr<const std::vector<float>> vertices;
    std::shared_ptr<const std::vector<int32_t>> edges;
    std::optional<int32_t> hull;
    std::string end;
    std::optional<int32_t> vertexCount;

    // A mesh whose vertex list is longer than its texture coordinates, or a clipping polygon whose
    // list is not two numbers per vertex, holds bone weights (bone indices of its own sample).
    bool HasWeightedVertices() const {
        if (!vertices) {
            return false;
        }
        if (type == "mesh") {
            return vertices->size() > (uvs ? uvs->size() : 0);
        }
        if (type == "clipping") {
            return vertices->size() !=
                   static_cast<size_t>(vertexCount.value_or(0) > 0 ? *vertexCount : 0) * 2;
        }
        return false;
    }

    // A new attachment with every field copied; the four lists are the source's own.
    std::shared_ptr<SampleSkinAttachmentData> CloneLite() const {
        return std::make_shared<SampleSkinAttachmentData>(*this);
    }
};

// Shared between the sample store and every mixed skin that takes the slot as it is.
using SampleAttachmentMap = SharedOrderedMap<std::string, std::shared_ptr<const SampleSkinAttachmentData>>;

struct SampleSkinData : ISampleEntryData {
    // Slot name to attachment name to attachment.
    OrderedMap<std::string, SampleAttachmentMap> attachments;
};

struct SampleEventValueData {
    std::string name;
    friend bool operator==(const SampleEventValueData&, const SampleEventValueData&) = default;
};

using SampleEventMap = OrderedMap<std::string, OrderedMap<std::string, SampleEventValueData>>;

struct SampleSkeletonData {
    std::string name;
    std::vector<std::shared_ptr<const SampleBoneData>> bones;
    std::vector<std::shared_ptr<const SampleSlotData>> slots;
    std::vector<std::shared_ptr<const SampleSkinData>> skins;
    SampleEventMap events;
    OrderedMap<std::string, std::string> keyAnimations;  // animation name to animation key
    std::vector<std::shared_ptr<const SampleIkData>> ik;
};

struct AnimationHeader {
    std::string name;
    std::string defaultKey;
    std::optional<std::vector<std::string>> crcKeys;
};

struct SampleBaseAnimationTimeData {
    std::optional<float> time;
    std::string curve;
    std::optional<float> c2;
    std::optional<float> c3;
    std::optional<float> c4;
};

struct SampleAnimationSlotAttachmentData : SampleBaseAnimationTimeData {
    std::string name;
};

struct SampleAnimationSlotColorData : SampleBaseAnimationTimeData {
    std::string color;
};

struct SampleAnimationBoneRotateData : SampleBaseAnimationTimeData {
    std::optional<float> angle;
};

struct SampleAnimationBoneTransformData : SampleBaseAnimationTimeData {
    std::optional<float> x;
    std::optional<float> y;
};

struct SampleAnimationSlotData {
    std::optional<std::vector<SampleAnimationSlotAttachmentData>> attachment;
    std::optional<std::vector<SampleAnimationSlotColorData>> color;
};

struct SampleAnimationBoneData {
    std::optional<std::vector<SampleAnimationBoneRotateData>> rotate;
    std::optional<std::vector<SampleAnimationBoneTransformData>> translate;
    std::optional<std::vector<SampleAnimationBoneTransformData>> scale;
    std::optional<std::vector<SampleAnimationBoneTransformData>> shear;
};

struct SampleAnimationdrawOrderOffsetData {
    std::string slot;
    int32_t offset = 0;
    friend bool operator==(const SampleAnimationdrawOrderOffsetData&,
                           const SampleAnimationdrawOrderOffsetData&) = default;
};

struct SampleAnimationDrawOrderData {
    float time = 0.0F;
    std::optional<std::vector<SampleAnimationdrawOrderOffsetData>> offsets;
};

struct SampleAnimationEventData {
    float time = 0.0F;
    std::string name;
};

using SampleSlotTimelineMap = OrderedMap<std::string, std::shared_ptr<const SampleAnimationSlotData>>;
using SampleBoneTimelineMap = OrderedMap<std::string, std::shared_ptr<const SampleAnimationBoneData>>;

struct SampleAnimationData {
    std::optional<SampleSlotTimelineMap> slots;
    std::optional<SampleBoneTimelineMap> bones;
    std::optional<std::vector<SampleAnimationDrawOrderData>> drawOrder;
    std::optional<std::vector<SampleAnimationEventData>> events;
};

}  // namespace creature::VorpelCore::VorpelMixer
