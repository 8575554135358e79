#pragma once
// Immutable skeleton data of the 2D skeletal animation runtime: bones, slots, constraints, skins
// with their attachments, events and animations. One SkeletonData is shared (read-only) by every
// Skeleton instance posed from it; nothing here depends on a renderer.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine::skeleton2d {

class Animation;
class Bone;
class Skeleton;
class Slot;
struct AtlasPage;
struct AtlasRegion;

// How a bone takes on its parent's transform.
enum class TransformMode {
    Normal,                  // the parent's whole transform
    OnlyTranslation,         // the parent's position only
    NoRotationOrReflection,  // the parent's scale, without its rotation or mirroring
    NoScale,                 // the parent's rotation (and mirroring), without its scale
    NoScaleOrReflection,     // the parent's rotation only
};

enum class BlendMode { Normal, Additive, Multiply, Screen };

// ASCII letters compared without case, as the data's type and mode names are.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// Case-insensitive names: "normal", "onlyTranslation", ... and "normal", "additive", ...
std::optional<TransformMode> ParseTransformMode(std::string_view name);
std::optional<BlendMode> ParseBlendMode(std::string_view name);
std::string_view ToString(BlendMode mode);

struct Color {
    float r = 1.0F;
    float g = 1.0F;
    float b = 1.0F;
    float a = 1.0F;
    friend bool operator==(const Color&, const Color&) = default;
};

struct BoneData {
    int index = 0;
    std::string name;
    int parent = -1;  // index of the parent bone, -1 for a root
    float length = 0.0F;
    float x = 0.0F;
    float y = 0.0F;
    float rotation = 0.0F;  // degrees
    float scaleX = 1.0F;
    float scaleY = 1.0F;
    float shearX = 0.0F;
    float shearY = 0.0F;
    TransformMode transformMode = TransformMode::Normal;
    bool skinRequired = false;
};

struct SlotData {
    int index = 0;
    std::string name;
    int bone = 0;
    Color color;
    std::string attachmentName;  // empty: no attachment in the setup pose
    BlendMode blendMode = BlendMode::Normal;
};

// Points one bone, or a chain of two, at a target bone.
struct IkConstraintData {
    std::string name;
    int order = 0;
    bool skinRequired = false;
    std::vector<int> bones;  // one or two bone indices, parent first
    int target = -1;
    int bendDirection = 1;  // 1 or -1: the side the joint of a two-bone chain bends to
    float mix = 1.0F;       // 0: no effect, 1: fully on the target
    float softness = 0.0F;
    bool compress = false;
    bool stretch = false;
    bool uniform = false;
};

struct EventData {
    std::string name;
};

enum class AttachmentType { Region, Mesh, Clipping };

class Attachment {
public:
    virtual ~Attachment() = default;
    virtual AttachmentType Type() const = 0;
    const std::string& Name() const { return _name; }

protected:
    explicit Attachment(std::string name) : _name(std::move(name)) {}

private:
    std::string _name;
};

// A textured quad placed in its bone's space.
class RegionAttachment final : public Attachment {
public:
    explicit RegionAttachment(std::string name) : Attachment(std::move(name)) {}
    AttachmentType Type() const override { return AttachmentType::Region; }

    std::string path;
    float x = 0.0F;
    float y = 0.0F;
    float rotation = 0.0F;
    float scaleX = 1.0F;
    float scaleY = 1.0F;
    float width = 0.0F;
    float height = 0.0F;
    Color color;
    const AtlasRegion* region = nullptr;

    // Corners (bottom left, top left, top right, bottom right) in the bone's space, and their
    // texture coordinates; both follow from the fields above and the region.
    std::array<float, 8> offsets{};
    std::array<float, 8> uvs{};

    void SetRegion(const AtlasRegion& r);
    void UpdateOffset();
    // Four corners as x, y pairs in skeleton space.
    void ComputeWorldVertices(const Bone& bone, float* out) const;
};

// Vertices either in the space of the slot's bone (plain) or weighted over several bones: then
// `bones` holds, per vertex, a count n and n bone indices, and `vertices` holds x, y, weight for each.
class VertexAttachment : public Attachment {
public:
    std::vector<int> bones;
    std::vector<float> vertices;
    int worldVerticesLength = 0;  // number of floats of the world positions (two per vertex)

    bool IsWeighted() const { return !bones.empty(); }
    // Skeleton-space positions of all vertices, worldVerticesLength floats.
    void ComputeWorldVertices(const Skeleton& skeleton, const Slot& slot, float* out) const;
    // Bone indices that name no bone of a skeleton with boneCount bones, or malformed counts.
    bool WeightsFit(size_t boneCount) const;

protected:
    using Attachment::Attachment;
};

class MeshAttachment final : public VertexAttachment {
public:
    explicit MeshAttachment(std::string name) : VertexAttachment(std::move(name)) {}
    AttachmentType Type() const override { return AttachmentType::Mesh; }

    std::string path;
    Color color;
    const AtlasRegion* region = nullptr;
    std::vector<float> regionUVs;  // 0..1 inside the region, two per vertex
    std::vector<float> uvs;        // texture coordinates on the page
    std::vector<uint16_t> triangles;
    int hullLength = 0;
    std::vector<int> edges;
    float width = 0.0F;
    float height = 0.0F;

    void UpdateUVs();
};

// A polygon that clips every slot drawn after it, up to and including endSlot.
class ClippingAttachment final : public VertexAttachment {
public:
    explicit ClippingAttachment(std::string name) : VertexAttachment(std::move(name)) {}
    AttachmentType Type() const override { return AttachmentType::Clipping; }
    int endSlot = -1;  // -1: clips to the end of the draw order
};

// The attachments of one slot by name. Skins of many creatures may hold one table: once shared it
// is never changed, and a skin that changes a shared slot changes its own copy.
class SlotAttachments {
public:
    // A second attachment under the same name replaces the first.
    void Set(std::string_view name, std::shared_ptr<const Attachment> attachment);
    const Attachment* Find(std::string_view name) const;
    size_t Size() const { return _byName.size(); }
    void Reserve(size_t count) { _byName.reserve(count); }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    std::unordered_map<std::string, std::shared_ptr<const Attachment>, Hash, std::equal_to<>> _byName;
};

// Attachments by slot index and attachment name.
class Skin {
public:
    explicit Skin(std::string name) : _name(std::move(name)) {}
    Skin(const Skin&) = delete;
    Skin& operator=(const Skin&) = delete;
    const std::string& Name() const { return _name; }

    // A negative slot index is refused with std::invalid_argument; a second attachment under the same
    // key replaces the first.
    void SetAttachment(int slotIndex, const std::string& name, std::shared_ptr<const Attachment> attachment);
    const Attachment* GetAttachment(int slotIndex, std::string_view name) const;
    size_t Size() const;

    // A slot's whole table, shared with whoever else holds it (a negative slot index or a null table
    // is refused with std::invalid_argument); it replaces what the slot had.
    void SetSlotAttachments(int slotIndex, std::shared_ptr<const SlotAttachments> table);
    // Null for a slot without attachments.
    std::shared_ptr<const SlotAttachments> SlotTable(int slotIndex) const;

private:
    struct Slot {
        std::shared_ptr<const SlotAttachments> table;
        bool own = false;  // made by this skin, so it may change it while nobody shares it
    };
    std::string _name;
    std::vector<Slot> _slots;
};

class SkeletonData {
public:
    SkeletonData();
    ~SkeletonData();
    SkeletonData(const SkeletonData&) = delete;
    SkeletonData& operator=(const SkeletonData&) = delete;

    std::string name;
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<std::unique_ptr<Skin>> skins;
    const Skin* defaultSkin = nullptr;
    std::vector<EventData> events;
    std::vector<std::unique_ptr<Animation>> animations;
    std::vector<IkConstraintData> ikConstraints;

    // -1 or nullptr when absent.
    int FindBone(std::string_view boneName) const;
    int FindSlot(std::string_view slotName) const;
    int FindEvent(std::string_view eventName) const;
    const Skin* FindSkin(std::string_view skinName) const;
    const Animation* FindAnimation(std::string_view animationName) const;

    // Lists trimmed to their size once a reader is done.
    void Trim();
};

}  // namespace engine::skeleton2d
