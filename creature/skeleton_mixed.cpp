/*
 * Turns the mixer's sample records into runtime skeleton data and keeps a cache of attachments and
 * slot tables that later reads can share. ReadSkeletonData runs in a fixed order (bones, slots,
 * IK, skins, events, animations) because later stages look up names in the lists the earlier ones
 * filled. An attachment that fails to read is left out of its skin, while a bad bone, slot, IK
 * constraint or animation ends the read with an exception. Lengths are multiplied by Scale while
 * reading, which is why the cache keys carry the scale.
 */
#include "creature/skeleton_mixed.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "creature/creature_errors.h"
#include "engine/core/log.h"
#include "engine/skeleton2d/atlas.h"

namespace creature {
namespace {

using s2d::SkeletonData;

// The kinds a type text can name. ReadAttachment builds Region, Mesh and Clipping; the other four
// are recognised but yield null.
enum class ReadType { Region, BoundingBox, Mesh, LinkedMesh, Path, Point, Clipping };

// No type text means a region, and names match whatever their case. An unknown name throws, so it
// reaches the caller as an error, unlike a known kind that is merely not built.
ReadType AttachmentTypeOf(const std::string& type) {
    if (type.empty()) {
        return ReadType::Region;
    }
    static constexpr std::pair<std::string_view, ReadType> kTypes[] = {
        {"region", ReadType::Region},    {"boundingbox", ReadType::BoundingBox},
        {"mesh", ReadType::Mesh},        {"linkedmesh", ReadType::LinkedMesh},
        {"path", ReadType::Path},        {"point", ReadType::Point},
        {"clipping", ReadType::Clipping}};
    for (const auto& [name, value] : kTypes) {
        if (s2d::EqualsIgnoringCase(type, name)) {
            return value;
        }
    }
    throw SkeletonReadError("Unknown attachment type: " + type);
}

// A count or index stored as a float: truncated, and refused when it is no finite number in range.
int32_t Whole(float value, const char* what) {
    // The bounds lie inside the int32_t range, because casting a float that does not fit is
    // undefined behaviour. Within them the cast cuts toward zero: 2.7 gives 2.
    if (!std::isfinite(value) || value < -2.0e9F || value > 2.0e9F) {
        throw SkeletonReadError(std::string("Not a whole number: ") + what);
    }
    return static_cast<int32_t>(value);
}

// Turns the -1 style result of a lookup into an exception, so callers may use the index without a
// test. The prefix is joined directly to the name and has to bring its own trailing space.
int SlotIndexOrFail(const SkeletonData& data, const std::string& name, const char* prefix) {
    int index = data.FindSlot(name);
    if (index < 0) {
        throw SkeletonReadError(prefix + name);
    }
    return index;
}

// Takes the last key's time, not the largest, so a correct duration depends on keys stored in
// ascending time. An empty list gives 0, which leaves the duration as it was.
float LastTime(const std::vector<float>& times) {
    return times.empty() ? 0.0F : times.back();
}

// For key types whose time is optional: a missing time counts as 0, the same default the SetKey
// calls use. Draw order and event keys have a plain time and do not pass through here.
template <typename Key>
std::vector<float> TimesOf(const std::vector<Key>& keys) {
    std::vector<float> times;
    times.reserve(keys.size());
    for (const Key& k : keys) {
        times.push_back(k.time.value_or(0.0F));
    }
    return times;
}

}  // namespace

// The record is hashed by address, not by content, so two equal records in different places are
// looked up separately.
size_t AttachmentCache::KeyHash::operator()(const Key& k) const {
    return std::hash<const void*>{}(k.record) ^ (std::hash<std::string_view>{}(k.name) * 31) ^
           std::hash<float>{}(k.scale);
}

// Null means a miss; the caller then reads the attachment itself and offers it to Put.
std::shared_ptr<const s2d::Attachment> AttachmentCache::Find(const mixer::SampleSkinAttachmentData* record,
                                                             std::string_view name, float scale) const {
    auto it = _entries.find(Key{record, name, scale});
    return it == _entries.end() ? nullptr : it->second.attachment;
}

void AttachmentCache::Put(const std::shared_ptr<const mixer::SampleSkinAttachmentData>& record,
                          const std::string& name, float scale,
                          std::shared_ptr<const s2d::Attachment> attachment) {
    if (attachment == nullptr || attachment->Name() != name) {
        return;  // only attachments named by their key can lend it their name
    }
    // The key views the attachment's own name, not the caller's string, which may be gone later.
    // Moving the shared pointer leaves the attachment where it is, so the view stays good while
    // the entry holds it.
    std::string_view view = attachment->Name();
    _entries[Key{record.get(), view, scale}] = Value{record, std::move(attachment)};
}

size_t AttachmentCache::SlotKeyHash::operator()(const SlotKey& k) const {
    return std::hash<const void*>{}(k.records) ^ (std::hash<float>{}(k.scale) * 31);
}

// Looks up a whole slot at once by the identity of its record map, so a hit spares reading any of
// the slot's attachments.
std::shared_ptr<const s2d::SlotAttachments> AttachmentCache::FindSlot(
    const mixer::SampleAttachmentMap& records, float scale) const {
    auto it = _slots.find(SlotKey{records.Identity(), scale});
    return it == _slots.end() ? nullptr : it->second.table;
}

void AttachmentCache::PutSlot(const mixer::SampleAttachmentMap& records, float scale,
                              std::shared_ptr<const s2d::SlotAttachments> table) {
    // Maps without an identity would all share one key at a given scale and receive each other's
    // tables, so they are not stored.
    if (records.Identity() == nullptr || table == nullptr) {
        return;
    }
    _slots[SlotKey{records.Identity(), scale}] = SlotValue{records, std::move(table)};
}

SkeletonMixed::SkeletonMixed(std::vector<const s2d::Atlas*> atlases)
    : _attachmentLoader(std::make_shared<s2d::AtlasAttachmentLoader>(std::move(atlases))) {}

SkeletonMixed::SkeletonMixed(std::shared_ptr<s2d::AttachmentLoader> attachmentLoader)
    : _attachmentLoader(std::move(attachmentLoader)) {
    // Refused here because ReadAttachment calls the loader without testing it.
    if (!_attachmentLoader) {
        throw ArgumentError("attachmentLoader cannot be null.", "attachmentLoader");
    }
}

// Reads one two-digit channel of a hex colour as 0 to 1. In "FF8000C0" channel 3 is "C0", which is
// 192 / 255, about 0.753.
float SkeletonMixed::ToColor(std::string_view hexString, int channelIndex, size_t expectedLength) {
    if (hexString.size() != expectedLength) {
        throw ArgumentError("Color hexidecimal length must be " + std::to_string(expectedLength) +
                                ", recieved: " + std::string(hexString),
                            "hexString");
    }
    auto at = static_cast<size_t>(channelIndex) * 2;
    unsigned value = 0;
    // The length test above does not cover the channel: a text of the expected 6 digits has no
    // channel 3, since that would need digits 6 and 7.
    if (at + 2 > hexString.size()) {
        throw ArgumentError(
            "Color channel " + std::to_string(channelIndex) + " is past the text: " + std::string(hexString),
            "hexString");
    }
    auto [end, ec] = std::from_chars(hexString.data() + at, hexString.data() + at + 2, value, 16);
    // from_chars stops at the first character that is not a hex digit and still reports success:
    // "1G" parses as 1. Comparing the end position catches that.
    if (ec != std::errc() || end != hexString.data() + at + 2) {
        throw ArgumentError("Color hexidecimal digits expected, recieved: " + std::string(hexString),
                            "hexString");
    }
    return static_cast<float>(value) / 255.0F;
}

// Returns a copy in either case, so the sample record keeps its unscaled values for reads at
// another scale.
std::vector<float> SkeletonMixed::GetFloatArray(const std::vector<float>& list, float scale) {
    std::vector<float> out(list);
    if (scale != 1.0F) {
        for (float& v : out) {
            v *= scale;
        }
    }
    return out;
}

// The curve text selects the easing from key keyIndex: none is linear, a number is the first of
// four Bezier values, and other text means stepped. The remaining three values default to 0, 1 and
// 1.
void SkeletonMixed::ReadCurve(const mixer::SampleBaseAnimationTimeData& key, s2d::CurveSet& curves,
                              size_t keyIndex) {
    if (key.curve.empty()) {
        return;  // linear
    }
    float value = 0.0F;
    const char* begin = key.curve.data();
    const char* end = begin + key.curve.size();
    auto [stop, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    // The whole text has to be a finite number. "0.25" gives a Bezier curve, while "stepped" fails
    // to parse and "0.25x" stops early, so both become stepped. The finite test is needed because
    // from_chars also accepts "inf" and "nan".
    if (ec == std::errc() && stop == end && std::isfinite(value)) {
        curves.SetBezier(keyIndex, value, key.c2.value_or(0.0F), key.c3.value_or(1.0F),
                         key.c4.value_or(1.0F));
    } else {
        curves.SetStepped(keyIndex);
    }
}

// Fills the attachment from a plain or a weighted vertex list, told apart by length alone.
// verticesLength counts floats, two per vertex. A weighted vertex is a bone count followed by bone
// index, x, y and weight for each bone, so with one bone it already takes five floats. A missing
// list is treated as empty, which passes only when no vertices are expected.
void SkeletonMixed::ReadVertices(const std::vector<float>* list, s2d::VertexAttachment& attachment,
                                 int verticesLength, size_t boneCount) const {
    attachment.worldVerticesLength = verticesLength;
    static const std::vector<float> kNone;
    const std::vector<float>& v = list != nullptr ? *list : kNone;
    if (v.size() == static_cast<size_t>(std::max(verticesLength, 0))) {
        attachment.vertices = GetFloatArray(v, Scale);
        // An empty bone list marks the vertices as unweighted, so a list of plain positions must
        // not leave old bones behind.
        attachment.bones.clear();
        return;
    }
    std::vector<int> bones;
    std::vector<float> weights;
    // These are capacity estimates to spare regrowth; the lists may grow past them.
    bones.reserve(static_cast<size_t>(std::max(verticesLength, 0)) * 3);
    weights.reserve(static_cast<size_t>(std::max(verticesLength, 0)) * 9);
    size_t i = 0;
    int vertices = 0;
    while (i < v.size()) {
        int32_t count = Whole(v[i++], "weighted bone count");
        // Each bone needs four floats, so dividing what is left gives the largest possible count:
        // with 7 floats left, one bone fits. Dividing, instead of multiplying the count, cannot
        // overflow, and it keeps the reads up to v[i + 3] inside the list.
        if (count < 0 || static_cast<size_t>(count) > (v.size() - i) / 4) {
            throw SkeletonReadError("Weighted vertex list is malformed: a bone count runs past the list");
        }
        // The count goes into the same list as the indexes. A vertex on bones 0 and 2 adds 2, 0, 2
        // here and six floats to the weights.
        bones.push_back(count);
        for (int32_t n = 0; n < count; ++n, i += 4) {
            int32_t bone = Whole(v[i], "weighted bone index");
            // The index is checked against this skeleton's bones, so a weighted attachment fits
            // only the skeleton it was read for.
            if (bone < 0 || static_cast<size_t>(bone) >= boneCount) {
                throw SkeletonReadError("Weighted vertex names bone " + std::to_string(bone) + " of " +
                                        std::to_string(boneCount));
            }
            bones.push_back(bone);
            // The x and y offsets are lengths and take the scale; the weight is a share and does
            // not.
            weights.push_back(v[i + 1] * Scale);
            weights.push_back(v[i + 2] * Scale);
            weights.push_back(v[i + 3]);
        }
        ++vertices;
    }
    // Catches a list that parses cleanly but describes the wrong number of vertices, including a
    // missing list where some were expected.
    if (vertices * 2 != verticesLength) {
        throw SkeletonReadError("Weighted vertex list holds " + std::to_string(vertices) +
                                " vertices, expected " + std::to_string(verticesLength / 2));
    }
    // Handed over only after every check has passed, so a malformed list throws before the
    // attachment receives partial data.
    attachment.bones = std::move(bones);
    attachment.vertices = std::move(weights);
}

// Builds one attachment from its record. Null means that the loader made none or that the kind is
// not built, and the caller then leaves it out of the skin; bad data throws instead. The name
// stands in as the fallback for the path.
std::shared_ptr<const s2d::Attachment> SkeletonMixed::ReadAttachment(
    const mixer::SampleSkinAttachmentData& data, const s2d::Skin& skin, int slotIndex,
    const std::string& name, const s2d::SkeletonData& skeletonData) {
    (void)slotIndex;
    ReadType type = AttachmentTypeOf(data.type);
    const std::string& path = GetString(data.path, name);
    switch (type) {
        case ReadType::Clipping: {
            auto clip = _attachmentLoader->NewClippingAttachment(skin, name);
            if (!clip) {
                return nullptr;
            }
            if (!data.end.empty()) {
                // Slots are read before skins, so any slot of the skeleton can be named here,
                // whatever its position.
                clip->endSlot = SlotIndexOrFail(skeletonData, data.end, "Clipping end slot not found: ");
            }
            int count = GetInt(data.vertexCount, 0);
            // The cap of 65536 keeps count * 2 within an int and bounds the memory ReadVertices
            // reserves.
            if (count < 0 || count > (1 << 16)) {
                throw SkeletonReadError("Clipping vertex count out of range: " + std::to_string(count));
            }
            ReadVertices(data.vertices.get(), *clip, count * 2, skeletonData.bones.size());
            return clip;
        }
        case ReadType::Mesh: {
            auto mesh = _attachmentLoader->NewMeshAttachment(skin, name, path);
            if (!mesh) {
                return nullptr;
            }
            mesh->path = path;
            mesh->width = static_cast<float>(data.width) * Scale;
            mesh->height = static_cast<float>(data.height) * Scale;
            static const std::vector<float> kNone;
            // UVs are fractions of the region and not lengths, hence the factor 1 in place of
            // Scale.
            mesh->regionUVs = GetFloatArray(data.uvs ? *data.uvs : kNone, 1.0F);
            // The UV list sets the vertex count, as both lists hold two floats per vertex: 8 UV
            // floats mean 4 vertices and 8 plain position floats. It therefore has to be filled
            // before this call.
            ReadVertices(data.vertices.get(), *mesh, static_cast<int>(mesh->regionUVs.size()),
                         skeletonData.bones.size());
            size_t vertexCount = mesh->regionUVs.size() / 2;
            if (data.triangles) {
                mesh->triangles.reserve(data.triangles->size());
                for (int32_t t : *data.triangles) {
                    // The renderer indexes vertices with these: one past the mesh would read
                    // another's memory.
                    if (t < 0 || static_cast<size_t>(t) >= vertexCount) {
                        throw SkeletonReadError("Mesh triangle names vertex " + std::to_string(t) + " of " +
                                                std::to_string(vertexCount));
                    }
                    mesh->triangles.push_back(static_cast<uint16_t>(t));
                }
            }
            mesh->UpdateUVs();
            if (data.hull) {
                // Doubled from vertices to floats: a hull of 4 becomes 8.
                mesh->hullLength = *data.hull * 2;
            }
            if (data.edges) {
                mesh->edges.assign(data.edges->begin(), data.edges->end());
            }
            return mesh;
        }
        case ReadType::Region: {
            auto region = _attachmentLoader->NewRegionAttachment(skin, name, path);
            if (!region) {
                return nullptr;
            }
            region->path = path;
            region->x = GetFloat(data.x, 0.0F) * Scale;
            region->y = GetFloat(data.y, 0.0F) * Scale;
            // The record's scale is not consulted; a region's size comes from its width and height
            // alone.
            region->scaleX = 1.0F;
            region->scaleY = 1.0F;
            region->rotation = static_cast<float>(GetInt(data.rotation, 0));
            region->width = static_cast<float>(data.width) * Scale;
            region->height = static_cast<float>(data.height) * Scale;
            // Comes last because the corner offsets depend on the position, size and rotation set
            // above.
            region->UpdateOffset();
            return region;
        }
        // Bounding boxes, linked meshes, paths and points end here. Returning null instead of
        // throwing leaves them out without a warning.
        default:
            return nullptr;
    }
}

// Turns one animation record into timelines, one per animated property, and takes the latest final
// key time as the duration. Names of slots, bones and events are resolved against skeletonData,
// which must already hold them; an unknown one throws.
void SkeletonMixed::ReadAnimation(const mixer::SampleAnimationData& data, const std::string& name,
                                  s2d::SkeletonData& skeletonData) {
    std::vector<std::unique_ptr<s2d::Timeline>> timelines;
    float duration = 0.0F;
    auto grow = [&](float lastTime) { duration = std::max(duration, lastTime); };

    if (data.slots) {
        for (const auto& [slotName, timelinesOfSlot] : *data.slots) {
            int slot = SlotIndexOrFail(skeletonData, slotName, "Slot not found: ");
            if (timelinesOfSlot->attachment) {
                const auto& keys = *timelinesOfSlot->attachment;
                auto t = std::make_unique<s2d::AttachmentTimeline>(keys.size(), slot);
                for (size_t k = 0; k < keys.size(); ++k) {
                    t->SetKey(k, keys[k].time.value_or(0.0F), keys[k].name);
                }
                grow(LastTime(TimesOf(keys)));
                timelines.push_back(std::move(t));
            }
            if (timelinesOfSlot->color) {
                const auto& keys = *timelinesOfSlot->color;
                auto t = std::make_unique<s2d::ColorTimeline>(keys.size(), slot);
                for (size_t k = 0; k < keys.size(); ++k) {
                    const std::string& c = keys[k].color;
                    // Colours here need all eight digits, alpha included. ToColor throws on any
                    // other length, which ends the animation.
                    t->SetKey(k, keys[k].time.value_or(0.0F),
                              {ToColor(c, 0, 8), ToColor(c, 1, 8), ToColor(c, 2, 8), ToColor(c, 3, 8)});
                    // The curve shares the index of the key just set, so both calls have to use
                    // the same k.
                    ReadCurve(keys[k], t->Curves(), k);
                }
                grow(LastTime(TimesOf(keys)));
                timelines.push_back(std::move(t));
            }
        }
    }

    if (data.bones) {
        for (const auto& [boneName, timelinesOfBone] : *data.bones) {
            int bone = skeletonData.FindBone(boneName);
            if (bone < 0) {
                throw SkeletonReadError("Bone not found: " + boneName);
            }
            if (timelinesOfBone->rotate) {
                const auto& keys = *timelinesOfBone->rotate;
                auto t = std::make_unique<s2d::RotateTimeline>(keys.size(), bone);
                for (size_t k = 0; k < keys.size(); ++k) {
                    t->SetKey(k, keys[k].time.value_or(0.0F), {keys[k].angle.value_or(0.0F)});
                    ReadCurve(keys[k], t->Curves(), k);
                }
                grow(LastTime(TimesOf(keys)));
                timelines.push_back(std::move(t));
            }
            // Translate, scale and shear keys have the same shape, so one loop serves all three
            // and this row holds what differs. The pointer refers to the sample's own list and
            // avoids a copy.
            struct Channel {
                const std::optional<std::vector<mixer::SampleAnimationBoneTransformData>>* keys;
                s2d::BoneChannel channel;
                float scale;
                float fallback;
            };
            // Only translation is a length, so only it takes Scale: with a Scale of 0.01, x 50
            // becomes 0.5. A missing axis of a scale key falls back to 1, since 0 would collapse
            // the bone.
            const Channel channels[] = {
                {&timelinesOfBone->translate, s2d::BoneChannel::Translate, Scale, 0.0F},
                {&timelinesOfBone->scale, s2d::BoneChannel::Scale, 1.0F, 1.0F},
                {&timelinesOfBone->shear, s2d::BoneChannel::Shear, 1.0F, 0.0F}};
            for (const Channel& ch : channels) {
                if (!*ch.keys) {
                    continue;
                }
                const auto& keys = **ch.keys;
                auto t = std::make_unique<s2d::BoneTimeline>(keys.size(), bone, ch.channel);
                for (size_t k = 0; k < keys.size(); ++k) {
                    t->SetKey(k, keys[k].time.value_or(0.0F),
                              {keys[k].x.value_or(ch.fallback) * ch.scale,
                               keys[k].y.value_or(ch.fallback) * ch.scale});
                    ReadCurve(keys[k], t->Curves(), k);
                }
                grow(LastTime(TimesOf(keys)));
                timelines.push_back(std::move(t));
            }
        }
    }

    // Each key stores only the slots that move; the full order is rebuilt from them. With slots 0
    // to 3 and slot 2 offset by -2, position 0 receives 2, the unmoved list is 0, 1, 3, and the
    // result is 2, 0, 1, 3.
    if (data.drawOrder) {
        const auto& keys = *data.drawOrder;
        const size_t n = skeletonData.slots.size();
        auto t = std::make_unique<s2d::DrawOrderTimeline>(keys.size());
        for (size_t k = 0; k < keys.size(); ++k) {
            const auto& key = keys[k];
            // Stays empty for a key without offsets. That differs from a key with an empty offsets
            // list, which yields the full order 0 to n - 1.
            std::vector<int> order;
            if (key.offsets) {
                const auto& offsets = *key.offsets;
                // Must come before the subtraction below, which is unsigned and would wrap to a
                // huge size.
                if (offsets.size() > n) {
                    throw SkeletonReadError("Draw order key moves more slots than the skeleton has");
                }
                order.assign(n, -1);
                std::vector<int> unchanged(n - offsets.size());
                size_t original = 0;
                size_t unchangedCount = 0;
                for (const auto& offset : offsets) {
                    auto slot =
                        static_cast<size_t>(SlotIndexOrFail(skeletonData, offset.slot, "Slot not found: "));
                    // original only moves forward, so offsets have to be listed in ascending slot
                    // order. As it is already past the slot last placed, this also refuses a slot
                    // listed twice.
                    if (slot < original) {
                        throw SkeletonReadError("Draw order offsets out of slot order at slot: " +
                                                offset.slot);
                    }
                    // Slots skipped on the way to the next moved one keep their relative order and
                    // wait in unchanged for a free position.
                    while (original != slot) {
                        unchanged[unchangedCount++] = static_cast<int>(original++);
                    }
                    // Computed in 64 bits with a sign, so a negative or very large offset gives a
                    // testable value instead of wrapping.
                    int64_t position = static_cast<int64_t>(original) + offset.offset;
                    // When two slots ask for one position, the later one takes the next free
                    // place: slot 0 offset by 1 and slot 1 offset by 0 both want position 1, and
                    // slot 1 lands on 2.
                    while (position >= 0 && position < static_cast<int64_t>(n) &&
                           order[static_cast<size_t>(position)] != -1) {
                        ++position;
                    }
                    if (position < 0 || position >= static_cast<int64_t>(n)) {
                        throw SkeletonReadError("Draw order offset of slot " + offset.slot +
                                                " reaches position " + std::to_string(position) +
                                                " outside the " + std::to_string(n) + " slots");
                    }
                    order[static_cast<size_t>(position)] = static_cast<int>(original++);
                }
                while (original < n) {
                    unchanged[unchangedCount++] = static_cast<int>(original++);
                }
                // Filling from the back with the last unmoved slot first preserves their order.
                // Every moved slot took exactly one position, so the free positions equal
                // unchangedCount and it ends at 0.
                for (size_t i = n; i-- > 0;) {
                    if (order[i] == -1) {
                        order[i] = unchanged[--unchangedCount];
                    }
                }
            }
            t->SetKey(k, key.time, std::move(order));
        }
        // back() on an empty list is undefined, so a timeline without keys leaves the duration
        // alone.
        if (!keys.empty()) {
            grow(keys.back().time);
        }
        timelines.push_back(std::move(t));
    }

    if (data.events) {
        const auto& keys = *data.events;
        auto t = std::make_unique<s2d::EventTimeline>(keys.size());
        for (size_t k = 0; k < keys.size(); ++k) {
            // Events are matched by name against the skeleton's list, so an animation cannot fire
            // one the skeleton does not declare.
            int event = skeletonData.FindEvent(keys[k].name);
            if (event < 0) {
                throw SkeletonReadError("Event not found: " + keys[k].name);
            }
            t->SetKey(k, {&skeletonData.events[static_cast<size_t>(event)], keys[k].time});
        }
        if (!keys.empty()) {
            grow(keys.back().time);
        }
        timelines.push_back(std::move(t));
    }

    timelines.shrink_to_fit();
    // The animation is added only once it is complete; an exception above leaves the skeleton's
    // list unchanged.
    skeletonData.animations.push_back(std::make_unique<s2d::Animation>(name, std::move(timelines), duration));
}

// Builds the complete skeleton data, or throws. logError governs only the warnings about skipped
// attachments; it does not silence the exceptions.
std::shared_ptr<s2d::SkeletonData> SkeletonMixed::ReadSkeletonData(const mixer::MixedSkeletonData* mixed,
                                                                   bool logError) {
    if (mixed == nullptr) {
        throw ArgumentError("reader cannot be null.", "reader");
    }
    auto data = std::make_shared<s2d::SkeletonData>();
    const std::string skeletonName = mixed->name.value_or("");
    data->name = skeletonName;

    data->bones.reserve(mixed->bones.size());
    for (const auto& sample : mixed->bones) {
        s2d::BoneData bone;
        if (!sample->parent.empty()) {
            // The search covers bones already added, so a parent must be listed before its
            // children. Every parent index is then lower than the child's, and a bone cannot be
            // its own parent.
            bone.parent = data->FindBone(sample->parent);
            if (bone.parent < 0) {
                throw SkeletonReadError("Parent bone not found: " + sample->parent);
            }
        }
        bone.index = static_cast<int>(data->bones.size());
        bone.name = sample->name;
        bone.length = GetFloat(sample->length, 0.0F) * Scale;
        bone.x = GetFloat(sample->x, 0.0F) * Scale;
        bone.y = GetFloat(sample->y, 0.0F) * Scale;
        bone.rotation = GetFloat(sample->rotation, 0.0F);
        // Scale factors are ratios and are taken as they stand, unlike the length and position
        // above.
        bone.scaleX = sample->scaleX;
        bone.scaleY = sample->scaleY;
        bone.shearX = 0.0F;
        bone.shearY = 0.0F;
        if (!sample->transform.empty()) {
            auto mode = s2d::ParseTransformMode(sample->transform);
            if (!mode) {
                throw SkeletonReadError("Unknown transform mode of bone " + sample->name + ": " +
                                        sample->transform);
            }
            bone.transformMode = *mode;
        }
        bone.skinRequired = GetBoolean(sample->skin, false);
        data->bones.push_back(std::move(bone));
    }

    data->slots.reserve(mixed->slots.size());
    for (const auto& sample : mixed->slots) {
        s2d::SlotData slot;
        slot.bone = data->FindBone(sample.bone);
        if (slot.bone < 0) {
            throw SkeletonReadError("Slot bone not found: " + sample.bone);
        }
        slot.index = static_cast<int>(data->slots.size());
        slot.name = sample.name;
        // Red and green carry colorVariant and colorShift, blue is fixed at 1, and the colour text
        // supplies nothing but alpha. A colorVariant of 51 gives red 0.2, and "FFFFFF80" gives
        // alpha of about 0.502.
        slot.color = {static_cast<float>(sample.colorVariant) / 255.0F,
                      static_cast<float>(sample.colorShift) / 255.0F, 1.0F,
                      sample.color.empty() ? 1.0F : ToColor(sample.color, 3, 8)};
        slot.attachmentName = sample.attachment;
        if (!sample.blendMode.empty()) {
            auto mode = s2d::ParseBlendMode(sample.blendMode);
            if (!mode) {
                throw SkeletonReadError("Unknown blend mode of slot " + sample.name + ": " +
                                        sample.blendMode);
            }
            slot.blendMode = *mode;
        }
        data->slots.push_back(std::move(slot));
    }

    for (const auto& sample : mixed->ik) {
        s2d::IkConstraintData ik;
        ik.name = sample->name;
        ik.order = GetInt(sample->order, 0);
        ik.skinRequired = false;
        if (sample->bones) {
            for (const std::string& boneName : *sample->bones) {
                int bone = data->FindBone(boneName);
                if (bone < 0) {
                    throw SkeletonReadError("IK bone not found: " + boneName);
                }
                ik.bones.push_back(bone);
            }
        }
        // Unlike the bone list, which may be absent, the target is required.
        ik.target = data->FindBone(sample->target);
        if (ik.target < 0) {
            throw SkeletonReadError("IK target bone not found: " + sample->target);
        }
        // Bend direction and mix are the same for every constraint; the sample's values are not
        // read.
        ik.bendDirection = 1;
        ik.mix = 1.0F;
        data->ikConstraints.push_back(std::move(ik));
    }

    for (const auto& sampleSkin : mixed->skins) {
        auto skin = std::make_unique<s2d::Skin>(sampleSkin->name);
        for (const auto& [slotName, attachments] : sampleSkin->attachments) {
            // An unknown slot gives a negative index, which rules out both caches below.
            int slotIndex = data->FindSlot(slotName);
            // Records the sample store shares (a mystic body's marks run to a thousand and more) are
            // read once per atlas and scale; each later creature takes the slot's table as it is.
            const bool shareable = attachmentCache != nullptr && slotIndex >= 0 && attachments.Shared();
            if (shareable) {
                if (auto table = attachmentCache->FindSlot(attachments, Scale)) {
                    skin->SetSlotAttachments(slotIndex, std::move(table));
                    continue;
                }
            }
            // Starts false for an empty map and drops to false as soon as one attachment is not
            // cacheable, null or failed. A table stored with gaps would pass them on to later
            // creatures.
            bool everyOneKept = shareable && !attachments.empty();
            for (const auto& [attachmentName, attachment] : attachments) {
                try {
                    std::shared_ptr<const s2d::Attachment> read;
                    // Cached attachments are shared between skeletons, so they must hold nothing
                    // tied to one. Weighted vertices hold bone indexes and a clipping attachment
                    // holds a slot index, so both are read anew each time.
                    bool keep =
                        attachmentCache != nullptr && slotIndex >= 0 && !attachment->HasWeightedVertices() &&
                        (attachment->type.empty() || s2d::EqualsIgnoringCase(attachment->type, "region") ||
                         s2d::EqualsIgnoringCase(attachment->type, "mesh"));
                    if (keep) {
                        read = attachmentCache->Find(attachment.get(), attachmentName, Scale);
                    }
                    if (!read) {
                        read = ReadAttachment(*attachment, *skin, slotIndex, attachmentName, *data);
                        if (keep && read) {
                            attachmentCache->Put(attachment, attachmentName, Scale, read);
                        }
                    }
                    everyOneKept = everyOneKept && keep && read != nullptr;
                    if (read) {
                        skin->SetAttachment(slotIndex, attachmentName, std::move(read));
                    }
                } catch (const std::exception&) {
                    // The failed attachment is left out and the loop goes on with the next.
                    // Keeping the table out of the cache means a later creature tries it again and
                    // can log it as well.
                    everyOneKept = false;
                    if (logError) {
                        engine::Log::Warning("Error reading attachment: " + attachmentName + " " +
                                             attachment->path + ", skin: " + sampleSkin->name +
                                             ", slotEntry: " + slotName + ", spineName: " + skeletonName);
                    }
                }
            }
            // True only if shareable was, so the cache exists and the index is not negative here.
            if (everyOneKept) {
                attachmentCache->PutSlot(attachments, Scale, skin->SlotTable(slotIndex));
            }
        }
        if (skin->Name() == "default") {
            // Taken before the move below empties the pointer. The skin object itself does not
            // move, so the address stays valid while the skins list owns it.
            data->defaultSkin = skin.get();
        }
        data->skins.push_back(std::move(skin));
    }

    // Event timelines point into this list: it is sized once, before any animation is read.
    data->events.reserve(mixed->events.size());
    for (const auto& [eventName, values] : mixed->events) {
        // Only the event's name is carried over; its values are not read.
        data->events.push_back({eventName});
    }

    if (mixed->animations) {
        for (const auto& [animationName, animation] : *mixed->animations) {
            try {
                ReadAnimation(animation, animationName, *data);
            } catch (const std::exception& e) {
                // Rethrown with the animation's name and the original description, since the inner
                // message may name just a bone or slot. One bad animation ends the whole read.
                throw SkeletonReadError("Error reading animation: " + animationName, FullDescription(e));
            }
        }
    }
    data->Trim();
    return data;
}

}  // namespace creature
