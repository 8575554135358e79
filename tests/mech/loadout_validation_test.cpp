/*
 * Builds a small catalogue in memory and a loadout that fits it, then checks the stats or the
 * refusal text that ValidateLoadout returns. The two builders belong together: the loadout names
 * entry 1 of each part, and the expected numbers follow from the stats and limits set in the
 * catalogue. The last test leaves both aside and checks a loadout read from stored bytes against
 * the shipped catalogue.
 */
#include "mech/loadout_validation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "mech/generated_network_code.h"
#include "net/codec.h"
#include "net/network_reader.h"

namespace mech {
namespace {

using ::testing::HasSubstr;

// Fills the fields that the five part kinds share and leaves damage and passive fields to the
// caller. The four stats are given in the order Hp, Speed, Skill, Morale.
template <typename Entry>
std::shared_ptr<Entry> MakeEntry(PartTypeFilter type, PartRaceFilter race, uint16_t id, PartStats stats) {
    auto entry = std::make_shared<Entry>();
    entry->PartTypeFilter = type;
    entry->PartRaceFilter = race;
    entry->Id = id;
    entry->Available = true;
    entry->PartStats = stats;
    return entry;
}

// Every race has entries 1 (available) and 2 (not offered in the garage) of each part.
MechCatalogue SmallCatalogue() {
    MechCatalogue catalogue;
    // Groups go in by ascending race number, so that a group's index equals its race: Beast is 1
    // and its group is BodysByRace[1]. The life test below adds an entry by that index.
    for (int r = 0; r < kRaceCount; ++r) {
        auto race = static_cast<PartRaceFilter>(r);
        Bodys bodies{"", race, {}};
        LeftArms lefts{"", race, {}};
        RightArms rights{"", race, {}};
        Shoulders shoulders{"", race, {}};
        TailArms tails{"", race, {}};
        for (uint16_t id : {1, 2}) {
            bool available = id == 1;
            auto body = MakeEntry<Body>(PartTypeFilter::BODY, race, id, {20, 20, 5, 15});
            auto left = MakeEntry<LeftArm>(PartTypeFilter::LEFT_ARM, race, id, {4, 5, 2, 5});
            left->Damage = 30;
            left->DamageToRecharge = 3;
            auto right = MakeEntry<RightArm>(PartTypeFilter::RIGHT_ARM, race, id, {4, 5, 2, 5});
            right->Damage = 20;
            auto shoulder = MakeEntry<Shoulder>(PartTypeFilter::SHOULDER, race, id, {4, 5, 2, 5});
            shoulder->PassiveType = PassiveType::DAMAGE_REDUCTION;
            auto tail = MakeEntry<Tail>(PartTypeFilter::TAIL, race, id, {5, 6, 2, 7});
            body->Available = left->Available = right->Available = shoulder->Available = tail->Available =
                available;
            bodies.Body.push_back(body);
            lefts.LeftArm.push_back(left);
            rights.RightArm.push_back(right);
            shoulders.Shoulder.push_back(shoulder);
            tails.Tails.push_back(tail);
        }
        catalogue.MechBodyDb.BodysByRace.push_back(bodies);
        catalogue.LeftArmDb.LeftArmsByRace.push_back(lefts);
        catalogue.RightArmDb.RightArms.push_back(rights);
        catalogue.ShouldersDb.ShouldersByRace.push_back(shoulders);
        catalogue.TailDb.Tails.push_back(tails);
    }
    // Part levels run from 1 to 20 and pilot stats from 0 to 25; the refusal cases step one past
    // these ends.
    catalogue.Limits = CatalogueLimits{20, 25};
    return catalogue;
}

// Makes new records on each call, because the tests change them in place. A part takes database
// id, level, then catalogue id. Only the right arm is of another race, Bird instead of Beast, so
// that the stat test also covers the reduced damage of a mixed pair.
ClientLoadout GoodLoadout() {
    ClientLoadout loadout;
    loadout.Body = std::make_shared<CustomInfo>(11, 1, 1, PartTypeFilter::BODY, PartRaceFilter::Beast);
    loadout.Pilot = std::make_shared<VorpelInfo>("v-1", "Pilot", "0x00", 10, 10, 3, 10, "Beast");
    loadout.LeftArm = std::make_shared<CustomInfo>(12, 1, 1, PartTypeFilter::LEFT_ARM, PartRaceFilter::Beast);
    loadout.RightArm = std::make_shared<CustomInfo>(13, 1, 1, PartTypeFilter::RIGHT_ARM, PartRaceFilter::Bird);
    loadout.Shoulder = std::make_shared<CustomInfo>(14, 1, 1, PartTypeFilter::SHOULDER, PartRaceFilter::Beast);
    loadout.Tail = std::make_shared<CustomInfo>(15, 1, 1, PartTypeFilter::TAIL, PartRaceFilter::Beast);
    return loadout;
}

// Swaps a slot's record for one with another identity.
std::function<void(ClientLoadout&)> Part(CustomInfoRef ClientLoadout::*slot, PartTypeFilter type, int race,
                                         uint16_t id, uint16_t level = 1, int rarity = 0) {
    // Captures by value, since the arguments of Part are gone when a case runs later. The race and
    // rarity come in as plain integers so that a case can also pass numbers outside the
    // enumerations.
    return [=](ClientLoadout& loadout) {
        auto record =
            std::make_shared<CustomInfo>(1, level, id, type, static_cast<PartRaceFilter>(race));
        // The CustomInfo constructor takes no rarity, so the identity is copied, given the wanted
        // rarity and put back in the record.
        auto part = std::make_shared<PartGenericInfo>(*record->Part);
        part->Rarity = static_cast<Rarity>(rarity);
        record->Part = part;
        loadout.*slot = record;
    };
}

// Damage and skill both enter the recharge: 28.8 × 3 is 86.4, and the expected 86 shows that the
// fraction goes only after the multiplication, as 28 × 3 would give 84 and 29 × 3 would give 87.
TEST(LoadoutValidation, AcceptsAnOwnedLoadoutAndComputesItsStats) {
    MechCatalogue catalogue = SmallCatalogue();
    ClientLoadout loadout = GoodLoadout();
    LoadoutValidation result = ValidateLoadout(loadout, catalogue);
    ASSERT_TRUE(result.Accepted()) << result.Refusal;
    const ResolvedLoadout& mech = *result.Loadout;

    // Compares addresses: the resolved parts are the catalogue's own entries, not equal copies.
    EXPECT_EQ(mech.Body, catalogue.MechBodyDb.Find(PartRaceFilter::Beast, 1));
    EXPECT_EQ(mech.RightArm, catalogue.RightArmDb.Find(PartRaceFilter::Bird, 1));
    EXPECT_EQ(mech.Pilot->TessikId, "v-1");
    // Pilot 10 + body 20 + arms 4 + 4 + shoulder 4 + tail 5.
    EXPECT_EQ(mech.Hp, 47);
    EXPECT_EQ(mech.Skill, 3 + 5 + 2 + 2 + 2 + 2);
    // Right arm of another race: 0.8 × (20 + skill 16) = 28.8, times the left arm's 3.
    EXPECT_EQ(mech.DamageToRechargeLeftArm, 86);
    // The owner's database id survives while the part behind it becomes the catalogue entry, which
    // carries the real stats.
    EXPECT_EQ(mech.Data.RightArmInfo->DatabaseId, 13);
    EXPECT_EQ(mech.Data.RightArmInfo->Part, mech.RightArm);
    // The sender's records keep their bare identities.
    EXPECT_EQ(dynamic_cast<const RightArm*>(loadout.RightArm->Part.get()), nullptr);
}

TEST(LoadoutValidation, TakesGenesAsTheirReaderDoes) {
    MechCatalogue catalogue = SmallCatalogue();
    // At four bits a digit, 128 digits fill 512 bits. The 0x prefix is optional and does not count
    // towards the 128.
    const std::string full(128, 'a');
    for (const std::string& genes : {"0x" + full, full, std::string("0x00"), std::string("ABCdef09")}) {
        ClientLoadout loadout = GoodLoadout();
        loadout.Pilot->Genes = genes;
        EXPECT_TRUE(ValidateLoadout(loadout, catalogue).Accepted()) << genes;
    }
}

TEST(LoadoutValidation, RefusesForgedLoadouts) {
    using T = PartTypeFilter;
    using L = ClientLoadout;
    // Forge changes one thing in a good loadout and Reason is a part of the expected refusal,
    // which leaves the rest of the wording free.
    struct Case {
        const char* Name;
        std::function<void(ClientLoadout&)> Forge;
        const char* Reason;
    };
    // The races take the numbers 0 to 8, so 9 is the menu filter ALL, while -3 has no name and is
    // reported as a number. A line break in client text must come back as a question mark, which
    // keeps the refusal on one line. In 0xfeedme the letter m is not a hexadecimal digit.
    const Case cases[] = {
        {"no body", [](L& l) { l.Body = nullptr; }, "body: missing"},
        {"body without identity", [](L& l) { l.Body->Part = nullptr; }, "body: missing"},
        {"no tail", [](L& l) { l.Tail = nullptr; }, "tail: missing"},
        {"type outside the enumeration", Part(&L::LeftArm, static_cast<T>(42), 1, 1), "left arm: part type 42"},
        {"race outside the enumeration", Part(&L::RightArm, T::RIGHT_ARM, -3, 1), "right arm: race -3 is not a race"},
        {"menu filter as race", Part(&L::Body, T::BODY, 9, 1), "body: race ALL is not a race"},
        {"rarity outside the enumeration", Part(&L::Tail, T::TAIL, 1, 1, 1, 9), "tail: rarity 9"},
        {"arm in the other arm's slot", Part(&L::RightArm, T::LEFT_ARM, 1, 1), "right arm: part type LEFT_ARM does not fit"},
        {"body as tail", Part(&L::Tail, T::BODY, 1, 1), "tail: part type BODY does not fit"},
        {"unknown id", Part(&L::Shoulder, T::SHOULDER, 1, 77), "shoulder: no catalogue entry Beast 77"},
        {"part not offered", Part(&L::LeftArm, T::LEFT_ARM, 1, 2), "left arm: catalogue entry Beast 2 is not available"},
        {"level 0", Part(&L::Body, T::BODY, 1, 1, 0), "body: level 0 is outside 1..20"},
        {"level beyond the catalogue's", Part(&L::Tail, T::TAIL, 1, 1, 21), "tail: level 21 is outside 1..20"},
        {"level far beyond", Part(&L::Tail, T::TAIL, 1, 1, 65535), "tail: level 65535 is outside"},
        {"no pilot", [](L& l) { l.Pilot = nullptr; }, "pilot: missing"},
        {"pilot class in lower case", [](L& l) { l.Pilot->Class = "beast"; }, "pilot: class \"beast\" is not a race"},
        {"pilot class a menu filter", [](L& l) { l.Pilot->Class = "NONE"; }, "pilot: class \"NONE\" is not a race"},
        {"pilot class on two lines", [](L& l) { l.Pilot->Class = "Beast\nfake line"; }, "\"Beast?fake line\""},
        {"pilot without class", [](L& l) { l.Pilot->Class.reset(); }, "pilot: no class"},
        {"pilot without stats", [](L& l) { l.Pilot->Stats = nullptr; }, "pilot: no stats"},
        {"pilot stat below range", [](L& l) { l.Pilot->Stats->Speed = -1; }, "pilot: Speed -1 is outside 0..25"},
        {"pilot stat beyond the catalogue's", [](L& l) { l.Pilot->Stats->Morale = 26; }, "pilot: Morale 26 is outside 0..25"},
        {"pilot stat far beyond", [](L& l) { l.Pilot->Stats->Hp = 32000; }, "pilot: Hp 32000 is outside"},
        {"pilot without id", [](L& l) { l.Pilot->VorpelId.reset(); }, "pilot: id is missing"},
        {"pilot with an empty name", [](L& l) { l.Pilot->Name = ""; }, "pilot: name is missing"},
        {"pilot id too long", [](L& l) { l.Pilot->VorpelId = std::string(65, 'v'); }, "pilot: id is longer than 64"},
        {"pilot name on two lines", [](L& l) { l.Pilot->Name = "Rex\nfake line"; }, "pilot: name \"Rex?fake line\" has a control"},
        {"pilot without genes", [](L& l) { l.Pilot->Genes.reset(); }, "pilot: genes are missing"},
        {"genes that are not hexadecimal", [](L& l) { l.Pilot->Genes = "0xfeedme"; }, "are not 1 to 128 hexadecimal"},
        {"genes of a bare prefix", [](L& l) { l.Pilot->Genes = "0x"; }, "are not 1 to 128"},
        {"genes past 512 bits", [](L& l) { l.Pilot->Genes = "0x" + std::string(129, 'a'); }, "are not 1 to 128"},
        {"a huge genes text", [](L& l) { l.Pilot->Genes = std::string(30000, '0'); }, "are not 1 to 128"},
    };
    MechCatalogue catalogue = SmallCatalogue();
    for (const Case& c : cases) {
        ClientLoadout loadout = GoodLoadout();
        c.Forge(loadout);
        LoadoutValidation result;
        // A refusal must arrive as a result and not as an exception. The assertion ends the test
        // on a throw, as result would then still be the empty default.
        ASSERT_NO_THROW(result = ValidateLoadout(loadout, catalogue)) << c.Name;
        EXPECT_FALSE(result.Accepted()) << c.Name;
        EXPECT_THAT(result.Refusal, HasSubstr(c.Reason)) << c.Name;
    }
}

TEST(LoadoutValidation, RefusesALoadoutWhoseLifeLeavesTheRange) {
    // Content and levels together may overflow the 16-bit life.
    MechCatalogue catalogue = SmallCatalogue();
    // Id 3 is free in the Beast group. The entry is available and level 3 lies within 1..20, so
    // neither of these explains a refusal and the total life must.
    auto strong = MakeEntry<Body>(PartTypeFilter::BODY, PartRaceFilter::Beast, 3, {2000, 20, 5, 15});
    strong->Available = true;
    catalogue.MechBodyDb.BodysByRace[1].Body.push_back(strong);
    ClientLoadout loadout = GoodLoadout();
    Part(&ClientLoadout::Body, PartTypeFilter::BODY, 1, 3, 3)(loadout);

    LoadoutValidation result = ValidateLoadout(loadout, catalogue);
    EXPECT_FALSE(result.Accepted());
    EXPECT_THAT(result.Refusal, HasSubstr("life"));
}

// The fuzz seed of an owned loadout, as the set-up command carries it, passes
// the check against the shipped catalogue (so fuzzing starts from a loadout
// that reaches the stat computation).
TEST(LoadoutValidation, WireLoadoutAgainstTheShippedCatalogue) {
    auto catalogue = MechCatalogue::LoadFromAssets(CLANQOR_ASSETS_DIR);
    // The path starts from the source folder, so the test does not depend on the directory it runs
    // in.
    std::ifstream file(std::filesystem::path(CLANQOR_SOURCE_DIR) / "tests/fuzz/corpus/mech_loadout_fuzz/owned_loadout",
                       std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being read as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    net::NetworkReader reader(bytes);
    ClientLoadout loadout;
    // The order of the reads is the same as in the fuzz target. Swapping two of the part reads
    // would still compile and put parts in the wrong slots.
    loadout.Body = net::Read<CustomInfoRef>(reader);
    loadout.Pilot = net::Read<VorpelInfoRef>(reader);
    loadout.LeftArm = net::Read<CustomInfoRef>(reader);
    loadout.RightArm = net::Read<CustomInfoRef>(reader);
    loadout.Shoulder = net::Read<CustomInfoRef>(reader);
    loadout.Tail = net::Read<CustomInfoRef>(reader);
    ASSERT_TRUE(reader.Ok());
    EXPECT_TRUE(reader.AtEnd());
    LoadoutValidation result = ValidateLoadout(loadout, *catalogue);
    EXPECT_TRUE(result.Accepted()) << result.Refusal;
    EXPECT_EQ(result.Loadout->Data.BodyInfo->CustomLvl, 3);
}

}  // namespace
}  // namespace mech
