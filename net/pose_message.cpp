/*
 * Squeezes a position and rotation into ten bytes, restores them, and frames up to 255 such poses
 * as one message. A sender packs with Pack and hands the entries to WritePoseMessage;
 * ReadPoseMessage, called once the type byte is consumed, undoes the framing. Packing replaces or
 * clamps unusable floats, while reading discards the whole message when one entry is bad.
 */
#include "net/pose_message.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "net/messages.h"

namespace net {
namespace {

constexpr float kUnitsPerStep = 0.01f;
constexpr float kHalfSqrt2 = 0.70710678f;  // no other component of a unit quaternion exceeds this
constexpr uint32_t kComponentSteps = 1023;
constexpr uint64_t kSentLastTick = 1;
constexpr uint64_t kMaxAgeField = (uint64_t{kMaxPoseAgeMs} << 1) | kSentLastTick;

// Rounds to the nearest step: 1.234 becomes 123 and comes back as 1.23. NaN and infinity turn into
// 0, and the clamp precedes the cast, because converting an unrepresentable float to an integer is
// undefined.
int16_t PackCoordinate(float v) {
    if (!std::isfinite(v))
        return 0;
    float steps = std::round(v / kUnitsPerStep);
    return static_cast<int16_t>(std::clamp(steps, -32767.0f, 32767.0f));
}

// The clamp keeps the result within ten bits, so rounding error cannot spill into the neighbouring
// field. Zero has no exact code: 511.5 rounds to 512, which unpacks to about 0.0007.
uint32_t PackComponent(float v) {
    float unit = (std::clamp(v / kHalfSqrt2, -1.0f, 1.0f) + 1.0f) * 0.5f;
    return static_cast<uint32_t>(std::lround(unit * static_cast<float>(kComponentSteps)));
}

float UnpackComponent(uint32_t bits) {
    return (static_cast<float>(bits) / static_cast<float>(kComponentSteps) * 2.0f - 1.0f) * kHalfSqrt2;
}

}  // namespace

PackedPose PackedPose::Pack(const glm::vec3& position, const glm::quat& rotation) {
    PackedPose packed;
    packed.X = PackCoordinate(position.x);
    packed.Y = PackCoordinate(position.y);
    packed.Z = PackCoordinate(position.z);
    float length = glm::length(rotation);
    // A near-zero or non-finite quaternion cannot be normalised, so it travels as the identity:
    // index 3 and three fields of 512, 0xE0080200.
    glm::quat q =
        std::isfinite(length) && length > 1e-6f ? rotation / length : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const float parts[4] = {q.x, q.y, q.z, q.w};
    uint32_t largest = 0;
    for (uint32_t i = 1; i < 4; ++i)
        if (std::fabs(parts[i]) > std::fabs(parts[largest]))
            largest = i;
    // q and -q are the same rotation: send the one whose largest part is positive.
    float sign = parts[largest] < 0.0f ? -1.0f : 1.0f;
    uint32_t bits = largest << 30;
    int shift = 20;
    for (uint32_t i = 0; i < 4; ++i) {
        if (i == largest)
            continue;
        bits |= PackComponent(sign * parts[i]) << shift;
        shift -= 10;
    }
    packed.Rotation = bits;
    return packed;
}

glm::vec3 PackedPose::Position() const {
    return {X * kUnitsPerStep, Y * kUnitsPerStep, Z * kUnitsPerStep};
}

glm::quat PackedPose::Orientation() const {
    uint32_t largest = Rotation >> 30;
    float parts[4];
    float sum = 0.0f;
    int shift = 20;
    for (uint32_t i = 0; i < 4; ++i) {
        if (i == largest)
            continue;
        parts[i] = UnpackComponent((Rotation >> shift) & kComponentSteps);
        sum += parts[i] * parts[i];
        shift -= 10;
    }
    // Three fields at full scale have squares summing to 1.5, and the root of a negative number
    // would be NaN; the max prevents that and normalize restores unit length.
    parts[largest] = std::sqrt(std::max(0.0f, 1.0f - sum));
    return glm::normalize(glm::quat(parts[3], parts[0], parts[1], parts[2]));
}

void Codec<PackedPose>::Write(NetworkWriter& w, const PackedPose& v) {
    w.WriteInt16(v.X);
    w.WriteInt16(v.Y);
    w.WriteInt16(v.Z);
    w.WriteUInt32(v.Rotation);
}

PackedPose Codec<PackedPose>::Read(NetworkReader& r) {
    PackedPose v;
    v.X = r.ReadInt16();
    v.Y = r.ReadInt16();
    v.Z = r.ReadInt16();
    v.Rotation = r.ReadUInt32();
    return v;
}

void WritePoseMessage(NetworkWriter& writer, uint32_t timeMs, std::span<const PoseEntry> entries) {
    // Entries past the limit are dropped without notice, so the caller has to split longer lists.
    size_t count = std::min(entries.size(), kMaxPosesPerMessage);
    writer.WriteByte(static_cast<uint8_t>(MessageType::Poses));
    writer.WriteUInt32(timeMs);
    writer.WriteByte(static_cast<uint8_t>(count));
    for (size_t i = 0; i < count; ++i) {
        writer.WriteVarUInt(entries[i].NetId);
        const uint64_t age = std::min(entries[i].AgeMs, kMaxPoseAgeMs);
        writer.WriteVarUInt((age << 1) | (entries[i].SentLastTick ? kSentLastTick : 0));
        Write(writer, entries[i].Pose);
    }
}

bool ReadPoseMessage(NetworkReader& reader, uint32_t& timeMs, std::vector<PoseEntry>& entries) {
    entries.clear();
    timeMs = reader.ReadUInt32();
    uint8_t count = reader.ReadByte();
    for (uint8_t i = 0; i < count && reader.Ok(); ++i) {
        PoseEntry entry;
        const uint64_t netId = reader.ReadVarUInt();
        const uint64_t age = reader.ReadVarUInt();
        entry.NetId = static_cast<uint32_t>(netId);
        entry.AgeMs = static_cast<uint16_t>((age >> 1) & kMaxPoseAgeMs);
        entry.SentLastTick = (age & kSentLastTick) != 0;
        entry.Pose = Read<PackedPose>(reader);
        // Tests the 64-bit values, since the narrowing above would let 2^32 + 1 pass as netId 1.
        // The entry added next is cleared with the rest below.
        if (netId == 0 || netId > UINT32_MAX || age > kMaxAgeField)
            reader.Fail();
        entries.push_back(entry);
    }
    if (!reader.Ok() || !reader.AtEnd()) {
        entries.clear();
        return false;
    }
    return true;
}

}  // namespace net
