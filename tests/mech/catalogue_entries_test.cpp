/*
 * Checks how catalogue entries convert to and from the info records, and how bodies are looked up.
 * Five part types go through ToCustomInfo with the same values, while a Vorpel goes out through
 * ToVorpelInfo and back through FromVorpelInfo, which answers null for an info it cannot use. The
 * last test fills a MechBodyDb by hand and asks it first by race and id, then by position. The
 * tests share no state.
 */
#include "mech/catalogue_entries.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "mech/catalogue_sets.h"

namespace mech {
namespace {

TEST(CatalogueEntries, ToCustomInfoIsAFreshCommonLevelOneIdentity) {
    // The ASSERT lines return from this lambda alone, so a part type that fails does not keep the
    // next ones from being checked. The trace names the type in the failure output.
    auto check = [](const auto& entry, PartTypeFilter type) {
        SCOPED_TRACE(std::string(ToString(type)));
        auto info = entry.ToCustomInfo();
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->DatabaseId, 0);
        EXPECT_EQ(info->CustomLvl, 1);
        ASSERT_NE(info->Part, nullptr);
        EXPECT_EQ(info->Part->Id, 17);
        EXPECT_EQ(info->Part->PartTypeFilter, type);
        EXPECT_EQ(info->Part->PartRaceFilter, PartRaceFilter::Dawn);
        EXPECT_EQ(info->Part->Rarity, Rarity::Common);
        // A bare identity, not the entry itself.
        EXPECT_EQ(dynamic_cast<const GenericPartData*>(info->Part.get()), nullptr);
    };
    auto fill = [](auto& entry, PartTypeFilter type) {
        entry.PartTypeFilter = type;
        entry.PartRaceFilter = PartRaceFilter::Dawn;
        // Deliberately not Common: check expects Common, so a ToCustomInfo that copied the entry's
        // own rarity would fail.
        entry.Rarity = Rarity::Mystical;
        entry.Id = 17;
    };
    Body body;
    fill(body, PartTypeFilter::BODY);
    check(body, PartTypeFilter::BODY);
    LeftArm left;
    fill(left, PartTypeFilter::LEFT_ARM);
    check(left, PartTypeFilter::LEFT_ARM);
    RightArm right;
    fill(right, PartTypeFilter::RIGHT_ARM);
    check(right, PartTypeFilter::RIGHT_ARM);
    Shoulder shoulder;
    fill(shoulder, PartTypeFilter::SHOULDER);
    check(shoulder, PartTypeFilter::SHOULDER);
    Tail tail;
    fill(tail, PartTypeFilter::TAIL);
    check(tail, PartTypeFilter::TAIL);
}

TEST(CatalogueEntries, VorpelRoundTripKeepsIdentityAndDropsPresentation) {
    Vorpel original;
    original.TessikId = "4711";
    original.Name = "Mossy";
    original.Gene = std::string(128, 'a');
    original.PartRaceFilter = PartRaceFilter::Reptile;
    original.PartStats = {30, -2, 7, 12};
    original.Icon = "icons/vorpel/mossy";
    original.Prefab = "parts/vorpel/mossy";

    auto info = original.ToVorpelInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->VorpelId, "4711");
    // The race travels as its name, and FromVorpelInfo has to turn that text back into the enum
    // value.
    EXPECT_EQ(info->Class, "Reptile");
    EXPECT_EQ(info->Genes, original.Gene);
    ASSERT_NE(info->Stats, nullptr);
    EXPECT_EQ(*info->Stats, original.PartStats);

    auto back = Vorpel::FromVorpelInfo(*info);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->TessikId, original.TessikId);
    EXPECT_EQ(back->Name, original.Name);
    EXPECT_EQ(back->Gene, original.Gene);
    EXPECT_EQ(back->PartRaceFilter, PartRaceFilter::Reptile);
    EXPECT_EQ(back->PartStats, original.PartStats);
    EXPECT_EQ(back->Icon, "");
    EXPECT_EQ(back->Prefab, "");
    // Stats are a copy, not the info's record.
    info->Stats->Hp = 1;
    EXPECT_EQ(back->PartStats.Hp, 30);
}

TEST(CatalogueEntries, VorpelFromInfoRefusesUnknownClassOrMissingStats) {
    // The name has to match exactly: wrong case, a trailing space, an unknown race and a number
    // written as text are refused alike.
    for (const char* race : {"beast", "Beast ", "", "Lizard", "4"}) {
        SCOPED_TRACE(race);
        VorpelInfo info("1", "n", "g", 1, 2, 3, 4, race);
        EXPECT_EQ(Vorpel::FromVorpelInfo(info), nullptr);
    }
    VorpelInfo noClass;
    EXPECT_EQ(Vorpel::FromVorpelInfo(noClass), nullptr);
    // The constructor arguments form a complete info, so the null result below comes from the
    // missing stats and not from the class.
    VorpelInfo noStats("1", "n", "g", 1, 2, 3, 4, "Beast");
    noStats.Stats = nullptr;
    EXPECT_EQ(Vorpel::FromVorpelInfo(noStats), nullptr);
}

TEST(CatalogueSets, LookupByRaceThenIdAndByPosition) {
    auto makeBody = [](PartRaceFilter race, uint16_t id) {
        auto body = std::make_shared<Body>();
        body->PartRaceFilter = race;
        body->Id = id;
        return std::shared_ptr<const Body>(body);
    };
    MechBodyDb db;
    // Groups deliberately out of order: lookup by race must not care, lookup by
    // position must.
    db.BodysByRace.push_back({"Beast", PartRaceFilter::Beast, {makeBody(PartRaceFilter::Beast, 1)}});
    db.BodysByRace.push_back({"Aquatic",
                              PartRaceFilter::Aquatic,
                              {makeBody(PartRaceFilter::Aquatic, 1), makeBody(PartRaceFilter::Aquatic, 2)}});

    // Id 1 exists in both groups, so an id means something only within its race. Id 2 is in the
    // second group, which a search stopping at the first would miss.
    auto found = db.Find(PartRaceFilter::Aquatic, 2);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->PartRaceFilter, PartRaceFilter::Aquatic);
    EXPECT_EQ(found->Id, 2);
    EXPECT_EQ(db.Find(PartRaceFilter::Aquatic, 3), nullptr);
    // Id 1 is taken in both groups, but Dusk has no group, so the search must not fall back to
    // another race's body.
    EXPECT_EQ(db.Find(PartRaceFilter::Dusk, 1), nullptr);

    // The race's numeric value is used as an index, and the group's own RaceType is not compared:
    // Aquatic selects position 0, where Beast was pushed.
    EXPECT_EQ(RaceGroupAt(db.BodysByRace, PartRaceFilter::Aquatic)->RaceType, PartRaceFilter::Beast);
    // A value past the last group, or a negative one as below, gives null instead of an access
    // outside the vector.
    EXPECT_EQ(RaceGroupAt(db.BodysByRace, PartRaceFilter::Plant), nullptr);
    EXPECT_EQ(RaceGroupAt(db.BodysByRace, static_cast<PartRaceFilter>(-1)), nullptr);
}

}  // namespace
}  // namespace mech
