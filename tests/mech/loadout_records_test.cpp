/*
 * Pins the text form of the part enumerations and the argument order of the record constructors,
 * where neighbouring arguments share a type and a swap would still compile.
 */
#include "mech/loadout_records.h"

#include <gtest/gtest.h>

namespace mech {
namespace {

TEST(PartEnums, NamesRoundTripAndRejectNearMisses) {
    EXPECT_EQ(ToString(PartRaceFilter::Aquatic), "Aquatic");
    EXPECT_EQ(ToString(StatType::DAMAGE), "DAMAGE");
    EXPECT_EQ(ParseEnum<PartRaceFilter>("Dusk"), PartRaceFilter::Dusk);
    // Race text from a pilot must match a member exactly.
    EXPECT_EQ(ParseEnum<PartRaceFilter>("beast"), std::nullopt);
    EXPECT_EQ(ParseEnum<PartRaceFilter>("Beast "), std::nullopt);
    // A number that no member holds gives empty text instead of failing.
    EXPECT_EQ(ToString(static_cast<Rarity>(9)), "");
    EXPECT_TRUE(IsRace(PartRaceFilter::Dusk));
    // ALL is a member of the same enumeration but does not count as a race.
    EXPECT_FALSE(IsRace(PartRaceFilter::ALL));
}

TEST(LoadoutRecords, ConstructorsFollowTheirArgumentOrder) {
    CustomMechInfo mechInfo(5, "Rex", 2, nullptr, "pilot", 1, 2, 7, 9);
    EXPECT_EQ(mechInfo.ShoulderDatabaseId, 7);
    EXPECT_EQ(mechInfo.TailDatabaseId, 9);
    EXPECT_EQ(CustomInfo().CustomLvl, 1);

    CustomInfo part(3, 4, 12, PartTypeFilter::TAIL, PartRaceFilter::Bird);
    ASSERT_NE(part.Part, nullptr);
    EXPECT_EQ(part.Part->Id, 12);
    EXPECT_EQ(part.Part->Rarity, Rarity::Common);

    VorpelInfo empty;
    ASSERT_NE(empty.Stats, nullptr);
    EXPECT_FALSE(empty.Name.has_value());
}

}  // namespace
}  // namespace mech
