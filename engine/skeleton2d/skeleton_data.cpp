/*
 * Parses mode names, derives quad corners and page texture coordinates from atlas regions, poses
 * vertices through bone transforms, and looks up parts of the skeleton data by name. Derived
 * arrays do not follow their inputs by themselves, so the update methods have to run again after a
 * region or placement field changes. Posing reads the bones' world transforms as they stand, so
 * the skeleton must have computed them first. Skins hold one attachment table per slot, may share
 * it with other holders, and copy it before a change when it is shared.
 */
#include "engine/skeleton2d/skeleton_data.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/skeleton2d/angles.h"
#include "engine/skeleton2d/animation.h"
#include "engine/skeleton2d/atlas.h"
#include "engine/skeleton2d/skeleton.h"

namespace engine::skeleton2d {
namespace {

constexpr float kDegrees = kDegreesToRadians;

}  // namespace

// Only A to Z are folded, whatever the locale; other bytes must match exactly. The size check
// comes first because std::equal reads as many characters from b as a has.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char ch) {
                   return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
               };
               return lower(x) == lower(y);
           });
}

std::optional<TransformMode> ParseTransformMode(std::string_view name) {
    struct Named {
        std::string_view name;
        TransformMode mode;
    };
    static constexpr Named kModes[] = {{"normal", TransformMode::Normal},
                                       {"onlyTranslation", TransformMode::OnlyTranslation},
                                       {"noRotationOrReflection", TransformMode::NoRotationOrReflection},
                                       {"noScale", TransformMode::NoScale},
                                       {"noScaleOrReflection", TransformMode::NoScaleOrReflection}};
    for (const Named& m : kModes) {
        if (EqualsIgnoringCase(name, m.name)) {
            return m.mode;
        }
    }
    return std::nullopt;
}

// Compares with the names ToString gives, so the two cannot drift apart; a new mode must also join
// this list to be parsed.
std::optional<BlendMode> ParseBlendMode(std::string_view name) {
    for (BlendMode mode : {BlendMode::Normal, BlendMode::Additive, BlendMode::Multiply, BlendMode::Screen}) {
        if (EqualsIgnoringCase(name, ToString(mode))) {
            return mode;
        }
    }
    return std::nullopt;
}

std::string_view ToString(BlendMode mode) {
    switch (mode) {
        case BlendMode::Normal:
            return "normal";
        case BlendMode::Additive:
            return "additive";
        case BlendMode::Multiply:
            return "multiply";
        case BlendMode::Screen:
            return "screen";
    }
    // Reached only by a value outside the enumerators, which then reads as normal.
    return "normal";
}

void RegionAttachment::SetRegion(const AtlasRegion& r) {
    region = &r;
    // Bottom left, top left, top right, bottom right; the page's v grows downwards.
    if (r.rotate) {
        uvs = {r.u, r.v, r.u2, r.v, r.u2, r.v2, r.u, r.v2};
    } else {
        uvs = {r.u, r.v2, r.u, r.v, r.u2, r.v, r.u2, r.v2};
    }
}

void RegionAttachment::UpdateOffset() {
    // Without a region, or with an empty original size, these 1 x 1 defaults make the quad cover
    // the full width and height around its centre.
    float ow = 1.0F, oh = 1.0F, ox = 0.0F, oy = 0.0F, pw = 1.0F, ph = 1.0F;
    if (region != nullptr && region->originalWidth > 0 && region->originalHeight > 0) {
        ow = static_cast<float>(region->originalWidth);
        oh = static_cast<float>(region->originalHeight);
        ox = static_cast<float>(region->offsetX);
        oy = static_cast<float>(region->offsetY);
        pw = static_cast<float>(region->width);
        ph = static_cast<float>(region->height);
    }
    // Size of one pixel of the original image in the bone's space.
    float sx = scaleX * width / ow;
    float sy = scaleY * height / oh;
    // Measured from the centre of the original image, so a region that covers part of it keeps its
    // place. With original width 100, offsetX 10, region width 60, width 200 and scaleX 1, sx is
    // 2, left is (-50 + 10) * 2 = -80 and right is -80 + 60 * 2 = 40.
    float left = (-ow / 2 + ox) * sx;
    float bottom = (-oh / 2 + oy) * sy;
    float right = left + pw * sx;
    float top = bottom + ph * sy;
    float cs = std::cos(rotation * kDegrees);
    float sn = std::sin(rotation * kDegrees);
    const float corners[8] = {left, bottom, left, top, right, top, right, bottom};
    for (int i = 0; i < 4; ++i) {
        float px = corners[i * 2];
        float py = corners[i * 2 + 1];
        // The corners are already scaled, so they are turned first and shifted last; x and y are
        // themselves neither scaled nor turned.
        offsets[i * 2] = px * cs - py * sn + x;
        offsets[i * 2 + 1] = px * sn + py * cs + y;
    }
}

// Needs current offsets from UpdateOffset and room for 8 floats in out.
void RegionAttachment::ComputeWorldVertices(const Bone& bone, float* out) const {
    for (int i = 0; i < 4; ++i) {
        bone.LocalToWorld(offsets[i * 2], offsets[i * 2 + 1], out[i * 2], out[i * 2 + 1]);
    }
}

void VertexAttachment::ComputeWorldVertices(const Skeleton& skeleton, const Slot& slot, float* out) const {
    const auto& bonesOfSkeleton = skeleton.Bones();
    // No bone list means plain vertices, which all follow the slot's own bone.
    if (bones.empty()) {
        const Bone& bone = bonesOfSkeleton[static_cast<size_t>(slot.Data().bone)];
        for (int i = 0; i + 1 < worldVerticesLength && static_cast<size_t>(i + 1) < vertices.size(); i += 2) {
            bone.LocalToWorld(vertices[i], vertices[i + 1], out[i], out[i + 1]);
        }
        return;
    }
    // b walks the counts and bone indices, v the x, y, weight triples, and both carry on from
    // vertex to vertex. With bones {2, 0, 3, 1, 0} the first vertex blends bones 0 and 3 from
    // vertices[0..5], and the second follows bone 0 with vertices[6..8].
    size_t b = 0;
    size_t v = 0;
    for (int w = 0; w + 1 < worldVerticesLength; w += 2) {
        float wx = 0.0F;
        float wy = 0.0F;
        int count = b < bones.size() ? bones[b++] : 0;
        for (int n = 0; n < count && b < bones.size() && v + 2 < vertices.size(); ++n, ++b, v += 3) {
            // The index is used unchecked, so WeightsFit must have accepted this data for the
            // skeleton's bone count.
            const Bone& bone = bonesOfSkeleton[static_cast<size_t>(bones[b])];
            float lx = vertices[v];
            float ly = vertices[v + 1];
            float weight = vertices[v + 2];
            // Weights are applied as given, without normalising: a total below 1 pulls the vertex
            // towards the skeleton's origin.
            wx += (bone.a * lx + bone.b * ly + bone.worldX) * weight;
            wy += (bone.c * lx + bone.d * ly + bone.worldY) * weight;
        }
        out[w] = wx;
        out[w + 1] = wy;
    }
}

bool VertexAttachment::WeightsFit(size_t boneCount) const {
    if (bones.empty()) {
        return vertices.size() >= static_cast<size_t>(std::max(worldVerticesLength, 0));
    }
    size_t b = 0;
    size_t weights = 0;
    for (int w = 0; w + 1 < worldVerticesLength; w += 2) {
        if (b >= bones.size() || bones[b] < 0) {
            return false;
        }
        size_t count = static_cast<size_t>(bones[b++]);
        // b is already past the count, so this compares with the entries left and the subtraction
        // cannot wrap.
        if (count > bones.size() - b) {
            return false;
        }
        for (size_t n = 0; n < count; ++n, ++b) {
            if (bones[b] < 0 || static_cast<size_t>(bones[b]) >= boneCount) {
                return false;
            }
        }
        weights += count;
    }
    // Both arrays must be used up exactly: bones {2, 0, 3, 1, 0} with worldVerticesLength 4 name
    // three influences, so vertices must hold 9 floats.
    return b == bones.size() && weights * 3 == vertices.size();
}

// Reads regionUVs and writes uvs, so it can be repeated for another region. Without a region the
// coordinates pass through unchanged.
void MeshAttachment::UpdateUVs() {
    uvs.resize(regionUVs.size());
    float u = 0.0F, v = 0.0F, du = 1.0F, dv = 1.0F;
    bool rotate = false;
    if (region != nullptr) {
        u = region->u;
        v = region->v;
        du = region->u2 - region->u;
        dv = region->v2 - region->v;
        rotate = region->rotate;
    }
    for (size_t i = 0; i + 1 < regionUVs.size(); i += 2) {
        if (rotate) {
            // A rotated region swaps the axes and flips one. With u 0.5, du 0.25, v 0 and dv 0.5,
            // the point (0.2, 0.4) becomes (0.5 + 0.4 * 0.25, 0.5 - 0.2 * 0.5) = (0.6, 0.4).
            uvs[i] = u + regionUVs[i + 1] * du;
            uvs[i + 1] = v + dv - regionUVs[i] * dv;
        } else {
            uvs[i] = u + regionUVs[i] * du;
            uvs[i + 1] = v + regionUVs[i + 1] * dv;
        }
    }
}

void SlotAttachments::Set(std::string_view name, std::shared_ptr<const Attachment> attachment) {
    if (auto it = _byName.find(name); it != _byName.end()) {
        it->second = std::move(attachment);
        return;
    }
    _byName.emplace(std::string(name), std::move(attachment));
}

// The table keeps ownership; replacing the attachment may destroy it and leave this pointer
// dangling.
const Attachment* SlotAttachments::Find(std::string_view name) const {
    auto it = _byName.find(name);
    return it == _byName.end() ? nullptr : it->second.get();
}

void Skin::SetAttachment(int slotIndex, const std::string& name,
                         std::shared_ptr<const Attachment> attachment) {
    if (slotIndex < 0) {
        throw std::invalid_argument("slotIndex must be >= 0.");
    }
    if (!attachment) {
        throw std::invalid_argument("attachment cannot be null.");
    }
    if (static_cast<size_t>(slotIndex) >= _slots.size()) {
        _slots.resize(static_cast<size_t>(slotIndex) + 1);
    }
    Slot& slot = _slots[static_cast<size_t>(slotIndex)];
    // A table handed in through SetSlotAttachments is copied even when this skin is its last
    // holder, as it may have been created const.
    if (!slot.own || slot.table.use_count() > 1) {
        // Copy on change: whoever shares the table keeps it as it was.
        slot.table =
            slot.table ? std::make_shared<SlotAttachments>(*slot.table) : std::make_shared<SlotAttachments>();
        slot.own = true;
    }
    // Made by this skin as a changeable table and held by nobody else.
    const_cast<SlotAttachments&>(*slot.table).Set(name, std::move(attachment));
}

const Attachment* Skin::GetAttachment(int slotIndex, std::string_view name) const {
    if (slotIndex < 0 || static_cast<size_t>(slotIndex) >= _slots.size() ||
        !_slots[static_cast<size_t>(slotIndex)].table) {
        return nullptr;
    }
    return _slots[static_cast<size_t>(slotIndex)].table->Find(name);
}

size_t Skin::Size() const {
    size_t total = 0;
    for (const Slot& slot : _slots) {
        total += slot.table ? slot.table->Size() : 0;
    }
    return total;
}

void Skin::SetSlotAttachments(int slotIndex, std::shared_ptr<const SlotAttachments> table) {
    if (slotIndex < 0) {
        throw std::invalid_argument("slotIndex must be >= 0.");
    }
    if (!table) {
        throw std::invalid_argument("table cannot be null.");
    }
    if (static_cast<size_t>(slotIndex) >= _slots.size()) {
        _slots.resize(static_cast<size_t>(slotIndex) + 1);
    }
    // Not marked as own, so the first SetAttachment on this slot works on a copy.
    _slots[static_cast<size_t>(slotIndex)] = {std::move(table), false};
}

std::shared_ptr<const SlotAttachments> Skin::SlotTable(int slotIndex) const {
    if (slotIndex < 0 || static_cast<size_t>(slotIndex) >= _slots.size()) {
        return nullptr;
    }
    // The returned pointer counts as a holder: while it lives, SetAttachment copies the table
    // instead of changing it.
    return _slots[static_cast<size_t>(slotIndex)].table;
}

SkeletonData::SkeletonData() = default;
// Defined here because destroying the animations needs the complete Animation type, which the
// header only declares.
SkeletonData::~SkeletonData() = default;

// Names match exactly, case included, and the first duplicate wins. The result is the entry's
// stored index, not its position in the list.
int SkeletonData::FindBone(std::string_view boneName) const {
    for (const BoneData& b : bones) {
        if (b.name == boneName) {
            return b.index;
        }
    }
    return -1;
}

int SkeletonData::FindSlot(std::string_view slotName) const {
    for (const SlotData& s : slots) {
        if (s.name == slotName) {
            return s.index;
        }
    }
    return -1;
}

// Events store no index, so their position in the list serves as one.
int SkeletonData::FindEvent(std::string_view eventName) const {
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].name == eventName) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

const Skin* SkeletonData::FindSkin(std::string_view skinName) const {
    for (const auto& s : skins) {
        if (s->Name() == skinName) {
            return s.get();
        }
    }
    return nullptr;
}

const Animation* SkeletonData::FindAnimation(std::string_view animationName) const {
    for (const auto& a : animations) {
        if (a->Name() == animationName) {
            return a.get();
        }
    }
    return nullptr;
}

// Shrinking may move the elements, and Bone and Slot keep pointers to their data, so this has to
// run before any are built on these lists. Skins and animations are held by unique_ptr and stay
// where they are.
void SkeletonData::Trim() {
    bones.shrink_to_fit();
    slots.shrink_to_fit();
    skins.shrink_to_fit();
    // Events stay as they are: event timelines point at them.
    animations.shrink_to_fit();
    ikConstraints.shrink_to_fit();
}

}  // namespace engine::skeleton2d
