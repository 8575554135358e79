/*
 * Checks the buff rules in BuffsState on their own, with no world, server or components. A
 * FakeCarrier answers for the mech and a ManualClock is moved by hand, and the state learns the
 * time from the Update calls and from the moment passed to each feather, slow or wound. Poisons
 * work differently: the state asks the carrier to create one, then keeps a link through which it
 * raises the power, resets the ticks and asks whether the poison still runs. The remaining tests
 * cover the order and dirty bits of the synced record and how BuffSettings reads the
 * configuration.
 */
#include "arena/buffs_state.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <locale>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "config/app_configuration.h"
#include "mech/mech_catalogue.h"
#include "mech/stats_rules.h"
#include "net/network_writer.h"
#include "tests/support/comma_decimal_locale.h"
#include "tests/support/temporary_config.h"

namespace arena {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A poison ticker as the damage-over-time object would run it.
struct FakeDamageOverTime {
    int32_t DamagePower = 0;
    int16_t Ticks = 0;
    uint32_t AttackerNetId = 0;
    // A test clears this to end a poison without any call to CheckEndOfDamageOverTime.
    bool Alive = true;
};

// Shares the fake poison with the carrier's list, so a test can still inspect it after BuffsState
// has dropped the link.
class FakeLink : public DamageOverTimeLink {
public:
    explicit FakeLink(std::shared_ptr<FakeDamageOverTime> dot) : _dot(std::move(dot)) {}
    bool Alive() const override { return _dot->Alive; }
    // Identity is the poison, not the link, which lets a test end it with the pointer from the
    // carrier's list.
    const void* Object() const override { return _dot.get(); }
    int32_t GetDamagePower() const override { return _dot->DamagePower; }
    void SetDamagePower(int32_t power) override { _dot->DamagePower = power; }
    void SetNumberOfTicks(int16_t ticks) override { _dot->Ticks = ticks; }

private:
    std::shared_ptr<FakeDamageOverTime> _dot;
};

class FakeCarrier : public BuffsHost {
public:
    bool CarrierActive() const override { return Active; }
    float GetSpeed() const override { return Speed; }
    void SetSpeed(float speed) override { Speed = speed; }
    // Records each poison created, so the size of Poisons tells a new poison from a refreshed one.
    // The expected interval is the fixture's PoisonInterval, so tests using this carrier must keep
    // it at 1.
    std::unique_ptr<DamageOverTimeLink> CreateDamageOverTime(float damage, mech::DamageType type, float interval,
                                                             int16_t ticks, const mech::Attacker& attacker) override {
        EXPECT_EQ(type, mech::DamageType::POISON);
        EXPECT_EQ(interval, 1.0f);
        auto dot = std::make_shared<FakeDamageOverTime>();
        // A fractional damage is rounded up, so it never loses power on the way to a whole number.
        dot->DamagePower = static_cast<int32_t>(std::ceil(damage));
        dot->Ticks = ticks;
        dot->AttackerNetId = attacker.NetId;
        Poisons.push_back(dot);
        return std::make_unique<FakeLink>(dot);
    }

    bool Active = true;
    float Speed = 6.0f;
    std::vector<std::shared_ptr<FakeDamageOverTime>> Poisons;
};

// Fixes the amounts and durations so that the sums do not depend on the shipped configuration. The
// stack caps are left at their starting value, which is 10 for feathers, wounds and poisons alike.
class BuffsTest : public ::testing::Test {
protected:
    BuffsTest() {
        buffs.Settings.FeatherDamage = 4;
        buffs.Settings.FeatherDuration = 5.0f;
        buffs.Settings.SlowPercent = 0.5f;
        buffs.Settings.SlowDuration = 2.0f;
        buffs.Settings.WoundDamage = 3;
        buffs.Settings.WoundDuration = 4.0f;
        buffs.Settings.PoisonDamage = 10;
        buffs.Settings.PoisonTicks = 5;
        buffs.Settings.PoisonInterval = 1.0f;
    }

    // Moves on from the present time, whereas At goes to an absolute one. Both hand the new time
    // to Update, because moving the clock alone tells the state nothing.
    void Advance(double seconds) {
        clock.Advance(seconds);
        buffs.Update(clock.Now());
    }
    void At(double seconds) {
        clock.Set(seconds);
        buffs.Update(clock.Now());
    }

    engine::ManualClock clock;
    FakeCarrier carrier;
    // Refers to the carrier, which is therefore declared first.
    BuffsState buffs{carrier};
};

// Eleven gains fall at 0, 0.25 and so on up to 2.5 s. The eleventh adds no stack beyond the cap of
// 10 but still renews the time. Had it not, the stacks would run out 5 s after the tenth gain at
// 2.25 s, and the check at 7.25 s would find none.
TEST_F(BuffsTest, FeathersStackToTheCapAndGoTogetherAfterTheLastGain) {
    for (int gain = 0; gain < 11; ++gain) {
        At(gain * 0.25);
        buffs.SetFeatheredBuff(clock.Now());
    }
    EXPECT_EQ(buffs.Sync._featherCount, 10);
    EXPECT_TRUE(buffs.Feathered);
    EXPECT_EQ(buffs.GetFeatheredDamageIncrease(), 40);

    // The last gain was at 2.5 s: the stacks live 5 s from it.
    At(7.25);
    EXPECT_EQ(buffs.Sync._featherCount, 10);
    // The end is inclusive: at exactly 2.5 + 5 s the stacks are gone, all at once rather than one
    // by one.
    At(7.5);
    EXPECT_EQ(buffs.Sync._featherCount, 0);
    EXPECT_FALSE(buffs.Feathered);
    EXPECT_EQ(buffs.GetFeatheredDamageIncrease(), 0);
}

TEST_F(BuffsTest, ASecondSlowExtendsTheFirstAndRestoresTheSpeedBeforeIt) {
    buffs.SetSlowDeBuff(clock.Now());
    EXPECT_TRUE(buffs.Sync.Slowed);
    EXPECT_EQ(carrier.Speed, 3.0f);

    At(1.5);
    // The second slow must not take the present 3 as the speed to restore, or the mech would stay
    // slow for good. It only moves the end to 1.5 + 2 = 3.5 s.
    buffs.SetSlowDeBuff(clock.Now());
    EXPECT_EQ(carrier.Speed, 3.0f) << "never slower than one slow";

    At(3.25);  // past the first slow's end, within the second's
    EXPECT_TRUE(buffs.Sync.Slowed);
    At(3.5);
    EXPECT_FALSE(buffs.Sync.Slowed);
    EXPECT_EQ(carrier.Speed, 6.0f);
}

// Each call returns the whole extra damage for its hit, stacks times 3, with the new wound counted
// in. Every wound also renews the duration, so the last one, at 2 s, keeps them all open until 6
// s.
TEST_F(BuffsTest, WoundsAddTheirStacksToTheWoundingHit) {
    EXPECT_EQ(buffs.SetWoundedDeBuff(clock.Now()), 3);
    Advance(1.0);
    EXPECT_EQ(buffs.SetWoundedDeBuff(clock.Now()), 6);
    Advance(1.0);
    EXPECT_EQ(buffs.SetWoundedDeBuff(clock.Now()), 9);
    EXPECT_TRUE(buffs.Sync.Wounded);

    Advance(4.0);
    EXPECT_FALSE(buffs.Sync.Wounded);
    EXPECT_EQ(buffs.SetWoundedDeBuff(clock.Now()), 3) << "healed wounds start over";

    // One wound is already open, so these twelve would make 13 without the cap.
    for (int wound = 0; wound < 12; ++wound) buffs.SetWoundedDeBuff(clock.Now());
    EXPECT_EQ(buffs._woundCount, 10);
}

// The 0 returned for the wound means that the hit gets no extra damage. Poison does not ask
// whether the carrier is active, so it is created and flagged as usual.
TEST_F(BuffsTest, AnInactiveCarrierTakesNoFeatherSlowOrWoundButStillPoison) {
    carrier.Active = false;
    buffs.SetFeatheredBuff(clock.Now());
    buffs.SetSlowDeBuff(clock.Now());
    EXPECT_EQ(buffs.SetWoundedDeBuff(clock.Now()), 0);
    buffs.SetPoisonDeBuff(mech::Attacker{nullptr, nullptr, nullptr, 7, 7});

    EXPECT_EQ(buffs.Sync._featherCount, 0);
    EXPECT_FALSE(buffs.Sync.Slowed);
    EXPECT_FALSE(buffs.Sync.Wounded);
    EXPECT_EQ(carrier.Speed, 6.0f);
    EXPECT_TRUE(buffs.Sync.Poison);
    EXPECT_EQ(carrier.Poisons.size(), 1u);
}

// Exists so that a StatsRules can be built to carry an attacker's shoulder. Nothing in these tests
// needs an answer from it, hence the empty bodies and the null OwnBuffs.
class NullHost : public mech::StatsHost {
public:
    void SetCombatState(float) override {}
    bool HiddenInGrass() const override { return false; }
    mech::MechBuffs* OwnBuffs() override { return nullptr; }
    void SetMovementSpeed(float) override {}
    void DropBooster() override {}
    bool IsPublicMatch() const override { return false; }
    void StealMMR(const mech::Attacker&, mech::StatsRules&) override {}
    uint16_t PenalizedMMR() const override { return 0; }
    void AddDeadPlayer(const std::string&, const std::string&, int32_t, int32_t, bool) override {}
    void AddLivingPlayer(const std::string&, const std::string&, int32_t, int32_t, bool) override {}
    bool IsHuman() const override { return false; }
    std::string PlayerDatabaseId() const override { return {}; }
    uint32_t OwnNetId() const override { return 0; }
    void HideOnServer() override {}
    void DetachFromParent() override {}
    void RPCShowHitText(int16_t, bool, uint32_t) override {}
    void RpcKillerPanel(uint32_t) override {}
    void RpcSetDeadState(const std::string&, const std::string&, int32_t, int32_t, bool) override {}
    void RpcSetLivingState(const std::string&, const std::string&, int32_t, int32_t, bool) override {}
    void TargetPlayerDead(uint32_t) override {}
};

TEST_F(BuffsTest, OnePoisonPerAttackerRefreshedAndCapped) {
    // The null pointers leave the attacker without stats, so no shoulder changes the stacks. The
    // ids alone tell the two attackers apart.
    mech::Attacker first{nullptr, nullptr, nullptr, 1, 1};
    mech::Attacker second{nullptr, nullptr, nullptr, 2, 2};
    for (int poisoning = 0; poisoning < 15; ++poisoning) {
        buffs.SetPoisonDeBuff(first);
        // Set below the full 5 so that the refresh can be seen. Index 0 stays right because the
        // same attacker never gets a second entry while the first poison runs.
        carrier.Poisons[0]->Ticks = 1;  // it has been ticking
    }
    // The power reached its cap of 10 * 10 = 100 at the tenth poisoning, yet this sixteenth one
    // still puts the ticks back to 5.
    buffs.SetPoisonDeBuff(first);
    buffs.SetPoisonDeBuff(second);

    ASSERT_EQ(carrier.Poisons.size(), 2u);
    EXPECT_EQ(carrier.Poisons[0]->DamagePower, 100) << "ten stacks of 10 at most";
    EXPECT_EQ(carrier.Poisons[0]->Ticks, 5);
    EXPECT_EQ(carrier.Poisons[1]->DamagePower, 10);
    EXPECT_EQ(carrier.Poisons[1]->AttackerNetId, 2u);

    // The flag stays while any poison runs.
    buffs.CheckEndOfDamageOverTime(carrier.Poisons[0].get(), mech::DamageType::POISON);
    EXPECT_TRUE(buffs.Sync.Poison);
    buffs.CheckEndOfDamageOverTime(carrier.Poisons[1].get(), mech::DamageType::POISON);
    EXPECT_FALSE(buffs.Sync.Poison);
    EXPECT_EQ(buffs.ActiveDamagesOverTimeCount(), 0u);
}

// Percent is a factor on the poison damage, not an addition to it: 1.25 turns a stack of 10 into
// 12.5.
std::shared_ptr<mech::Shoulder> PoisonShoulder(float percent) {
    auto shoulder = std::make_shared<mech::Shoulder>();
    shoulder->PassiveType = mech::PassiveType::DAMAGE_INCREASE;
    shoulder->DamageType = mech::DamageType::POISON;
    shoulder->Percent = percent;
    return shoulder;
}

TEST_F(BuffsTest, PoisonShoulderOfTheAttackerRaisesEachStack) {
    NullHost host;
    mech::StatsRules attackerStats(host);
    attackerStats.Shoulder = PoisonShoulder(1.25f);
    mech::Attacker attacker{nullptr, &attackerStats, nullptr, 3, 3};

    buffs.SetPoisonDeBuff(attacker);
    buffs.SetPoisonDeBuff(attacker);
    // The first poisoning starts at the plain 10, and the shoulder counts from the second one on.
    EXPECT_EQ(carrier.Poisons[0]->DamagePower, 10 + 13);  // ceiling of 12.5
    for (int poisoning = 0; poisoning < 20; ++poisoning) buffs.SetPoisonDeBuff(attacker);
    // The cap is ten raised stacks, 10 * 13 = 130. The sum runs 10, 23, 36 up to 127 and would
    // next be 140, so it is held at 130.
    EXPECT_EQ(carrier.Poisons[0]->DamagePower, 130);
}

TEST_F(BuffsTest, TheStackCapNeverTakesPowerFromAPoison) {
    NullHost host;
    mech::StatsRules attackerStats(host);
    attackerStats.Shoulder = PoisonShoulder(0.5f);  // stacks of 5 capped at 5, below the poison's 10
    buffs.Settings.MaxPoisonStacks = 1;
    mech::Attacker attacker{nullptr, &attackerStats, nullptr, 3, 3};
    buffs.SetPoisonDeBuff(attacker);
    buffs.SetPoisonDeBuff(attacker);
    // The second poisoning has a cap of 1 * 5 = 5. Simply limiting the sum to it would cut the
    // running poison from 10 to 5, so the power it already has is the floor.
    EXPECT_EQ(carrier.Poisons[0]->DamagePower, 10);
}

// Our content against the rule: every shoulder that raises poison must raise
// it under the stacking too, where its Percent is a factor on each stack.
TEST_F(BuffsTest, ShippedPoisonShouldersMakeEveryStackStronger) {
    mech::MechCatalogueRef catalogue = mech::MechCatalogue::LoadFromAssets(CLANQOR_ASSETS_DIR);
    // Counts the shoulders compared, since the loops would pass without checking anything if the
    // catalogue had no match.
    size_t checked = 0;
    for (const auto& group : catalogue->ShouldersDb.ShouldersByRace)
        for (const auto& shoulder : group.Shoulder) {
            // A shoulder for all damage types raises poison as well, so it has to meet the same
            // rule.
            bool poisons = shoulder->DamageType == mech::DamageType::POISON || shoulder->DamageType == mech::DamageType::ALL;
            if (shoulder->PassiveType != mech::PassiveType::DAMAGE_INCREASE || !poisons) continue;
            SCOPED_TRACE(shoulder->Name);
            ++checked;
            NullHost host;
            mech::StatsRules withShoulder(host), without(host);
            withShoulder.Shoulder = shoulder;
            // Each side has its own carrier and state, so the two poisons grow apart with the
            // shoulder as the only difference.
            FakeCarrier carrierA, carrierB;
            BuffsState a(carrierA), b(carrierB);
            a.Settings = b.Settings = buffs.Settings;
            // Twelve rounds go past the cap of 10, so the shoulder is compared both while the
            // stacks grow and once they are capped.
            for (int poisoning = 0; poisoning < 12; ++poisoning) {
                a.SetPoisonDeBuff(mech::Attacker{nullptr, &withShoulder, nullptr, 3, 3});
                b.SetPoisonDeBuff(mech::Attacker{nullptr, &without, nullptr, 3, 3});
                // Both poisons start at the same plain power, so the shoulder can show only from
                // the second round. A Percent of 1.25 then gives 23 against 20, while 0.25,
                // written as if it were an addition, would give 13 and fail.
                if (poisoning > 0) {
                    EXPECT_GT(carrierA.Poisons[0]->DamagePower, carrierB.Poisons[0]->DamagePower);
                }
            }
        }
    EXPECT_GT(checked, 0u);
}

// The link is still held when the attacker strikes again, but its poison is no longer alive.
// Raising it would put the stack on something that has stopped, so a new poison starts at 10 and
// the old link no longer counts.
TEST_F(BuffsTest, APoisonThatEndedQuietlyIsNotRefreshed) {
    mech::Attacker attacker{nullptr, nullptr, nullptr, 1, 1};
    buffs.SetPoisonDeBuff(attacker);
    carrier.Poisons[0]->Alive = false;
    buffs.SetPoisonDeBuff(attacker);
    ASSERT_EQ(carrier.Poisons.size(), 2u);
    EXPECT_EQ(carrier.Poisons[1]->DamagePower, 10);
    EXPECT_EQ(buffs.ActiveDamagesOverTimeCount(), 1u);
}

// The order of the fields fixes both the bytes on the wire and the dirty bits, so moving or
// inserting one changes what clients read.
TEST(BuffsSync, FlagsAsBytesThenTheCount) {
    EXPECT_THAT(net::RecordLayout<BuffsSyncState>(),
                ElementsAre(net::FieldLayout{"Slowed", "bool"}, net::FieldLayout{"Poison", "bool"},
                            net::FieldLayout{"Disarmed", "bool"}, net::FieldLayout{"Wounded", "bool"},
                            net::FieldLayout{"_featherCount", "int16"}));
    BuffsSyncState state;
    state.SetNetworkPoison(true);
    state.SetNetwork_featherCount(3);
    // Slowed is already false, so this marks nothing dirty. Only Poison, the second field with bit
    // 2, and _featherCount, the fifth with bit 16, are set.
    state.SetNetworkSlowed(false);
    EXPECT_EQ(state.DirtyMask, 2u | 16u);

    net::NetworkWriter full;
    mech::WriteSyncFull(full, state);
    net::NetworkWriter expected;
    // A full write holds every field in order whatever the dirty mask says, so the unchanged flags
    // appear too.
    for (bool flag : {false, true, false, false}) expected.WriteBool(flag);
    expected.WriteInt16(3);
    EXPECT_TRUE(std::ranges::equal(full.Data(), expected.Data()));
}

using testsupport::CommaDecimalLocale;

// With a decimal comma, a number parser that follows the locale would stop at the point and read
// 0.5 as 0. The file must give the same values under any locale.
TEST(BuffSettingsTest, ShippedConfigurationWithADecimalCommaLocale) {
    BuffSettings settings;
    std::vector<std::string> errors;
    {
        // Must be in force while the file is read and the values are parsed, so both happen inside
        // this block.
        CommaDecimalLocale comma;
        config::AppConfiguration config(std::filesystem::path(CLANQOR_ASSETS_DIR) / "config");
        config.ReadPropertyFile();
        errors = settings.ReadFrom(config);
    }

    EXPECT_THAT(errors, IsEmpty());
    EXPECT_EQ(settings.SlowPercent, 0.5f);
    EXPECT_EQ(settings.SlowDuration, 2.0f);
    EXPECT_EQ(settings.PoisonDamage, 5);
    EXPECT_EQ(settings.PoisonTicks, 5);
    EXPECT_EQ(settings.PoisonInterval, 1.0f);
    // The caps of 3 differ from the 10 that BuffSettings starts with, so they show that the file
    // was really read.
    EXPECT_EQ(settings.MaxPoisonStacks, 3);
    EXPECT_EQ(settings.FeatherDamage, 10);
    EXPECT_EQ(settings.MaxFeatherStacks, 3);
    EXPECT_EQ(settings.FeatherDuration, 5.0f);
}

// Each value is judged alone: a bad one is reported and leaves its field as it was, while the
// valid poisonDamage in the same file is still applied.
TEST(BuffSettingsTest, ConfiguredValuesOutsideTheTemplatesRangesKeepTheTemplateValues) {
    testsupport::TemporaryConfig file;
    BuffSettings settings;
    settings.MaxPoisonStacks = 4;  // as a template set it
    std::vector<std::string> errors = settings.ReadFrom(file.Read(
        "slowPercent=1.5\nslowDuration=-2\npoisonTicks=0\nmaxPoisonStacks=-3\nmaxFeatherStacks=0\n"
        "featherDuration=-1\npoisonDamage=7\n"));
    EXPECT_EQ(settings.SlowPercent, 0.5f);
    EXPECT_EQ(settings.SlowDuration, 2.0f);
    EXPECT_EQ(settings.PoisonTicks, 5);
    // Stays at the 4 set before reading, not at the starting 10, so a refused value falls back to
    // the template's and not to a fixed default.
    EXPECT_EQ(settings.MaxPoisonStacks, 4);
    EXPECT_EQ(settings.MaxFeatherStacks, 10);
    EXPECT_EQ(settings.FeatherDuration, 5.0f);
    EXPECT_EQ(settings.PoisonDamage, 7);
    // Every refused key must be named in an error of its own, so that whoever edits the
    // configuration can find the line.
    for (const char* key : {"slowPercent", "slowDuration", "poisonTicks", "maxPoisonStacks", "maxFeatherStacks",
                            "featherDuration"}) {
        EXPECT_TRUE(std::ranges::any_of(errors, [&](const std::string& e) {
            return e.find(std::string("\"") + key + "\" must lie in") != std::string::npos;
        })) << key;
    }
}

}  // namespace
}  // namespace arena
