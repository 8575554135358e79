/*
 * Checks that timed poses survive the trip through WritePoseMessage and ReadPoseMessage, and how
 * much precision PackedPose gives up. The writer puts the message type first and ReadPoseMessage
 * starts behind it, so a caller takes that byte off the reader beforehand. The message tests pin
 * the exact bytes, the lengths of the variable fields and the refusal of bad input. The last test
 * leaves messages aside and measures the rounding of position and rotation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "net/messages.h"
#include "net/pose_message.h"
#include "tests/net/wire_test.h"

namespace net {
namespace {

using test::Bytes;
using test::Hex;

TEST(PoseMessage, GoldenBytes) {
    const PoseEntry entries[] = {
        {7, 40, true, PackedPose::Pack({1.5f, 1.08f, -2.25f}, glm::quat(1, 0, 0, 0))},
        {300, 0, false, PackedPose::Pack({0, 0, 0}, glm::quat(0, 0, 1, 0))},
    };
    NetworkWriter writer;
    WritePoseMessage(writer, 1234, entries);
    // The time is four little-endian bytes (1234 is d2 04 00 00), followed by the count. Age and
    // flag share one varuint as age * 2 + flag, so 40 with the flag set is 81, hex 51. Coordinates
    // are signed 16-bit centimetres: 1.5 is 150, or 96 00, and -2.25 is -225, or 1f ff. Net id 300
    // takes two varuint bytes, ac 02.
    EXPECT_EQ(Hex(writer.Data()),
              "07 d2 04 00 00 02 "
              "07 51 96 00 6c 00 1f ff 00 02 08 e0 "
              "ac 02 00 00 00 00 00 00 00 00 02 08 60");

    NetworkReader reader(writer.Data());
    ASSERT_EQ(static_cast<MessageType>(reader.ReadByte()), MessageType::Poses);
    uint32_t time = 0;
    std::vector<PoseEntry> read;
    ASSERT_TRUE(ReadPoseMessage(reader, time, read));
    EXPECT_EQ(time, 1234u);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].NetId, 7u);
    EXPECT_EQ(read[0].AgeMs, 40);
    EXPECT_TRUE(read[0].SentLastTick);
    EXPECT_EQ(read[0].Pose, entries[0].Pose);
    EXPECT_EQ(read[1].NetId, 300u);
    EXPECT_FALSE(read[1].SentLastTick);
}

// Numbers at the edges of their byte counts come back as they went; an age past the
// field is sent as the largest one.
TEST(PoseMessage, NetIdsAndAgesRoundTripAtTheEdgesOfTheirLengths) {
    struct Case {
        uint32_t netId;
        uint16_t age;
        bool sentLastTick;
        uint16_t readAge;
        size_t entryBytes;  // netId and age, before the pose's ten
    };
    // A varuint byte carries seven bits, so ids grow at 128 and 16384, but ages already at 64 and
    // 8192 because the flag takes one bit. Age 63 with the flag is 127, one byte; age 64 without
    // it is 128, two bytes.
    const Case cases[] = {
        {1, 0, false, 0, 2},
        {127, 63, true, 63, 2},
        {128, 64, false, 64, 4},
        {16383, 8191, true, 8191, 4},
        {16384, 8192, false, 8192, 6},
        {UINT32_MAX, kMaxPoseAgeMs, true, kMaxPoseAgeMs, 8},
        {5, 40000, true, kMaxPoseAgeMs, 4},
    };
    for (const Case& c : cases) {
        const PoseEntry entry{c.netId, c.age, c.sentLastTick,
                              PackedPose::Pack({1, 2, 3}, glm::quat(1, 0, 0, 0))};
        NetworkWriter writer;
        WritePoseMessage(writer, 99, std::span(&entry, 1));
        // The 6 is the type byte, four bytes of time and one of count.
        EXPECT_EQ(writer.Size(), 6 + c.entryBytes + 10) << c.netId;
        NetworkReader reader(writer.Data());
        reader.ReadByte();
        uint32_t time = 0;
        std::vector<PoseEntry> read;
        ASSERT_TRUE(ReadPoseMessage(reader, time, read)) << c.netId;
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].NetId, c.netId);
        EXPECT_EQ(read[0].AgeMs, c.readAge) << c.netId;
        EXPECT_EQ(read[0].SentLastTick, c.sentLastTick) << c.netId;
        EXPECT_EQ(read[0].Pose, entry.Pose);
    }
}

TEST(PoseMessage, MalformedMessagesAreRefusedWhole) {
    struct Case {
        const char* name;
        const char* bytes;  // after the type byte
    };
    // A set top bit promises another varuint byte, so a final 87 is incomplete. 80 80 80 80 10 is
    // 2 to the power 32, one past the largest net id. 80 80 04 is 65536, an age of 32768 where
    // 32767 is the limit.
    const Case cases[] = {
        {"empty", ""},
        {"count beyond the bytes", "d2 04 00 00 01"},
        {"entry cut short", "d2 04 00 00 01 07 51 96 00"},
        {"bytes left over", "d2 04 00 00 00 ff"},
        {"netId 0", "d2 04 00 00 01 00 51 00 00 00 00 00 00 00 02 08 e0"},
        {"netId past 32 bits", "d2 04 00 00 01 80 80 80 80 10 51 00 00 00 00 00 00 00 02 08 e0"},
        {"age past its 15 bits", "d2 04 00 00 01 07 80 80 04 00 00 00 00 00 00 00 02 08 e0"},
        {"netId without its last byte", "d2 04 00 00 01 87"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = Bytes(c.bytes);
        NetworkReader reader(bytes);
        uint32_t time = 0;
        // Starts with one entry, so an empty list afterwards proves that a failed read clears it.
        std::vector<PoseEntry> entries{{1, 0, false, {}}};
        EXPECT_FALSE(ReadPoseMessage(reader, time, entries)) << c.name;
        EXPECT_TRUE(entries.empty()) << c.name;
    }
}

// Within a centimetre and a fraction of a degree, whatever the sign and size
// of the parts; unusable values land somewhere harmless.
TEST(PackedPose, KeepsPosesWithinWhatInterpolationShows) {
    struct Case {
        const char* name;
        glm::vec3 position;
        glm::quat rotation;
        glm::vec3 expectPosition;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const glm::quat yaw = glm::angleAxis(glm::radians(-108.0f), glm::vec3(0, 1, 0));
    const glm::quat tilted = glm::normalize(glm::quat(0.3f, -0.5f, 0.7f, 0.4f));
    // The clamp sits at 32767 centimetres. A NaN coordinate becomes 0 without disturbing the other
    // two.
    const Case cases[] = {
        {"start point facing its yaw", {9.99f, 1.08f, 3.24f}, yaw, {9.99f, 1.08f, 3.24f}},
        {"negative half of the double cover", {-0.004f, 12.0f, -14.5f}, -yaw, {0.0f, 12.0f, -14.5f}},
        {"any rotation", {3.21f, 1.08f, -7.77f}, tilted, {3.21f, 1.08f, -7.77f}},
        {"beyond the range is clamped", {1000.0f, -1000.0f, 5.0f}, yaw, {327.67f, -327.67f, 5.0f}},
        {"not a number", {nan, 1.08f, 2.0f}, glm::quat(nan, 0, 0, 0), {0.0f, 1.08f, 2.0f}},
    };
    for (const Case& c : cases) {
        const PackedPose packed = PackedPose::Pack(c.position, c.rotation);
        EXPECT_LT(glm::length(packed.Position() - c.expectPosition), 0.01f) << c.name;
        const glm::quat back = packed.Orientation();
        EXPECT_NEAR(glm::length(back), 1.0f, 1e-5f) << c.name;
        // A NaN rotation has no angle to compare with, so only the unit length is required of it.
        if (std::isfinite(c.rotation.w)) {
            // A quaternion and its negative are the same rotation, hence the absolute dot product.
            // The min keeps rounding from passing acos a value above 1, which would yield NaN.
            const float angle =
                glm::degrees(2.0f * std::acos(std::min(1.0f, std::fabs(glm::dot(back, c.rotation)))));
            EXPECT_LT(angle, 0.3f) << c.name;
        }
    }
}

}  // namespace
}  // namespace net
