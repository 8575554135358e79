#pragma once
// Reads sample skeletons and animation clips from their JSON objects. Every operation takes one JSON
// value and returns a new record; a value that is not the object expected, a required object that is
// missing, or a key of the wrong type is a DataError whose text gives the path to the bad key.

#include <nlohmann/json.hpp>

#include "creature/core/sample_data.h"

namespace creature::VorpelCore::VorpelMixer {

class SampleJSONLoader {
public:
    using Json = nlohmann::ordered_json;

    static SampleSkeletonData LoadSampleSkeletonData(const Json& obj);
    static SampleBoneData LoadSampleBoneData(const Json& obj);
    static SampleSlotData LoadSampleSlotData(const Json& obj);
    static SampleSkinData LoadSampleSkinData(const Json& obj);
    static SampleSkinAttachmentData LoadSampleSkinAttachmentData(const Json& obj);
    static SampleIkData LoadSampleIkData(const Json& obj);
    static SampleEventValueData LoadSampleEventValueData(const Json& obj);
    static AnimationHeader LoadAnimationHeader(const Json& obj);
    static SampleAnimationData LoadSampleAnimationData(const Json& obj);
    static SampleAnimationSlotData LoadSampleAnimationSlotData(const Json& obj);
    static SampleAnimationBoneData LoadSampleAnimationBoneData(const Json& obj);
    static SampleAnimationSlotAttachmentData LoadSampleAnimationSlotAttachmentData(const Json& obj);
    static SampleAnimationSlotColorData LoadSampleAnimationSlotColorData(const Json& obj);
    static SampleAnimationBoneRotateData LoadSampleAnimationBoneRotateData(const Json& obj);
    static SampleAnimationBoneTransformData LoadSampleAnimationBoneTransformData(const Json& obj);
    static SampleAnimationDrawOrderData LoadSampleAnimationDrawOrderData(const Json& obj);
    static SampleAnimationdrawOrderOffsetData LoadSampleAnimationdrawOrderOffsetData(const Json& obj);
    static SampleAnimationEventData LoadSampleAnimationEventData(const Json& obj);

    static void ReadSampleBaseAnimationTimeData(const Json& obj, SampleBaseAnimationTimeData& data);
    static std::optional<int32_t> GetNullableInt(const Json& obj, const char* key);
    static std::optional<float> GetNullableFloat(const Json& obj, const char* key);
    static std::optional<bool> GetNullableBool(const Json& obj, const char* key);
    // The array's numbers in order; an empty list when the key is missing.
    static std::vector<float> GetNullableFloatList(const Json& obj, const char* key);
    static std::vector<int32_t> GetNullableIntList(const Json& obj, const char* key);
};

}  // namespace creature::VorpelCore::VorpelMixer
