/*
 * Poses a skeleton: it resets bones and slots to the setup pose, turns local bone values into
 * world matrices and picks attachments through skins. UpdateWorldTransform copies the pose values
 * of the bones into applied values (_ax, _arotation and so on) and runs UpdateBone on them,
 * parents first; ApplyIk then turns only the applied values and refreshes the bones below. After a
 * change to a bone's pose, the world values are stale until UpdateWorldTransform runs again.
 */
#include "engine/skeleton2d/skeleton.h"

#include "engine/skeleton2d/angles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::skeleton2d {
namespace {

// These two are named after the unit they convert from: radians times kRadians gives degrees.
constexpr float kRadians = kRadiansToDegrees;
constexpr float kDegrees = kDegreesToRadians;
constexpr float kEpsilon = 1e-5F;

// A 2 by 2 matrix with rows (a, b) and (c, d): the x axis lands on (a, c) and the y axis on (b,
// d).
struct Linear {
    float a, b, c, d;
};

Linear Multiply(const Linear& p, const Linear& l) {
    return {p.a * l.a + p.b * l.c, p.a * l.b + p.b * l.d, p.c * l.a + p.d * l.c, p.c * l.b + p.d * l.d};
}

}  // namespace

void Bone::SetToSetupPose() {
    const BoneData& data = *_data;
    x = data.x;
    y = data.y;
    rotation = data.rotation;
    scaleX = data.scaleX;
    scaleY = data.scaleY;
    shearX = data.shearX;
    shearY = data.shearY;
}

float Bone::WorldRotationX() const {
    return std::atan2(c, a) * kRadians;
}

float Bone::WorldScaleX() const {
    return std::sqrt(a * a + c * c);
}

// Inverts the matrix through its determinant. A bone squashed flat has no inverse, and both
// results are then 0.
void Bone::WorldToLocal(float wx, float wy, float& lx, float& ly) const {
    float det = a * d - b * c;
    float inv = std::fabs(det) > kEpsilon * kEpsilon ? 1.0F / det : 0.0F;
    float dx = wx - worldX;
    float dy = wy - worldY;
    lx = (dx * d - dy * b) * inv;
    ly = (dy * a - dx * c) * inv;
}

void Bone::LocalToWorld(float lx, float ly, float& wx, float& wy) const {
    wx = a * lx + b * ly + worldX;
    wy = c * lx + d * ly + worldY;
}

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : _data(std::move(data)) {
    _bones.reserve(_data->bones.size());
    for (const BoneData& b : _data->bones) {
        _bones.emplace_back(b);
    }
    _slots.reserve(_data->slots.size());
    for (const SlotData& s : _data->slots) {
        _slots.emplace_back(s);
    }
    for (const IkConstraintData& ik : _data->ikConstraints) {
        _ik.push_back({&ik, ik.mix, ik.bendDirection});
    }
    // A constraint sees the bones as earlier ones left them, so their order matters; the stable
    // sort keeps those with equal order in the sequence of the data.
    std::stable_sort(_ik.begin(), _ik.end(), [](const IkConstraint& l, const IkConstraint& r) {
        return l.data->order < r.data->order;
    });
    _dirty.assign(_bones.size(), 0);
    // The skin is set first because SetToSetupPose looks up the slots' attachments through it.
    _skin = _data->defaultSkin;
    SetToSetupPose();
}

void Skeleton::SetToSetupPose() {
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void Skeleton::SetBonesToSetupPose() {
    for (Bone& b : _bones) {
        b.SetToSetupPose();
    }
    for (IkConstraint& ik : _ik) {
        ik.mix = ik.data->mix;
        ik.bendDirection = ik.data->bendDirection;
    }
}

void Skeleton::SetSlotsToSetupPose() {
    _drawOrder.resize(_slots.size());
    for (size_t i = 0; i < _slots.size(); ++i) {
        _drawOrder[i] = static_cast<int>(i);
        Slot& slot = _slots[i];
        slot.color = slot.Data().color;
        slot.attachment = slot.Data().attachmentName.empty()
                              ? nullptr
                              : GetAttachment(static_cast<int>(i), slot.Data().attachmentName);
    }
}

void Skeleton::ResetPoseKeepingAttachments() {
    for (Bone& b : _bones) {
        b.SetToSetupPose();
    }
    for (size_t i = 0; i < _slots.size(); ++i) {
        _drawOrder[i] = static_cast<int>(i);
        _slots[i].color = _slots[i].Data().color;
    }
}

// Builds the world matrix from the applied values and the parent's world matrix, so the parent
// must be up to date: it needs a lower index than its children.
void Skeleton::UpdateBone(size_t index) {
    Bone& bone = _bones[index];
    const BoneData& data = bone.Data();
    // The x axis points along rotation plus shearX, the y axis along rotation plus 90 plus shearY,
    // and the scales are their lengths. Without shear, rotation 90 with scales 2 and 3 gives the
    // columns (0, 2) and (-3, 0).
    float rx = (bone._arotation + bone._ashearX) * kDegrees;
    float ry = (bone._arotation + 90.0F + bone._ashearY) * kDegrees;
    Linear local{std::cos(rx) * bone._ascaleX, std::cos(ry) * bone._ascaleY, std::sin(rx) * bone._ascaleX,
                 std::sin(ry) * bone._ascaleY};
    // The skeleton's own scale. Root bones take it directly; in Normal mode children inherit it
    // through the parent's matrix.
    Linear flip{scaleX, 0.0F, 0.0F, scaleY};
    if (data.parent < 0) {
        Linear w = Multiply(flip, local);
        bone.a = w.a;
        bone.b = w.b;
        bone.c = w.c;
        bone.d = w.d;
        bone.worldX = bone._ax * scaleX + x;
        bone.worldY = bone._ay * scaleY + y;
        return;
    }
    const Bone& parent = _bones[static_cast<size_t>(data.parent)];
    bone.worldX = parent.a * bone._ax + parent.b * bone._ay + parent.worldX;
    bone.worldY = parent.c * bone._ax + parent.d * bone._ay + parent.worldY;
    Linear p{parent.a, parent.b, parent.c, parent.d};
    Linear w{};
    // The parent's linear part as a rotation after an upper-triangular scale: the modes keep or drop
    // those two pieces.
    float psx = std::sqrt(p.a * p.a + p.c * p.c);
    float det = p.a * p.d - p.b * p.c;
    float angle = psx > kEpsilon ? std::atan2(p.c, p.a) : 0.0F;
    Linear rotate{std::cos(angle), -std::sin(angle), std::sin(angle), std::cos(angle)};
    switch (data.transformMode) {
        case TransformMode::Normal:
            w = Multiply(p, local);
            break;
        case TransformMode::OnlyTranslation:
            // The parent's matrix is left out, so the skeleton's scale it would have carried is
            // applied here.
            w = Multiply(flip, local);
            break;
        case TransformMode::NoRotationOrReflection: {
            // The absolute determinant is the area spanned by the parent's axes, so dividing by
            // the x length gives the other scale: a parent scaled 2 by 3 has det 6 and psy 3.
            // Taking the absolute value drops the mirroring.
            float psy = psx > kEpsilon ? std::fabs(det) / psx : 0.0F;
            w = Multiply(Linear{psx, 0.0F, 0.0F, psy}, local);
            break;
        }
        case TransformMode::NoScale: {
            Linear r = rotate;
            if (det < 0) {  // keep the mirroring: flip the second axis
                r.b = -r.b;
                r.d = -r.d;
            }
            w = Multiply(r, local);
            break;
        }
        case TransformMode::NoScaleOrReflection:
            w = Multiply(rotate, local);
            break;
    }
    bone.a = w.a;
    bone.b = w.b;
    bone.c = w.c;
    bone.d = w.d;
}

void Skeleton::UpdateWorldTransform() {
    // The applied values restart from the pose each time; otherwise the turns ApplyIk makes would
    // add up from frame to frame.
    for (size_t i = 0; i < _bones.size(); ++i) {
        Bone& b = _bones[i];
        b._ax = b.x;
        b._ay = b.y;
        b._arotation = b.rotation;
        b._ascaleX = b.scaleX;
        b._ascaleY = b.scaleY;
        b._ashearX = b.shearX;
        b._ashearY = b.shearY;
        UpdateBone(i);
    }
    for (const IkConstraint& ik : _ik) {
        ApplyIk(ik);
    }
}

void Skeleton::ApplyIk(const IkConstraint& constraint) {
    const IkConstraintData& data = *constraint.data;
    if (data.target < 0 || data.bones.empty() || constraint.mix == 0.0F) {
        return;
    }
    const Bone& target = _bones[static_cast<size_t>(data.target)];
    size_t first = static_cast<size_t>(data.bones[0]);
    Bone& parent = _bones[first];
    // Work in the space of the first bone's parent, where its pose values live.
    auto toParentSpace = [&](const Bone& bone, float wx, float wy, float& lx, float& ly) {
        int p = bone.Data().parent;
        if (p >= 0) {
            _bones[static_cast<size_t>(p)].WorldToLocal(wx, wy, lx, ly);
        } else {
            // A root bone has no parent matrix, so the skeleton's position and scale are undone
            // instead.
            lx = scaleX != 0 ? (wx - x) / scaleX : 0.0F;
            ly = scaleY != 0 ? (wy - y) / scaleY : 0.0F;
        }
    };
    float tx = 0, ty = 0;
    toParentSpace(parent, target.worldX, target.worldY, tx, ty);
    float mix = std::clamp(constraint.mix, 0.0F, 1.0F);

    if (data.bones.size() == 1) {
        // UpdateBone adds shearX to the rotation for the x axis, so it is taken off here. mix then
        // covers that share of the turn, 0.5 being half of it.
        float wanted = std::atan2(ty - parent._ay, tx - parent._ax) * kRadians - parent._ashearX;
        parent._arotation += WrapDegrees(wanted - parent._arotation) * mix;
    } else {
        Bone& child = _bones[static_cast<size_t>(data.bones[1])];
        // Lengths in the parent space, taking the first bone's scale as uniform.
        float s = std::fabs(parent._ascaleX);
        float l1 = std::hypot(child._ax, child._ay) * s;
        float l2 = child.Data().length * std::fabs(child._ascaleX) * s;
        float dx = tx - parent._ax;
        float dy = ty - parent._ay;
        float dist = std::hypot(dx, dy);
        float base = std::atan2(dy, dx);
        float offset = std::atan2(child._ay, child._ax);  // the child's place seen from the first bone
        float bend = constraint.bendDirection < 0 ? -1.0F : 1.0F;
        float parentAngle = base;
        float childTurn = 0.0F;
        // Without a proper triangle the defaults stay: the first bone aims along base and the
        // child is not bent.
        if (l1 > kEpsilon && l2 > kEpsilon && dist > kEpsilon) {
            // Law of cosines on the triangle l1, l2, dist. With both lengths 1, dist 1.414 and
            // bend 1, the first bone turns 45 degrees past the target's direction and the child 90
            // degrees back. The clamp covers targets out of reach: dist 3 gives 1.5 and -3.5,
            // clamped to 1 and -1, which points both bones straight at the target.
            float cosAtFirst = std::clamp((l1 * l1 + dist * dist - l2 * l2) / (2 * l1 * dist), -1.0F, 1.0F);
            float cosAtJoint = std::clamp((l1 * l1 + l2 * l2 - dist * dist) / (2 * l1 * l2), -1.0F, 1.0F);
            parentAngle = base + bend * std::acos(cosAtFirst);
            childTurn = -bend * (std::numbers::pi_v<float> - std::acos(cosAtJoint));
        }
        // The line to the child's origin need not follow the first bone's x axis, so offset is
        // taken from the first bone's angle and given back to the child's.
        float parentWanted = (parentAngle - offset) * kRadians - parent._ashearX;
        float childWanted = (childTurn + offset) * kRadians - child._ashearX;
        parent._arotation += WrapDegrees(parentWanted - parent._arotation) * mix;
        child._arotation += WrapDegrees(childWanted - child._arotation) * mix;
    }
    // The turned bones and everything below them, in parent-first order.
    std::fill(_dirty.begin(), _dirty.end(), 0);
    for (int b : data.bones) {
        _dirty[static_cast<size_t>(b)] = 1;
    }
    // Bones with a lower index cannot descend from the first one, so the pass starts there. It
    // recomputes marked bones from their applied values, which keeps the turns of earlier
    // constraints.
    for (size_t i = first; i < _bones.size(); ++i) {
        int p = _bones[i].Data().parent;
        if (_dirty[i] == 0 && p >= 0 && _dirty[static_cast<size_t>(p)] != 0) {
            _dirty[i] = 1;
        }
        if (_dirty[i] != 0) {
            UpdateBone(i);
        }
    }
}

bool Skeleton::SetSkin(std::string_view skinName) {
    const Skin* skin = _data->FindSkin(skinName);
    if (skin == nullptr) {
        return false;
    }
    SetSkin(skin);
    return true;
}

// Swaps only slots whose setup attachment the new skin supplies, replacing whatever they show; the
// others keep theirs. A null skin changes no slot and leaves later lookups to the default skin.
void Skeleton::SetSkin(const Skin* skin) {
    if (skin != nullptr && skin != _skin) {
        for (size_t i = 0; i < _slots.size(); ++i) {
            const std::string& name = _slots[i].Data().attachmentName;
            if (!name.empty()) {
                if (const Attachment* a = skin->GetAttachment(static_cast<int>(i), name)) {
                    _slots[i].attachment = a;
                }
            }
        }
    }
    _skin = skin;
}

const Attachment* Skeleton::GetAttachment(int slotIndex, std::string_view attachmentName) const {
    if (_skin != nullptr) {
        if (const Attachment* a = _skin->GetAttachment(slotIndex, attachmentName)) {
            return a;
        }
    }
    if (_data->defaultSkin != nullptr && _data->defaultSkin != _skin) {
        return _data->defaultSkin->GetAttachment(slotIndex, attachmentName);
    }
    return nullptr;
}

// An empty name clears the slot. An unknown slot or attachment returns false and leaves everything
// as it was.
bool Skeleton::SetAttachment(std::string_view slotName, std::string_view attachmentName) {
    int slot = FindSlot(slotName);
    if (slot < 0) {
        return false;
    }
    if (attachmentName.empty()) {
        _slots[static_cast<size_t>(slot)].attachment = nullptr;
        return true;
    }
    const Attachment* a = GetAttachment(slot, attachmentName);
    if (a == nullptr) {
        return false;
    }
    _slots[static_cast<size_t>(slot)].attachment = a;
    return true;
}

}  // namespace engine::skeleton2d
