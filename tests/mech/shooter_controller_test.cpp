// The weapons of a mech on the server: use tests and costs, bursts, charges,
// the target search, the boundary checks of every command and the tail
// skills, on a manual clock.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "arena/damage.h"
#include "arena/normal_bullet.h"
#include "arena/raceme_bullet.h"
#include "mech/movement_controller.h"
#include "mech/shooter_controller.h"
#include "mech/stats.h"
#include "mech/weapon_command_checks.h"
#include "net/traffic_tally.h"
#include "tests/arena/weapon_rig.h"

namespace mech {
namespace {

// Calls the server-side entry points of a mech's weapons and reads back energy, cooldowns, control
// flags and the projectiles in the world. An accepted use pays its cost and starts its cooldown
// within the call, while shots and recoveries follow as the rig is stepped; tests therefore check
// costs straight after the call and projectiles after a step or more. To try special values, a
// test copies the mech's weapon, edits the copy and installs it with Arm before the use. Where the
// network matters, a client is connected and its copy of the shooter is used.
class ShooterTest : public ::testing::Test {
protected:
    // A fatal ASSERT cannot be used in a constructor, hence EXPECT.
    ShooterTest() : rig(network.CreateServer()) { EXPECT_TRUE(rig.Server->Start(0)); }

    engine::World& World() { return rig.World(); }

    // Projectiles created so far, in creation order.
    std::vector<arena::Damage*> Projectiles() {
        std::vector<arena::Damage*> found;
        for (size_t i = 0; i < World().ObjectCount(); ++i) {
            engine::GameObject& object = World().ObjectAt(i);
            // Destroyed objects and those attached to a parent are left out, so a shot that has
            // ended no longer counts. Tests that compare counts need shots that live long enough.
            if (object.IsDestroyed() || object.GetTransform().Parent()) continue;
            if (auto* damage = object.GetComponent<arena::Damage>()) found.push_back(damage);
        }
        return found;
    }

    // Writes the value into the rules and then publishes it, because the tests read the energy
    // back from Stats and not from the rules.
    static void SetEnergy(PlayerMechController& mech, float energy) {
        mech.Stats->Rules().Sync.SetNetworkEnergy(energy);
        mech.Stats->Publish();
    }

    // The weapon is held as shared const data, so a test edits a copy; the original stays as it is
    // for whoever else holds it.
    static std::shared_ptr<RightArm> RightArmLike(const PlayerMechController& mech) {
        return std::make_shared<RightArm>(*mech.ShooterController->RightArm);
    }
    // A null right arm or tail keeps the one the mech has, and the left arm is always kept:
    // Arm(mech, nullptr, tail) changes the tail alone.
    static void Arm(PlayerMechController& mech, std::shared_ptr<const RightArm> right,
                    std::shared_ptr<const Tail> tail = nullptr) {
        ShooterController& s = *mech.ShooterController;
        s.SetWeapons(right ? right : s.RightArm, s.LeftArm, tail ? tail : s.Tail);
    }

    // Declared before the rig, because members are built in this order and the rig's constructor
    // takes a server made by the network.
    net::MemoryNetwork network;
    arena::test::WeaponRig rig;
};

// Every ordered comparison with NaN is false, so a check written as "too far" would let it
// through; these values test that commands look for it explicitly.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// ---------------------------------------------------------------- arms

TEST_F(ShooterTest, TheRightArmCostsThirtyEnergyAndItsFireRate) {
    PlayerMechController& mech = rig.SpawnBot({0, 1.08f, 0}, 1);
    ShooterController& shooter = *mech.ShooterController;

    // Just under the price is refused, and exactly 30 is accepted and leaves 0. The energy is read
    // before any step, so nothing else can have changed it.
    SetEnergy(mech, 29.9f);
    EXPECT_FALSE(shooter.ServerUseRightArm(0));
    SetEnergy(mech, 30.0f);
    ASSERT_EQ(shooter.FireRate.Get(), 0.0f) << "a cooldown of exactly 0 allows a use";
    EXPECT_TRUE(shooter.ServerUseRightArm(0));
    EXPECT_EQ(mech.Stats->Energy.Get(), 0.0f);
    EXPECT_EQ(shooter.FireRate.Get(), shooter.RightArm->FireRate);
    // Three times the price is available, so only the cooldown can refuse the next use. The 0.02 s
    // added below carries the clock just past its end.
    SetEnergy(mech, 90.0f);
    EXPECT_FALSE(shooter.ServerUseRightArm(0)) << "cooling down";
    rig.Run(shooter.RightArm->FireRate + 0.02);
    EXPECT_TRUE(shooter.ServerUseRightArm(0));
}

TEST_F(ShooterTest, ACooldownGoesOutOnceAndRunsOutOnTheClientsToo) {
    rig.AddClient(network.CreateClient()).Connect("", rig.Server->Port());
    rig.Step(5);
    PlayerMechController& mech = rig.SpawnBot({0, 1.08f, 0}, 1);
    // The mech has to exist on the client before a reference to its shooter there can be taken.
    ASSERT_TRUE(rig.StepUntil([&] { return rig.OnClient<ShooterController>(0, mech.GetGameObject()); }, 100));
    const ShooterController& seen = *rig.OnClient<ShooterController>(0, mech.GetGameObject());
    ShooterController& shooter = *mech.ShooterController;
    // The client's value is polled between steps, so a very short cooldown could be over before it
    // was ever seen running.
    ASSERT_GT(shooter.RightArm->FireRate, 0.2f);

    // Attached only now, so the messages that spawned the mech are not counted.
    net::TrafficTally tally;
    rig.Server->CountTraffic(&tally);
    ASSERT_TRUE(shooter.ServerUseRightArm(0));
    ASSERT_TRUE(rig.StepUntil([&] { return seen.FireRate.Get() > 0.0f; }, 20));
    // The allowance is the cooldown in steps of 0.02 s plus 10 spare: a rate of 1 s gives 50 + 10
    // steps.
    EXPECT_TRUE(rig.StepUntil([&] { return seen.FireRate.Get() <= 0.0f; },
                              static_cast<int>(shooter.RightArm->FireRate / 0.02f) + 10))
        << "the owner's arrow turns ready again";
    // When the client's clock has run out, the server's may be at most one step behind.
    EXPECT_LE(shooter.FireRate.Get(), 0.02f);
    // Runs on past the end of the cooldown, so that a message sent when it reaches zero would be
    // counted as well.
    rig.Step(20);
    // The tally is a local variable, so the server must let go of it before the test ends.
    rig.Server->CountTraffic(nullptr);
    uint64_t cooldowns = 0;
    for (const auto& [kind, count] : tally.Down)
        if (kind.find("FireRate") != std::string::npos) cooldowns += count.Messages;
    EXPECT_EQ(cooldowns, 1u) << "the running clock is not sent";
}

TEST_F(ShooterTest, TheLeftArmIsReadyExactlyAtItsRechargeAndEmptiesIt) {
    PlayerMechController& mech = rig.SpawnBot({0, 1.08f, 0}, 1);
    StatsRules& rules = mech.Stats->Rules();
    int16_t needed = rules.Sync.DamageToRechargeLeftArm;
    // A positive amount keeps needed - 1 from going below zero, so the refused case is a real
    // level of charge.
    ASSERT_GT(needed, 0);
    rules.Sync.SetNetworkSkillEnergyLevel(static_cast<int16_t>(needed - 1));
    mech.Stats->Publish();
    EXPECT_FALSE(mech.ShooterController->ServerUseLeftArm(0));
    // The last missing unit comes in through the normal way of gaining charge, which takes the arm
    // from refused to ready.
    mech.Stats->AddSkillEnergy(1);
    EXPECT_TRUE(mech.ShooterController->ServerUseLeftArm(0));
    EXPECT_EQ(mech.Stats->SkillEnergyLevel.Get(), 0);
}

TEST_F(ShooterTest, ABurstFiresOnItsScheduleAndHandsAimBackAfterItsRecovery) {
    PlayerMechController& mech = rig.SpawnBot({0, 1.08f, 0}, 1);
    auto arm = RightArmLike(mech);
    arm->MultipleTimes = 3;
    arm->FireRate = 0.2f;
    arm->Recover = 0.3f;
    arm->Distance = 30.0f;
    // The loop runs 120 frames of 0.01 s, so shots that last 5 s are all still there at its end
    // and the projectile count never drops.
    arm->TimeToDestroy = 5.0f;
    Arm(mech, arm);

    ASSERT_TRUE(mech.ShooterController->ServerUseRightArm(0));
    EXPECT_TRUE(mech.MovementController->Shooting.Get());
    EXPECT_EQ(mech.ShooterController->FireRate.Get(), 0.2f) << "the cooldown is the fire rate, whatever the shots";
    std::vector<double> shots;
    double handedBack = -1.0;
    double start = World().Time();
    size_t seen = 0;
    for (int frame = 0; frame < 120; ++frame) {
        rig.Step(1, 0.01);
        size_t now = Projectiles().size();
        // Each new projectile gets the time of the frame it was first seen in, so two in one frame
        // would give two equal times.
        for (; seen < now; ++seen) shots.push_back(World().Time() - start);
        if (handedBack < 0 && !mech.MovementController->Shooting.Get()) handedBack = World().Time() - start;
    }
    ASSERT_EQ(shots.size(), 3u);
    // The first shot leaves on the first step and the others follow at the fire rate of 0.2 s. The
    // tolerance is one frame of 0.01 s plus rounding.
    const double expected[] = {0.01, 0.21, 0.41};
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(shots[i], expected[i], 0.011) << i;
    // The last shot waits out its own fire rate before the recovery begins: 0.41 + 0.2 + 0.3 =
    // 0.91 s, well inside the 1.2 s of the loop.
    EXPECT_NEAR(handedBack, 0.41 + 0.2 + 0.3, 0.011);
}

TEST_F(ShooterTest, ThreeChargesMakeATargetedBurstCriticalButNotAPositionedOne) {
    PlayerMechController& mech = rig.SpawnBot({0, 1.08f, 0}, 1);
    ShooterController& shooter = *mech.ShooterController;
    shooter.ChargeCount.Set(3);
    ASSERT_TRUE(shooter.ServerUseRightArmToPosition({0, 1.08f, 5}));
    EXPECT_EQ(shooter.ChargeCount.Get(), 3) << "a positioned use keeps the charges";
    rig.Run(0.05);
    for (arena::Damage* projectile : Projectiles()) EXPECT_FALSE(projectile->Critical);

    // Waits out the first use's cooldown and refills the energy, so that the targeted use is not
    // refused for either reason.
    rig.Run(shooter.RightArm->FireRate);
    SetEnergy(mech, 90.0f);
    // Shots of the first use may still be flying. A larger count shows that a new one came, and as
    // the list is in creation order, the last is from the second burst.
    size_t before = Projectiles().size();
    ASSERT_TRUE(shooter.ServerUseRightArm(0));
    // The charges are spent by the use itself, before any shot exists.
    EXPECT_EQ(shooter.ChargeCount.Get(), 0);
    rig.Run(0.05);
    auto after = Projectiles();
    ASSERT_GT(after.size(), before);
    EXPECT_TRUE(after.back()->Critical);
}

TEST_F(ShooterTest, TheTargetSearchTakesTheNearestEnemyWithinReachThenBoxes) {
    PlayerMechController& mech = rig.SpawnBot({0, 1.08f, 0}, 1);
    ShooterController& shooter = *mech.ShooterController;
    const float reach = 6.0f;
    // The mate at distance 1 and the box at 3 are both nearer than the enemy at 8, so picking the
    // enemy shows that sides count and that boxes come second.
    PlayerMechController& mate = rig.SpawnBot({0, 1.08f, 1}, 1);
    PlayerMechController& edge = rig.SpawnBot({reach + 2.0f, 1.08f, 0}, 2);
    // The reach of 6 has a margin of 2: an enemy at exactly 8 is found, and this one at 8.01 is
    // not.
    PlayerMechController& beyond = rig.SpawnBot({0, 1.08f, -(reach + 2.01f)}, 2);
    auto& box = World().CreateGameObject("box");
    box.SetTag("Box");
    box.GetTransform().SetPosition({0, 1.08f, 3});
    (void)mate;
    (void)beyond;

    EXPECT_EQ(shooter.TargetNearestEnemy(0.0f, reach), edge.Stats->NetId()) << "the reach plus its margin";
    EXPECT_TRUE(shooter.CurrentTarget.Get() == &edge.GetTransform());
    // An inactive enemy drops out of the search, which leaves only the mate, the enemy out of
    // reach and the box.
    edge.GetGameObject().SetActive(false);
    // A result of 0 does not mean that nothing was found: the box has become the current target,
    // so callers must look there as well.
    EXPECT_EQ(shooter.TargetNearestEnemy(0.0f, reach), 0u) << "boxes carry no number here";
    EXPECT_TRUE(shooter.CurrentTarget.Get() == &box.GetTransform()) << "no enemy in reach: the box";
}

TEST_F(ShooterTest, AParabolicArmTappedAtATargetFliesToIt) {
    arena::test::BotWeapons mortar;
    mortar.RightRace = PartRaceFilter::Plant;
    mortar.RightId = 3;
    PlayerMechController& mech = rig.SpawnBot({0, 1.08f, 0}, 1, mortar);
    ASSERT_EQ(mech.ShooterController->RightArm->MarkerForm, MarkerForm::AREAL_PARABOL);
    PlayerMechController& enemy = rig.SpawnBot({0, 1.08f, 7.9f}, 2);
    ASSERT_TRUE(mech.ShooterController->ServerUseRightArm(enemy.Stats->NetId()));
    rig.Step(2);
    auto shells = Projectiles();
    ASSERT_EQ(shells.size(), 1u);
    // The shell starts 0.9 ahead of the mech's centre, so an enemy at 7.9 is 7.0 from the muzzle.
    float muzzleToTarget = 7.9f - 0.9f;
    EXPECT_NEAR(shells[0]->Distance, muzzleToTarget, 1e-3f);

    rig.Run(3.0);
    SetEnergy(mech, 90.0f);
    // The number 0 names no target, so the shell gets the arm's own full distance.
    ASSERT_TRUE(mech.ShooterController->ServerUseRightArm(0));
    rig.Step(2);
    auto untargeted = Projectiles();
    ASSERT_FALSE(untargeted.empty());
    EXPECT_EQ(untargeted.back()->Distance, mech.ShooterController->RightArm->Distance);
}

// ---------------------------------------------------------------- boundary checks

TEST(WeaponCommandChecks, DirectionsAndPoints) {
    EXPECT_FALSE(CheckedDirection({kNaN, 0, 0, 0}));
    EXPECT_FALSE(CheckedDirection({1, kInf, 0, 0}));
    EXPECT_FALSE(CheckedDirection({0, 0, 0, 0}));
    // Any finite rotation with a length is accepted and scaled to length 1; the all-zero one above
    // has nothing to scale.
    auto half = CheckedDirection({2, 0, 0, 0});
    ASSERT_TRUE(half);
    EXPECT_NEAR(glm::length(*half), 1.0f, 1e-6f);

    EXPECT_FALSE(PointWithinReach({0, 0, 0}, {kNaN, 0, 0}, 5));
    // Both coordinates are finite, but their squares overflow a float to infinity, so checking the
    // coordinates alone would not be enough.
    EXPECT_FALSE(PointWithinReach({0, 0, 0}, {3e38f, 0, -3e38f}, 5));
    // The point is 1 away on the ground and 6 higher, about 6.1 in a straight line. It passes a
    // reach of 5 because height does not count.
    auto near = PointWithinReach({1, 1, 1}, {2, 7, 1}, 5);
    ASSERT_TRUE(near);
    EXPECT_EQ(*near, engine::Vector3(2, 7, 1)) << "within reach: as sent";
    // The ground offset (30, 40) is 50 long, so it is scaled by 5/50 to (3, 4), while the height
    // of 4 stays as sent.
    auto far = PointWithinReach({0, 1, 0}, {30, 4, 40}, 5);
    ASSERT_TRUE(far);
    EXPECT_NEAR(GroundDistance({0, 1, 0}, *far), 5.0f, 1e-4f) << "pulled in on the ground plane";
    EXPECT_EQ(far->y, 4.0f);
}

TEST_F(ShooterTest, RefusedArmCommandsCostNothing) {
    PlayerMechController& mech = rig.SpawnBot({0, 1.08f, 0}, 1);
    ShooterController& shooter = *mech.ShooterController;
    struct Case {
        const char* Name;
        std::function<bool()> Use;
    };
    const Case cases[] = {
        {"a direction that is not a number", [&] { return shooter.ServerUseRightArmToDirection({kNaN, 0, 0, 1}); }},
        {"a direction of no length", [&] { return shooter.ServerUseRightArmToDirection({0, 0, 0, 0}); }},
        {"an infinite point", [&] { return shooter.ServerUseRightArmToPosition({kInf, 0, 0}); }},
        {"a left-arm point that is not a number",
         [&] {
             // Charges the left arm fully, so that the refusal comes from the point and not from
             // missing charge. The next case relies on this charge too, which holds as long as a
             // refused use spends nothing.
             mech.Stats->AddSkillEnergy(INT16_MAX);
             return shooter.ServerUseLeftArmToPosition({0, kNaN, 0});
         }},
        {"a left-arm direction that is infinite", [&] { return shooter.ServerUseLeftArmToDirection({kInf, 0, 0, 1}); }},
    };
    for (const Case& c : cases) {
        // Every case starts from the same energy, so the exact comparison below notices any cost.
        SetEnergy(mech, 90.0f);
        EXPECT_FALSE(c.Use()) << c.Name;
        EXPECT_EQ(mech.Stats->Energy.Get(), 90.0f) << c.Name;
        EXPECT_LE(shooter.FireRate.Get(), 0.0f) << c.Name;
        EXPECT_FALSE(mech.MovementController->Shooting.Get()) << c.Name;
    }
    // No step has run since the calls, so a burst started by a refused use would still be counted
    // here.
    EXPECT_EQ(shooter.RunningRoutines(), 0);
}

TEST_F(ShooterTest, ForgedCommandArgumentsAreRefusedWhereTheyArrive) {
    rig.AddClient(network.CreateClient()).Connect("", rig.Server->Port());
    rig.Step(5);
    mech::MechSpawn spawn;
    spawn.Owner = rig.Server->Connections().at(0);
    spawn.MatchKey = test::MatchKey();
    spawn.MatchId = "match-1";
    engine::GameObject* object =
        SpawnHumanMech(*rig.Server, *test::ShippedCatalogue(), test::ShippedLoadout(), spawn);
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(rig.StepUntil([&] { return rig.OnClient<ShooterController>(0, *object) != nullptr; }, 100));
    // This is the client's copy: its Cmd calls travel over the network and are judged when they
    // reach the server.
    ShooterController& sent = *rig.OnClient<ShooterController>(0, *object);
    auto& stats = *object->GetComponent<Stats>();
    float energy = stats.Energy.Get();
    struct Case {
        const char* Name;
        std::function<void()> Send;
    };
    const Case cases[] = {
        {"right arm, direction not a number", [&] { sent.CmdUseRightArmToDirection({kNaN, 0, 0, 1}); }},
        {"right arm, infinite point", [&] { sent.CmdUseRightArmToPosition({0, kInf, 0}); }},
        {"left arm, direction of no length", [&] { sent.CmdUseLeftArmToDirection({0, 0, 0, 0}); }},
        {"left arm, point not a number", [&] { sent.CmdUseLeftArmToPosition({kNaN, 0, 0}); }},
        {"tail, direction not a number", [&] { sent.CmdUseTailManual({0, kNaN, 0, 0}); }},
        {"tail, infinite point", [&] { sent.CmdUseTailToPosition({kInf, 0, 0}); }},
    };
    // Each bad command must raise the counter by exactly one, so ++refused moves the expected
    // value along with every case. The test macro evaluates its arguments once, so the increment
    // is not repeated.
    uint64_t refused = rig.Server->Counters().RefusedArguments;
    for (const Case& c : cases) {
        c.Send();
        rig.Step(2);
        EXPECT_EQ(rig.Server->Counters().RefusedArguments, ++refused) << c.Name;
    }
    // At least the old amount and not equal to it, since energy may grow back during the steps.
    EXPECT_GE(stats.Energy.Get(), energy) << "nothing fired";
    EXPECT_LE(object->GetComponent<ShooterController>()->TailCooldown.Get(), 0.0f);
}

TEST_F(ShooterTest, ADirectionIsNormalisedAndAFarPointPulledInToTheReach) {
    PlayerMechController& mech = rig.SpawnBot({0, 1.08f, 0}, 1);
    ShooterController& shooter = *mech.ShooterController;
    // Multiplying the quaternion by 3 gives it a length of 3 without changing the turn; 90 degrees
    // of yaw takes the forward axis from +z to +x.
    ASSERT_TRUE(shooter.ServerUseRightArmToDirection(engine::Euler(0, 90, 0) * 3.0f));
    rig.Step(2);
    EXPECT_NEAR(glm::length(shooter.LaunchPosition->Rotation()), 1.0f, 1e-5f);
    EXPECT_NEAR(shooter.LaunchPosition->Forward().x, 1.0f, 1e-4f);

    rig.Run(3.0);
    SetEnergy(mech, 90.0f);
    ASSERT_TRUE(shooter.ServerUseRightArmToPosition({0, 1.08f, 500}));
    rig.Step(2);
    // A straight bullet used at a point is put there; the point was pulled in.
    auto* placed = dynamic_cast<arena::NormalBullet*>(Projectiles().back());
    ASSERT_NE(placed, nullptr);
    // The mech stands at z = 0, so the bullet's z is the allowed reach itself: the arm's distance
    // plus the margin, instead of the 500 asked for.
    float reach = shooter.RightArm->Distance + ShooterController::kReachMargin;
    EXPECT_NEAR(placed->GlobalInitialPosition.z, reach, 1e-3f);
}

TEST_F(ShooterTest, ATargetOutsideTheSendersMatchIsNoTarget) {
    PlayerMechController& mech = rig.SpawnBot({0, 1.08f, 0}, 1);
    ShooterController& shooter = *mech.ShooterController;
    PlayerMechController& stranger = rig.SpawnBot({5, 1.08f, 0}, 2, {}, "match-2");
    PlayerMechController& enemy = rig.SpawnBot({-5, 1.08f, 0}, 2);
    // Three ways to name no valid target: a mech of another match, the number 0, and a number that
    // belongs to no object.
    for (uint32_t id : {stranger.Stats->NetId(), 0u, 123456u}) {
        shooter.SetTargetOnServer(id);
        EXPECT_FALSE(shooter.CurrentTarget.Valid()) << id;
    }
    shooter.SetTargetOnServer(enemy.Stats->NetId());
    EXPECT_TRUE(shooter.CurrentTarget.Get() == &enemy.GetTransform());

    // Fired at the stranger: along the current aim, not towards it.
    ASSERT_TRUE(shooter.ServerUseRightArm(stranger.Stats->NetId()));
    rig.Step(2);
    // The mech still faces +z. Aiming at the stranger would give +x, and at the enemy set as
    // target just above, -x.
    EXPECT_NEAR(shooter.LaunchPosition->Forward().z, 1.0f, 1e-4f);
}

// ---------------------------------------------------------------- tail

TEST_F(ShooterTest, RefusedTailUsesCommitNothing) {
    arena::test::BotWeapons leap;
    leap.TailRace = PartRaceFilter::Beast;
    leap.TailId = 2;  // jump
    PlayerMechController& mech = rig.SpawnBot({0, 1.08f, 0}, 1, leap);
    ShooterController& shooter = *mech.ShooterController;
    ASSERT_EQ(shooter.Tail->Type, SkillType::JUMP);
    test::AddWall(World(), 4.0f).SetLayer(8);
    struct Case {
        const char* Name;
        std::function<bool()> Use;
    };
    // An arm's far point is pulled in, but a leap's is refused, so the case half a unit beyond
    // this reach must fail.
    const float reach = shooter.Tail->Distance + ShooterController::kReachMargin;
    const Case cases[] = {
        {"a jump through the entry without a point", [&] { return shooter.ServerUseTailNotId(); }},
        {"a jump through the targeted entry", [&] { return shooter.ServerUseTail(0); }},
        {"a jump through the directed entry", [&] { return shooter.ServerUseTailManual({1, 0, 0, 0}); }},
        {"a point beyond the reach", [&] { return shooter.ServerUseTailToPosition({0, 1.08f, reach + 0.5f}); }},
        {"a point on a wall", [&] { return shooter.ServerUseTailToPosition({4, 1.08f, 0}); }},
        {"a point off the floor's edge",
         [&] {
             // The point is only 5 away from the moved mech, so distance is no reason to refuse
             // it; what is missing is floor under it.
             mech.GetTransform().SetPosition({0, 1.08f, -99});
             return shooter.ServerUseTailToPosition({0, 1.08f, -104});
         }},
        {"a point that is not a number", [&] { return shooter.ServerUseTailToPosition({kNaN, 1.08f, 0}); }},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.Use()) << c.Name;
        EXPECT_LE(shooter.TailCooldown.Get(), 0.0f) << c.Name;
        EXPECT_FALSE(mech.MovementController->Shooting.Get()) << c.Name << ": aim not switched off";
        EXPECT_TRUE(mech.MovementController->CanControl.Get()) << c.Name;
        // Undoes the move of the floor's edge case, so each case starts from the origin.
        mech.GetTransform().SetPosition({0, 1.08f, 0});
    }
    EXPECT_EQ(shooter.RunningRoutines(), 0);

    // The same mech can leap at once after all the refusals, which shows that none of them left a
    // cooldown or a lock behind. Only this accepted use starts the cooldown that refuses the next.
    ASSERT_TRUE(shooter.ServerUseTailToPosition({0, 1.08f, 5}));
    EXPECT_EQ(shooter.TailCooldown.Get(), shooter.Tail->TailCooldown);
    EXPECT_FALSE(shooter.ServerUseTailToPosition({0, 1.08f, 5})) << "cooling down";
}

TEST_F(ShooterTest, APointOnlyGoesToAJumpingTail) {
    PlayerMechController& mech = rig.SpawnBot({0, 1.08f, 0}, 1);
    ASSERT_EQ(mech.ShooterController->Tail->Type, SkillType::MOVEMENT);
    // The point is near and on the floor, so the type of the tail alone refuses it, and no
    // cooldown starts.
    EXPECT_FALSE(mech.ShooterController->ServerUseTailToPosition({0, 1.08f, 3}));
    EXPECT_LE(mech.ShooterController->TailCooldown.Get(), 0.0f);
}

TEST_F(ShooterTest, AJumpTakesItsDistanceTimesRecoverWithoutControl) {
    arena::test::BotWeapons leap;
    leap.TailRace = PartRaceFilter::Beast;
    leap.TailId = 2;
    PlayerMechController& mech = rig.SpawnBot({0, 1.08f, 0}, 1, leap);
    auto tail = std::make_shared<Tail>(*mech.ShooterController->Tail);
    // The leap lasts 5 units x 0.2 s = 1.0 s. The checks fall at 0.05 s, 0.95 s and 1.10 s, on
    // either side of the landing.
    tail->Recover = 0.2f;
    Arm(mech, nullptr, tail);
    ASSERT_TRUE(mech.ShooterController->ServerUseTailToPosition({0, 1.08f, 5}));
    rig.Run(0.05);
    EXPECT_FALSE(mech.MovementController->CanControl.Get());
    rig.Run(0.9);
    EXPECT_FALSE(mech.MovementController->CanControl.Get()) << "5 units at 0.2 s each";
    rig.Run(0.15);
    EXPECT_TRUE(mech.MovementController->CanControl.Get());
    EXPECT_TRUE(mech.MovementController->OnFloor.Get());
}

TEST_F(ShooterTest, ADashGivesControlBackEvenWhileAnArmBurstRecovers) {
    PlayerMechController& mech = rig.SpawnBot({0, 1.08f, 0}, 1);
    ShooterController& shooter = *mech.ShooterController;
    auto arm = RightArmLike(mech);
    // A long recovery keeps the arm's burst going well past the end of the dash.
    arm->Recover = 3.0f;
    Arm(mech, arm);
    ASSERT_TRUE(shooter.ServerUseRightArm(0));
    rig.Step();
    ASSERT_TRUE(shooter.ServerUseTailNotId());
    rig.Run(shooter.Tail->Recover + 0.1);
    // Two separate flags are at work: CanControl belongs to the dash and Shooting to the arm's
    // burst, so the end of one must not wait for the other or clear it.
    EXPECT_TRUE(mech.MovementController->CanControl.Get()) << "the dash is over";
    EXPECT_TRUE(mech.MovementController->Shooting.Get()) << "the arm is still recovering";
    rig.Run(3.5);
    EXPECT_FALSE(mech.MovementController->Shooting.Get());
}

TEST_F(ShooterTest, ImmunityLastsItsSkillTimeAndLeavesTheMatchsImmunityAlone) {
    arena::test::BotWeapons bastion;
    bastion.TailId = 2;  // Aquatic immunity
    PlayerMechController& mech = rig.SpawnBot({0, 1.08f, 0}, 1, bastion);
    auto tail = std::make_shared<Tail>(*mech.ShooterController->Tail);
    ASSERT_EQ(tail->Type, SkillType::INMUNITY);
    tail->SkillTime = 3.0f;
    Arm(mech, nullptr, tail);
    ASSERT_TRUE(mech.ShooterController->ServerUseTailNotId());
    int16_t life = mech.Stats->Life.Get();
    // The two runs add up to 2.9 s and then 3.1 s, on either side of the 3 s skill time; one hit
    // of 10 after each shows whether the immunity holds.
    rig.Run(2.9);
    mech.Stats->DirectDamage(10);
    EXPECT_EQ(mech.Stats->Life.Get(), life) << "2.9 s after the use";
    rig.Run(0.2);
    mech.Stats->DirectDamage(10);
    EXPECT_EQ(mech.Stats->Life.Get(), life - 10) << "3.1 s after the use";

    // The match's end window sets its own immunity; a skill ending inside it
    // must not lift it.
    rig.Run(tail->TailCooldown);
    ASSERT_TRUE(mech.ShooterController->ServerUseTailNotId());
    // The match's flag is separate from the skill's IsSkillImmune, so clearing one leaves the
    // other set. The 3.5 s below outlast the skill, and life stays at the value left by the single
    // hit that counted.
    mech.Stats->Rules().IsDamageImmune = true;
    rig.Run(3.5);
    mech.Stats->DirectDamage(10);
    EXPECT_EQ(mech.Stats->Life.Get(), life - 10);
}

TEST_F(ShooterTest, ASkillOfNoTimeStillCostsItsCooldown) {
    arena::test::BotWeapons bastion;
    bastion.TailId = 2;
    PlayerMechController& mech = rig.SpawnBot({0, 1.08f, 0}, 1, bastion);
    auto tail = std::make_shared<Tail>(*mech.ShooterController->Tail);
    tail->SkillTime = 0.0f;
    Arm(mech, nullptr, tail);
    ASSERT_TRUE(mech.ShooterController->ServerUseTailNotId());
    // The use is accepted and pays its full cooldown, while the immunity flag is not left set
    // without a time to end it.
    EXPECT_EQ(mech.ShooterController->TailCooldown.Get(), tail->TailCooldown);
    EXPECT_FALSE(mech.Stats->Rules().IsSkillImmune);
}

TEST_F(ShooterTest, ALaunchingTailFiresItsShotsAtTheTailsFullDamage) {
    arena::test::BotWeapons barrage;
    barrage.TailId = 3;  // Aquatic launch
    PlayerMechController& mech = rig.SpawnBot({0, 1.08f, 0}, 1, barrage);
    auto tail = std::make_shared<Tail>(*mech.ShooterController->Tail);
    ASSERT_EQ(tail->Type, SkillType::LAUNCH);
    // With 2 shots and a damage of 40, each volley must carry 40, not a share of 20.
    tail->Damage = 40;
    tail->MultipleTimes = 2;
    Arm(mech, nullptr, tail);
    ASSERT_TRUE(mech.ShooterController->ServerUseTailNotId());
    // The second volley follows one fire rate after the first, so the wait covers both.
    rig.Run(tail->FireRate + 0.1);
    std::vector<arena::RacemeBullet*> volleys;
    for (arena::Damage* projectile : Projectiles())
        if (auto* volley = dynamic_cast<arena::RacemeBullet*>(projectile)) volleys.push_back(volley);
    ASSERT_EQ(volleys.size(), 2u);
    for (arena::RacemeBullet* volley : volleys) EXPECT_EQ(volley->DamagePower, 40);
}

TEST_F(ShooterTest, ATailWithoutAnimationLeavesTheMechAiming) {
    arena::test::BotWeapons veil;
    veil.TailRace = PartRaceFilter::Beast;
    veil.TailId = 1;  // stealth, no animation
    PlayerMechController& mech = rig.SpawnBot({0, 1.08f, 0}, 1, veil);
    ASSERT_EQ(mech.ShooterController->Tail->Animation, TailAnimation::NONE);
    ASSERT_TRUE(mech.ShooterController->ServerUseTailNotId());
    // The step gives the skill time to run, so a flag raised later than the call itself would show
    // as well.
    rig.Step();
    EXPECT_FALSE(mech.MovementController->Shooting.Get());
}

}  // namespace
}  // namespace mech
