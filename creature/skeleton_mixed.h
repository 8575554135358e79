#pragma once
// Reads one mixed creature skeleton (the mixer's records, with the store's animations) into skeleton
// data of the 2D runtime, without writing or parsing any skeleton text. It takes only what the
// records carry and fixes the rest: shear 0, one bend direction, no dark colours. Each slot's colour
// variant and shift travel in the red and green channels of its colour for the drawing shader.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "creature/core/mixed_skeleton_data.h"
#include "engine/skeleton2d/animation.h"
#include "engine/skeleton2d/attachment_loader.h"
#include "engine/skeleton2d/skeleton_data.h"

namespace creature {

namespace mixer = VorpelCore::VorpelMixer;
namespace s2d = engine::skeleton2d;

// Region and plain mesh attachments read from the sample store's own records are the same for every
// creature read at one scale from one atlas, so a builder keeps them and hands them out again.
// Records with bone weights are renumbered per creature and never kept.
class AttachmentCache {
public:
    std::shared_ptr<const s2d::Attachment> Find(const mixer::SampleSkinAttachmentData* record,
                                                std::string_view name, float scale) const;
    void Put(const std::shared_ptr<const mixer::SampleSkinAttachmentData>& record, const std::string& name,
             float scale, std::shared_ptr<const s2d::Attachment> attachment);
    size_t Size() const { return _entries.size(); }

    // A whole slot read from records the sample store holds and shares (every attachment kept):
    // the next creature that takes the same records at the same scale takes the same table.
    std::shared_ptr<const s2d::SlotAttachments> FindSlot(const mixer::SampleAttachmentMap& records,
                                                         float scale) const;
    void PutSlot(const mixer::SampleAttachmentMap& records, float scale,
                 std::shared_ptr<const s2d::SlotAttachments> table);
    size_t SlotCount() const { return _slots.size(); }

private:
    struct Key {
        const mixer::SampleSkinAttachmentData* record;
        std::string_view name;  // stored keys view the kept attachment's own name
        float scale;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Value {
        std::shared_ptr<const mixer::SampleSkinAttachmentData> record;  // keeps the key's address taken
        std::shared_ptr<const s2d::Attachment> attachment;
    };
    std::unordered_map<Key, Value, KeyHash> _entries;

    struct SlotKey {
        const void* records;
        float scale;
        friend bool operator==(const SlotKey&, const SlotKey&) = default;
    };
    struct SlotKeyHash {
        size_t operator()(const SlotKey& k) const;
    };
    struct SlotValue {
        mixer::SampleAttachmentMap records;  // holds the storage, so its address is not taken again
        std::shared_ptr<const s2d::SlotAttachments> table;
    };
    std::unordered_map<SlotKey, SlotValue, SlotKeyHash> _slots;
};

class SkeletonMixed {
public:
    // Attachments find their regions in these atlases.
    explicit SkeletonMixed(std::vector<const s2d::Atlas*> atlases);
    // A null loader is the ArgumentError "attachmentLoader cannot be null." (parameter "attachmentLoader").
    explicit SkeletonMixed(std::shared_ptr<s2d::AttachmentLoader> attachmentLoader);

    // Multiplies every length and position read.
    float Scale = 1.0F;
    // Attachments shared between reads over the same atlas (nullable).
    AttachmentCache* attachmentCache = nullptr;

    // Errors end the read (ArgumentError for no data, SkeletonReadError otherwise); a skin attachment
    // that cannot be read is left out, with a warning when logError is true.
    std::shared_ptr<s2d::SkeletonData> ReadSkeletonData(const mixer::MixedSkeletonData* mixed, bool logError);

    // Null for attachment types the creature has no use for (path, point, bounding box, linked mesh).
    std::shared_ptr<const s2d::Attachment> ReadAttachment(const mixer::SampleSkinAttachmentData& data,
                                                          const s2d::Skin& skin, int slotIndex,
                                                          const std::string& name,
                                                          const s2d::SkeletonData& skeletonData);
    void ReadAnimation(const mixer::SampleAnimationData& data, const std::string& name,
                       s2d::SkeletonData& skeletonData);
    // Plain positions when the list has exactly verticesLength numbers, weighted groups otherwise;
    // every count and bone index is checked against boneCount.
    void ReadVertices(const std::vector<float>* list, s2d::VertexAttachment& attachment, int verticesLength,
                      size_t boneCount) const;

    static void ReadCurve(const mixer::SampleBaseAnimationTimeData& key, s2d::CurveSet& curves,
                          size_t keyIndex);
    // Two hexadecimal digits at 2 x channel, over 255; the text must have expectedLength characters.
    static float ToColor(std::string_view hexString, int channelIndex, size_t expectedLength);
    static std::vector<float> GetFloatArray(const std::vector<float>& list, float scale);
    static float GetFloat(const std::optional<float>& value, float defaultValue) {
        return value.value_or(defaultValue);
    }
    static int32_t GetInt(const std::optional<int32_t>& value, int32_t defaultValue) {
        return value.value_or(defaultValue);
    }
    static bool GetBoolean(const std::optional<bool>& value, bool defaultValue) {
        return value.value_or(defaultValue);
    }
    static const std::string& GetString(const std::string& text, const std::string& defaultValue) {
        return text.empty() ? defaultValue : text;
    }

private:
    std::shared_ptr<s2d::AttachmentLoader> _attachmentLoader;
};

}  // namespace creature
