/*
 * Tests the stat rules by themselves, with no world or network: a recording host and fake buffs
 * take the place of everything the rules call. A TestMech ties one set of rules to its host and
 * buffs, and an Attacker made from it, or one with null pointers, is passed into the damage calls.
 * Tests then read the resulting stats and the calls the host recorded. Time passes only through
 * ServerUpdate, so delays are exact to one 0.02 s frame. The last tests cover the layout of the
 * synchronised state and the reading of settings from a configuration file.
 */
#include "mech/stats_rules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <locale>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/app_configuration.h"
#include "mech/player_in_game_stats.h"
#include "net/network_writer.h"
#include "net/record.h"
#include "tests/support/comma_decimal_locale.h"
#include "tests/support/temporary_config.h"

namespace mech {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Records every call the stats make outside themselves.
class RecordingHost : public StatsHost {
public:
    void SetCombatState(float seconds) override { CombatStates.push_back(seconds); }
    bool HiddenInGrass() const override { return Hidden; }
    MechBuffs* OwnBuffs() override { return Buffs; }
    void SetMovementSpeed(float speed) override { MovementSpeed = speed; }
    void DropBooster() override { ++BoostersDropped; }
    bool IsPublicMatch() const override { return PublicMatch; }
    // Follows attacker.Rules without a check, so the rules may call it only while the killer still
    // exists; an attacker from Gone has a null pointer there. Ten points move, so 500 and 400
    // become 510 and 390.
    void StealMMR(const Attacker& attacker, StatsRules& dead) override {
        ++MMRSteals;
        StatsRules& killer = *attacker.Rules;
        killer.Sync.SetNetworkCurrentMMR(static_cast<int16_t>(killer.CurrentMMR() + 10));
        dead.Sync.SetNetworkCurrentMMR(static_cast<int16_t>(dead.CurrentMMR() - 10));
    }
    uint16_t PenalizedMMR() const override { return Penalty; }
    void AddDeadPlayer(const std::string& id, const std::string& name, int32_t kills, int32_t score,
                       bool penalized) override {
        DeadPlayers.emplace_back(id, name, kills, score, penalized);
    }
    void AddLivingPlayer(const std::string& id, const std::string& name, int32_t kills, int32_t score,
                         bool penalized) override {
        LivingPlayers.emplace_back(id, name, kills, score, penalized);
    }
    bool IsHuman() const override { return Human; }
    std::string PlayerDatabaseId() const override { return DatabaseId; }
    uint32_t OwnNetId() const override { return NetId; }
    void HideOnServer() override { Hidden_ = true; }
    void DetachFromParent() override { Detached = true; }
    void RPCShowHitText(int16_t damage, bool critical, uint32_t source) override {
        HitTexts.push_back({damage, critical, source});
    }
    void RpcKillerPanel(uint32_t killer) override { KillerPanels.push_back(killer); }
    void RpcSetDeadState(const std::string& id, const std::string& name, int32_t kills, int32_t score,
                         bool penalized) override {
        DeadStateCalls.emplace_back(id, name, kills, score, penalized);
    }
    void RpcSetLivingState(const std::string& id, const std::string& name, int32_t kills, int32_t score,
                           bool penalized) override {
        LivingStateCalls.emplace_back(id, name, kills, score, penalized);
    }
    void TargetPlayerDead(uint32_t id) override { PlayerDeadTargets.push_back(id); }

    // The defaulted comparison lets ElementsAre match whole hit texts, so damage, critical mark
    // and source are checked together.
    struct HitText {
        int16_t Damage;
        bool Critical;
        uint32_t Source;
        bool operator==(const HitText&) const = default;
    };

    // An input: the answer given to HiddenInGrass. Hidden_, further down, is an output that
    // records a call to HideOnServer.
    bool Hidden = false;
    MechBuffs* Buffs = nullptr;
    bool PublicMatch = false;
    uint16_t Penalty = 16;
    bool Human = false;
    std::string DatabaseId;
    uint32_t NetId = 0;

    std::vector<float> CombatStates;
    float MovementSpeed = 0.0f;
    int BoostersDropped = 0;
    int MMRSteals = 0;
    bool Hidden_ = false;
    bool Detached = false;
    std::vector<PlayerInGameStats> DeadPlayers, LivingPlayers, DeadStateCalls, LivingStateCalls;
    std::vector<HitText> HitTexts;
    std::vector<uint32_t> KillerPanels;
    std::vector<uint32_t> PlayerDeadTargets;
};

// Counts the buffs it is given and returns preset bonuses. Which mech's buffs get a call matters:
// slow, poison and wound go to the target's, while feathers are added to, and their bonus read
// from, the attacker's.
class FakeBuffs : public MechBuffs {
public:
    int16_t GetFeatheredDamageIncrease() const override { return FeatherBonus; }
    void SetSlowDeBuff() override { ++Slows; }
    void SetPoisonDeBuff(const Attacker& attacker) override { PoisonedBy.push_back(attacker.NetId); }
    void SetFeatheredBuff() override { ++Feathers; }
    int16_t SetWoundedDeBuff() override { return WoundBonus; }

    int16_t FeatherBonus = 0;
    int16_t WoundBonus = 0;
    int Slows = 0;
    int Feathers = 0;
    std::vector<uint32_t> PoisonedBy;
};

std::shared_ptr<Shoulder> MakeShoulder(PassiveType passive, DamageType type, float percent) {
    auto shoulder = std::make_shared<Shoulder>();
    shoulder->PassiveType = passive;
    shoulder->DamageType = type;
    shoulder->Percent = percent;
    return shoulder;
}

// A shoulder without damage reduction, so rows and tests using it show the bare result of race and
// group.
std::shared_ptr<Shoulder> PlainShoulder() { return MakeShoulder(PassiveType::HP_INCREASE, DamageType::ALL, 1.0f); }

// One mech: its stats with their host and buffs.
struct TestMech {
    // The buffs are hooked up and Start is called before SetupStats. An hp of 20 gives 300 life,
    // 15 for each point, and the remaining numbers give 90 energy, 3 energy a second and a skill
    // arm that needs 100. Start gets null, so no settings are applied.
    explicit TestMech(uint32_t netId, PartRaceFilter race = PartRaceFilter::Beast, int16_t hp = 20) {
        Host.NetId = netId;
        Host.Buffs = &Buffs;
        Stats.Start(nullptr);
        Stats.SetupStats(hp, 10, 5, 10, 100, PlainShoulder());
        Stats.MechRace = race;
        Stats.SetGroup(race);
        Stats.Sync.SetNetworkName("mech" + std::to_string(netId));
    }

    // The pointers lead into this object, so the attacker must not outlive the mech. The source id
    // is the net id plus 1000, which keeps the two apart in the checks: a hit by mech 1 is shown
    // as coming from 1001.
    Attacker AsAttacker() { return Attacker{nullptr, &Stats, &Buffs, Host.NetId, Host.NetId + 1000}; }

    // The host and buffs are declared before the rules, which are built on a reference to the
    // host. Host.Buffs points at this object's own buffs, so a copied TestMech would still use
    // those of the first.
    RecordingHost Host;
    FakeBuffs Buffs;
    StatsRules Stats{Host};
};

// An attacker that has left the match: only the numbers the projectile kept.
Attacker Gone(uint32_t netId) { return Attacker{nullptr, nullptr, nullptr, netId, netId + 1000}; }

// The weapon's race and its damage group are passed separately, so a test can combine a race with
// a group other than its own.
DamageRecord Hit(int32_t power, PartRaceFilter race, int16_t group, HitEffect effect = HitEffect::NONE) {
    DamageRecord d;
    d.DamagePower = power;
    d.RaceOfPartMakingDamage = race;
    d.GroupType = group;
    d.HitEffect = effect;
    d.DamageType = DamageType::PHYSICAL;
    return d;
}

// Rows are the attacker's group and columns the defender's. Group 0 has the advantage over 1, 1
// over 2 and 2 over 0, at 1.15 one way and 0.85 the other.
TEST(StatsDamageGroups, RacesAndMultipliers) {
    using R = PartRaceFilter;
    for (R race : {R::Beast, R::Bug, R::Mech}) EXPECT_EQ(StatsRules::GetDamageGroup(race), 0);
    for (R race : {R::Plant, R::Reptile, R::Dusk}) EXPECT_EQ(StatsRules::GetDamageGroup(race), 1);
    for (R race : {R::Aquatic, R::Bird, R::Dawn}) EXPECT_EQ(StatsRules::GetDamageGroup(race), 2);

    const float byGroup[3][3] = {{1.0f, 1.15f, 0.85f}, {0.85f, 1.0f, 1.15f}, {1.15f, 0.85f, 1.0f}};
    for (int16_t a = 0; a < 3; ++a)
        for (int16_t d = 0; d < 3; ++d) EXPECT_EQ(StatsRules::RpsMultiplierByGroup(a, d), byGroup[a][d]) << a << d;
    // A group outside 0 to 2, on either side, gives the neutral 1.0 and must not index the table.
    EXPECT_EQ(StatsRules::RpsMultiplierByGroup(3, 1), 1.0f);
    EXPECT_EQ(StatsRules::RpsMultiplierByGroup(0, -1), 1.0f);

    // The lookup by race has its own numbers: Beast against Plant is 1.5 here but 1.15 by group,
    // so the two are not interchangeable. ALL is neutral, while NONE throws.
    EXPECT_EQ(StatsRules::RpsMultiplierByType(R::Beast, R::Plant), 1.5f);
    EXPECT_EQ(StatsRules::RpsMultiplierByType(R::Plant, R::Beast), 0.85f);
    EXPECT_EQ(StatsRules::RpsMultiplierByType(R::Beast, R::ALL), 1.0f);
    EXPECT_THROW(StatsRules::RpsMultiplierByType(R::NONE, R::Beast), std::out_of_range);

    TestMech mech(1, R::Plant);
    EXPECT_EQ(mech.Stats.Type, 1);
    mech.Stats.SetGroup(R::ALL);  // not a race: the group stays
    EXPECT_EQ(mech.Stats.Type, 1);
}

// Traces each setup argument to its stat: 20 * 15 = 300 life, 50 to a speed of 4.5, 7 to the
// damage increment, 10 to 90 energy at 3 a second, and 120 to the charge the skill arm needs.
// Unlike TestMech, it passes settings to Start, and their values must survive the setup that
// follows.
TEST(StatsSetup, FromLoadoutStats) {
    RecordingHost host;
    StatsRules stats(host);
    StatsSettings settings;
    settings.TimeToRecover = 4.0f;
    settings.BoosterLifeToRecover = 33;
    stats.Start(&settings);
    stats.SetupStats(20, 50, 7, 10, 120, PlainShoulder());

    EXPECT_EQ(stats.Hp, 300);
    EXPECT_EQ(stats.MaxLife(), 300);
    EXPECT_EQ(stats.Life(), 300);
    EXPECT_EQ(stats.originalLife, 300);
    EXPECT_EQ(stats.Sync.DamageToRechargeLeftArm, 120);
    EXPECT_EQ(stats.originalDamageToRechargeLeftArm, 120);
    EXPECT_EQ(stats.Energy(), 90.0f);
    EXPECT_EQ(stats.Sync.MaxEnergy, 90.0f);
    EXPECT_EQ(stats.DamageIncrement, 7.0f);
    EXPECT_FLOAT_EQ(host.MovementSpeed, 50 * 0.01f * 3 + 3);
    EXPECT_FLOAT_EQ(stats.EnergyRecoverySpeed, 3.0f);
    EXPECT_EQ(stats.timeToRecover, 4.0f);
    EXPECT_EQ(stats.BoosterLifeToRecover, 33);
}

// One hit and the damage it must do. Everything not listed is the same in each row: a living
// attacker, no critical mark and no hit effect.
struct DamageCase {
    const char* Name;
    int32_t Power;
    PartRaceFilter WeaponRace;  // the attacker's body is Beast
    int16_t WeaponGroup;
    PartRaceFilter DefenderRace;
    std::shared_ptr<Shoulder> DefenderShoulder;
    DamageType Type;
    bool Special;
    int16_t FeatherBonus;
    int16_t Expected;
};

// Shows how the factors combine. A weapon of another race than the attacker's body counts 0.8,
// then come the group factor and the shoulder: 100 * 0.8 * 1.15 = 92, and with a quarter taken
// off, 69. The feather bonus is added last, 10 * 1.15 * 0.75 + 20 = 28.625, which becomes 29;
// scaled with the rest it would have given 26.
TEST(StatsDamage, HitTable) {
    using R = PartRaceFilter;
    auto reduceAll = MakeShoulder(PassiveType::DAMAGE_REDUCTION, DamageType::ALL, 0.25f);
    auto reducePoison = MakeShoulder(PassiveType::DAMAGE_REDUCTION, DamageType::POISON, 0.25f);
    auto increase = MakeShoulder(PassiveType::DAMAGE_INCREASE, DamageType::ALL, 0.25f);
    const DamageCase cases[] = {
        {"own race, group advantage", 100, R::Beast, 0, R::Plant, PlainShoulder(), DamageType::PHYSICAL, false, 0, 115},
        {"other race", 100, R::Bird, 0, R::Plant, PlainShoulder(), DamageType::PHYSICAL, false, 0, 92},
        {"other race, reduction of all", 100, R::Bird, 0, R::Plant, reduceAll, DamageType::PHYSICAL, false, 0, 69},
        {"reduction of another type", 100, R::Beast, 0, R::Beast, reducePoison, DamageType::PHYSICAL, false, 0, 100},
        {"reduction of the hit's type", 100, R::Beast, 0, R::Beast, reducePoison, DamageType::POISON, false, 0, 75},
        {"increase shoulder reduces nothing", 100, R::Beast, 0, R::Beast, increase, DamageType::PHYSICAL, false, 0, 100},
        {"group disadvantage", 100, R::Beast, 0, R::Aquatic, PlainShoulder(), DamageType::PHYSICAL, false, 0, 85},
        {"feather bonus after the multipliers", 10, R::Beast, 0, R::Plant, reduceAll, DamageType::PHYSICAL, false, 20, 29},
        {"special hit ignores feathers", 100, R::Beast, 0, R::Beast, PlainShoulder(), DamageType::PHYSICAL, true, 20, 100},
        {"rounded up", 7, R::Bird, 0, R::Beast, PlainShoulder(), DamageType::PHYSICAL, false, 0, 6},
    };
    for (const DamageCase& c : cases) {
        TestMech attacker(1, R::Beast);
        // An hp of 100 makes 1500 life, more than any row takes, so the loss of life equals the
        // damage and is never cut short by death.
        TestMech target(2, c.DefenderRace, 100);
        // Replaced after setup, so the shoulder under test affects the hit and not the 1500 life.
        target.Stats.Shoulder = c.DefenderShoulder;
        attacker.Buffs.FeatherBonus = c.FeatherBonus;
        DamageRecord hit = Hit(c.Power, c.WeaponRace, c.WeaponGroup);
        hit.DamageType = c.Type;
        hit.IsSpecial = c.Special;
        target.Stats.Damage(hit, attacker.AsAttacker());
        EXPECT_EQ(target.Stats.toLifeDamage, c.Expected) << c.Name;
        EXPECT_EQ(target.Stats.Life(), 1500 - c.Expected) << c.Name;
    }
}

TEST(StatsDamage, HitReportsAndChargesTheShooter) {
    TestMech attacker(1);
    TestMech target(2);
    // Drops whatever setup may have recorded, so the check below sees the hit's own call.
    target.Host.CombatStates.clear();
    DamageRecord hit = Hit(40, PartRaceFilter::Beast, 0);
    hit.Critical = true;
    target.Stats.Damage(hit, attacker.AsAttacker());

    EXPECT_EQ(target.Stats.lastPlayerHitId, 1u);
    EXPECT_EQ(attacker.Stats.Sync.SkillEnergyLevel, 40);
    EXPECT_THAT(target.Host.HitTexts, ElementsAre(RecordingHost::HitText{40, true, 1001}));
    EXPECT_THAT(target.Host.CombatStates, ElementsAre(3.0f));

    // The charge stops at what the skill arm needs.
    target.Stats.Damage(Hit(90, PartRaceFilter::Beast, 0), attacker.AsAttacker());
    // The charge would be 40 + 90 = 130 but is held at the 100 given to SetupStats.
    EXPECT_EQ(attacker.Stats.Sync.SkillEnergyLevel, 100);

    hit.IsSpecial = true;
    // Brought back to 0 first, because at the cap a wrongly added charge could not be seen. A
    // special hit must leave it there.
    attacker.Stats.Sync.SetNetworkSkillEnergyLevel(0);
    target.Stats.Damage(hit, attacker.AsAttacker());
    EXPECT_EQ(attacker.Stats.Sync.SkillEnergyLevel, 0);
}

// Each block uses fresh mechs, so no effect carries over into the next.
TEST(StatsDamage, HitEffects) {
    using R = PartRaceFilter;
    {
        TestMech attacker(1), target(2);
        // With no damage the slow still lands, but the hit gives no number and does not name a
        // last attacker.
        target.Stats.Damage(Hit(0, R::Beast, 0, HitEffect::SLOW), attacker.AsAttacker());
        EXPECT_EQ(target.Buffs.Slows, 1) << "effects apply even to a hit of no damage";
        EXPECT_THAT(target.Host.HitTexts, IsEmpty());
        EXPECT_EQ(target.Stats.lastPlayerHitId, 0u);
    }
    {
        TestMech attacker(1), target(2);
        target.Stats.Damage(Hit(10, R::Beast, 0, HitEffect::POISON), attacker.AsAttacker());
        EXPECT_THAT(target.Buffs.PoisonedBy, ElementsAre(1u));
    }
    {
        TestMech attacker(1), target(2);
        target.Stats.Damage(Hit(10, R::Beast, 0, HitEffect::FEATHER), attacker.AsAttacker());
        EXPECT_EQ(attacker.Buffs.Feathers, 1);
        EXPECT_EQ(target.Buffs.Feathers, 0);
    }
    {
        TestMech attacker(1), target(2);
        // Starts below full life, since healing is capped and would not show at 300. The steal
        // returns the whole damage: 200 + 30 = 230.
        attacker.Stats.Sync.SetNetworkLife(200);
        target.Stats.Damage(Hit(30, R::Beast, 0, HitEffect::HP_STEAL), attacker.AsAttacker());
        EXPECT_EQ(attacker.Stats.Life(), 230);
    }
    {
        TestMech attacker(1), target(2);
        // The target's buffs report the extra damage of the wound, and it joins the same hit: 10 +
        // 6 = 16.
        target.Buffs.WoundBonus = 6;
        target.Stats.Damage(Hit(10, R::Beast, 0, HitEffect::WOUND), attacker.AsAttacker());
        EXPECT_EQ(target.Stats.toLifeDamage, 16);
    }
    {
        TestMech attacker(1), target(2);
        // The bleed adds 11 to the hit of 10 at this life, so 21 is taken in one go and 180
        // remains.
        target.Stats.Sync.SetNetworkLife(201);
        target.Stats.Damage(Hit(10, R::Beast, 0, HitEffect::BLEED), attacker.AsAttacker());
        EXPECT_EQ(target.Stats.toLifeDamage, 21);
        EXPECT_EQ(target.Stats.Life(), 180);
    }
}

TEST(StatsDamage, ImmuneHitOnlyRestartsTheCombatTimers) {
    TestMech attacker(1), target(2);
    // Two fields that differ only in case: timeToRecover is the configured delay, TimeToRecover
    // the countdown now running. An immune hit must still reset the countdown from 0.5 to 4.
    target.Stats.timeToRecover = 4.0f;
    target.Stats.TimeToRecover = 0.5f;
    target.Stats.IsDamageImmune = true;
    target.Host.CombatStates.clear();
    // Setup leaves change bits behind. With the mask cleared, any synchronised value touched by
    // the three calls would show up in the check below.
    target.Stats.Sync.DirtyMask = 0;

    target.Stats.Damage(Hit(100, PartRaceFilter::Beast, 0, HitEffect::SLOW), attacker.AsAttacker());
    target.Stats.DirectDamage(50);
    target.Stats.DOT({40, DamageType::POISON}, attacker.AsAttacker());

    EXPECT_EQ(target.Stats.TimeToRecover, 4.0f);
    EXPECT_THAT(target.Host.CombatStates, ElementsAre(3.0f, 3.0f));  // the tick starts no combat
    EXPECT_EQ(target.Stats.Life(), 300);
    EXPECT_EQ(target.Buffs.Slows, 0);
    EXPECT_EQ(target.Stats.Sync.DirtyMask, 0u);
    EXPECT_EQ(attacker.Stats.Sync.SkillEnergyLevel, 0);
    EXPECT_THAT(target.Host.HitTexts, IsEmpty());
}

// A tick follows other rules than a hit: it charges no skill energy, starts no combat state, and
// its number is always flagged critical. Only a shoulder of the tick's own type counts, and its
// Percent multiplies the tick, 40 * 0.25 = 10, where in HitTable a hit of 100 keeps 75.
TEST(StatsDamage, DamageOverTimeTable) {
    struct Case {
        const char* Name;
        std::shared_ptr<mech::Shoulder> DefenderShoulder;
        bool Hidden;
        int16_t Expected;
    } cases[] = {
        {"no reduction", PlainShoulder(), false, 40},
        {"poison shoulder keeps its share", MakeShoulder(PassiveType::DAMAGE_REDUCTION, DamageType::POISON, 0.25f),
         false, 10},
        {"a shoulder of all types does not count", MakeShoulder(PassiveType::DAMAGE_REDUCTION, DamageType::ALL, 0.25f),
         false, 40},
        {"hidden target shows no number", PlainShoulder(), true, 40},
    };
    for (const Case& c : cases) {
        TestMech attacker(1), target(2);
        target.Stats.Shoulder = c.DefenderShoulder;
        // Hiding in grass suppresses only the number shown; the tick still takes its 40.
        target.Host.Hidden = c.Hidden;
        target.Host.CombatStates.clear();
        target.Stats.DOT({40, DamageType::POISON}, attacker.AsAttacker());
        EXPECT_EQ(target.Stats.Life(), 300 - c.Expected) << c.Name;
        EXPECT_EQ(target.Stats.lastPlayerHitId, 1u) << c.Name;
        EXPECT_EQ(attacker.Stats.Sync.SkillEnergyLevel, 0) << c.Name;
        EXPECT_THAT(target.Host.CombatStates, IsEmpty()) << c.Name;
        if (c.Hidden)
            EXPECT_THAT(target.Host.HitTexts, IsEmpty());
        else
            EXPECT_THAT(target.Host.HitTexts, ElementsAre(RecordingHost::HitText{c.Expected, true, 1001})) << c.Name;
    }
}

// Healing stops at the maximum, so 280 + 50 gives 300. The last case adds the largest int16 to
// 299; the sum of 33066 does not fit an int16, so the cap must be worked out in a wider type.
TEST(StatsHealing, HealSkillAndBoosters) {
    struct Case {
        int16_t Life;
        int16_t Amount;
        int16_t Expected;
    } cases[] = {{300, 50, 300}, {200, 50, 250}, {280, 50, 300}, {299, 32767, 300}};
    for (const Case& c : cases) {
        TestMech mech(1);
        mech.Stats.Sync.SetNetworkLife(c.Life);
        mech.Stats.Heal(c.Amount);
        EXPECT_EQ(mech.Stats.Life(), c.Expected) << c.Life << " + " << c.Amount;
    }

    TestMech mech(1);
    mech.Stats.AddSkillEnergy(60);
    mech.Stats.AddSkillEnergy(60);
    EXPECT_EQ(mech.Stats.Sync.SkillEnergyLevel, 100);

    // The factor is static and shared by all stats, so it is set here and not taken from whatever
    // ran before.
    StatsRules::BOOSTER_BOX_FACTOR = 2;
    mech.Stats.BoosterLifeToRecover = 20;
    float recovery = mech.Stats.EnergyRecoverySpeed;
    mech.Stats.Sync.SetNetworkLife(250);
    // Two times the factor of 2 makes 4 points: 4 * 15 = 60 maximum life, 4 * 0.3 = 1.2 energy a
    // second, and 4 each on damage and critical damage. Current life rises only by
    // BoosterLifeToRecover, 250 + 20 = 270, and not along with the maximum.
    mech.Stats.UpdateBoosterPlusStats(2);
    EXPECT_EQ(mech.Stats.MaxLife(), 360);
    EXPECT_EQ(mech.Stats.Life(), 270);
    EXPECT_FLOAT_EQ(mech.Stats.EnergyRecoverySpeed, recovery + 1.2f);
    EXPECT_EQ(mech.Stats.DamageIncrement, 5.0f + 4.0f);
    EXPECT_EQ(mech.Stats.CriticalDamageBoost, 4.0f);
    EXPECT_EQ(mech.Stats.GetCriticalDamageBoost(true), 4.0f);
    EXPECT_EQ(mech.Stats.GetCriticalDamageBoost(false), 0.0f);
}

// Steps server frames of 0.02 s for the given seconds and returns the times
// (from the start of the run) at which the life rose, with the life reached.
std::vector<std::pair<double, int16_t>> Heals(StatsRules& stats, double seconds) {
    std::vector<std::pair<double, int16_t>> heals;
    double time = 0.0;
    // Adding 0.5 rounds to the nearest frame count. A bare cast could drop a frame when the
    // division lands just under a whole number.
    for (int frame = 0; frame < static_cast<int>(seconds / 0.02 + 0.5); ++frame) {
        int16_t before = stats.Life();
        stats.ServerUpdate(0.02f);
        time += 0.02;
        if (stats.Life() > before) heals.emplace_back(time, stats.Life());
    }
    return heals;
}

// The heal times as gaps: the first from the start, then each from the one
// before. A delay runs out in the frame that crosses it, so each gap may be
// one frame longer than asked.
MATCHER_P(GapsAbout, seconds, "") {
    // Checked before the loop, which indexes both sequences by the same position.
    if (arg.size() != seconds.size()) return false;
    double previous = 0.0;
    for (size_t i = 0; i < arg.size(); ++i) {
        double gap = arg[i].first - previous;
        // The upper bound is one frame of 0.02 s plus a little for rounding, and the lower bound
        // allows for rounding alone, so a heal that comes a frame early fails.
        if (gap < seconds[i] - 1e-6 || gap > seconds[i] + 0.021) return false;
        previous = arg[i].first;
    }
    return true;
}

// Drops the times, so that amounts and timing can be checked apart and a failure tells which of
// the two is wrong.
std::vector<int16_t> Lives(const std::vector<std::pair<double, int16_t>>& heals) {
    std::vector<int16_t> lives;
    for (const auto& heal : heals) lives.push_back(heal.second);
    return lives;
}

TEST(StatsRegeneration, FirstTickAfterTheDelayThenTwiceAsOften) {
    TestMech attacker(1), mech(2);
    mech.Stats.timeToRecover = 4.0f;
    mech.Stats.LifePercentToRecover = 0.05f;
    mech.Stats.Damage(Hit(40, PartRaceFilter::Beast, 0), attacker.AsAttacker());
    ASSERT_EQ(mech.Stats.Life(), 260);

    // 15 at 4 s, then every 2 s; the last is capped at full life.
    auto heals = Heals(mech.Stats, 12.0);
    // Each tick is 0.05 of 300, which is 15. The third would reach 305 and stops at 300, and
    // nothing is recorded after that because life no longer rises.
    EXPECT_THAT(Lives(heals), ElementsAre(275, 290, 300));
    EXPECT_THAT(heals, GapsAbout(std::vector<double>{4.0, 2.0, 2.0}));

    // A new hit starts the full delay over, also in the middle of healing.
    mech.Stats.Damage(Hit(40, PartRaceFilter::Beast, 0), attacker.AsAttacker());
    // Five seconds leave room for the tick at 4 s but not for the one at 6 s, so a single heal
    // proves that the long delay applies again.
    heals = Heals(mech.Stats, 5.0);
    EXPECT_THAT(Lives(heals), ElementsAre(275));
    EXPECT_THAT(heals, GapsAbout(std::vector<double>{4.0}));
}

TEST(StatsRegeneration, EnergyGrowsUntilPastTheMaximum) {
    TestMech mech(1);  // morale 10: 3 energy a second
    mech.Stats.Sync.SetNetworkEnergy(80.0f);
    // 200 frames would add 12 energy at 0.06 a frame, reaching 92. Growth stops in the first frame
    // that passes 90, so the overshoot is at most one frame's worth, which the bound of 90.07
    // allows for.
    for (int frame = 0; frame < 200; ++frame) mech.Stats.ServerUpdate(0.02f);
    EXPECT_GT(mech.Stats.Energy(), 90.0f);
    EXPECT_LT(mech.Stats.Energy(), 90.07f);

    mech.Stats.Sync.SetNetworkEnergy(10.0f);
    // One second of regeneration would make 13 here, so an unchanged 10 shows that the update
    // stops at the dead flag.
    mech.Stats.Sync.SetNetworkIsDead(true);
    mech.Stats.ServerUpdate(1.0f);
    EXPECT_EQ(mech.Stats.Energy(), 10.0f) << "a dead mech does nothing per frame";
}

// The kill is credited and boosters are dropped in both cases. MMR moves only in a public match,
// and only a human victim gets the personal death message and a database id in its record; a bot
// is recorded as "-1".
TEST(StatsDeath, KillByAMech) {
    struct Case {
        const char* Name;
        bool Human;
        bool Public;
    } cases[] = {{"bot in a private match", false, false}, {"human in a public match", true, true}};
    for (const Case& c : cases) {
        TestMech killer(1), victim(2);
        victim.Host.Human = c.Human;
        victim.Host.DatabaseId = "user-7";
        victim.Host.PublicMatch = c.Public;
        killer.Stats.Sync.SetNetworkCurrentMMR(500);
        victim.Stats.Sync.SetNetworkCurrentMMR(400);
        victim.Stats.Sync.SetNetworkCurrentKillerCount(2);

        victim.Stats.Damage(Hit(400, PartRaceFilter::Beast, 0), killer.AsAttacker());

        EXPECT_EQ(victim.Stats.Life(), 0) << c.Name;
        EXPECT_TRUE(victim.Stats.IsDead()) << c.Name;
        EXPECT_EQ(killer.Stats.CurrentKillerCount(), 1) << c.Name;
        EXPECT_EQ(victim.Host.MMRSteals, c.Public ? 1 : 0) << c.Name;
        EXPECT_EQ(killer.Stats.CurrentMMR(), c.Public ? 510 : 500) << c.Name;
        EXPECT_EQ(victim.Host.BoostersDropped, 1) << c.Name;
        EXPECT_TRUE(victim.Host.Hidden_) << c.Name;
        EXPECT_THAT(victim.Host.KillerPanels, ElementsAre(1u)) << c.Name;
        if (c.Human)
            EXPECT_THAT(victim.Host.PlayerDeadTargets, ElementsAre(1u)) << c.Name;
        else
            EXPECT_THAT(victim.Host.PlayerDeadTargets, IsEmpty()) << c.Name;
        // The record is taken after the steal, so the public case holds 390 and not 400. The 2 is
        // the victim's own kill count, untouched by its death.
        PlayerInGameStats record(c.Human ? "user-7" : "-1", "mech2", 2, c.Public ? 390 : 400, false);
        EXPECT_THAT(victim.Host.DeadPlayers, ElementsAre(record)) << c.Name;
        EXPECT_THAT(victim.Host.DeadStateCalls, ElementsAre(record)) << c.Name;

        // Nothing more is recorded for a mech already dead.
        victim.Stats.Damage(Hit(400, PartRaceFilter::Beast, 0), killer.AsAttacker());
        // A second record or a second credited kill would distort the result of the match, so
        // damage to a dead mech must change neither.
        EXPECT_EQ(victim.Host.DeadPlayers.size(), 1u) << c.Name;
        EXPECT_EQ(killer.Stats.CurrentKillerCount(), 1) << c.Name;
    }
}

TEST(StatsDeath, KillerGoneBeforeTheKill) {
    TestMech victim(2);
    victim.Host.PublicMatch = true;
    victim.Host.Human = true;
    victim.Host.DatabaseId = "user-2";
    victim.Stats.Sync.SetNetworkCurrentMMR(400);

    // Feathers would go to the attacker's buffs and the race factor would need the attacker's
    // body, and both are gone. The effect is passed over, and the hit keeps its full 400 where a
    // living Beast with a Bird weapon would do 320.
    DamageRecord hit = Hit(400, PartRaceFilter::Bird, 0, HitEffect::FEATHER);
    victim.Stats.Damage(hit, Gone(1));

    EXPECT_TRUE(victim.Stats.IsDead());
    EXPECT_EQ(victim.Host.MMRSteals, 0);
    EXPECT_EQ(victim.Stats.CurrentMMR(), 400) << "a kill is no penalty";
    EXPECT_THAT(victim.Host.HitTexts, ElementsAre(RecordingHost::HitText{400, false, 1001}));
    // The net id is kept in the Attacker by value, so the victim can still be told who killed it
    // even though there is no one to credit.
    EXPECT_THAT(victim.Host.KillerPanels, ElementsAre(1u));
    EXPECT_THAT(victim.Host.PlayerDeadTargets, ElementsAre(1u));
    EXPECT_THAT(victim.Host.DeadPlayers, ElementsAre(PlayerInGameStats("user-2", "mech2", 0, 400, false)));

    // A tick whose attacker has gone kills the same way.
    TestMech poisoned(3);
    poisoned.Stats.Sync.SetNetworkLife(5);
    poisoned.Stats.DOT({40, DamageType::POISON}, Gone(1));
    EXPECT_TRUE(poisoned.Stats.IsDead());
    EXPECT_THAT(poisoned.Host.DeadPlayers, ElementsAre(PlayerInGameStats("-1", "mech3", 0, 0, false)));
}

// Without a killer the victim pays a penalty instead of losing MMR to someone, and its record is
// marked as penalized.
TEST(StatsDeath, KillByTheMapZone) {
    TestMech mech(5);
    mech.Host.PublicMatch = true;
    mech.Host.Human = true;
    mech.Host.DatabaseId = "user-5";
    mech.Host.Penalty = 16;
    // Turns healing off, so the frames stepped below do not lift the life of 150 before the second
    // zone hit.
    mech.Stats.LifePercentToRecover = 0.0f;
    mech.Stats.Sync.SetNetworkCurrentMMR(10);

    mech.Stats.MapZoneDamage(0.5f);  // 150 of 300
    EXPECT_EQ(mech.Stats.Life(), 150);
    mech.Stats.MapZoneDamage(0.5f);  // within the pause: nothing
    EXPECT_EQ(mech.Stats.Life(), 150);
    // 76 frames are 1.52 s, enough to outlast the pause. The next call takes half of the maximum
    // again, 150, which kills; half of the current life would have left 75.
    for (int frame = 0; frame < 76; ++frame) mech.Stats.ServerUpdate(0.02f);
    mech.Stats.MapZoneDamage(0.5f);

    EXPECT_TRUE(mech.Stats.IsDead());
    // The score may go below zero: 10 - 16 = -6. The penalty is unsigned and the score signed, so
    // the subtraction must not wrap.
    EXPECT_EQ(mech.Stats.CurrentMMR(), -6);
    // The death message carries the mech's own id, 5, as there is no killer, and no killer panel
    // is shown.
    EXPECT_THAT(mech.Host.PlayerDeadTargets, ElementsAre(5u));
    EXPECT_THAT(mech.Host.KillerPanels, IsEmpty());
    EXPECT_THAT(mech.Host.DeadPlayers, ElementsAre(PlayerInGameStats("user-5", "mech5", 0, -6, true)));

    // In a private match no MMR is taken, yet the record is still marked as penalized, because the
    // mark tells how the mech died.
    TestMech privateMatch(6);
    privateMatch.Stats.DirectDamage(1000);
    EXPECT_EQ(privateMatch.Stats.CurrentMMR(), 0);
    EXPECT_THAT(privateMatch.Host.DeadPlayers, ElementsAre(PlayerInGameStats("-1", "mech6", 0, 0, true)));
}

// The flag handed to SetLivingState ends up as the penalized mark of the record. A human is also
// detached from its parent, while a bot stays attached and is recorded as "-1".
TEST(StatsDeath, SurvivorRecords) {
    TestMech human(1), bot(2);
    human.Host.Human = true;
    human.Host.DatabaseId = "user-1";
    human.Stats.Sync.SetNetworkCurrentKillerCount(3);
    human.Stats.Sync.SetNetworkCurrentMMR(520);
    human.Stats.SetLivingState(false);
    bot.Stats.SetLivingState(true);

    EXPECT_TRUE(human.Host.Detached);
    EXPECT_FALSE(bot.Host.Detached);
    EXPECT_THAT(human.Host.LivingPlayers, ElementsAre(PlayerInGameStats("user-1", "mech1", 3, 520, false)));
    EXPECT_THAT(human.Host.LivingStateCalls, ElementsAre(PlayerInGameStats("user-1", "mech1", 3, 520, false)));
    EXPECT_THAT(bot.Host.LivingPlayers, ElementsAre(PlayerInGameStats("-1", "mech2", 0, 0, true)));
}

// The position in this list is both the order on the wire and the number of the change bit.
// Moving, inserting or removing a variable therefore shifts the meaning of every later bit, and
// both ends must agree on it.
TEST(StatsSync, VariablesInOrderAndChangeBits) {
    std::vector<net::FieldLayout> expected = {
        {"PlayerTeam", "int16"},         {"Name", "string"},        {"CurrentPlayerNumber", "uint16"},
        {"CurrentKillerCount", "uint16"}, {"PlayerNetId", "uint32"}, {"VorpelInfo", "VorpelInfo"},
        {"IsDead", "bool"},              {"Life", "int16"},         {"MaxLife", "int16"},
        {"CurrentMMR", "int16"},         {"Energy", "float"},       {"MaxEnergy", "float"},
        {"SkillEnergyLevel", "int16"},   {"DamageToRechargeLeftArm", "int16"},
    };
    EXPECT_EQ(net::RecordLayout<StatsSyncState>(), expected);

    StatsSyncState state;
    // A setter compares before it marks, and life starts at 0, so writing 0 again sends nothing.
    state.SetNetworkLife(0);  // unchanged: no bit
    EXPECT_EQ(state.DirtyMask, 0u);
    state.SetNetworkLife(300);
    state.SetNetworkCurrentMMR(-6);
    // Life is the eighth variable, bit 7 or 0x80, and CurrentMMR the tenth, bit 9 or 0x200.
    EXPECT_EQ(state.DirtyMask, 0x80u | 0x200u);

    net::NetworkWriter writer;
    // Writes the mask first and then just the marked variables in list order, which is why 300
    // comes before -6 in the expected bytes.
    WriteSyncChanges(writer, state, state.DirtyMask);
    net::NetworkWriter expectedBytes;
    expectedBytes.WriteVarUInt(0x280);
    expectedBytes.WriteInt16(300);
    expectedBytes.WriteInt16(-6);
    EXPECT_TRUE(std::ranges::equal(writer.Data(), expectedBytes.Data()));
}

using testsupport::CommaDecimalLocale;

class StatsSettingsTest : public ::testing::Test {
protected:
    config::AppConfiguration& Read(const std::string& content) { return file.Read(content); }
    testsupport::TemporaryConfig file;
};

TEST_F(StatsSettingsTest, ReadsTheKeysWhateverTheLocale) {
    // Stays in scope during the read. Parsing that followed the locale would expect a comma and
    // could stop at the point in 2.5, reading 2.
    CommaDecimalLocale comma;
    StatsSettings settings;
    auto errors =
        settings.ReadFrom(Read("boosterLifeToRecover=25\ntimeToRecover=2.5\nboosterBoxFactor=3\n"));

    EXPECT_THAT(errors, IsEmpty());
    EXPECT_EQ(settings.BoosterLifeToRecover, 25);
    EXPECT_EQ(settings.TimeToRecover, 2.5f);
    EXPECT_EQ(settings.BoosterBoxFactor, 3);
}

// One failing key must not stop the others: the box factor is still read as 4. A key that is
// absent is reported just like one that is no number, and both keep their defaults, 20 and 1.5.
TEST_F(StatsSettingsTest, AKeyThatCannotBeReadKeepsItsValue) {
    StatsSettings settings;
    auto errors = settings.ReadFrom(Read("timeToRecover=fast\nboosterBoxFactor=4\n"));
    EXPECT_EQ(settings.BoosterLifeToRecover, 20);
    EXPECT_EQ(settings.TimeToRecover, 1.5f);
    EXPECT_EQ(settings.BoosterBoxFactor, 4);
    ASSERT_EQ(errors.size(), 2u);
    // Errors come in the order the settings are read, not the order of the lines in the file.
    EXPECT_THAT(errors[0], HasSubstr("boosterLifeToRecover"));
    EXPECT_THAT(errors[1], HasSubstr("timeToRecover"));
}

// All three numbers parse but are negative, so each is turned down on its range and its default
// stays.
TEST_F(StatsSettingsTest, AValueOutsideTheTemplatesRangeKeepsTheTemplateValue) {
    StatsSettings settings;
    auto errors = settings.ReadFrom(Read("boosterLifeToRecover=-5\ntimeToRecover=-1\nboosterBoxFactor=-2\n"));
    EXPECT_EQ(settings.BoosterLifeToRecover, 20);
    EXPECT_EQ(settings.TimeToRecover, 1.5f);
    EXPECT_EQ(settings.BoosterBoxFactor, 2);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_THAT(errors[1], HasSubstr("\"timeToRecover\" must lie in"));
    // The message gives the key and the range but must not repeat the rejected value. Not has no
    // using declaration here; it is found through the namespace of its matcher argument.
    EXPECT_THAT(errors[1], Not(HasSubstr("-1")));
}

}  // namespace
}  // namespace mech
