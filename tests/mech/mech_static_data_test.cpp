/*
 * Pins down the arithmetic behind mech stats and damage, then the static state that tracks the
 * selected and the equipped mech. Small builders make catalogue entries, wrap them in slot records
 * and gather those into a loadout, which the formula tests pass to MechStaticData. The formulas
 * build on each other: level and rarity scale a part, the scaled parts and the pilot are summed,
 * the shoulder multiplies the sum, and damage adds the resulting skill. The garage tests share
 * static state, so their fixture resets it around each test; there a mech has to be selected
 * before it can be equipped.
 */
#include "mech/mech_static_data.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "mech/catalogue_entries.h"

namespace mech {
namespace {

// Fixes the order hp, speed, skill, morale for the calls below; as all four are int16_t, the
// compiler would not notice a swap.
PartStats Stats(int16_t hp, int16_t speed, int16_t skill, int16_t morale) {
    return {hp, speed, skill, morale};
}

// Fills the fields that entries have in common. The type tag is a parameter of its own and need
// not match the C++ type, which the damage table uses to put different tags on a Tail.
template <typename Entry>
std::shared_ptr<Entry> MakeEntry(PartTypeFilter type, PartRaceFilter race, PartStats stats,
                                 Rarity rarity = Rarity::Common) {
    auto entry = std::make_shared<Entry>();
    entry->PartTypeFilter = type;
    entry->PartRaceFilter = race;
    entry->Rarity = rarity;
    entry->Id = 1;
    entry->PartStats = stats;
    return entry;
}

// Wraps an entry in a record at level 1 unless told otherwise, so by default an entry's stats
// count unscaled. A null entry gives a record with nothing in it, which is different from a null
// record.
CustomInfoRef Slot(PartRef entry, uint16_t level = 1, int32_t databaseId = 0) {
    auto info = std::make_shared<CustomInfo>();
    info->DatabaseId = databaseId;
    info->CustomLvl = level;
    info->Part = std::move(entry);
    return info;
}

// Percent is a factor and not a number of percent: 1.2 raises the matching stat by a fifth.
std::shared_ptr<Shoulder> MakeShoulder(PassiveType passive, float percent, PartStats stats = {}) {
    auto shoulder = MakeEntry<Shoulder>(PartTypeFilter::SHOULDER, PartRaceFilter::Beast, stats);
    shoulder->PassiveType = passive;
    shoulder->Percent = percent;
    return shoulder;
}

std::shared_ptr<RightArm> MakeRightArm(PartRaceFilter race, int16_t damage, PartStats stats = {},
                                       Rarity rarity = Rarity::Common) {
    auto arm = MakeEntry<RightArm>(PartTypeFilter::RIGHT_ARM, race, stats, rarity);
    arm->Damage = damage;
    return arm;
}

std::shared_ptr<LeftArm> MakeLeftArm(PartRaceFilter race, int16_t damage, PartStats stats = {}) {
    auto arm = MakeEntry<LeftArm>(PartTypeFilter::LEFT_ARM, race, stats);
    arm->Damage = damage;
    return arm;
}

// The id is what the garage tests expect to find in the saved mech when this pilot is equipped.
std::shared_ptr<Vorpel> MakePilot(PartStats stats) {
    auto pilot = MakeEntry<Vorpel>(PartTypeFilter::VORPEL, PartRaceFilter::Beast, stats);
    pilot->TessikId = "pilot-7";
    return pilot;
}

// A loadout where every slot contributes a distinct power of two per stat, so
// a sum that skips or doubles a slot shows up in the result.
MechGameData FullLoadout() {
    // All parts are Beast, so no arm loses damage for not matching the body.
    MechGameData data;
    data.Vorpel = MakePilot(Stats(1, 2, 4, 8));
    data.BodyInfo =
        Slot(MakeEntry<Body>(PartTypeFilter::BODY, PartRaceFilter::Beast, Stats(16, 32, 64, 128)));
    data.RightArmInfo = Slot(MakeRightArm(PartRaceFilter::Beast, 10, Stats(256, 256, 256, 256)));
    data.LeftArmInfo = Slot(MakeLeftArm(PartRaceFilter::Beast, 12, Stats(512, 512, 512, 512)));
    // This passive raises none of the summed stats, so its factor of 2 must not appear in the
    // results. Applied by mistake, it would turn 3857 hit points into 7714.
    data.ShoulderInfo =
        Slot(MakeShoulder(PassiveType::DAMAGE_REDUCTION, 2.0f, Stats(1024, 1024, 1024, 1024)));
    // The tail gives hit points only, so 2048 belongs in that sum and in none of the other three.
    data.TailInfo = Slot(MakeEntry<Tail>(PartTypeFilter::TAIL, PartRaceFilter::Beast, Stats(2048, 0, 0, 0)));
    return data;
}

// The increase is (level - 1) times a step set by the rarity: 0.2, 0.25, 0.3 or 0.35. Level 1 is
// therefore neutral and level 0 loses one step. Since level is unsigned, the subtraction must not
// wrap; level 0 would otherwise give a huge bonus. The highest level, 65535, gives 0.2 x 65534 =
// 13106.8.
TEST(StatIncreaseByLevel, FollowsTheRarityTable) {
    struct Case {
        uint16_t level;
        Rarity rarity;
        float expected;
    };
    const Case cases[] = {
        {1, Rarity::Common, 0.0f},          {1, Rarity::Mystical, 0.0f},
        {0, Rarity::Common, -0.2f},         {0, Rarity::Mystical, -0.35f},
        {2, Rarity::Rare, 0.25f},           {3, Rarity::Epic, 0.3f * 2.0f},
        {11, Rarity::Mystical, 0.35f * 10}, {65535, Rarity::Common, 0.2f * 65534.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " " + std::string(ToString(c.rarity)));
        EXPECT_FLOAT_EQ(MechStaticData::GetStatIncreaseByLvl(c.level, c.rarity), c.expected);
    }
}

TEST(StatIncreaseByLevel, RejectsRarityOutsideTheTable) {
    // One value below the table, the first one past its four rarities, and one far beyond.
    for (int value : {-1, 4, 100}) {
        try {
            MechStaticData::GetStatIncreaseByLvl(2, static_cast<Rarity>(value));
            // Reached only if nothing was thrown. The try block is used in place of EXPECT_THROW
            // because the message is compared too.
            ADD_FAILURE() << "no error for rarity " << value;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), "Invalid rarity: " + std::to_string(value));
        }
    }
}

// A part's value is its stat times one plus the level increase. Level 3 epic gives 10 x (1 + 0.6)
// = 16, and level 2 rare gives 30 x 1.25 = 37.5, so fractions are kept at this stage. Stats that
// parts do not carry give 0 here, whereas CalculateStats throws for them.
TEST(StatValueOfPart, AppliesLevelAndRarityToTheEntryStats) {
    struct Case {
        const char* name;
        uint16_t level;
        Rarity rarity;
        StatType stat;
        float expected;
    };
    const Case cases[] = {
        {"level 1 common adds its stat exactly", 1, Rarity::Common, StatType::HEALTH_POINTS, 10.0f},
        {"level 3 epic hp 10 gives 16", 3, Rarity::Epic, StatType::HEALTH_POINTS, 16.0f},
        {"level 0 loses a step", 0, Rarity::Common, StatType::SPEED, 0.8f * 20.0f},
        {"morale reads Morale", 1, Rarity::Common, StatType::MORAL, 40.0f},
        {"skill reads Skill", 2, Rarity::Rare, StatType::SKILL, 1.25f * 30.0f},
        {"damage is not a part stat", 5, Rarity::Epic, StatType::DAMAGE, 0.0f},
        {"recover is not a part stat", 5, Rarity::Epic, StatType::RECOVER, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto info = Slot(
            MakeEntry<Body>(PartTypeFilter::BODY, PartRaceFilter::Beast, Stats(10, 20, 30, 40), c.rarity),
            c.level);
        EXPECT_FLOAT_EQ(MechStaticData::GetStatValueOfPart(info.get(), c.stat), c.expected);
    }
}

// A null record and a record without a part are both empty slots and count 0. A record that names
// a part but has no entry attached throws, because counting it as 0 would silently lose its stats.
TEST(StatValueOfPart, MissingSlotCountsNothingButABareIdentityIsAnError) {
    EXPECT_EQ(MechStaticData::GetStatValueOfPart(nullptr, StatType::HEALTH_POINTS), 0.0f);
    CustomInfo noPart;
    EXPECT_EQ(MechStaticData::GetStatValueOfPart(&noPart, StatType::HEALTH_POINTS), 0.0f);
    CustomInfo bare(4, 1, 2, PartTypeFilter::TAIL, PartRaceFilter::Bird);
    EXPECT_THROW(MechStaticData::GetStatValueOfPart(&bare, StatType::HEALTH_POINTS), std::invalid_argument);
}

// Pilots have no level, so their stats come back unscaled and can be compared exactly. A missing
// pilot, or a stat pilots do not carry, counts 0.
TEST(StatValueOfVorpel, TakesStatsWithoutLevel) {
    auto pilot = MakePilot(Stats(7, 8, 9, 10));
    EXPECT_EQ(MechStaticData::GetStatValueOfVorpel(pilot.get(), StatType::HEALTH_POINTS), 7.0f);
    EXPECT_EQ(MechStaticData::GetStatValueOfVorpel(pilot.get(), StatType::SPEED), 8.0f);
    EXPECT_EQ(MechStaticData::GetStatValueOfVorpel(pilot.get(), StatType::SKILL), 9.0f);
    EXPECT_EQ(MechStaticData::GetStatValueOfVorpel(pilot.get(), StatType::MORAL), 10.0f);
    EXPECT_EQ(MechStaticData::GetStatValueOfVorpel(pilot.get(), StatType::COLDOWN), 0.0f);
    EXPECT_EQ(MechStaticData::GetStatValueOfVorpel(nullptr, StatType::SKILL), 0.0f);
}

// The result multiplies a sum, so the neutral value is 1, not 0. It is returned for a passive that
// raises another stat and for an empty slot; an entry that is not a shoulder throws.
TEST(ShoulderPercent, AppliesOnlyToTheMatchingStat) {
    struct Case {
        PassiveType passive;
        StatType stat;
        float expected;
    };
    const Case cases[] = {
        {PassiveType::HP_INCREASE, StatType::HEALTH_POINTS, 1.2f},
        {PassiveType::MORALE_INCREASE, StatType::MORAL, 1.2f},
        {PassiveType::SPEED_INCREASE, StatType::SPEED, 1.2f},
        {PassiveType::SKILL_INCREASE, StatType::SKILL, 1.2f},
        {PassiveType::SPEED_INCREASE, StatType::HEALTH_POINTS, 1.0f},
        {PassiveType::HP_INCREASE, StatType::MORAL, 1.0f},
        {PassiveType::DAMAGE_INCREASE, StatType::SKILL, 1.0f},
        {PassiveType::DAMAGE_REDUCTION, StatType::HEALTH_POINTS, 1.0f},
        {PassiveType::HP_INCREASE, StatType::DAMAGE, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(ToString(c.passive)) + " / " + std::string(ToString(c.stat)));
        auto info = Slot(MakeShoulder(c.passive, 1.2f));
        EXPECT_EQ(MechStaticData::GetShoulderPercent(info.get(), c.stat), c.expected);
    }
    CustomInfo empty;
    EXPECT_EQ(MechStaticData::GetShoulderPercent(&empty, StatType::HEALTH_POINTS), 1.0f);
    // The part exists but is a left arm, so this is a wrong part and not an empty slot.
    auto notAShoulder = Slot(MakeLeftArm(PartRaceFilter::Beast, 3));
    EXPECT_THROW(MechStaticData::GetShoulderPercent(notAShoulder.get(), StatType::SKILL),
                 std::invalid_argument);
}

// With these powers of two the hit points come to 3857. One slot left out or counted twice changes
// the total by an amount that points to that slot.
TEST(CalculateStats, SumsEverySlotOnce) {
    auto data = FullLoadout();
    EXPECT_EQ(MechStaticData::CalculateStats(StatType::HEALTH_POINTS, data),
              1 + 16 + 256 + 512 + 1024 + 2048);
    EXPECT_EQ(MechStaticData::CalculateStats(StatType::SPEED, data), 2 + 32 + 256 + 512 + 1024);
    EXPECT_EQ(MechStaticData::CalculateStats(StatType::SKILL, data), 4 + 64 + 256 + 512 + 1024);
    EXPECT_EQ(MechStaticData::CalculateStats(StatType::MORAL, data), 8 + 128 + 256 + 512 + 1024);
}

// The shoulder factor applies to the sum, and only then is the result cut to a whole number and
// held within int16_t. So 101 x 1.2 = 121.2 gives 121, -3 x 1.5 = -4.5 gives -4 and not -5, and
// 30000 x 3 = 90000 stops at 32767 and does not wrap.
TEST(CalculateStats, ShoulderFactorAndTruncation) {
    struct Case {
        const char* name;
        PassiveType passive;
        float percent;
        int16_t bodyHp;
        int16_t pilotHp;
        int16_t expected;
    };
    const Case cases[] = {
        {"hp shoulder 1.2 on 101 truncates 121.2", PassiveType::HP_INCREASE, 1.2f, 101, 0, 121},
        {"speed shoulder leaves hp at factor 1", PassiveType::SPEED_INCREASE, 1.2f, 101, 0, 101},
        {"negative sums truncate toward zero", PassiveType::HP_INCREASE, 1.5f, -3, 0, -4},
        {"pilot counts before parts", PassiveType::HP_INCREASE, 1.1f, 50, 9, 64},
        {"beyond int16 saturates", PassiveType::HP_INCREASE, 3.0f, 30000, 0, 32767},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MechGameData data;
        // A row with 0 pilot hit points leaves the pilot null, so those rows also run without one.
        if (c.pilotHp != 0)
            data.Vorpel = MakePilot(Stats(c.pilotHp, 0, 0, 0));
        data.BodyInfo =
            Slot(MakeEntry<Body>(PartTypeFilter::BODY, PartRaceFilter::Beast, Stats(c.bodyHp, 0, 0, 0)));
        data.ShoulderInfo = Slot(MakeShoulder(c.passive, c.percent));
        EXPECT_EQ(MechStaticData::CalculateStats(StatType::HEALTH_POINTS, data), c.expected);
    }
}

// Only the pilot's own share may go: hit points fall from 3857 to 3856 and morale from 1928 to
// 1920.
TEST(CalculateStats, NoPilotCountsZero) {
    auto data = FullLoadout();
    data.Vorpel = nullptr;
    EXPECT_EQ(MechStaticData::CalculateStats(StatType::HEALTH_POINTS, data), 16 + 256 + 512 + 1024 + 2048);
    EXPECT_EQ(MechStaticData::CalculateStats(StatType::MORAL, data), 128 + 256 + 512 + 1024);
}

// No loadout at all gives 0, but asking a full loadout for a stat that is not summed is a caller's
// mistake and throws with the stat's name.
TEST(CalculateStats, MissingLoadoutIsZeroAndOtherStatsAreErrors) {
    EXPECT_EQ(MechStaticData::CalculateStats(StatType::SKILL, nullptr), 0);
    auto data = FullLoadout();
    for (StatType stat : {StatType::DAMAGE, StatType::COLDOWN, StatType::ENERGY_USE, StatType::RECOVER}) {
        try {
            MechStaticData::CalculateStats(stat, data);
            ADD_FAILURE() << "no error for " << ToString(stat);
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), "Invalid stat type: " + std::string(ToString(stat)));
        }
    }
}

// At level 1, damage is the arm's damage plus the loadout's skill, times 0.8 when the arm's race
// differs from the body's: 0.8 x (20 + 30) = 40. Level and rarity raise the arm's damage, 1.6 x 20
// = 32. An arm with zero or negative damage gives 0 outright, however high the skill.
TEST(CalculateDamage, Table) {
    struct Case {
        const char* name;
        PartTypeFilter partType;
        PartRaceFilter armRace;
        uint16_t level;
        Rarity rarity;
        int16_t rightDamage;
        int16_t pilotSkill;
        float expected;
    };
    const Case cases[] = {
        {"bird arm on beast body: 0.8 x (20 + 30)", PartTypeFilter::RIGHT_ARM, PartRaceFilter::Bird, 1,
         Rarity::Common, 20, 30, 40.0f},
        {"same race at full strength", PartTypeFilter::RIGHT_ARM, PartRaceFilter::Beast, 1, Rarity::Common,
         20, 30, 50.0f},
        {"level and rarity of the record", PartTypeFilter::RIGHT_ARM, PartRaceFilter::Beast, 3, Rarity::Epic,
         20, 0, 1.6f * 20.0f},
        {"zero damage is zero even with skill", PartTypeFilter::RIGHT_ARM, PartRaceFilter::Beast, 1,
         Rarity::Common, 0, 30, 0.0f},
        {"negative damage is zero", PartTypeFilter::RIGHT_ARM, PartRaceFilter::Beast, 1, Rarity::Common, -5,
         30, 0.0f},
        {"shoulder record gives zero", PartTypeFilter::SHOULDER, PartRaceFilter::Beast, 1, Rarity::Common, 20,
         30, 0.0f},
        {"tail record gives zero", PartTypeFilter::TAIL, PartRaceFilter::Beast, 1, Rarity::Common, 20, 30,
         0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MechGameData data;
        // The body has no stats and the shoulder slot is empty, so the skill in the formula is
        // exactly the pilot's.
        data.Vorpel = MakePilot(Stats(0, 0, c.pilotSkill, 0));
        data.BodyInfo = Slot(MakeEntry<Body>(PartTypeFilter::BODY, PartRaceFilter::Beast, {}));
        data.RightArmInfo = Slot(MakeRightArm(c.armRace, c.rightDamage, {}, c.rarity), c.level);
        data.ShoulderInfo = Slot(nullptr);
        // The record wraps a Tail whatever its tag says, and the arm rows still expect damage. The
        // side is therefore chosen by the type tag, and the damage figure comes from the right arm
        // in the loadout.
        auto record = Slot(MakeEntry<Tail>(c.partType, c.armRace, {}, c.rarity), c.level);
        EXPECT_FLOAT_EQ(MechStaticData::CalculateDamage(record.get(), data), c.expected);
    }
}

// The record passed in selects the side, and the loadout supplies the damage. Skill is 4 + 64 +
// 256 + 512 + 1024 = 1860, so the right arm gives 1870 and the left 1872.
TEST(CalculateDamage, ReadsTheDamageOfTheLoadoutArmOfThatSide) {
    auto data = FullLoadout();  // right arm damage 10, left arm 12, all beast
    int16_t skill = MechStaticData::CalculateStats(StatType::SKILL, data);
    EXPECT_FLOAT_EQ(MechStaticData::CalculateDamage(data.RightArmInfo.get(), data), 10.0f + skill);
    EXPECT_FLOAT_EQ(MechStaticData::CalculateDamage(data.LeftArmInfo.get(), data), 12.0f + skill);
    // A left-arm record that is not the loadout's own still uses the loadout's left arm.
    auto other = Slot(MakeLeftArm(PartRaceFilter::Beast, 99));
    // The 99 on this other arm must not show up in the result.
    EXPECT_FLOAT_EQ(MechStaticData::CalculateDamage(other.get(), data), 12.0f + skill);
    EXPECT_EQ(MechStaticData::CalculateDamage(nullptr, data), 0.0f);
    // With no left arm in the loadout the result is 0, not the bare skill.
    data.LeftArmInfo = nullptr;
    EXPECT_EQ(MechStaticData::CalculateDamage(other.get(), data), 0.0f);
}

// The 0.8 penalty needs a body to compare with. With a null body record, or one without an entry,
// the Bird arm keeps its 20; a Dusk body brings it down to 16.
TEST(CalculateDamage, WithoutABodyThereIsNothingToBeIncompatibleWith) {
    MechGameData data;
    data.RightArmInfo = Slot(MakeRightArm(PartRaceFilter::Bird, 20));
    EXPECT_FLOAT_EQ(MechStaticData::CalculateDamage(data.RightArmInfo.get(), data), 20.0f);
    data.BodyInfo = Slot(nullptr);
    EXPECT_FLOAT_EQ(MechStaticData::CalculateDamage(data.RightArmInfo.get(), data), 20.0f);
    data.BodyInfo = Slot(MakeEntry<Body>(PartTypeFilter::BODY, PartRaceFilter::Dusk, {}));
    EXPECT_FLOAT_EQ(MechStaticData::CalculateDamage(data.RightArmInfo.get(), data), 16.0f);
}

// Stores a copy of each mech at the time of the request, so later changes to the stored record do
// not alter what a test sees as saved.
class RecordingSaver : public IMechSaver {
public:
    void RequestSaveCustomMech(const CustomMechInfo& mech) override { Saved.push_back(mech); }
    std::vector<CustomMechInfo> Saved;
};

class GarageStateTest : public ::testing::Test {
protected:
    // The saver is registered after the reset, so the fresh state is what receives it. It is
    // passed by address and belongs to the fixture.
    void SetUp() override {
        MechStaticData::Reset();
        MechStaticData::SetMechSaver(&saver);
    }
    // Runs before the fixture and its saver are destroyed, and keeps this test's selection from
    // reaching the next one.
    void TearDown() override { MechStaticData::Reset(); }

    // Selects a mech whose body record is a saved mech with id 42, and returns that record so
    // tests can see whether equipping wrote into it. It starts with pilot "old" and slot ids 0,
    // values that equipping should replace.
    std::shared_ptr<CustomMechInfo> SelectStoredMech(bool withPilot) {
        auto loadout = FullLoadout();
        auto mechRecord =
            std::make_shared<CustomMechInfo>(42, "Rex", 1, loadout.BodyInfo->Part, "old", 0, 0, 0, 0);
        loadout.LeftArmInfo->DatabaseId = 11;
        loadout.RightArmInfo->DatabaseId = 12;
        loadout.ShoulderInfo->DatabaseId = 13;
        loadout.TailInfo->DatabaseId = 14;
        // The tail is passed as null although its record was given id 14 above, so 14 must not
        // turn up in anything saved.
        MechStaticData::SelectMechGameData(withPilot ? loadout.Vorpel : nullptr, mechRecord,
                                           loadout.LeftArmInfo, loadout.RightArmInfo, loadout.ShoulderInfo,
                                           nullptr);
        return mechRecord;
    }

    RecordingSaver saver;
};

// After a reset the equipped loadout exists but is empty, while the selected one is null. Both
// have to report 0, so callers can ask for stats before anything is chosen.
TEST_F(GarageStateTest, StartValues) {
    EXPECT_EQ(MechStaticData::SelectedMechId, -1);
    ASSERT_NE(MechStaticData::EquippedMechData, nullptr);
    EXPECT_EQ(MechStaticData::EquippedMechData->BodyInfo, nullptr);
    EXPECT_EQ(MechStaticData::SelectedMechData, nullptr);
    EXPECT_EQ(MechStaticData::GetEquippedStat(StatType::HEALTH_POINTS), 0);
    EXPECT_EQ(MechStaticData::GetSelectedStat(StatType::HEALTH_POINTS), 0);
    MechStaticData::SetInitialCustomData();
    ASSERT_NE(MechStaticData::StoredData, nullptr);
    EXPECT_TRUE(MechStaticData::StoredData->StoredMechs.empty());
}

TEST_F(GarageStateTest, EquipSharesTheRecordsAndSavesTheSlots) {
    auto record = SelectStoredMech(true);
    MechStaticData::EquipSelectedParts();

    EXPECT_EQ(MechStaticData::SelectedMechId, 42);
    // Equipping makes a separate loadout that points to the same records, so selecting another
    // part later does not change what is equipped.
    EXPECT_NE(MechStaticData::EquippedMechData, MechStaticData::SelectedMechData);
    EXPECT_EQ(MechStaticData::EquippedMechData->BodyInfo, MechStaticData::SelectedMechData->BodyInfo);
    EXPECT_EQ(MechStaticData::EquippedMechData->LeftArmInfo, MechStaticData::SelectedMechData->LeftArmInfo);
    EXPECT_EQ(MechStaticData::GetEquippedStat(StatType::SKILL),
              MechStaticData::GetSelectedStat(StatType::SKILL));

    // Asserted, because the next line indexes the first request.
    ASSERT_EQ(saver.Saved.size(), 1u);
    const auto& saved = saver.Saved[0];
    EXPECT_EQ(saved.DatabaseId, 42);
    EXPECT_EQ(saved.VorpelTessikId, "pilot-7");
    EXPECT_EQ(saved.LeftArmDatabaseId, 11);
    EXPECT_EQ(saved.RightArmDatabaseId, 12);
    EXPECT_EQ(saved.ShoulderDatabaseId, 13);
    EXPECT_EQ(saved.TailDatabaseId, -1);       // empty slot
    EXPECT_EQ(record->LeftArmDatabaseId, 11);  // written into the stored record itself
}

// A mech without a pilot is saved with the text "null", not with an empty string or the previous
// "old".
TEST_F(GarageStateTest, NoPilotWritesNullText) {
    SelectStoredMech(false);
    MechStaticData::EquipSelectedParts();
    ASSERT_EQ(saver.Saved.size(), 1u);
    EXPECT_EQ(saver.Saved[0].VorpelTessikId, "null");
}

// While the menu is shown, the parts are still equipped, but the stored record is not written and
// no save is requested; its pilot stays "old".
TEST_F(GarageStateTest, MenuShownEquipsButSendsNothing) {
    auto record = SelectStoredMech(true);
    MechStaticData::SetMechMenuShownQuery([] { return true; });
    MechStaticData::EquipSelectedParts();
    EXPECT_EQ(MechStaticData::SelectedMechId, 42);
    EXPECT_EQ(MechStaticData::EquippedMechData->BodyInfo, record);
    EXPECT_TRUE(saver.Saved.empty());
    EXPECT_EQ(record->VorpelTessikId, "old");
}

TEST_F(GarageStateTest, MissingBodyEquipsWithIdMinusOne) {
    MechStaticData::SelectMechGameData(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Set to 5 first, since the reset already leaves -1 and the check below would otherwise pass
    // without equipping doing anything.
    MechStaticData::SelectedMechId = 5;
    // A selection without a body is accepted without an error, but there is no saved mech to
    // write, so no request goes out.
    MechStaticData::EquipSelectedParts();
    EXPECT_EQ(MechStaticData::SelectedMechId, -1);
    EXPECT_TRUE(saver.Saved.empty());
}

// Two misuses must throw: equipping before anything was selected, and equipping a body whose
// record is not a saved mech. Neither may send a save request.
TEST_F(GarageStateTest, EquipErrors) {
    EXPECT_THROW(MechStaticData::EquipSelectedParts(), std::logic_error);  // nothing selected

    // Slot makes a plain CustomInfo. Its id of 3 does not help, because equipping needs a
    // CustomMechInfo to write the slot ids into.
    auto body = Slot(MakeEntry<Body>(PartTypeFilter::BODY, PartRaceFilter::Beast, {}), 1, 3);
    MechStaticData::SelectMechGameData(nullptr, body, nullptr, nullptr, nullptr, nullptr);
    EXPECT_THROW(MechStaticData::EquipSelectedParts(), std::logic_error);  // body is not a saved mech
    EXPECT_TRUE(saver.Saved.empty());
}

}  // namespace
}  // namespace mech
