#pragma once
// One posed instance of shared skeleton data: bone poses and world transforms, slot colours and
// attachments, the draw order and the constraints' settings.

#include <memory>
#include <string_view>
#include <vector>

#include "engine/skeleton2d/skeleton_data.h"

namespace engine::skeleton2d {

class Bone {
public:
    explicit Bone(const BoneData& data) : _data(&data) { SetToSetupPose(); }
    const BoneData& Data() const { return *_data; }
    void SetToSetupPose();

    // Pose set by animations (local to the parent).
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    // World transform: skeleton-space x = a * lx + b * ly + worldX (and c, d, worldY for y).
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;

    float WorldRotationX() const;  // degrees
    float WorldScaleX() const;
    // A skeleton-space point in this bone's space and back.
    void WorldToLocal(float wx, float wy, float& lx, float& ly) const;
    void LocalToWorld(float lx, float ly, float& wx, float& wy) const;

private:
    friend class Skeleton;
    const BoneData* _data;
    // The pose the world transform was computed from (the constraints turn it further).
    float _ax = 0, _ay = 0, _arotation = 0, _ascaleX = 1, _ascaleY = 1, _ashearX = 0, _ashearY = 0;
};

class Slot {
public:
    explicit Slot(const SlotData& data) : _data(&data) {}
    const SlotData& Data() const { return *_data; }
    Color color;
    const Attachment* attachment = nullptr;

private:
    const SlotData* _data;
};

struct IkConstraint {
    const IkConstraintData* data = nullptr;
    float mix = 1.0F;
    int bendDirection = 1;
};

class Skeleton {
public:
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);

    const SkeletonData& Data() const { return *_data; }
    const std::shared_ptr<const SkeletonData>& SharedData() const { return _data; }

    std::vector<Bone>& Bones() { return _bones; }
    const std::vector<Bone>& Bones() const { return _bones; }
    std::vector<Slot>& Slots() { return _slots; }
    const std::vector<Slot>& Slots() const { return _slots; }
    // Slot indices from back to front.
    std::vector<int>& DrawOrder() { return _drawOrder; }
    const std::vector<int>& DrawOrder() const { return _drawOrder; }
    std::vector<IkConstraint>& IkConstraints() { return _ik; }

    Color color;
    float x = 0.0F;
    float y = 0.0F;
    // -1 mirrors the whole skeleton on that axis.
    float scaleX = 1.0F;
    float scaleY = 1.0F;

    void SetToSetupPose();
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();
    // Bone poses, slot colours and the draw order back to the setup pose; attachments stay.
    void ResetPoseKeepingAttachments();

    // Computes every bone's world transform, then applies the constraints in their order.
    void UpdateWorldTransform();

    // The skin whose attachments slots show; false (skin unchanged) when no skin has the name.
    // Changing the skin gives slots whose setup attachment the new skin has that attachment.
    bool SetSkin(std::string_view skinName);
    void SetSkin(const Skin* skin);
    const Skin* GetSkin() const { return _skin; }

    // Looks in the current skin, then in the default skin.
    const Attachment* GetAttachment(int slotIndex, std::string_view attachmentName) const;
    // Empty name clears the slot. False when the slot or the attachment does not exist.
    bool SetAttachment(std::string_view slotName, std::string_view attachmentName);

    int FindBone(std::string_view name) const { return _data->FindBone(name); }
    int FindSlot(std::string_view name) const { return _data->FindSlot(name); }

private:
    void UpdateBone(size_t index);
    void ApplyIk(const IkConstraint& constraint);

    std::shared_ptr<const SkeletonData> _data;
    std::vector<Bone> _bones;
    std::vector<Slot> _slots;
    std::vector<int> _drawOrder;
    std::vector<IkConstraint> _ik;  // in their order
    std::vector<uint8_t> _dirty;    // bones to recompute after a constraint
    const Skin* _skin = nullptr;
};

}  // namespace engine::skeleton2d
