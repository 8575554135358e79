/*
 * Checks the network byte format in both directions. The writer tests run small lambdas on a new
 * NetworkWriter and compare its buffer with hex text, which fixes the layout byte by byte. The
 * reader tests then consume a written buffer in the order it was filled, and feed broken buffers
 * that must put the reader into a lasting failed state. Hex and Bytes from wire_test.h convert
 * between buffers and the text in the tables.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "net/codec.h"
#include "tests/net/wire_test.h"

namespace net {
namespace {

using test::Hex;

// The bytes column is compared as text, so it must have the form Hex produces: lower-case digits,
// one space between bytes, none at the ends.
struct WriteCase {
    const char* name;
    std::function<void(NetworkWriter&)> write;
    const char* bytes;
};

TEST(NetworkWriter, PrimitivesAreLittleEndianWithoutPadding) {
    const WriteCase cases[] = {
        {"bool",
         [](NetworkWriter& w) {
             w.WriteBool(true);
             w.WriteBool(false);
         },
         "01 00"},
        {"int16", [](NetworkWriter& w) { w.WriteInt16(-2); }, "fe ff"},
        {"uint16", [](NetworkWriter& w) { w.WriteUInt16(0x1234); }, "34 12"},
        {"int32", [](NetworkWriter& w) { w.WriteInt32(-1); }, "ff ff ff ff"},
        {"uint32", [](NetworkWriter& w) { w.WriteUInt32(0x01020304); }, "04 03 02 01"},
        {"uint64", [](NetworkWriter& w) { w.WriteUInt64(0x0102030405060708ull); }, "08 07 06 05 04 03 02 01"},
        {"varuint below 128",
         [](NetworkWriter& w) {
             // A varuint carries seven bits per byte, lowest first, and the top bit says that more
             // follow. 127 is the last value in one byte; 128 has seven zero bits and then a 1,
             // hence 80 01. With all 64 bits set, nine bytes hold 63 bits and the tenth holds the
             // last one, 01.
             w.WriteVarUInt(0);
             w.WriteVarUInt(127);
         },
         "00 7f"},
        {"varuint 128", [](NetworkWriter& w) { w.WriteVarUInt(128); }, "80 01"},
        {"varuint all bits", [](NetworkWriter& w) { w.WriteVarUInt(~0ull); },
         "ff ff ff ff ff ff ff ff ff 01"},
        {"short section",
         [](NetworkWriter& w) {
             // The length byte stands in front of the content but is known only at EndSection,
             // which needs the value BeginSection returned to find its place.
             const size_t s = w.BeginSection();
             w.WriteUInt16(0x0201);
             w.EndSection(s);
         },
         "02 01 02"},
        {"float", [](NetworkWriter& w) { w.WriteFloat(1.0f); }, "00 00 80 3f"},
        {"vector x y z",
         [](NetworkWriter& w) {
             w.WriteVector3({1.0f, 2.0f, -2.0f});
         },
         "00 00 80 3f 00 00 00 40 00 00 00 c0"},
        // glm keeps w first in its constructor; the wire wants x, y, z, w.
        {"quaternion x y z w", [](NetworkWriter& w) { w.WriteQuaternion(glm::quat(1.0f, 0.0f, 2.0f, 0.0f)); },
         "00 00 00 00 00 00 00 40 00 00 00 00 00 00 80 3f"},
        {"absent string", [](NetworkWriter& w) { w.WriteString(std::optional<std::string>()); }, "00 00"},
        {"empty string", [](NetworkWriter& w) { w.WriteString(std::string_view("")); }, "01 00"},
        {"utf-8 string", [](NetworkWriter& w) { w.WriteString(std::string_view("h\xC3\xA9")); },
         "04 00 68 c3 a9"},
        {"absent list", [](NetworkWriter& w) { Write(w, std::optional<std::vector<int16_t>>()); },
         "ff ff ff ff"},
        {"list",
         [](NetworkWriter& w) {
             // A list is a four-byte count and then its elements back to back. An absent list is
             // the count -1 with nothing behind it.
             Write(w, std::optional<std::vector<int16_t>>({{1, 2}}));
         },
         "02 00 00 00 01 00 02 00"},
    };
    for (const auto& c : cases) {
        NetworkWriter writer;
        c.write(writer);
        EXPECT_EQ(Hex(writer.Data()), c.bytes) << c.name;
        EXPECT_FALSE(writer.Failed()) << c.name;
    }
}

// A section longer than one length byte moves its content over without losing any of it.
TEST(NetworkWriter, LongSectionKeepsItsContentBehindAWiderLength) {
    NetworkWriter w;
    // The 0xaa before and the 0xbb after the section show whether widening the length damaged its
    // neighbours.
    w.WriteByte(0xaa);
    const size_t s = w.BeginSection();
    // 300 needs two varuint bytes, ac 02, one more than a short length. The content bytes count up
    // modulo 256, so a shift by a single place shows as a mismatch.
    for (int i = 0; i < 300; ++i)
        w.WriteByte(static_cast<uint8_t>(i));
    w.EndSection(s);
    w.WriteByte(0xbb);

    NetworkReader r(w.Data());
    EXPECT_EQ(r.ReadByte(), 0xaa);
    EXPECT_EQ(r.ReadVarUInt(), 300u);
    const auto content = r.ReadBytes(300);
    // The loop below indexes content up to 299, so a short read has to end the test here.
    ASSERT_EQ(content.size(), 300u);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(content[i], static_cast<uint8_t>(i)) << i;
    EXPECT_EQ(r.ReadByte(), 0xbb);
    EXPECT_TRUE(r.Ok());
    EXPECT_TRUE(r.AtEnd());
}

TEST(NetworkWriter, RefusesStringsOf32768BytesOrMore) {
    NetworkWriter writer;
    EXPECT_TRUE(writer.WriteString(std::string(32767, 'a')));
    EXPECT_EQ(writer.Size(), 2u + 32767u);
    EXPECT_FALSE(writer.Failed());

    // Starting again from an empty buffer makes the final size speak for the refused string alone.
    writer.Reset();
    EXPECT_FALSE(writer.WriteString(std::string(32768, 'a')));
    EXPECT_TRUE(writer.Failed());
    EXPECT_EQ(writer.Size(), 0u) << "nothing of a refused string is written";
}

TEST(NetworkReader, ReadsBackWhatTheWriterWrote) {
    NetworkWriter w;
    w.WriteBool(true);
    w.WriteInt16(std::numeric_limits<int16_t>::min());
    w.WriteUInt32(0xdeadbeef);
    w.WriteUInt64(~0ull);
    w.WriteVarUInt(300);
    w.WriteVarUInt(~0ull);
    // The largest value ReadVarUInt32 accepts, written by the same call as the 64-bit values.
    w.WriteVarUInt(UINT32_MAX);
    w.WriteFloat(-0.5f);
    // The two-byte string prefix holds the length plus one: 0 for absent, 1 for empty, 4 for
    // "abc". That keeps absent and empty apart on the way back.
    w.WriteString(std::optional<std::string>());
    w.WriteString(std::string_view(""));
    w.WriteString(std::string_view("abc"));
    w.WriteQuaternion(glm::quat(4.0f, 1.0f, 2.0f, 3.0f));

    // The bytes carry no type marks, so these reads must repeat the writes above in order and
    // type.
    NetworkReader r(w.Data());
    EXPECT_TRUE(r.ReadBool());
    EXPECT_EQ(r.ReadInt16(), std::numeric_limits<int16_t>::min());
    EXPECT_EQ(r.ReadUInt32(), 0xdeadbeefu);
    EXPECT_EQ(r.ReadUInt64(), ~0ull);
    EXPECT_EQ(r.ReadVarUInt(), 300u);
    EXPECT_EQ(r.ReadVarUInt(), ~0ull);
    EXPECT_EQ(r.ReadVarUInt32(), UINT32_MAX);
    EXPECT_EQ(r.ReadFloat(), -0.5f);
    EXPECT_EQ(r.ReadString(), std::nullopt);
    EXPECT_EQ(r.ReadString(), std::optional<std::string>(""));
    EXPECT_EQ(r.ReadString(), std::optional<std::string>("abc"));
    auto q = r.ReadQuaternion();
    EXPECT_EQ(q.x, 1.0f);
    EXPECT_EQ(q.w, 4.0f);
    EXPECT_TRUE(r.Ok());
    EXPECT_TRUE(r.AtEnd());
}

struct MalformedCase {
    const char* name;
    const char* bytes;
    std::function<void(NetworkReader&)> read;
};

TEST(NetworkReader, ShortOrMalformedInputFailsWithoutReadingPastTheEnd) {
    // Some rows sit exactly on a limit. The tenth varuint byte may add only bit 63, so 02 there is
    // too much; 80 80 80 80 10 is 2 to the power 32. The string prefix 05 00 promises four bytes
    // where two follow, and the count 00 00 00 40 promises 1073741824 elements with one byte left.
    const MalformedCase cases[] = {
        {"empty for int32", "", [](NetworkReader& r) { r.ReadInt32(); }},
        {"three bytes for int32", "01 02 03", [](NetworkReader& r) { r.ReadInt32(); }},
        {"bool that is neither 0 nor 1", "02", [](NetworkReader& r) { r.ReadBool(); }},
        {"varuint cut short", "ff ff", [](NetworkReader& r) { r.ReadVarUInt(); }},
        {"varuint of eleven bytes", "ff ff ff ff ff ff ff ff ff ff 01",
         [](NetworkReader& r) { r.ReadVarUInt(); }},
        {"varuint past 64 bits", "ff ff ff ff ff ff ff ff ff 02", [](NetworkReader& r) { r.ReadVarUInt(); }},
        {"network id past 32 bits", "80 80 80 80 10", [](NetworkReader& r) { r.ReadVarUInt32(); }},
        {"string longer than the message", "05 00 61 62", [](NetworkReader& r) { r.ReadString(); }},
        {"string length over the limit", "ff ff 61", [](NetworkReader& r) { r.ReadString(); }},
        {"list count below -1", "fe ff ff ff",
         [](NetworkReader& r) { Read<std::optional<std::vector<uint8_t>>>(r); }},
        {"list count larger than the message", "00 00 00 40 01",
         [](NetworkReader& r) { Read<std::optional<std::vector<uint8_t>>>(r); }},
        {"list element cut short", "02 00 00 00 01 00 02",
         [](NetworkReader& r) { Read<std::optional<std::vector<int16_t>>>(r); }},
    };
    for (const auto& c : cases) {
        auto bytes = test::Bytes(c.bytes);
        NetworkReader reader(bytes);
        c.read(reader);
        EXPECT_FALSE(reader.Ok()) << c.name;
        // A failure also gives up the unread rest, such as the 61 behind the oversized string
        // length.
        EXPECT_EQ(reader.Remaining(), 0u) << c.name;
        // Once failed, later reads keep failing and return defaults.
        EXPECT_EQ(reader.ReadUInt32(), 0u) << c.name;
    }
}

}  // namespace
}  // namespace net
