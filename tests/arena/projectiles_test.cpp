// Projectiles on the server: who they may hit, what power they carry, how
// shells fly, volleys, melee boxes, damage over time, areas and tornadoes, on
// a manual clock.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "arena/buffs_controller.h"
#include "arena/damage_over_time.h"
#include "arena/effect_components.h"
#include "arena/hit_rules.h"
#include "arena/map.h"
#include "arena/melee_damage.h"
#include "arena/normal_bullet.h"
#include "arena/raceme_bullet.h"
#include "arena/tornado_attack.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "mech/movement_controller.h"
#include "mech/stats.h"
#include "tests/arena/weapon_rig.h"

namespace arena {
namespace {

using mech::PlayerMechController;

// Base of all projectile tests, on a started server with real mechs. Most tests build a
// projectile, change its fields, call SetupBullet and then either deliver a contact by hand or let
// the rig run; damage is read as the difference in a mech's life.
class ProjectilesTest : public ::testing::Test {
protected:
    // EXPECT_TRUE, because the ASSERT macros contain a return statement and cannot be used in a
    // constructor.
    ProjectilesTest() : rig(network.CreateServer()) { EXPECT_TRUE(rig.Server->Start(0)); }

    engine::World& World() { return rig.World(); }

    // A projectile component on a bare object, in the rig's match.
    template <typename T>
    T& Bare(engine::Vector3 position = {0.0f, 1.08f, 0.0f}) {
        // No template is involved, so the component starts with its default fields and a test sets
        // those it needs before SetupBullet. The match key is in place before the component is
        // added.
        auto& object = World().CreateGameObject("projectile");
        object.GetTransform().SetPosition(position);
        object.AddComponent<net::NetworkIdentity>().SetMatchKey(mech::test::MatchKey());
        return object.AddComponent<T>();
    }

    // A null shooter is allowed and gives net id 0. The default distance of 0 leaves the
    // projectile's own range untouched.
    mech::BulletSetup SetupFrom(PlayerMechController* shooter, float damage = 0.0f, float lifetime = 5.0f,
                                float distance = 0.0f) {
        mech::BulletSetup setup;
        setup.PlayerNetId = shooter ? shooter->Stats->NetId() : 0;
        setup.BulletDamage = damage;
        // The bots' bodies are Beast: full strength, no compatibility loss.
        setup.RaceOfPartMakingDamage = mech::PartRaceFilter::Beast;
        setup.Shooter = shooter;
        setup.TimeToDestroy = lifetime;
        setup.Distance = distance;
        return setup;
    }

    // Makes a projectile from its template, with the template's colliders and children. The result
    // is null when the template cannot be made or has no T, so callers assert on it first. The
    // template must carry a NetworkIdentity for the match key.
    template <typename T>
    T* Instantiate(const std::string& id, engine::Vector3 position, engine::Quaternion rotation = {1, 0, 0, 0}) {
        engine::GameObject* object = World().Instantiate(id, position, rotation);
        if (!object) return nullptr;
        object->GetComponent<net::NetworkIdentity>()->SetMatchKey(mech::test::MatchKey());
        return object->GetComponent<T>();
    }

    // The synced life as the server holds it. Tests take it before the hit and compare afterwards,
    // so they do not depend on the mech's starting life.
    static int16_t LifeOf(const PlayerMechController& mech) { return mech.Stats->Life.Get(); }

    // Declared before the rig, because the rig's server is created from it in the constructor.
    net::MemoryNetwork network;
    test::WeaponRig rig;
};

// ---------------------------------------------------------------- hit rules

TEST_F(ProjectilesTest, ContactRulesByWhatIsTouched) {
    // The shooter's side is team 1 of the rig's match. The stranger differs from the enemy in its
    // match only, so it shows that the match is compared as well as the team.
    PlayerMechController& enemy = rig.SpawnBot({3, 1.08f, 0}, 2);
    PlayerMechController& mate = rig.SpawnBot({-3, 1.08f, 0}, 1);
    PlayerMechController& stranger = rig.SpawnBot({0, 1.08f, 3}, 2, {}, "match-2");
    auto& maps = World().CreateGameObject("Maps");
    auto& ownMap = World().CreateGameObject("Map-0", &maps.GetTransform());
    ownMap.AddComponent<Map>();
    auto& otherMap = World().CreateGameObject("Map-1", &maps.GetTransform());
    otherMap.AddComponent<Map>();
    // Both walls have the same name and tag. Only the map above them in the hierarchy tells them
    // apart.
    auto& ownWall = World().CreateGameObject("wall", &ownMap.GetTransform());
    ownWall.SetTag("Wall");
    auto& otherWall = World().CreateGameObject("wall", &otherMap.GetTransform());
    otherWall.SetTag("Wall");
    auto& box = World().CreateGameObject("box");
    box.SetTag("Box");

    HitSide side{mech::test::MatchKey(), int16_t{1}, 0};
    // With no team left to compare, friend and foe cannot be told apart, so mechs are ignored,
    // while a wall still stops the projectile.
    HitSide shooterGone{mech::test::MatchKey(), std::nullopt, 0};
    const ContactRules plain{};
    // The first flag lets a projectile pass through players, who are still damaged; the second
    // makes it ignore walls altogether.
    const ContactRules throughPlayers{true, false};
    const ContactRules throughWalls{false, true};
    struct Case {
        const char* Name;
        HitSide Side;
        ContactRules Rules;
        engine::GameObject* Other;
        ContactVerdict Expected;
    };
    const Case cases[] = {
        {"an enemy of the match", side, plain, &enemy.GetGameObject(), ContactVerdict::DamageAndImpact},
        {"an enemy, flying through players", side, throughPlayers, &enemy.GetGameObject(), ContactVerdict::Damage},
        {"a team-mate", side, plain, &mate.GetGameObject(), ContactVerdict::Ignore},
        {"a mech of another match", side, plain, &stranger.GetGameObject(), ContactVerdict::Ignore},
        {"an enemy when the shooter is gone", shooterGone, plain, &enemy.GetGameObject(), ContactVerdict::Ignore},
        {"a wall of the match's map", side, plain, &ownWall, ContactVerdict::Impact},
        {"a wall of another map", side, plain, &otherWall, ContactVerdict::Ignore},
        {"a wall, flying through walls", side, throughWalls, &ownWall, ContactVerdict::Ignore},
        {"a wall when the shooter is gone", shooterGone, plain, &ownWall, ContactVerdict::Impact},
        {"anything else", side, plain, &box, ContactVerdict::Ignore},
    };
    for (const Case& c : cases) EXPECT_EQ(JudgeContact(c.Side, c.Rules, *c.Other), c.Expected) << c.Name;
}

// Destruction is deferred, so a bullet that has hit is still there to receive another contact in
// the same frame. Its Impact mark has to turn that contact away.
TEST_F(ProjectilesTest, AStraightBulletDamagesOnceAndLaterContactsAreIgnored) {
    PlayerMechController& shooter = rig.SpawnBot({0, 1.08f, 0}, 1);
    PlayerMechController& first = rig.SpawnBot({0, 1.08f, 4}, 2);
    PlayerMechController& second = rig.SpawnBot({0, 1.08f, 6}, 2);
    auto& bullet = Bare<NormalBullet>();
    // Set before SetupBullet, which adds the weapon's share on top of this value.
    bullet.DamagePower = 20;
    bullet.SetupBullet(SetupFrom(&shooter));
    int16_t firstLife = LifeOf(first), secondLife = LifeOf(second);

    bullet.OnTriggerEnter(*first.CharacterController);
    // Delivered with no frame in between, as when two mechs are touched in one physics step.
    bullet.OnTriggerEnter(*second.CharacterController);
    EXPECT_LT(LifeOf(first), firstLife);
    EXPECT_EQ(LifeOf(second), secondLife);
    EXPECT_TRUE(bullet.Impact);
    EXPECT_TRUE(bullet.GetGameObject().IsDestroyed());
}

// Flies a real template through the physics, along z from 1.2 past the enemies at 3 and 6 to the
// wall at 9.
TEST_F(ProjectilesTest, ABulletThroughPlayersDamagesEveryEnemyAndEndsAtTheFirstWall) {
    PlayerMechController& shooter = rig.SpawnBot({0, 1.08f, 0}, 1);
    PlayerMechController& first = rig.SpawnBot({0, 1.08f, 3}, 2);
    PlayerMechController& second = rig.SpawnBot({0, 1.08f, 6}, 2);
    engine::GameObject& wall = mech::test::AddWall(World(), 0.0f);
    // Moves and turns the wall so that it lies across the line of flight behind both enemies.
    wall.GetTransform().SetPosition({0, 2, 9});
    wall.GetTransform().SetRotation(engine::Euler(0, 90, 0));
    auto* bullet = Instantiate<NormalBullet>("projectiles/blaster_bolt", {0, 1.08f, 1.2f});
    ASSERT_NE(bullet, nullptr);
    bullet->DontCollideWithPlayers = true;
    bullet->DamagePower = 10;
    bullet->SetupBullet(SetupFrom(&shooter, 0.0f, 5.0f));
    int16_t firstLife = LifeOf(first), secondLife = LifeOf(second);
    // A Ref can be asked whether its object still exists; the raw bullet pointer must not be used
    // once the run has destroyed it.
    engine::Ref<engine::GameObject> flying(&bullet->GetGameObject());

    rig.Run(1.5);
    EXPECT_LT(LifeOf(first), firstLife);
    EXPECT_LT(LifeOf(second), secondLife);
    EXPECT_FALSE(flying.Valid()) << "ended at the wall, well before its lifetime";
}

TEST_F(ProjectilesTest, AStraightBulletsImpactIsMadeInsideItsMatchAndDamagesThere) {
    // A minimal match object. The bullet is its child and is expected to take its map index, 2,
    // from this scope when it is set up.
    struct MatchObject : engine::Component, mech::MatchScope {
        int16_t MapIndex() const override { return 2; }
    };
    PlayerMechController& shooter = rig.SpawnBot({0, 1.08f, -5}, 1);
    PlayerMechController& enemy = rig.SpawnBot({0, 1.08f, 1}, 2);
    auto& match = World().CreateGameObject("match");
    match.AddComponent<MatchObject>();
    auto& object = World().CreateGameObject("bullet", &match.GetTransform());
    object.AddComponent<net::NetworkIdentity>().SetMatchKey(mech::test::MatchKey());
    auto& bullet = object.AddComponent<NormalBullet>();
    bullet.DamagePower = 8;
    bullet.BulletImpact = "projectiles/impacts/mortar_blast";
    bullet.BulletImpactOnServer = true;
    bullet.SetupBullet(SetupFrom(&shooter));
    EXPECT_EQ(bullet.MapIndex, 2);
    int16_t life = LifeOf(enemy);

    // Ends the bullet as its lifetime would. The blast is expected at once, under the same parent
    // and with the same match key and map index; without these its area could not find the mechs
    // of its own match.
    bullet.DestroyByTime();
    engine::GameObject* blast = World().FindGameObject("mortar_blast");
    ASSERT_NE(blast, nullptr);
    EXPECT_EQ(blast->GetTransform().Parent(), &match.GetTransform());
    auto* area = blast->GetComponent<AreaDamage>();
    EXPECT_EQ(area->MatchTag(), mech::test::MatchKey());
    EXPECT_EQ(area->MapIndex, 2);
    // Gives the blast's area time for its first tick, as the damage is not done at the moment it
    // is made.
    rig.Run(0.1);
    EXPECT_LT(LifeOf(enemy), life) << "the impact found its match's mech";

    // A bullet removed with its match (not ended by a hit, range or
    // lifetime) makes no impact.
    auto& torn = World().CreateGameObject("torn", &match.GetTransform());
    torn.AddComponent<net::NetworkIdentity>().SetMatchKey(mech::test::MatchKey());
    auto& doomed = torn.AddComponent<NormalBullet>();
    doomed.BulletImpact = "projectiles/impacts/spore_patch";
    doomed.BulletImpactOnServer = true;
    doomed.SetupBullet(SetupFrom(&shooter));
    // Takes the child bullet along with the match. An impact made during that removal would stay
    // behind in the world, so none may appear.
    World().Destroy(&match);
    rig.Step();
    EXPECT_EQ(World().FindGameObject("spore_patch"), nullptr);
}

// ---------------------------------------------------------------- set-up power

TEST_F(ProjectilesTest, SetUpPowerByKind) {
    // One shooter serves all rows. Each row swaps the shoulder, makes a new projectile and
    // compares its power after SetupBullet.
    PlayerMechController& shooter = rig.SpawnBot({0, 1.08f, -5}, 1);
    auto boost = std::make_shared<mech::Shoulder>();
    boost->PassiveType = mech::PassiveType::DAMAGE_INCREASE;
    boost->DamageType = mech::DamageType::ALL;
    boost->Percent = 0.5f;
    // Copies the boost and changes its damage type only, so a different result can come only from
    // the type.
    auto poisonBoost = std::make_shared<mech::Shoulder>(*boost);
    poisonBoost->DamageType = mech::DamageType::POISON;

    struct Case {
        const char* Name;
        // A function, so that the projectile is made when its row runs. It returns a reference to
        // the component in the world, which the loop then changes.
        std::function<Damage&()> Make;
        std::shared_ptr<const mech::Shoulder> Shoulder;
        float BulletDamage;
        int32_t Expected;
    };
    // Template power 10 and weapon damage 7.2 throughout; the bonus is half
    // the template power when the shoulder's type fits.
    auto ticks = [](auto& d) -> auto& {
        // Two ticks make the sharing visible: 5 + 7.2 is 12.2, or 6.1 a tick, rounded up to 7 on
        // top of the template's 10. Damage over time shares 7.2 alone, 3.6 rounded up to 4, and
        // drops the template power.
        d.NumberOfTicks = 2;
        return d;
    };
    const Case cases[] = {
        {"straight bullet: template + ceil(bonus + damage)", [&]() -> Damage& { return Bare<NormalBullet>(); }, boost,
         7.2f, 10 + 13},
        {"shell, as a straight bullet", [&]() -> Damage& { return Bare<ParabolBullet>(); }, boost, 7.2f, 23},
        {"melee box, as a straight bullet", [&]() -> Damage& { return Bare<MeleeDamage>(); }, boost, 7.2f, 23},
        {"a shoulder of another damage type adds nothing", [&]() -> Damage& { return Bare<NormalBullet>(); },
         poisonBoost, 7.2f, 10 + 8},
        {"volley: no shoulder bonus", [&]() -> Damage& { return Bare<RacemeBullet>(); }, boost, 7.2f, 10 + 8},
        {"area: (bonus + damage) shared by its ticks",
         [&]() -> Damage& { return ticks(Bare<AreaDamage>()); }, boost, 7.2f, 10 + 7},
        {"area set up with no damage keeps its template power",
         [&]() -> Damage& { return ticks(Bare<AreaDamage>()); }, boost, 0.0f, 10},
        {"damage over time as a weapon: the damage shared by its ticks",
         [&]() -> Damage& { return ticks(Bare<DamageOverTime>()); }, boost, 7.2f, 4},
    };
    for (const Case& c : cases) {
        // The shoulder must be on the shooter before SetupBullet, which reads it for the bonus.
        // Half of 10 is 5, so a straight bullet gets 10 + ceil(5 + 7.2) = 23, or 10 + ceil(7.2) =
        // 18 without the bonus.
        shooter.Stats->Rules().Shoulder = c.Shoulder;
        Damage& projectile = c.Make();
        projectile.DamagePower = 10;
        // PHYSICAL is covered by a shoulder for ALL but not by one for POISON.
        projectile.DamageType = mech::DamageType::PHYSICAL;
        projectile.SetupBullet(SetupFrom(&shooter, c.BulletDamage));
        EXPECT_EQ(projectile.DamagePower, c.Expected) << c.Name;
    }
}

// Zero means that no range is given: the field keeps its 4 and ending by distance stays off. A
// range of 7 replaces the field and switches it on.
TEST_F(ProjectilesTest, ASetUpDistanceOfZeroKeepsTheTemplatesRange) {
    auto& kept = Bare<NormalBullet>();
    kept.Distance = 4.0f;
    kept.SetupBullet(SetupFrom(nullptr, 0.0f, 5.0f, 0.0f));
    EXPECT_FALSE(kept.DestroyByDistance);
    EXPECT_EQ(kept.Distance, 4.0f);
    auto& ranged = Bare<NormalBullet>();
    ranged.SetupBullet(SetupFrom(nullptr, 0.0f, 5.0f, 7.0f));
    EXPECT_TRUE(ranged.DestroyByDistance);
    EXPECT_EQ(ranged.Distance, 7.0f);
}

// ---------------------------------------------------------------- shell

TEST_F(ProjectilesTest, AShellPeaksHalfwayAndBurstsAtItsDistanceOnTheFloor) {
    PlayerMechController& shooter = rig.SpawnBot({0, 1.08f, -5}, 1);
    auto& shell = Bare<ParabolBullet>({0.0f, 1.0f, 0.0f});
    shell.ProjectileSpeed = 5.0f;
    shell.FlySpeed = 4.0f;
    shell.BulletImpact = "projectiles/impacts/mortar_blast";
    shell.BulletImpactOnServer = true;
    // Gives the shell its range of 10, which together with its speed sets the length of the
    // flight.
    shell.SetupBullet(SetupFrom(&shooter, 12.0f, 5.0f, 10.0f));
    // Read after the set-up, since the blast has to carry the power with the weapon's damage
    // included.
    const int32_t power = shell.DamagePower;
    engine::Ref<engine::GameObject> flying(&shell.GetGameObject());

    // Distance 10 at speed 5: 0.1 s of pause, 2 s of flight, a peak of
    // FlySpeed x 2 / 4 = 2 above the start at the middle, 0.1 s on the floor.
    float peak = 0.0f;
    double peakAt = 0.0;
    double start = World().Time();
    engine::Vector3 last{0.0f};
    // The 5 s bound ends the loop even if the shell never bursts; the check after it then fails
    // instead of the test hanging.
    while (flying.Valid() && World().Time() - start < 5.0) {
        // Read before the step, because the step may destroy the shell. After the loop this is the
        // last position it had.
        last = shell.GetTransform().Position();
        // Keeps the highest point above the starting height of 1 and the time it was first
        // reached.
        if (last.y - 1.0f > peak) {
            peak = last.y - 1.0f;
            peakAt = World().Time() - start;
        }
        rig.Step();
    }
    EXPECT_FALSE(flying.Valid());
    EXPECT_NEAR(peak, 2.0f, 0.05f);
    EXPECT_NEAR(peakAt, 0.1 + 1.0, 0.05);
    EXPECT_NEAR(World().Time() - start, 0.1 + 2.0 + 0.1, 0.06);
    EXPECT_NEAR(last.z, 10.0f, 0.15f);
    // Compared exactly: the shell is put on the floor and not merely brought near it.
    EXPECT_EQ(last.y, 0.0f) << "lands on the floor";
    engine::GameObject* blast = World().FindGameObject("mortar_blast");
    ASSERT_NE(blast, nullptr);
    EXPECT_NEAR(blast->GetTransform().Position().z, 10.0f, 0.15f);
    EXPECT_EQ(blast->GetTransform().Position().y, 0.0f);
    EXPECT_EQ(blast->GetComponent<AreaDamage>()->DamagePower, power);
}

// Unlike a straight bullet, a shell leaves the damage to its impact. None is set here, so a loss
// of life could come only from the shell itself.
TEST_F(ProjectilesTest, AShellBurstsOnAnEnemyWithoutDamagingItItself) {
    PlayerMechController& shooter = rig.SpawnBot({0, 1.08f, -5}, 1);
    PlayerMechController& enemy = rig.SpawnBot({0, 1.08f, 3}, 2);
    auto& shell = Bare<ParabolBullet>();
    shell.ProjectileSpeed = 5.0f;
    shell.DamagePower = 30;
    shell.SetupBullet(SetupFrom(&shooter, 0.0f, 5.0f, 10.0f));
    int16_t life = LifeOf(enemy);
    shell.OnTriggerEnter(*enemy.CharacterController);
    EXPECT_TRUE(shell.Impact);
    EXPECT_TRUE(shell.GetGameObject().IsDestroyed());
    EXPECT_EQ(LifeOf(enemy), life);
}

// ---------------------------------------------------------------- volley

TEST_F(ProjectilesTest, AVolleySharesItsPowerAndEarnsOneChargeHoweverManyHit) {
    // A power of 10 shared by three launch points gives 3 each in whole numbers, and the remainder
    // is dropped. The pellets point back to their volley, which is how it can give one charge for
    // all their hits.
    PlayerMechController& shooter = rig.SpawnBot({0, 1.08f, 0}, 1);
    PlayerMechController& enemy = rig.SpawnBot({0, 1.08f, 3}, 2);
    auto* volley = Instantiate<RacemeBullet>("projectiles/scatter_pellet", {0, 1.08f, 0.9f});
    ASSERT_NE(volley, nullptr);
    ASSERT_EQ(volley->LaunchTransforms.size(), 3u);
    volley->SetupBullet(SetupFrom(&shooter, 10.0f, 2.0f, 6.0f));

    std::vector<NormalBullet*> pellets;
    // Searched right after the set-up with no frame in between, so pellets launched later would be
    // missing.
    for (engine::GameObject* object : World().FindGameObjectsWithTag("Bullet"))
        if (auto* pellet = object->GetComponent<NormalBullet>()) pellets.push_back(pellet);
    ASSERT_EQ(pellets.size(), 3u) << "no time between shots: all three at once";
    for (NormalBullet* pellet : pellets) {
        EXPECT_EQ(pellet->DamagePower, 10 / 3) << "the volley's power shared in whole numbers";
        EXPECT_EQ(pellet->SyncBulletsCount.Get(), 3);
        EXPECT_EQ(pellet->Distance, 6.0f);
        EXPECT_TRUE(pellet->RacemeBullet.Get() == volley);
    }
    // The outer pellets are displaced by the same amount to either side, in the order of the
    // launch points.
    EXPECT_NEAR(pellets[0]->XDisplacement.Get(), -0.3f, 1e-4f);
    EXPECT_NEAR(pellets[2]->XDisplacement.Get(), 0.3f, 1e-4f);

    // Bring the fan in: all three pellets hit the enemy.
    for (NormalBullet* pellet : pellets) pellet->GetTransform().SetRotation(engine::kQuaternionIdentity);
    int16_t life = LifeOf(enemy);
    rig.Run(1.0);
    // Each pellet has power 3. The bound asks for at least 2 from each, which leaves room for
    // reductions on the target.
    EXPECT_LE(LifeOf(enemy), life - 3 * 2) << "three pellets hit";
    EXPECT_EQ(shooter.ShooterController->ChargeCount.Get(), 1);
    // A further report after the hits must not earn a second charge.
    volley->BulletHitted();
    EXPECT_EQ(shooter.ShooterController->ChargeCount.Get(), 1);
}

// Each projectile of a volley carries the volley's size, so the receiver knows when the last one
// is there. The first three of four are kept inactive; the fourth completes the set and all are
// switched on together.
TEST_F(ProjectilesTest, TheOwnersClientReleasesAHeldVolleyWhenItsLastProjectileArrives) {
    PlayerMechController& owner = rig.SpawnBot({0, 1.08f, 0}, 1);
    std::vector<NormalBullet*> held;
    for (int i = 0; i < 4; ++i) {
        auto& bullet = Bare<NormalBullet>();
        bullet.SyncBulletsCount.Raw() = 4;
        held.push_back(&bullet);
    }
    for (int i = 0; i < 3; ++i) owner.ShooterController->SyncBullet(*held[i]);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(held[i]->GetGameObject().ActiveInHierarchy()) << i;
    owner.ShooterController->SyncBullet(*held[3]);
    for (NormalBullet* bullet : held) EXPECT_TRUE(bullet->GetGameObject().ActiveInHierarchy());
}

// ---------------------------------------------------------------- melee

TEST_F(ProjectilesTest, AMeleeBoxDamagesEachEnemyOnceAndAgainWhenItComesBack) {
    // Both enemies and the mate stand in front of the shooter. The mate is on the shooter's team,
    // so its life must not change.
    PlayerMechController& shooter = rig.SpawnBot({0, 1.08f, -1}, 1);
    PlayerMechController& left = rig.SpawnBot({-0.8f, 1.08f, 1.5f}, 2);
    PlayerMechController& right = rig.SpawnBot({0.8f, 1.08f, 1.5f}, 2);
    PlayerMechController& mate = rig.SpawnBot({0.0f, 1.08f, 2.5f}, 1);
    int16_t leftLife = LifeOf(left), rightLife = LifeOf(right), mateLife = LifeOf(mate);
    auto* melee = Instantiate<MeleeDamage>("projectiles/claw_swipe", {0, 1.08f, 0});
    ASSERT_NE(melee, nullptr);
    melee->DamagePower = 5;
    melee->HitEffect = mech::HitEffect::NONE;  // no feathers: every hit the same
    melee->SetupBullet(SetupFrom(&shooter));
    engine::Ref<engine::GameObject> box(&melee->GetGameObject());

    // Two steps inside the box still cost only 5, so damage belongs to entering the box and not to
    // each frame spent in it.
    rig.Step(2);
    EXPECT_EQ(LifeOf(left), leftLife - 5);
    EXPECT_EQ(LifeOf(right), rightLife - 5);
    EXPECT_EQ(LifeOf(mate), mateLife);

    // Leaving and coming back counts as a new entry and costs another 5. The right mech stays
    // inside all the while and is not hit again.
    left.GetTransform().SetPosition({-20.0f, 1.08f, 1.5f});
    rig.Step(2);
    left.GetTransform().SetPosition({-0.8f, 1.08f, 1.5f});
    rig.Step(2);
    EXPECT_EQ(LifeOf(left), leftLife - 10) << "back inside: hit again";
    EXPECT_EQ(LifeOf(right), rightLife - 5);
    rig.Run(0.2);
    EXPECT_FALSE(box.Valid()) << "lives 0.2 s";
}

// ---------------------------------------------------------------- damage over time

TEST_F(ProjectilesTest, PoisonTicksOncePerSecondThenReportsItsEnd) {
    // Follows poison from the debuff to its end: the buffs make a damage over time object, it
    // ticks on the target, and its end is reported back so that the flag and the list of active
    // effects are cleared.
    PlayerMechController& attacker = rig.SpawnBot({5, 1.08f, 0}, 1);
    PlayerMechController& target = rig.SpawnBot({0, 1.08f, 0}, 2);
    // The mech's own buffs, poison made from their template.
    auto& buffs = *target.GetGameObject().GetComponent<BuffsController>();
    ASSERT_EQ(buffs.DamageOverTimeToInstantiate, "projectiles/poison");
    // Set before the poison is applied, so that it is made with 7 damage, three ticks and one
    // second between them.
    buffs.State().Settings.PoisonDamage = 7;
    buffs.State().Settings.PoisonTicks = 3;
    buffs.State().Settings.PoisonInterval = 1.0f;
    mech::Attacker from{attacker.Stats, &attacker.Stats->Rules(), nullptr, attacker.Stats->NetId(),
                        attacker.Stats->NetId()};
    buffs.SetPoisonDeBuff(from);
    EXPECT_TRUE(buffs.Poison.Get());

    std::vector<double> ticks;
    int16_t life = LifeOf(target);
    double start = World().Time();
    for (int frame = 0; frame < 250; ++frame) {
        rig.Step();
        // A change in life marks a tick, dated by the frame in which it shows; hence the tolerance
        // of 0.03 s. The first tick comes after a full interval, not at once.
        if (LifeOf(target) != life) {
            EXPECT_EQ(life - LifeOf(target), 7);
            ticks.push_back(World().Time() - start);
            life = LifeOf(target);
        }
    }
    ASSERT_EQ(ticks.size(), 3u);
    for (size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], 1.0 * (i + 1), 0.03) << i;
    EXPECT_FALSE(buffs.Poison.Get()) << "the end was reported";
    // The flag alone is not enough: an entry left in the list would still count as a running
    // effect.
    EXPECT_EQ(buffs.State().ActiveDamagesOverTimeCount(), 0u);
}

// Three ticks are due, but the target is lost before the first. By 1.1 s, just past that tick, the
// effect has to be gone in both cases.
TEST_F(ProjectilesTest, DamageOverTimeEndsQuietlyWithATargetThatDiedOrLeft) {
    for (bool leaves : {false, true}) {
        PlayerMechController& target = rig.SpawnBot({0, 1.08f, 0}, 2);
        auto& dot = Bare<DamageOverTime>();
        // This overload sets the damage directly: 5 a tick, one second apart, three ticks. The
        // empty Attacker shows that no shooter is needed.
        dot.SetupBullet(5.0f, mech::DamageType::POISON, 1.0f, 3, mech::Attacker{}, target.GetGameObject());
        engine::Ref<engine::GameObject> running(&dot.GetGameObject());
        if (leaves) World().Destroy(&target.GetGameObject());
        else target.Stats->DirectDamage(INT16_MAX);
        rig.Run(1.1);
        EXPECT_FALSE(running.Valid()) << (leaves ? "target left" : "target died");
    }
}

TEST_F(ProjectilesTest, AnAreaTicksOnItsScheduleAndSparesMatesAndMechsInTheAir) {
    PlayerMechController& shooter = rig.SpawnBot({10, 1.08f, 0}, 1);
    PlayerMechController& enemy = rig.SpawnBot({0, 1.08f, 0}, 2);
    // The jumper and the mate both stand about 0.7 from the centre, well within the radius of 2.
    // They are spared for being in the air and for their team, not for their distance.
    PlayerMechController& jumper = rig.SpawnBot({0.5f, 1.08f, 0.5f}, 2);
    PlayerMechController& mate = rig.SpawnBot({-0.5f, 1.08f, -0.5f}, 1);
    // Takes the jumper off the floor and updates it by hand, so that the state holds before the
    // area first looks.
    jumper.MovementController->NetworkOnFloor(false);
    jumper.MovementController->FixedUpdate();
    auto& area = Bare<AreaDamage>({0, 0, 0});
    area.NumberOfTicks = 4;
    area.TimeBetweenTicks = 0.5f;
    area.TimeToStarDamage = 1.0f;
    area.DamageRadius = 2.0f;
    area.DamagePower = 6;
    area.SetupBullet(SetupFrom(&shooter));
    engine::Ref<engine::GameObject> alive(&area.GetGameObject());
    int16_t jumperLife = LifeOf(jumper), mateLife = LifeOf(mate);

    std::vector<double> hits;
    int16_t life = LifeOf(enemy);
    double start = World().Time();
    double removedAt = -1.0;
    for (int frame = 0; frame < 175; ++frame) {
        rig.Step();
        // Repeated after each step so that the jumper is still in the air at every tick.
        jumper.MovementController->NetworkOnFloor(false);
        if (LifeOf(enemy) != life) {
            hits.push_back(World().Time() - start);
            life = LifeOf(enemy);
        }
        // Keeps the first frame in which the area is gone.
        if (!alive.Valid() && removedAt < 0) removedAt = World().Time() - start;
    }
    // The first tick comes after the initial 1 s and the others 0.5 s apart. The area goes one
    // more interval after the last tick, at 1 + 4 x 0.5 = 3 s.
    const double expected[] = {1.0, 1.5, 2.0, 2.5};
    ASSERT_EQ(hits.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(hits[i], expected[i], 0.03) << i;
    EXPECT_NEAR(removedAt, 3.0, 0.03);
    EXPECT_EQ(LifeOf(jumper), jumperLife);
    EXPECT_EQ(LifeOf(mate), mateLife);
}

// The area must keep its team and power from the set-up, because at its ticks there is no shooter
// left to ask. Without the team it could not spare the mate, who stands inside the radius.
TEST_F(ProjectilesTest, AnAreaOutlivesItsShooterAndKeepsItsTeam) {
    PlayerMechController& shooter = rig.SpawnBot({10, 1.08f, 0}, 1);
    PlayerMechController& enemy = rig.SpawnBot({0, 1.08f, 0}, 2);
    PlayerMechController& mate = rig.SpawnBot({0.5f, 1.08f, 0.5f}, 1);
    auto& area = Bare<AreaDamage>({0, 0, 0});
    area.NumberOfTicks = 2;
    area.TimeBetweenTicks = 0.5f;
    area.TimeToStarDamage = 0.5f;
    area.DamageRadius = 2.0f;
    area.DamagePower = 6;
    area.SetupBullet(SetupFrom(&shooter));
    // Removed after the set-up and before the first tick at 0.5 s. The 1.2 s run then covers the
    // ticks at 0.5 and 1.0, for 2 x 6 damage.
    World().Destroy(&shooter.GetGameObject());
    int16_t enemyLife = LifeOf(enemy), mateLife = LifeOf(mate);
    rig.Run(1.2);
    EXPECT_EQ(LifeOf(enemy), enemyLife - 2 * 6) << "full strength for a shooter who left";
    EXPECT_EQ(LifeOf(mate), mateLife);
}

// ---------------------------------------------------------------- tornado

class TornadoTest : public ProjectilesTest {
protected:
    // Makes the tornado, spawns it on the server and then sets it up. The check is an EXPECT
    // because the ASSERT macros need a function that returns void.
    TornadoAttack& Launch(PlayerMechController& shooter, float lifetime) {
        auto* tornado = Instantiate<TornadoAttack>("projectiles/tornado", {0, 1.08f, 0});
        EXPECT_NE(tornado, nullptr);
        rig.Server->Spawn(tornado->GetGameObject());
        tornado->SetupBullet(SetupFrom(&shooter, 0.0f, lifetime));
        return *tornado;
    }
};

// Follows one catch to its end. The first contact takes control from the mech, lifts it off the
// floor and forces its movement; a second contact is ignored while the tornado is in use.
TEST_F(TornadoTest, CatchesOneEnemyAndReleasesItWhenItEnds) {
    PlayerMechController& shooter = rig.SpawnBot({0, 1.08f, -3}, 1);
    PlayerMechController& caught = rig.SpawnBot({0, 1.08f, 0.5f}, 2);
    PlayerMechController& second = rig.SpawnBot({0, 1.08f, 1.0f}, 2);
    TornadoAttack& tornado = Launch(shooter, 1.0f);
    engine::Ref<engine::GameObject> alive(&tornado.GetGameObject());

    tornado.OnTriggerEnter(*caught.CharacterController);
    tornado.OnTriggerEnter(*second.CharacterController);
    EXPECT_TRUE(tornado.InUse.Get());
    EXPECT_TRUE(tornado.CurrentPLayerIn.Get() == &caught);
    EXPECT_TRUE(caught.MovementController->LoseControl.Get());
    EXPECT_FALSE(caught.MovementController->OnFloor.Get());
    EXPECT_TRUE(caught.MovementController->ForceToMovement.Get());
    EXPECT_FALSE(second.MovementController->LoseControl.Get()) << "a tornado carries one mech";

    rig.Run(0.5);
    // The air point moves with the tornado, so being close to it after 0.5 s shows that the mech
    // is carried along.
    engine::Vector3 air = tornado.AirPositions->Position();
    EXPECT_LT(engine::Distance(caught.GetTransform().Position(), air), 0.5f) << "carried at the air point";

    rig.Run(1.0);
    EXPECT_FALSE(alive.Valid());
    // Time to come down after the release. Only then are control and the height on the ground
    // expected to be restored.
    rig.Run(1.0);
    EXPECT_FALSE(caught.MovementController->ForceToMovement.Get());
    EXPECT_FALSE(caught.MovementController->LoseControl.Get());
    EXPECT_TRUE(caught.MovementController->CanControl.Get());
    EXPECT_NEAR(caught.GetTransform().Position().y, mech::MovementController::GROUNDED_Y, 1e-3f);
}

// The tornado must reach its own end although the mech it carries is dead or gone. A dead mech
// stays without control, since the release gives it back to living mechs only.
TEST_F(TornadoTest, ACaughtMechThatDiesOrLeavesMidCarryIsLetGo) {
    for (bool leaves : {false, true}) {
        PlayerMechController& shooter = rig.SpawnBot({0, 1.08f, -3}, 1);
        PlayerMechController& caught = rig.SpawnBot({0, 1.08f, 0.5f}, 2);
        TornadoAttack& tornado = Launch(shooter, 0.5f);
        engine::Ref<engine::GameObject> alive(&tornado.GetGameObject());
        tornado.OnTriggerEnter(*caught.CharacterController);
        // Tells after the run whether the mech still exists; in the case where it left, its state
        // is not read.
        engine::Ref<PlayerMechController> mech(&caught);
        rig.Run(0.2);
        if (leaves) World().Destroy(&caught.GetGameObject());
        else caught.Stats->DirectDamage(INT16_MAX);
        rig.Run(1.0);
        EXPECT_FALSE(alive.Valid()) << leaves;
        if (!leaves) {
            ASSERT_TRUE(mech.Valid());
            EXPECT_TRUE(mech->Stats->IsDead.Get());
            EXPECT_TRUE(mech->MovementController->LoseControl.Get()) << "a dead mech is given nothing back";
        }
    }
}

TEST_F(TornadoTest, AStoppedTornadoStillReleasesItsMechWhenItsLifetimeEnds) {
    PlayerMechController& shooter = rig.SpawnBot({0, 1.08f, -3}, 1);
    PlayerMechController& caught = rig.SpawnBot({0, 1.08f, 0.5f}, 2);
    TornadoAttack& tornado = Launch(shooter, 1.0f);
    tornado.OnTriggerEnter(*caught.CharacterController);
    rig.Step();
    // The wall stands far off at 30, so the physics does not bring about a contact. The stopper's
    // contact is delivered by hand below.
    engine::GameObject& wall = mech::test::AddWall(World(), 30.0f);
    // The stopper sits on the tornado or a child of it and reacts to walls. It stops the movement
    // only; the tornado goes on carrying its mech until its lifetime is over.
    auto* stopper = tornado.GetGameObject().GetComponentInChildren<TornadoStopper>();
    ASSERT_NE(stopper, nullptr);
    stopper->OnTriggerEnter(*wall.GetComponent<engine::Collider>());
    rig.Step();
    EXPECT_NEAR(glm::length(tornado.RigidBodyComponent->Velocity()), 0.0f, 1e-4f);
    rig.Run(2.5);
    EXPECT_FALSE(caught.MovementController->ForceToMovement.Get());
    EXPECT_TRUE(caught.MovementController->CanControl.Get());
}

// ---------------------------------------------------------------- small movers

TEST_F(ProjectilesTest, EffectTimersAndMovers) {
    // All effects share one run of 1 s in two parts. At 0.4 s neither timer may have fired; at 1 s
    // both must have, while the movers have covered a full second.
    auto& timed = World().CreateGameObject("timed").AddComponent<DestroyByTime>();
    timed.TimeToDestroy = 0.5f;
    engine::Ref<engine::GameObject> timedObject(&timed.GetGameObject());
    auto& anchor = World().CreateGameObject("anchor");
    auto& detached = World().CreateGameObject("detached").AddComponent<DestroyByTimeAfterDetach>();
    // Its 0.3 s start only when the target is gone. At 0.4 s it is still there, and 0.6 s after
    // the anchor's removal it is not.
    detached.TimeToDestroy = 0.3f;
    detached.TargetTransform = engine::Ref<engine::Transform>(&anchor.GetTransform());
    engine::Ref<engine::GameObject> detachedObject(&detached.GetGameObject());
    auto& spinner = World().CreateGameObject("spinner").AddComponent<Rotate>();
    spinner.Way = Rotate::WhichWayToRotate::AroundY;
    auto& drifter = World().CreateGameObject("drifter").AddComponent<MoveObject>();
    drifter.MovementDirection = {{1, 0, 0}};
    // Keeps its default direction, so it must stay exactly at the origin.
    auto& still = World().CreateGameObject("still").AddComponent<MoveObject>();

    rig.Run(0.4);
    EXPECT_TRUE(timedObject.Valid());
    EXPECT_TRUE(detachedObject.Valid()) << "its target is still there";
    World().Destroy(&anchor);
    rig.Run(0.6);
    EXPECT_FALSE(timedObject.Valid());
    EXPECT_FALSE(detachedObject.Valid());
    EXPECT_NEAR(glm::degrees(glm::angle(spinner.GetTransform().Rotation())), 10.0f, 0.5f) << "10 degrees a second";
    EXPECT_NEAR(drifter.GetTransform().Position().x, 1.0f, 0.05f);
    EXPECT_EQ(still.GetTransform().Position(), engine::kVectorZero);
}

TEST_F(ProjectilesTest, AZoneStopMarkerHaltsTheZoneOnAClientOnly) {
    // Records the stop it is given. The values of -1 remain if StopArea is never called.
    struct Zone : engine::Component, ZoneStopTarget {
        void StopArea(float wait, float acceleration) override {
            Wait = wait;
            Acceleration = acceleration;
        }
        float Wait = -1.0f, Acceleration = -1.0f;
    };
    engine::ManualClock clock;
    for (bool clientProcess : {false, true}) {
        engine::World world(clock, 1);
        // A network client among its systems is what makes this world a client process. The world
        // without one must leave the zone moving and keep the marker.
        if (clientProcess) world.AddSystem(std::make_unique<net::NetworkClient>(network.CreateClient()));
        auto& manager = world.CreateGameObject("zone");
        Zone& zone = manager.AddComponent<Zone>();
        // The marker touches the tagged area, while the zone that has to stop is on the parent
        // object, so it has to be found upwards from the collider.
        auto& area = world.CreateGameObject("area", &manager.GetTransform());
        area.SetTag("MapDamage");
        auto& trigger = area.AddComponent<engine::SphereCollider>(1.0f, engine::kVectorZero, true);
        auto& marker = world.CreateGameObject("stop").AddComponent<FinalDamageStopPoint>();
        marker.TimeToWait = 4.0f;
        marker.NewAcceleration = 0.5f;
        marker.OnTriggerEnter(trigger);
        EXPECT_EQ(zone.Wait, clientProcess ? 4.0f : -1.0f) << clientProcess;
        EXPECT_EQ(zone.Acceleration, clientProcess ? 0.5f : -1.0f) << clientProcess;
        EXPECT_EQ(marker.GetGameObject().IsDestroyed(), clientProcess);
    }
}

}  // namespace
}  // namespace arena
