/*
 * Pins the network records to exact bytes, so that a change of field order, width or absence
 * marker shows up as a failed comparison. Most cases pass one value through Encode or Decode,
 * which put a writer or reader around it and check its state before the bytes or the value are
 * compared. Cases that need a raw pointer overload, or that expect the read to fail, drive the
 * writer or reader themselves. The expected hex is little endian, and a record starts with 01 when
 * present and is a lone 00 when absent. The last test covers the digest made from a match id.
 */
#include <gtest/gtest.h>

#include "records/lobby_enums.h"
#include "records/match_extensions.h"
#include "mech/catalogue_entries.h"
#include "mech/generated_network_code.h"
#include "tests/net/wire_test.h"

namespace {

using mech::CustomInfo;
using mech::PartGenericInfo;
using mech::PartRaceFilter;
using mech::PartTypeFilter;
using mech::VorpelInfo;
using net::FieldLayout;
using net::RecordLayout;
using net::test::Hex;

template <typename T>
std::string Encode(const T& value) {
    net::NetworkWriter writer;
    net::Write(writer, value);
    // EXPECT and not ASSERT, because a fatal gtest assertion needs a function that returns void.
    EXPECT_FALSE(writer.Failed());
    return Hex(writer.Data());
}

// The hex must hold exactly one value: bytes left over fail the AtEnd check just as missing ones
// fail Ok. Both failures print the hex and still return the value, so callers check pointers for
// null before using them.
template <typename T>
T Decode(const std::string& hex) {
    auto bytes = net::test::Bytes(hex);
    net::NetworkReader reader(bytes);
    T value = net::Read<T>(reader);
    EXPECT_TRUE(reader.Ok()) << hex;
    EXPECT_TRUE(reader.AtEnd()) << hex;
    return value;
}

// The declared field lists are the wire layout; this is the table they must match.
TEST(RecordLayouts, FieldsTravelInTheirFixedOrder) {
    // These widths add up to 4 + 4 + 4 + 2 = 14 bytes, and the presence byte makes 15.
    EXPECT_EQ(RecordLayout<PartGenericInfo>(),
              (std::vector<FieldLayout>{{"PartTypeFilter", "int32"},
                                        {"PartRaceFilter", "int32"},
                                        {"Rarity", "int32"},
                                        {"Id", "uint16"}}));
    EXPECT_EQ(RecordLayout<mech::PartStats>(),
              (std::vector<FieldLayout>{{"Hp", "int16"}, {"Speed", "int16"}, {"Skill", "int16"}, {"Morale", "int16"}}));
    // A nested record is listed as one field under its type name; its own fields are not flattened
    // into the parent.
    EXPECT_EQ(RecordLayout<VorpelInfo>(), (std::vector<FieldLayout>{{"VorpelId", "string"},
                                                                     {"Genes", "string"},
                                                                     {"Name", "string"},
                                                                     {"Class", "string"},
                                                                     {"Stats", "PartStats"}}));
    EXPECT_EQ(RecordLayout<CustomInfo>(),
              (std::vector<FieldLayout>{{"DatabaseId", "int32"}, {"CustomLvl", "uint16"}, {"Part", "PartGenericInfo"}}));
}

TEST(RecordBytes, GoldenEncodings) {
    // The id 0x0102 makes the byte order visible, since it must come out as 02 01. The rarity is
    // not given here and travels as zero.
    auto part = std::make_shared<PartGenericInfo>(PartTypeFilter::TAIL, PartRaceFilter::Bird, 0x0102);
    EXPECT_EQ(Encode(part), "01 06 00 00 00 03 00 00 00 00 00 00 00 02 01");

    EXPECT_EQ(Encode(std::shared_ptr<CustomInfo>()), "00");

    auto noPart = std::make_shared<CustomInfo>();
    noPart->DatabaseId = 7;
    // Level and part were never set: the defaults are level 1 (01 00) and no part, whose absence
    // is the final 00.
    EXPECT_EQ(Encode(noPart), "01 07 00 00 00 01 00 00");

    auto withPart = std::make_shared<CustomInfo>(-2, 3, 9, PartTypeFilter::BODY, PartRaceFilter::Dusk);
    // The -2 is two's complement, fe ff ff ff. The nested part has its own presence byte after the
    // level, so the record is 1 + 4 + 2 + 15 = 22 bytes long.
    EXPECT_EQ(Encode(withPart), "01 fe ff ff ff 03 00 01 08 00 00 00 08 00 00 00 00 00 00 00 09 00");

    // A string starts with a uint16 holding its length plus one, which leaves zero free to mean
    // absent. The one character "7" therefore gives 02 00 37.
    auto pilot = std::make_shared<VorpelInfo>();
    pilot->VorpelId = "7";
    pilot->Genes = "";
    pilot->Class = "";
    pilot->Stats = std::make_shared<mech::PartStats>(mech::PartStats{100, -1, 2, 3});
    // Name absent (00 00), Class empty (01 00).
    EXPECT_EQ(Encode(pilot), "01 02 00 37 01 00 00 00 01 00 01 64 00 ff ff 02 00 03 00");

    // The nine bytes of the stats record, one for presence and eight for fields, shrink to a
    // single 00.
    pilot->Stats = nullptr;
    EXPECT_EQ(Encode(pilot), "01 02 00 37 01 00 00 00 01 00 00");
}

TEST(RecordBytes, CatalogueEntryTravelsAsItsFifteenByteIdentity) {
    // A full catalogue entry, of which only the identity travels.
    mech::LeftArm arm;
    arm.Name = "Claw";
    arm.Damage = 12;
    arm.Bullet = "bullets/claw";
    arm.PartTypeFilter = PartTypeFilter::LEFT_ARM;
    arm.PartRaceFilter = PartRaceFilter::Reptile;
    arm.Rarity = mech::Rarity::Epic;
    arm.Id = 44;

    net::NetworkWriter writer;
    mech::GeneratedNetworkCode::Write(writer, &arm);
    // Name, damage and bullet would push the size past 1 + 4 + 4 + 4 + 2 = 15.
    ASSERT_EQ(writer.Size(), 15u);

    net::NetworkReader reader(writer.Data());
    auto back = mech::GeneratedNetworkCode::ReadPartGenericInfo(reader);
    ASSERT_TRUE(reader.Ok());
    ASSERT_NE(back, nullptr);
    // A cast of a null pointer also gives null, so this proves something only after the check
    // above that a record came back.
    EXPECT_EQ(dynamic_cast<mech::GenericPartData*>(back.get()), nullptr) << "the receiver gets a plain identity";
    EXPECT_EQ(back->PartTypeFilter, PartTypeFilter::LEFT_ARM);
    EXPECT_EQ(back->PartRaceFilter, PartRaceFilter::Reptile);
    EXPECT_EQ(back->Rarity, mech::Rarity::Epic);
    EXPECT_EQ(back->Id, 44);
}

TEST(RecordBytes, AMechTravelsAsItsBody) {
    mech::CustomMechInfo mechInfo(5, "Rex", 2, std::make_shared<PartGenericInfo>(PartTypeFilter::BODY,
                                                                                  PartRaceFilter::Beast, 3),
                                  "pilot", 1, 2, 7, 9);
    net::NetworkWriter writer;
    mech::GeneratedNetworkCode::Write(writer, &mechInfo);
    // This is the CustomInfo layout: id 5, level 2, then the body part with id 3. The name, the
    // pilot and the four trailing numbers leave no bytes.
    EXPECT_EQ(Hex(writer.Data()), "01 05 00 00 00 02 00 01 08 00 00 00 01 00 00 00 00 00 00 00 03 00");
}

TEST(RecordBytes, ReadingBuildsFreshRecordsAndKeepsAbsences) {
    // CustomInfo with absent Part reads back level and id, Part none.
    auto custom = Decode<std::shared_ptr<CustomInfo>>("01 07 00 00 00 04 00 00");
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->DatabaseId, 7);
    EXPECT_EQ(custom->CustomLvl, 4);
    EXPECT_EQ(custom->Part, nullptr);

    // A pilot sent without stats arrives without stats, not with the empty default.
    auto pilot = Decode<std::shared_ptr<VorpelInfo>>("01 02 00 37 01 00 00 00 01 00 00");
    ASSERT_NE(pilot, nullptr);
    EXPECT_EQ(pilot->VorpelId, "7");
    EXPECT_EQ(pilot->Genes, "");
    EXPECT_FALSE(pilot->Name.has_value());
    EXPECT_EQ(pilot->Class, "");
    EXPECT_EQ(pilot->Stats, nullptr);

    EXPECT_EQ(Decode<std::shared_ptr<VorpelInfo>>("00"), nullptr);
}

TEST(RecordBytes, EnumerationsAreUncheckedInt32) {
    EXPECT_EQ(Encode(lobby::MatchMode::TUTORIAL), "03 00 00 00");
    EXPECT_EQ(Encode(lobby::MatchTeamMode::THREE_PLAYERS_TEAM), "02 00 00 00");
    EXPECT_EQ(Encode(lobby::MirrorMessage::USER_ALREADY_CONNECTED), "02 00 00 00");
    EXPECT_EQ(Encode(lobby::MatchResult::LobbysEmpty), "06 00 00 00");
    // The reader takes the number as it comes and stays Ok, so code that receives an enumeration
    // has to cope with values it has no case for.
    EXPECT_EQ(static_cast<int32_t>(Decode<lobby::MatchResult>("09 00 00 00")), 9);
    EXPECT_EQ(static_cast<int32_t>(Decode<PartRaceFilter>("ff ff ff ff")), -1);
}

TEST(RecordBytes, TruncatedRecordsFail) {
    // Every strict prefix of a valid record is a short message.
    const std::string full = "01 fe ff ff ff 03 00 01 08 00 00 00 08 00 00 00 00 00 00 00 09 00";
    auto bytes = net::test::Bytes(full);
    // The lengths run from 0 to 21 of the 22 bytes. At 7 the id and level are complete and just
    // the part's presence byte is lacking, yet the result must still be null and not a half-filled
    // record.
    for (size_t n = 0; n < bytes.size(); ++n) {
        net::NetworkReader reader(std::span<const uint8_t>(bytes).first(n));
        auto value = net::Read<std::shared_ptr<CustomInfo>>(reader);
        EXPECT_FALSE(reader.Ok()) << n;
        EXPECT_EQ(value, nullptr) << n;
    }
}

TEST(MatchExtensions, ToGuidIsTheMd5OfTheUtf8Bytes) {
    struct Case {
        const char* id;
        const char* digest;
    };
    // Letter case matters, as the two spellings of abc12 show. In the last id the n also ends the
    // escape \x9C, because it is not a hex digit; a letter from a to f there would be read as part
    // of the escape.
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"ABC12", "1f2c8351f4986ffc29fd84cfc249847e"},
        {"abc12", "b2157e7b2ae716a747597717f1efb7a0"},
        {"123", "202cb962ac59075b964b07152d234b70"},
        {"\xC3\x9Cn\xC3\xAF", "4d0f201bd997eaf4ab8a93531b0cf6cf"},
    };
    for (const auto& c : cases) EXPECT_EQ(lobby::MatchExtensions::ToGuid(c.id).ToHex(), c.digest) << c.id;
    EXPECT_EQ(lobby::MatchExtensions::ToGuid("ABC12"), lobby::MatchExtensions::ToGuid("ABC12"));
    EXPECT_NE(lobby::MatchExtensions::ToGuid("ABC12"), lobby::MatchExtensions::ToGuid("abc12"));
}

}  // namespace
