// The catalogue we ship: it must load clean, and its content must give every
// reader what it relies on (bots, the server's set-up, the garage).

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "creature/core/genes512.h"
#include "creature/core/vorpel_genes_stuff.h"
#include "mech/loadout_validation.h"
#include "mech/mech_catalogue.h"

namespace mech {
namespace {

// Loads the shipped catalogue once for the whole suite and checks its content by walking the race
// groups of each part database. Suite set-up fills the static handle before the first test and
// tear-down drops it after the last; the tests in between only read it. The early tests look at
// the entries themselves, and the later ones pass them through the game's own code: the creature
// record conversion, the gene decoder and the loadout check.
class ShippedCatalogue : public ::testing::Test {
protected:
    static void SetUpTestSuite() { catalogue = MechCatalogue::LoadFromAssets(CLANQOR_ASSETS_DIR); }
    static void TearDownTestSuite() { catalogue.reset(); }
    static MechCatalogueRef catalogue;
};
// A static data member that is not inline needs this one definition outside the class.
MechCatalogueRef ShippedCatalogue::catalogue;

// One group per race in race order, none empty, every entry offered, and the
// first entry of each group open to bots.
template <typename Groups, typename Entries>
void ExpectEveryRaceHasBotParts(const Groups& groups, Entries groupEntries, const char* set) {
    // ASSERT returns from this helper only, so the caller still goes on to its next set of parts.
    ASSERT_EQ(groups.size(), static_cast<size_t>(kRaceCount)) << set;
    for (size_t r = 0; r < groups.size(); ++r) {
        SCOPED_TRACE(std::string(set) + " " + groups[r].RaceName);
        // A group's position must equal its race's enum value, because the tests below index the
        // groups by race number.
        EXPECT_EQ(groups[r].RaceType, static_cast<PartRaceFilter>(r));
        // groupEntries is a pointer to member, so one helper serves group types whose list members
        // have different names.
        const auto& entries = groups[r].*groupEntries;
        // Calling front() on an empty vector is undefined, so an empty group has to stop the
        // helper here.
        ASSERT_FALSE(entries.empty());
        // Bots take the first body, creature and shoulder of a race.
        EXPECT_TRUE(entries.front()->BotUse);
        for (const auto& entry : entries)
            EXPECT_TRUE(entry->Available);
    }
}

TEST_F(ShippedCatalogue, EveryRaceHasEveryKindForBotsAndPlayers) {
    ASSERT_NE(catalogue, nullptr);
    ExpectEveryRaceHasBotParts(catalogue->MechBodyDb.BodysByRace, &Bodys::Body, "bodies");
    ExpectEveryRaceHasBotParts(catalogue->LeftArmDb.LeftArmsByRace, &LeftArms::LeftArm, "left arms");
    ExpectEveryRaceHasBotParts(catalogue->RightArmDb.RightArms, &RightArms::RightArm, "right arms");
    ExpectEveryRaceHasBotParts(catalogue->ShouldersDb.ShouldersByRace, &Shoulders::Shoulder, "shoulders");
    ExpectEveryRaceHasBotParts(catalogue->TailDb.Tails, &TailArms::Tails, "tails");
    ExpectEveryRaceHasBotParts(catalogue->VorpelDb.VorpelsByRace, &Vorpels::Vorpel, "creatures");
}

// Collects the values in use into sets, where duplicates collapse, and compares the number of
// distinct ones. The counts are exact: shipping an entry with a new value breaks the test just as
// losing the last entry with an old value does.
TEST_F(ShippedCatalogue, EveryBehaviourIsRepresented) {
    std::set<PassiveType> passives;
    std::set<DamageType> damageTypes;
    for (const auto& group : catalogue->ShouldersDb.ShouldersByRace)
        for (const auto& shoulder : group.Shoulder) {
            passives.insert(shoulder->PassiveType);
            damageTypes.insert(shoulder->DamageType);
        }
    EXPECT_EQ(passives.size(), 6u);

    // Marker forms are pooled over left arms, right arms and tails, so a form needs only one
    // weapon of one kind to be represented. The animations are counted for each kind separately.
    std::set<MarkerForm> markers;
    std::set<LeftArmAnimation> leftAnimations;
    std::set<RightArmAnimation> rightAnimations;
    std::set<TailAnimation> tailAnimations;
    std::set<SkillType> skills;
    for (const auto& group : catalogue->LeftArmDb.LeftArmsByRace)
        for (const auto& arm : group.LeftArm) {
            markers.insert(arm->MarkerForm);
            leftAnimations.insert(arm->Animation);
        }
    for (const auto& group : catalogue->RightArmDb.RightArms)
        for (const auto& arm : group.RightArm) {
            markers.insert(arm->MarkerForm);
            rightAnimations.insert(arm->Animation);
        }
    for (const auto& group : catalogue->TailDb.Tails)
        for (const auto& tail : group.Tails) {
            markers.insert(tail->MarkerForm);
            tailAnimations.insert(tail->Animation);
            skills.insert(tail->Type);
        }
    EXPECT_EQ(markers.size(), 9u);
    EXPECT_EQ(leftAnimations.size(), 3u);
    EXPECT_EQ(rightAnimations.size(), 3u);
    EXPECT_EQ(tailAnimations.size(), 4u);
    EXPECT_EQ(skills.size(), 5u);
}

TEST_F(ShippedCatalogue, BuiltInCreaturesRoundTripThroughVorpelInfo) {
    for (const auto& group : catalogue->VorpelDb.VorpelsByRace)
        for (const auto& vorpel : group.Vorpel) {
            auto back = Vorpel::FromVorpelInfo(*vorpel->ToVorpelInfo());
            ASSERT_NE(back, nullptr) << vorpel->TessikId;
            // Compared with the group's race, not with the creature's own field, so a creature
            // filed under the wrong race fails too.
            EXPECT_EQ(back->PartRaceFilter, group.RaceType);
            EXPECT_EQ(back->Gene, vorpel->Gene);
        }
}

// Built-in pilots are drawn from their genes, so the genes must decode to the
// creature's own race, body and parts alike.
TEST_F(ShippedCatalogue, BuiltInCreatureGenesDecodeToTheirRace) {
    namespace genes = creature::VorpelCore::VorpelMixer;
    // Passed just as constructed, with nothing loaded into it; the test compares only the classes
    // in the result.
    genes::VorpelGenesStuff noTables;
    for (const auto& group : catalogue->VorpelDb.VorpelsByRace)
        for (const auto& vorpel : group.Vorpel) {
            SCOPED_TRACE(vorpel->TessikId);
            auto number = genes::Genes512::FromHex(vorpel->Gene);
            ASSERT_TRUE(number.has_value());
            auto body = genes::Extensions::VorpelGenesStuffExtensions::GetVorpelBodyStructure512(noTables, *number);
            std::string race(ToString(group.RaceType));
            // The decoder's class names are compared in lower case. The lambda takes unsigned char
            // because std::tolower is undefined for negative char values.
            std::transform(race.begin(), race.end(), race.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            EXPECT_EQ(genes::ToString(body.class_), race);
            // Each part carries gene groups with a class of their own, so a body of the right race
            // does not hide a part from another one.
            for (const auto& [type, part] : body.parts)
                for (const auto& partGroup : part.groups) EXPECT_EQ(genes::ToString(partGroup.class_), race);
        }
}

// Comparing shared pointers compares addresses, so an equal copy would fail. Index 1 is Beast's
// group, and id 1 is its first entry.
TEST_F(ShippedCatalogue, EntriesAreSharedNotCopied) {
    auto first = catalogue->MechBodyDb.Find(PartRaceFilter::Beast, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, catalogue->MechBodyDb.BodysByRace[1].Body[0]);
    EXPECT_EQ(first, catalogue->MechBodyDb.Find(PartRaceFilter::Beast, 1));
}

// The limits a loadout is checked against leave room for the strongest
// loadouts they allow: each stays within what the stats hold.
TEST_F(ShippedCatalogue, TheStrongestLoadoutsWithinTheLimitsCanBeSetUp) {
    const CatalogueLimits& limits = catalogue->Limits;
    // With a top level of 1 or a top stat of 0, the strongest loadout would be no stronger than a
    // basic one and the test would prove nothing.
    ASSERT_GT(limits.MaxPartLevel, 1);
    ASSERT_GT(limits.MaxPilotStat, 0);
    // Turns a catalogue entry into the record a loadout carries, raised to the highest level the
    // limits allow.
    auto record = [&](const GenericPartData& entry) {
        return std::make_shared<CustomInfo>(1, limits.MaxPartLevel, entry.Id, entry.PartTypeFilter,
                                            entry.PartRaceFilter);
    };
    for (int r = 0; r < kRaceCount; ++r) {
        auto race = static_cast<PartRaceFilter>(r);
        const auto& shoulders = catalogue->ShouldersDb.ShouldersByRace[r].Shoulder;
        // Body, arms and tail are taken from the same position in their lists, and each such set
        // is tried with every shoulder of the race: 3 bodies and 2 shoulders would give 6
        // loadouts. Since at() throws past the end, a race needs at least as many arms and tails
        // as bodies.
        for (size_t variant = 0; variant < catalogue->MechBodyDb.BodysByRace[r].Body.size(); ++variant) {
            for (const auto& shoulder : shoulders) {
                ClientLoadout loadout;
                loadout.Body = record(*catalogue->MechBodyDb.BodysByRace[r].Body.at(variant));
                loadout.LeftArm = record(*catalogue->LeftArmDb.LeftArmsByRace[r].LeftArm.at(variant));
                loadout.RightArm = record(*catalogue->RightArmDb.RightArms[r].RightArm.at(variant));
                loadout.Tail = record(*catalogue->TailDb.Tails[r].Tails.at(variant));
                loadout.Shoulder = record(*shoulder);
                // One value fills all four pilot stats, so the pilot is at the limit in each of
                // them at once.
                int16_t top = limits.MaxPilotStat;
                loadout.Pilot = std::make_shared<VorpelInfo>("strongest", "Strongest", "0x01", top, top, top, top,
                                                             std::string(ToString(race)));
                LoadoutValidation result = ValidateLoadout(loadout, *catalogue);
                EXPECT_TRUE(result.Accepted()) << ToString(race) << " " << variant << " " << shoulder->Name << ": "
                                               << result.Refusal;
            }
        }
    }
}

}  // namespace
}  // namespace mech
