// Projectiles against booster boxes on the server: which hit, which fly on,
// and a real shot breaking a box into its booster item.

#include <gtest/gtest.h>

#include "arena/arena_objects.h"
#include "arena/booster_box.h"
#include "arena/booster_item.h"
#include "arena/normal_bullet.h"
#include "engine/physics/sphere_collider.h"
#include "records/match_extensions.h"
#include "tests/arena/weapon_rig.h"

namespace arena {
namespace {

using mech::PlayerMechController;

// Runs a server on an in-memory network, with helpers that place boxes and bolts in it. Box and
// Bolt give their objects the same match key, so they belong together unless a test retags one.
class BoosterBoxTest : public ::testing::Test {
protected:
    // EXPECT rather than ASSERT, because a fatal assertion returns from the function and cannot be
    // used in a constructor.
    BoosterBoxTest() : rig(network.CreateServer()) { EXPECT_TRUE(rig.Server->Start(0)); }

    engine::World& World() { return rig.World(); }

    // Life and match key are set before Spawn. With activate true the world runs 0.25 s, long
    // enough for the box to become active; with false the box comes back as new and no time
    // passes.
    BoosterBox& Box(engine::Vector3 at, int16_t life, bool activate = true) {
        engine::GameObject& object = BuildBoosterBoxObject(World());
        object.GetTransform().SetPosition(at);
        BoosterBox& box = *object.GetComponent<BoosterBox>();
        box.Life.Set(life);
        box.ActiveEnergyBox(mech::test::MatchKey());
        rig.Server->Spawn(object);
        if (activate)
            rig.Run(0.25);
        return box;
    }

    // The damage and match key are in place before SetupBullet. The five seconds to live outlast
    // the longest run in these tests, 1.5 s, so a bolt does not expire before its result is
    // checked.
    NormalBullet& Bolt(PlayerMechController& shooter, engine::Vector3 at, int32_t power) {
        engine::GameObject* object = World().Instantiate("projectiles/blaster_bolt", at, engine::kQuaternionIdentity);
        EXPECT_NE(object, nullptr);
        object->GetComponent<net::NetworkIdentity>()->SetMatchKey(mech::test::MatchKey());
        auto& bolt = *object->GetComponent<NormalBullet>();
        bolt.DamagePower = power;
        mech::BulletSetup setup;
        setup.PlayerNetId = shooter.Stats->NetId();
        setup.RaceOfPartMakingDamage = mech::PartRaceFilter::Beast;
        setup.Shooter = &shooter;
        setup.TimeToDestroy = 5.0f;
        bolt.SetupBullet(setup);
        return bolt;
    }

    // Declared before rig because rig's initializer takes its server from it; members are built in
    // this order and destroyed in reverse.
    net::MemoryNetwork network;
    test::WeaponRig rig;
};

TEST_F(BoosterBoxTest, WhatAProjectileDoesToABox) {
    PlayerMechController& shooter = rig.SpawnBot({0, 1.08f, -10}, 1);
    struct Case {
        const char* name;
        bool otherMatch = false;
        bool piercing = false;
        bool damagingImpact = false;
        bool alreadyHit = false;
        bool beforeActivation = false;
        bool damages;
        // These two have no default, so each case states its expected result.
        bool boltEnds;
    };
    // Designated initializers must follow the order in which the fields are declared.
    const Case cases[] = {
        {.name = "a bolt of the match", .damages = true, .boltEnds = true},
        {.name = "a bolt of another match", .otherMatch = true, .damages = false, .boltEnds = false},
        {.name = "a bolt that flies through walls", .piercing = true, .damages = true, .boltEnds = false},
        {.name = "a bolt whose impact deals the damage", .damagingImpact = true, .damages = false, .boltEnds = true},
        {.name = "a bolt that already hit this step", .alreadyHit = true, .damages = false, .boltEnds = false},
        {.name = "a bolt before the box's activation", .beforeActivation = true, .damages = false, .boltEnds = false},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own lane, x = 10 for the first and 60 for the sixth, so bolts left
        // flying by earlier cases stay clear of later boxes while Box runs the world.
        x += 10.0f;
        BoosterBox& box = Box({x, 1.08f, 0}, 100, !c.beforeActivation);
        NormalBullet& bolt = Bolt(shooter, {x, 1.08f, -5}, 20);
        if (c.otherMatch)
            bolt.SetMatchTag(lobby::MatchExtensions::ToGuid("match-2"));
        bolt.DontCollideWithWalls = c.piercing;
        bolt.BulletImpactOnServer = c.damagingImpact;
        bolt.Impact = c.alreadyHit;
        // Called directly, with the bolt still 5 units short of the box, so the result comes from
        // the handler alone and not from the physics step.
        box.OnTriggerEnter(*bolt.GetComponent<engine::SphereCollider>());
        EXPECT_EQ(box.Life.Get() < 100, c.damages);
        EXPECT_EQ(bolt.GetGameObject().IsDestroyed(), c.boltEnds);
    }
}

// Here the bolt really flies: from z = 1.2, in front of the shooter, to the box at z = 6. Its
// power of 30 against a life of 10 makes one hit enough.
TEST_F(BoosterBoxTest, AShotBreaksABoxIntoOneBoosterItemAndChargesTheShooter) {
    PlayerMechController& shooter = rig.SpawnBot({0, 1.08f, 0}, 1);
    BoosterBox& box = Box({0, 1.08f, 6}, 10);
    // The box is destroyed during the run, so a Ref is kept to ask about it afterwards; the plain
    // reference must not be used then.
    engine::Ref<engine::GameObject> boxObject(&box.GetGameObject());
    const int16_t chargeBefore = shooter.Stats->SkillEnergyLevel.Get();
    Bolt(shooter, {0, 1.08f, 1.2f}, 30);
    rig.Run(1.5);
    EXPECT_FALSE(boxObject.Valid());
    EXPECT_GT(shooter.Stats->SkillEnergyLevel.Get(), chargeBefore);
    int items = 0;
    for (size_t i = 0; i < World().ObjectCount(); ++i) {
        engine::GameObject& object = World().ObjectAt(i);
        // Destroyed objects can still be in the world's list, so they are skipped to count only
        // live items.
        if (!object.IsDestroyed() && object.GetComponent<BoosterItem>()) {
            ++items;
            EXPECT_EQ(object.GetComponent<BoosterItem>()->MatchKey, mech::test::MatchKey());
        }
    }
    EXPECT_EQ(items, 1);
}

TEST_F(BoosterBoxTest, AMechOfTheMatchInsideANewBoxRemovesIt) {
    rig.SpawnBot({0, 1.08f, 0}, 1);
    rig.SpawnBot({20, 1.08f, 0}, 1, {}, "match-2");
    // Activation is off for all three, so no time passes until the shared run below and each box
    // meets its surroundings while still new.
    engine::Ref<engine::GameObject> onOwnMech(&Box({0.5f, 1.08f, 0}, 10, false).GetGameObject());
    engine::Ref<engine::GameObject> onStranger(&Box({20.5f, 1.08f, 0}, 10, false).GetGameObject());
    engine::Ref<engine::GameObject> clear(&Box({10, 1.08f, 0}, 10, false).GetGameObject());
    rig.Run(0.3);
    EXPECT_FALSE(onOwnMech.Valid());
    EXPECT_TRUE(onStranger.Valid()) << "a mech of another match is not there for it";
    ASSERT_TRUE(clear.Valid());
    EXPECT_TRUE(clear->GetComponent<BoosterBox>()->Active);
    // This mech arrives 0.3 units from a box that is already active, so the removal that hit the
    // first box must not happen again.
    rig.SpawnBot({10.3f, 1.08f, 0}, 1);
    rig.Run(0.1);
    EXPECT_TRUE(clear.Valid()) << "an active box stays where a mech walks into it";
}

}  // namespace
}  // namespace arena
