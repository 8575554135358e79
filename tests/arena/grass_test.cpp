// Hiding in grass on the server: patches and enemies are counted, so
// overlapping patches, several enemies and an enemy destroyed inside the
// hide-and-seek sphere all end right.

#include <gtest/gtest.h>

#include <string>

#include "arena/grass_component.h"
#include "arena/map.h"
#include "arena/map_layers.h"
#include "engine/core/clock.h"
#include "engine/physics/box_collider.h"
#include "engine/scene/world.h"
#include "mech/player_mech_controller.h"
#include "mech/stats.h"
#include "mech/weapon_projectile.h"
#include "net/memory_transport.h"
#include "tests/arena/weapon_rig.h"
#include "tests/mech/mech_rig.h"

namespace arena {
namespace {

constexpr float kY = mech::MovementController::GROUNDED_Y;

// Mechs of the shipped template in one world, outside any network (so this
// process decides), with grass patches placed by hand.
struct Field {
    // The registry must be in place before Mech() runs, because Instantiate looks the mech's
    // template up by its id.
    Field() { world.SetTemplateRegistry(&mech::test::MechTemplates()); }

    // Mechs share "match-a" unless told otherwise, so they count one another; a test passes
    // another id to place a mech that must be ignored. The team decides who is an enemy: two mechs
    // with the same number are team-mates.
    engine::GameObject& Mech(float x, int16_t team, const std::string& match = "match-a") {
        engine::GameObject* mech = world.Instantiate(mech::PlayerMechController::kTemplateId, {x, kY, 0.0f},
                                                     engine::kQuaternionIdentity);
        EXPECT_NE(mech, nullptr);
        mech->GetComponent<mech::PlayerMechController>()->MatchId = match;
        mech->GetComponent<mech::Stats>()->PlayerTeam.Set(team);
        return *mech;
    }
    // A patch from x0 to x1 across z -5..5.
    engine::GameObject& Patch(float x0, float x1, engine::Transform* parent = nullptr) {
        auto& patch = world.CreateGameObject("Grass", parent);
        patch.SetTag("Grass");
        patch.SetLayer(MapLayers{}.Grass);
        // The object sits at the middle of the range and the collider takes its full width. For x0
        // = -1.5 and x1 = 1.0 that is a centre of -0.25 and a width of 2.5. The height of 3 around
        // y = 1.5 puts the box between y 0 and 3, so it starts at the ground.
        patch.GetTransform().SetPosition({(x0 + x1) / 2.0f, 1.5f, 0.0f});
        patch.AddComponent<engine::BoxCollider>(engine::Vector3(x1 - x0, 3.0f, 10.0f), engine::kVectorZero,
                                                true);
        return patch;
    }
    void Run(double seconds) { world.RunFor(seconds); }

    // Members are built in the order they are declared, and the world takes the clock in its
    // constructor, so the clock has to stay first.
    engine::ManualClock clock;
    engine::World world{clock, 7};
};

GrassComponent& Grass(engine::GameObject& mech) {
    return *mech.GetComponent<GrassComponent>();
}
// This only sets the position. Contacts and the sphere catch up while the world runs, so each test
// calls Run() before it looks at the counts again.
void MoveTo(engine::GameObject& mech, float x) {
    mech.GetTransform().SetPosition({x, kY, 0.0f});
}

// One mech at x = 0 and maybe another 2 units away (inside the sphere).
TEST(Grass, HidingTruthTable) {
    struct Case {
        const char* name;
        bool inGrass;
        bool other;
        bool otherInGrass;
        bool otherSameTeam;
        bool stealth;
        // What the rows add up to: a mech is hidden when it has stealth, or when it is in grass
        // and no enemy that is itself in grass is near. An enemy in the open or a team-mate in
        // grass does not reveal it.
        bool hidden;
    };
    const Case cases[] = {
        {"in grass alone", true, false, false, false, false, true},
        {"in the open", false, false, false, false, false, false},
        {"an enemy in grass near", true, true, true, false, false, false},
        {"an enemy near, in the open", true, true, false, false, false, true},
        {"a team-mate in grass near", true, true, true, true, false, true},
        {"stealth in the open", false, false, false, false, true, true},
        {"stealth next to an enemy in grass", true, true, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each row keeps patches, mechs and timers of one case out of the next.
        Field f;
        // Own patch around x = 0; the other's around x = 2 only when it is in grass.
        if (c.inGrass)
            f.Patch(-1.5f, 1.0f);
        if (c.otherInGrass)
            f.Patch(1.5f, 3.0f);
        engine::GameObject& self = f.Mech(0.0f, 0);
        // At x = 2.2 the other mech stands past the end of the own patch at 1.0 and within the
        // second one, 1.5 to 3.0. Whether it is in grass therefore depends on otherInGrass alone.
        if (c.other)
            f.Mech(2.2f, c.otherSameTeam ? 0 : 1);
        f.Run(0.1);
        // Stealth starts after a first run, once contacts are known, and its 5 seconds far outlast
        // the 0.1 that follow.
        if (c.stealth)
            Grass(self).SetStealthMode(5.0f);
        f.Run(0.1);
        EXPECT_EQ(Grass(self).TouchingGrass.Get(), c.inGrass);
        EXPECT_EQ(Grass(self).Hidden.Get(), c.hidden);
    }
}

TEST(Grass, HideDelayAndCombatReveal) {
    Field f;
    f.Patch(-3.0f, 3.0f);
    engine::GameObject& self = f.Mech(0.0f, 0);
    Grass(self).SetCombatState(GrassComponent::kCombatSeconds);
    // 2.9 s stops just short of the delay and the next 0.2 s brings the total to 3.1, so the two
    // checks close in on its end from both sides. Touching grass is reported at once; only hiding
    // waits.
    f.Run(2.9);
    EXPECT_TRUE(Grass(self).TouchingGrass.Get());
    EXPECT_FALSE(Grass(self).Hidden.Get()) << "the hide delay still runs";
    f.Run(0.2);
    EXPECT_TRUE(Grass(self).Hidden.Get());

    // A hit through the stats reveals the mech for the delay.
    self.GetComponent<mech::Stats>()->TimeToOutOfCombat();
    f.Run(0.04);
    EXPECT_FALSE(Grass(self).Hidden.Get());
    EXPECT_FALSE(self.GetComponent<mech::PlayerMechController>()->HiddenInGrass());
    // With the 0.04 s above this makes 3.04 s since the hit, just past the delay. The controller's
    // answer has to change together with the component's flag both times.
    f.Run(3.0);
    EXPECT_TRUE(Grass(self).Hidden.Get());
    EXPECT_TRUE(self.GetComponent<mech::PlayerMechController>()->HiddenInGrass());
}

// The field has no patch, so whatever hides the mech here can only be the stealth.
TEST(Grass, StealthEndsWithItsTimeOrAFight) {
    Field f;
    engine::GameObject& self = f.Mech(0.0f, 0);
    f.Run(0.1);
    Grass(self).SetStealthMode(2.0f);
    // The 2 s of stealth are checked at 1.9 s and again at 2.1 s.
    f.Run(1.9);
    EXPECT_TRUE(Grass(self).Hidden.Get());
    f.Run(0.2);
    EXPECT_FALSE(Grass(self).Stealth);
    EXPECT_FALSE(Grass(self).Hidden.Get());

    Grass(self).SetStealthMode(5.0f);
    f.Run(0.1);
    ASSERT_TRUE(Grass(self).Hidden.Get());
    Grass(self).SetCombatState(GrassComponent::kCombatSeconds);
    f.Run(0.04);
    EXPECT_FALSE(Grass(self).Stealth) << "a fight ends the stealth at once";
    EXPECT_FALSE(Grass(self).Hidden.Get());
    // By now 3.54 s have passed since the fight began, so the hide delay is over, but only 3.64 s
    // of the 5 s of stealth. The mech would be hidden again if the fight had merely paused the
    // stealth.
    f.Run(3.5);
    EXPECT_FALSE(Grass(self).Hidden.Get()) << "no stealth and no grass: visible";
}

TEST(Grass, OverlappingPatchesCountUntilTheLastIsLeft) {
    Field f;
    f.Patch(-3.0f, 1.0f);
    f.Patch(-1.0f, 3.0f);
    // The patches share the range -1 to 1, so a mech at 0 is in both. A plain flag would be
    // cleared on leaving the first one; the count drops from 2 to 1 and the mech stays hidden.
    engine::GameObject& self = f.Mech(0.0f, 0);
    f.Run(0.1);
    EXPECT_EQ(Grass(self).GrassContacts(), 2);
    MoveTo(self, 2.2f);  // out of the first, still in the second
    f.Run(0.1);
    EXPECT_EQ(Grass(self).GrassContacts(), 1);
    EXPECT_TRUE(Grass(self).TouchingGrass.Get());
    EXPECT_TRUE(Grass(self).Hidden.Get());
    MoveTo(self, 6.0f);
    f.Run(0.1);
    EXPECT_FALSE(Grass(self).TouchingGrass.Get());
    EXPECT_FALSE(Grass(self).Hidden.Get());
}

TEST(Grass, SeveralEnemiesKeepTheMechInSightUntilAllHaveGone) {
    Field f;
    f.Patch(-3.0f, 3.0f);
    engine::GameObject& self = f.Mech(0.0f, 0);
    engine::GameObject& first = f.Mech(2.0f, 1);
    // Teams 1 and 2 are both enemies of team 0, and all three mechs stand in the one patch, so
    // each of the two is enough to reveal the first mech.
    engine::GameObject& second = f.Mech(-2.0f, 2);
    f.Run(0.1);
    EXPECT_EQ(Grass(self).EnemiesInRange(), 2);
    EXPECT_FALSE(Grass(self).Hidden.Get());

    MoveTo(first, 20.0f);
    f.Run(0.1);
    EXPECT_EQ(Grass(self).EnemiesInRange(), 1);
    EXPECT_TRUE(Grass(self).OnPlayerRange) << "the second enemy is still in grass nearby";
    EXPECT_FALSE(Grass(self).Hidden.Get());

    MoveTo(second, -20.0f);
    f.Run(0.1);
    EXPECT_EQ(Grass(self).EnemiesInRange(), 0);
    EXPECT_TRUE(Grass(self).Hidden.Get());
}

TEST(Grass, AnEnemyDestroyedOrDeadInsideTheSphereCountsNoMore) {
    for (bool destroy : {true, false}) {
        SCOPED_TRACE(destroy ? "destroyed" : "dead");
        Field f;
        f.Patch(-3.0f, 3.0f);
        engine::GameObject& self = f.Mech(0.0f, 0);
        engine::GameObject& enemy = f.Mech(2.0f, 1);
        f.Run(0.1);
        ASSERT_FALSE(Grass(self).Hidden.Get());
        // The enemy does not walk out of the sphere in either case. Destroying removes the whole
        // object, while a dead mech stays where it is, so the count has to drop for two different
        // reasons.
        if (destroy)
            f.world.Destroy(&enemy);
        else
            enemy.GetComponent<mech::Stats>()->IsDead.Set(true);
        f.Run(0.1);
        EXPECT_FALSE(Grass(self).OnPlayerRange);
        EXPECT_TRUE(Grass(self).Hidden.Get());
    }
}

// A match object that plays on a given map.
class MatchOnMap : public engine::Component, public mech::MatchScope {
public:
    explicit MatchOnMap(int16_t map) : Map(map) {}
    // A mech placed under the match object gets its map index from here, without one being set on
    // its own grass component.
    int16_t MapIndex() const override { return Map; }
    int16_t Map;
};

TEST(Grass, OnlyTheMatchsMapAndMechsCount) {
    for (bool fromTheMatch : {false, true}) {
        SCOPED_TRACE(fromTheMatch ? "map index of the match the mech is under" : "map index set on the mech");
        Field f;
        // Two maps side by side under one controller object: the mech's match plays on map 1.
        auto& maps = f.world.CreateGameObject("Maps");
        engine::GameObject* mapObjects[2];
        // The loop variable is a reference to the pointer, so the assignment fills the array. The
        // maps are numbered in the order they are created: mapObjects[0] is map 0.
        for (auto*& map : mapObjects) {
            map = &f.world.CreateGameObject("Map", &maps.GetTransform());
            map->AddComponent<Map>();
        }
        f.Patch(-3.0f, 3.0f, &mapObjects[0]->GetTransform());
        engine::GameObject& self = f.Mech(0.0f, 0);
        if (fromTheMatch) {
            auto& match = f.world.CreateGameObject("Match");
            match.AddComponent<MatchOnMap>(int16_t{1});
            self.GetTransform().SetParent(&match.GetTransform(), true);
        } else {
            Grass(self).MapIndex = 1;
        }
        f.Mech(2.0f, 1, "match-b");  // another match's mech in grass nearby
        f.Run(0.1);
        EXPECT_FALSE(Grass(self).TouchingGrass.Get()) << "grass of map 0";
        EXPECT_EQ(Grass(self).EnemiesInRange(), 0);

        // The same stretch of grass, now under map 1. Only the owner of the patch differs, so the
        // change in the result comes from the map check and not from the position.
        f.Patch(-3.0f, 3.0f, &mapObjects[1]->GetTransform());
        f.Run(0.1);
        EXPECT_TRUE(Grass(self).TouchingGrass.Get());
        EXPECT_TRUE(Grass(self).Hidden.Get());
    }
}

TEST(Grass, TheSphereFollowsItsMechAndGoesWithIt) {
    Field f;
    engine::GameObject& self = f.Mech(0.0f, 0);
    f.Run(0.1);
    HideAndSeekController* sphere = Grass(self).Sphere();
    ASSERT_NE(sphere, nullptr);
    // The raw pointer must not be used once the mech is destroyed. The reference can still be
    // asked whether the sphere's object exists.
    engine::Ref<engine::GameObject> sphereObject(&sphere->GetGameObject());
    MoveTo(self, 7.0f);
    f.Run(0.1);
    EXPECT_FLOAT_EQ(sphereObject->GetTransform().Position().x, 7.0f);
    const size_t before = f.world.ObjectCount();
    f.world.Destroy(&self);
    f.Run(0.1);
    EXPECT_FALSE(sphereObject.Valid());
    EXPECT_LT(f.world.ObjectCount(), before);
}

}  // namespace
}  // namespace arena

namespace arena {
namespace {

// The stealth tail of a served mech hides it in the open. Its use is a
// weapon use too, so the hide delay runs first: hidden from 3 s after the use
// until the tail's time ends.
TEST(Grass, TheStealthTailHidesAServedMechOnceTheHideDelayIsOver) {
    net::MemoryNetwork network;
    test::WeaponRig rig(network.CreateServer());
    ASSERT_TRUE(rig.Server->Start(0));
    test::BotWeapons stealth;
    stealth.TailRace = mech::PartRaceFilter::Beast;
    stealth.TailId = 1;
    mech::PlayerMechController& mech = rig.SpawnBot({0.0f, kY, 0.0f}, 0, stealth);
    const mech::Tail& tail = *mech.ShooterController->Tail;
    ASSERT_EQ(tail.Type, mech::SkillType::STEALTH);
    // Stealth that ended within the hide delay would never hide the mech, and the checks below
    // would have no moment to look at.
    ASSERT_GT(tail.SkillTime, GrassComponent::kCombatSeconds);
    rig.Run(0.1);
    auto& grass = *mech.GetComponent<GrassComponent>();
    ASSERT_TRUE(mech.ShooterController->ServerUseTailNotId());
    rig.Run(0.2);
    EXPECT_TRUE(grass.Stealth);
    EXPECT_FALSE(grass.Hidden.Get()) << "the hide delay still runs";
    // 0.2 s plus the delay less 0.1 s is 0.1 s past the delay. The last run then brings the total
    // to SkillTime plus 0.1 s, just after the stealth has ended.
    rig.Run(GrassComponent::kCombatSeconds - 0.1);
    EXPECT_TRUE(grass.Hidden.Get());
    rig.Run(tail.SkillTime - GrassComponent::kCombatSeconds);
    EXPECT_FALSE(grass.Stealth);
    EXPECT_FALSE(grass.Hidden.Get());
}

}  // namespace
}  // namespace arena
