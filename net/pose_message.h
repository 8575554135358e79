#pragma once
// Poses of moving objects, packed for the wire, and the message that carries
// the poses one connection needs in one network tick.
//
//   packed pose  position: three int16, x y z in centimetres (so within
//                +-327.67 units of the origin; further values are clamped);
//                rotation: uint32, the "smallest three" of the unit
//                quaternion: bits 30-31 the index (x 0, y 1, z 2, w 3) of the
//                largest component, left out and taken positive; bits 20-29,
//                10-19 and 0-9 the other three in index order, each
//                round((v / sqrt(1/2) + 1) / 2 * 1023)
//   Poses        type byte, uint32 sender time in milliseconds, count byte,
//                then per object: netId varuint, age varuint, packed pose
//                                                                (server to a client)
//                age, at most 0xffff: bits 1-15 how many milliseconds before
//                the sender time the object took this pose (a reported move
//                arrives between two ticks); bit 0: the object was in the
//                previous tick's message too. Objects that stand still are
//                left out, so without it the receiver knows the object stood
//                still until just before; with it, a gap since its last pose
//                means poses were lost.
//                (varuint as in net/messages.h: an age below 64 ms takes one
//                byte, a netId below 16384 two)
//
// A centimetre and a sixth of a degree are below what interpolation between
// poses shows, and a pose takes 10 bytes instead of 28; the poses of every
// mech a client sees go to it each network tick, so each byte of an entry
// counts.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/math.h"
#include "net/codec.h"

namespace net {

struct PackedPose {
    int16_t X = 0, Y = 0, Z = 0;
    uint32_t Rotation = 0;

    static PackedPose Pack(const glm::vec3& position, const glm::quat& rotation);
    glm::vec3 Position() const;
    glm::quat Orientation() const;
    bool operator==(const PackedPose&) const = default;
};

template <>
struct Codec<PackedPose> {
    static constexpr std::string_view Name = "packed pose";
    static void Write(NetworkWriter& w, const PackedPose& v);
    static PackedPose Read(NetworkReader& r);
};

struct PoseEntry {
    uint32_t NetId = 0;
    uint16_t AgeMs = 0;  // at most kMaxPoseAgeMs
    bool SentLastTick = false;
    PackedPose Pose;
};

inline constexpr uint16_t kMaxPoseAgeMs = 0x7fff;

// At most this many objects travel in one message; more go in further ones.
inline constexpr size_t kMaxPosesPerMessage = 255;

void WritePoseMessage(NetworkWriter& writer, uint32_t timeMs, std::span<const PoseEntry> entries);
// False (and nothing kept) for a message that is short, long or names netId 0.
bool ReadPoseMessage(NetworkReader& reader, uint32_t& timeMs, std::vector<PoseEntry>& entries);

}  // namespace net
