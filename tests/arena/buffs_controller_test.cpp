/*
 * Drives BuffsController as a component of real mechs on a running server: Mech::Stats takes the
 * hits, and the controller on the attacker or target supplies or receives the buff. The fixture
 * sets the static ApplyConfiguration hook before any mech exists, and SpawnMech then runs the
 * world once so that Start sees it. From there time moves only through the world's RunFor, which
 * is what lets buffs expire. The last test stands outside the fixture and covers the template
 * fields: how they are read, how the hook overrides them and which values are refused.
 */
#include "arena/buffs_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "arena/buffs_components.h"
#include "engine/core/clock.h"
#include "engine/scene/component_factory.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "mech/stats.h"
#include "mech/stats_surroundings.h"
#include "net/memory_transport.h"
#include "net/network_identity.h"
#include "net/network_server.h"

namespace arena {
namespace {

// The rest of a mech as the stats see it, doing nothing.
class Mover : public engine::Component, public mech::StatsSurroundings {
public:
    void SetCombatState(float) override {}
    bool HiddenInGrass() const override { return false; }
    void SetMovementSpeed(float) override {}
    void DropBooster() override {}
    bool IsPublicMatch() const override { return false; }
    void StealMMR(mech::Stats&, mech::Stats&) override {}
    uint16_t PenalizedMMR() const override { return 0; }
    void AddDeadPlayer(const std::string&, const std::string&, int32_t, int32_t, bool) override {}
    void AddLivingPlayer(const std::string&, const std::string&, int32_t, int32_t, bool) override {}
    bool IsHuman() const override { return false; }
    std::string PlayerDatabaseId() const override { return {}; }
};

class BuffsControllerTest : public ::testing::Test {
protected:
    // The hook is static and shared by every test in the program, so the destructor clears it
    // again. The world owns the server, and the raw pointer kept here is only for calling it.
    BuffsControllerTest() {
        // As the start-up would from the configuration; wounds are not configured.
        BuffsController::ApplyConfiguration = [](BuffSettings& settings) {
            settings.FeatherDamage = 5;
            settings.FeatherDuration = 3.0f;
            settings.SlowPercent = 0.5f;
            settings.SlowDuration = 2.0f;
        };
        server = &world.AddSystem(std::make_unique<net::NetworkServer>(network.CreateServer()));
        EXPECT_TRUE(server->Start(0));
    }
    ~BuffsControllerTest() override {
        server->Stop();
        BuffsController::ApplyConfiguration = nullptr;
    }

    // Start has to run before SetupStats, so the world is stepped in between. The mech and the
    // hits from Hit are both Beast, and with that pairing a power of 10 costs exactly 10 life,
    // which the sums in the tests rely on.
    mech::Stats& SpawnMech(const std::string& name) {
        auto& object = world.CreateGameObject(name);
        object.AddComponent<net::NetworkIdentity>().SetTemplateId("tests/buffs_mech");
        auto& stats = object.AddComponent<mech::Stats>();
        object.AddComponent<BuffsController>();
        object.AddComponent<Mover>();
        EXPECT_TRUE(server->Spawn(object));
        world.RunFor(0.02);  // Start
        stats.SetupStats(20, 100, 0, 10, 100, std::make_shared<mech::Shoulder>());
        stats.Rules().MechRace = mech::PartRaceFilter::Beast;
        return stats;
    }

    static mech::DamageRecord Hit(int32_t power, mech::HitEffect effect = mech::HitEffect::NONE) {
        mech::DamageRecord hit;
        hit.DamagePower = power;
        hit.RaceOfPartMakingDamage = mech::PartRaceFilter::Beast;
        hit.HitEffect = effect;
        return hit;
    }

    // The network and the clock are declared before the world because the world holds the server
    // made from the one and refers to the other, so both must outlive it.
    net::MemoryNetwork network;
    engine::ManualClock clock;
    engine::World world{clock, 1};
    net::NetworkServer* server = nullptr;
};

TEST_F(BuffsControllerTest, FeatheredHitsRaiseTheAttackersNextHitsUntilTheyExpire) {
    mech::Stats& attacker = SpawnMech("attacker");
    mech::Stats& target = SpawnMech("target");
    // Feathers gather on the mech that deals the feathering hit, not on the one that is struck.
    auto* feathers = attacker.GetComponent<BuffsController>();

    for (int i = 0; i < 3; ++i) target.Damage(Hit(10, mech::HitEffect::FEATHER), attacker, 1);
    EXPECT_EQ(feathers->_featherCount.Get(), 3);
    // The first hit had no bonus, the second one stack, the third two.
    EXPECT_EQ(target.Life.Get(), 300 - 10 - 15 - 20);

    // A plain hit uses the three stacks without adding one: 10 + 3 * 5 = 25.
    target.Damage(Hit(10), attacker, 1);
    EXPECT_EQ(target.Rules().toLifeDamage, 25);

    // No time passed between the hits, so all stacks count their 3 s from the same moment: still
    // there at 2.9 s, gone at 3.1 s.
    world.RunFor(2.9);
    EXPECT_EQ(feathers->_featherCount.Get(), 3);
    world.RunFor(0.2);
    EXPECT_EQ(feathers->_featherCount.Get(), 0);
    target.Damage(Hit(10), attacker, 1);
    EXPECT_EQ(target.Rules().toLifeDamage, 10);
}

// Inactive means that the wound is refused outright: 0 extra damage and no flag. Once active again
// the same call gives 5, one stack at the damage BuffSettings starts with, since the fixture's
// hook leaves wounds alone.
TEST_F(BuffsControllerTest, AnInactiveCarrierTakesNoWound) {
    mech::Stats& mech = SpawnMech("mech");
    auto* buffs = mech.GetComponent<BuffsController>();
    mech.GetGameObject().SetActive(false);
    EXPECT_EQ(buffs->SetWoundedDeBuff(), 0);
    EXPECT_FALSE(buffs->Wounded.Get());
    mech.GetGameObject().SetActive(true);
    EXPECT_EQ(buffs->SetWoundedDeBuff(), 5);
    EXPECT_TRUE(buffs->Wounded.Get());
}

TEST(BuffsTemplate, ReadsTheTemplateValuesAndRefusesBadOnes) {
    RegisterBuffsComponents();
    engine::ManualClock clock;
    engine::World world(clock, 1);
    auto& object = world.CreateGameObject("mech");
    // WoundDuration is given as a whole number and still fills a float field. MaxFeatherStacks is
    // left out and keeps its starting value of 10.
    engine::ComponentFactory::Build("BuffsController", object,
                                    {{"WoundDamage", 7}, {"WoundDuration", 3}, {"SlowPercent", 0.25},
                                     {"DamageOverTimeToInstantiate", "projectiles/poison"}});
    auto* buffs = object.GetComponent<BuffsController>();
    EXPECT_EQ(buffs->State().Settings.WoundDamage, 7);
    EXPECT_EQ(buffs->State().Settings.WoundDuration, 3.0f);
    EXPECT_EQ(buffs->State().Settings.SlowPercent, 0.25f);
    EXPECT_EQ(buffs->State().Settings.MaxFeatherStacks, 10);
    EXPECT_EQ(buffs->DamageOverTimeToInstantiate, "projectiles/poison");

    // The configuration does not touch the wounds.
    BuffsController::ApplyConfiguration = [](BuffSettings& settings) { settings.SlowPercent = 0.5f; };
    // The hook is set after the build and takes effect in this first run, so for a field named in
    // both places the configuration wins: SlowPercent goes from 0.25 to 0.5.
    world.RunFor(0.02);
    BuffsController::ApplyConfiguration = nullptr;
    EXPECT_EQ(buffs->State().Settings.SlowPercent, 0.5f);
    EXPECT_EQ(buffs->State().Settings.WoundDamage, 7);

    // The first three are numbers out of range, a negative share and two zero counts, and the last
    // two have the wrong type. Check throws for each without needing an object to build on.
    for (const char* bad : {R"({"SlowPercent": -0.5})", R"({"PoisonTicks": 0})", R"({"MaxFeatherStacks": 0})",
                            R"({"FeatherDuration": "soon"})", R"({"DamageOverTimeToInstantiate": 3})"}) {
        EXPECT_THROW(engine::ComponentFactory::Check("BuffsController", nlohmann::ordered_json::parse(bad)),
                     engine::TemplateFieldError)
            << bad;
    }
}

}  // namespace
}  // namespace arena
