/*
 * Fixes the JSON form of the records exchanged with the web service and their conversion to and
 * from the mech types. Written records are compared as exact text, so key order and default values
 * count. Reading gives a whole record or nothing, and the conversions are checked with a different
 * number in each field so that a mix-up shows. The last test replaces the stored data shared by
 * the whole process, so it resets that before and after.
 */
#include <gtest/gtest.h>

#include <string>

#include "mech/loadout_records.h"
#include "mech/mech_static_data.h"
#include "services/transfer_records.h"

namespace services {
namespace {

TEST(TransferRecords, WrittenWithTheirKeysInOrderAndUnsetStringsEmpty) {
    // Just two fields are set; the others show their defaults in the text, where lvl is 1 and not
    // 0.
    CustomMechInfoDTO mech;
    mech.i = 4;
    mech.t = 8;
    // The ban and disable rows pass an id alone: isBanned true and isActive false are defaults of
    // the records themselves.
    const struct {
        std::string Written, Expected;
    } cases[] = {
        {WriteRecord(SignUpCredentialsDTO{"ann", "ann@example.org", "secret99", ""}),
         R"({"username":"ann","email":"ann@example.org","password":"secret99","tessikAddress":""})"},
        {WriteRecord(mech), R"({"i":4,"n":"","lvl":1,"t":8,"r":0,"ig":0,"a":"","la":0,"ra":0,"ta":0,"s":0})"},
        {WriteRecord(VorpelInfoDTO{}), R"({"i":"","g":"","n":"","c":"","s":{"hp":0,"sk":0,"sp":0,"m":0}})"},
        {WriteRecord(ScoreEndMatch{}), R"({"scores":[]})"},
        {WriteRecord(BanUserJson{"12"}), R"({"id":"12","isBanned":true})"},
        {WriteRecord(DisableAccountJson{"12"}), R"({"id":"12","isActive":false})"},
        {WriteRecord(IdForMMR{"12"}), R"({"id":"12"})"},
        {WriteRecord(UpdateEnergyJson{"12", 23}), R"({"UserId":"12","CurrentHour":23})"},
        {WriteRecord(IncreaseEnergyJson{"12", 3}), R"({"UserId":"12","Count":3})"},
        {WriteRecord(StoredDataDTO{}), R"({"sm":[],"afw":[],"sp":[]})"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.Written, c.Expected);
}

TEST(TransferRecords, AbsentKeysKeepTheirDefaults) {
    // Unknown keys such as accessToken are ignored. A login reply without a messageCode therefore
    // reads as -1, which the web tests take as an accepted login.
    EXPECT_EQ(ReadRecord<MessageCode>(R"({"id":"3","accessToken":"x"})")->messageCode, -1);
    const auto mmr = ReadRecord<MMROfId>(R"({"id":"3"})");
    ASSERT_TRUE(mmr);
    EXPECT_EQ(mmr->score, 0);
    EXPECT_EQ(mmr->rank, -1);
    EXPECT_EQ(ReadRecord<CustomInfoDTO>("{}")->lvl, 1);
    // A null counts like an absent key and does not make the record unreadable.
    EXPECT_TRUE(ReadRecord<BanUserJson>(R"({"id":null})")->isBanned);
}

TEST(TransferRecords, AReplyOfTheWrongShapeIsUnreadableAsAWhole) {
    const char* unreadable[] = {
        "",
        "not json",
        "[]",
        R"({"score":"12"})",              // a string where a number belongs
        R"({"score":1.5})",               // not a whole number
        R"({"score":3000000000})",        // beyond int32
        R"({"id":7})",                    // a number where a string belongs
        R"({"id":"3","score":5} trailing)",
    };
    for (const char* text : unreadable) {
        // Declared inside the loop, so a message left by an earlier text cannot satisfy the check
        // for this one.
        std::string error;
        EXPECT_FALSE(ReadRecord<MMROfId>(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    // A list whose third entry is bad yields nothing, not two entries.
    EXPECT_FALSE(ReadRecord<StoredDataDTO>(R"({"sp":[{"i":1},{"i":2},{"i":"three"}]})"));
    EXPECT_FALSE(ReadRecord<VorpelInfoDTO>(R"({"s":{"hp":40000}})"));  // beyond int16
    EXPECT_FALSE(ReadRecord<HTTPError>(R"({"message":"one text, not a list"})"));
}

TEST(TransferRecords, AMechSavedAndReadBackKeepsShoulderAndTailApartAtLevelOne) {
    auto body = std::make_shared<mech::PartGenericInfo>(mech::PartTypeFilter::BODY, mech::PartRaceFilter::Bug, 17);
    // The constructor takes the shoulder, 103, before the tail, 104, while the record writes the
    // tail as ta before the shoulder as s. Level 9 goes in and 1 goes out.
    mech::CustomMechInfo saved(31, "Rusty", 9, body, "pilot-1", 101, 102, 103, 104);
    const std::string text = WriteRecord(CustomMechInfoDTO(saved));
    EXPECT_EQ(text, R"({"i":31,"n":"Rusty","lvl":1,"t":8,"r":4,"ig":17,"a":"pilot-1","la":101,"ra":102,"ta":104,"s":103})");

    const mech::CustomMechInfo back = ReadRecord<CustomMechInfoDTO>(text)->ToCustomMechInfo();
    EXPECT_EQ(back.DatabaseId, 31);
    EXPECT_EQ(back.CustomLvl, 1);
    EXPECT_EQ(back.ShoulderDatabaseId, 103);
    EXPECT_EQ(back.TailDatabaseId, 104);
    EXPECT_EQ(back.LeftArmDatabaseId, 101);
    EXPECT_EQ(back.RightArmDatabaseId, 102);
    EXPECT_EQ(back.VorpelTessikId, "pilot-1");
    EXPECT_EQ(back.Part->PartRaceFilter, mech::PartRaceFilter::Bug);
    EXPECT_EQ(back.Part->Id, 17);
}

TEST(TransferRecords, StoredDataConvertsInOrderWithCreatureStatsRemapped) {
    // The key sp stands for the parts list at the top and for the speed inside s. The second
    // part's ig of 70000 would become 4464 if it were cut to 16 bits.
    const auto dto = ReadRecord<StoredDataDTO>(R"({
        "sm":[{"i":5,"n":"A","t":8,"r":1,"ig":2,"a":"v1","la":1,"ra":2,"ta":3,"s":4}],
        "afw":[{"i":"v1","g":"ff","n":"Pip","c":"Beast","s":{"hp":1,"sk":2,"sp":3,"m":4}}],
        "sp":[{"i":1,"n":"Claw","lvl":3,"t":4,"r":1,"ig":9},{"i":2,"t":3,"ig":70000}]})");
    // The conversion below dereferences the result, so an unreadable text has to stop the test
    // here.
    ASSERT_TRUE(dto);
    const mech::StoredData data = dto->ToStoredData();
    EXPECT_TRUE(data.UnlockedLocalVorpels.empty());
    ASSERT_EQ(data.StoredMechs.size(), 1u);
    ASSERT_EQ(data.StoredVorpels.size(), 1u);
    ASSERT_EQ(data.StoredParts.size(), 2u);
    const mech::PartStats& stats = *data.StoredVorpels[0]->Stats;
    EXPECT_EQ(stats.Hp, 1);
    EXPECT_EQ(stats.Skill, 2);
    EXPECT_EQ(stats.Speed, 3);
    EXPECT_EQ(stats.Morale, 4);
    // The parts keep the level they were sent with, unlike a mech, which is saved at level 1.
    EXPECT_EQ(data.StoredParts[0]->CustomLvl, 3);
    EXPECT_EQ(data.StoredParts[0]->Part->PartTypeFilter, mech::PartTypeFilter::LEFT_ARM);
    // An id beyond 16 bits names no part instead of wrapping onto one.
    EXPECT_EQ(data.StoredParts[1]->Part->Id, 0);

    // Empty lists are a valid reply and not a failed read.
    const mech::StoredData empty = ReadRecord<StoredDataDTO>(R"({"sm":[],"afw":[],"sp":[]})")->ToStoredData();
    EXPECT_TRUE(empty.StoredMechs.empty() && empty.StoredVorpels.empty() && empty.StoredParts.empty() &&
                empty.UnlockedLocalVorpels.empty());
}

TEST(TransferRecords, ACataloguePartGoesUpAtLevelOneWithoutADatabaseId) {
    // Database id 55 and level 7 are left behind; the catalogue id 12, type and race go into the
    // record.
    mech::CustomInfo part(55, 7, 12, mech::PartTypeFilter::TAIL, mech::PartRaceFilter::Dusk);
    EXPECT_EQ(WriteRecord(CustomInfoDTO(part, "Sting")), R"({"i":0,"n":"Sting","lvl":1,"t":6,"r":8,"ig":12})");
    const mech::CustomInfo back = CustomInfoDTO(part, "Sting").ToCustomInfo();
    EXPECT_EQ(back.DatabaseId, 0);
    EXPECT_EQ(back.CustomLvl, 1);
    EXPECT_EQ(back.Part->Id, 12);
}

TEST(TransferRecords, StoredDataIsReplacedOnlyByAWholeReply) {
    mech::MechStaticData::Reset();
    ASSERT_TRUE(ReplaceStoredData(R"({"sp":[{"i":1,"t":4,"ig":9}]})"));
    // Holding the first result allows the check that a refused reply leaves this very data in
    // place.
    const mech::StoredDataRef kept = mech::MechStaticData::StoredData;
    ASSERT_EQ(kept->StoredParts.size(), 1u);

    std::string error;
    // The two parts are readable and just the mech list is wrong, so storing list by list would
    // already have replaced the parts.
    EXPECT_FALSE(ReplaceStoredData(R"({"sp":[{"i":2},{"i":3}],"sm":[{"la":"x"}]})", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(mech::MechStaticData::StoredData, kept);
    EXPECT_EQ(kept->StoredParts.size(), 1u);
    mech::MechStaticData::Reset();
}

}  // namespace
}  // namespace services
