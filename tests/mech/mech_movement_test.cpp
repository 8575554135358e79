// Mech movement: the server's judgement of reported moves, the capsule mover
// on the arena floor, and moves travelling between owner, server and others.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/character_controller.h"
#include "mech/check_ground.h"
#include "mech/move_plausibility.h"
#include "net/memory_transport.h"
#include "tests/mech/mech_rig.h"

namespace mech {
namespace {

constexpr float kFloor = MovePlausibility::kFloorHeight;

// ---------------------------------------------------------------- judgement

MoveState Walking(float speed = 4.0f) {
    MoveState state;
    state.Speed = speed;
    state.CanControl = true;
    return state;
}

struct MoveCase {
    std::string Name;
    MoveState State;
    engine::Vector3 To;     // from (0, floor, 0), 0.1 s after the last accepted move
    bool Accepted;
    std::string Reason;
};

TEST(MovePlausibilityTest, JudgesAMoveByTheMechsState) {
    MoveState dashing = Walking();
    dashing.Dashing = true;
    MoveState knockedOut = Walking();
    knockedOut.LoseControl = true;
    MoveState carried = knockedOut;
    carried.Carried = true;
    carried.CarrierKnown = true;
    carried.Ceiling = 5.0f;
    MoveState carriedByNothing = carried;
    carriedByNothing.CarrierKnown = false;
    carriedByNothing.Ceiling = kFloor;
    MoveState jumping = Walking();
    jumping.Jumping = true;
    jumping.JumpHorizontalSpeed = 10.0f;
    jumping.Ceiling = kFloor + 2.0f;
    MoveState stuck = Walking();
    stuck.CanControl = false;
    MoveState dead = Walking();
    dead.Dead = true;
    const float nan = std::nanf("");
    std::vector<MoveCase> cases = {
        {"a walking step", Walking(), {0.4f, kFloor, 0.0f}, true, ""},
        {"walking twice as fast", Walking(), {1.2f, kFloor, 0.0f}, false, "too fast"},
        {"a dash at three times the speed", dashing, {1.2f, kFloor, 0.0f}, true, ""},
        {"faster than a dash", dashing, {2.2f, kFloor, 0.0f}, false, "too fast"},
        {"a knocked-out mech walking", knockedOut, {0.6f, kFloor, 0.0f}, false, "too fast"},
        {"a mech without control walking", stuck, {0.6f, kFloor, 0.0f}, false, "too fast"},
        {"a dead mech walking", dead, {0.2f, kFloor, 0.0f}, false, "dead"},
        {"a dead mech standing", dead, {0.0f, kFloor, 0.0f}, true, ""},
        {"carried by a tornado", carried, {2.0f, 4.0f, 0.0f}, true, ""},
        {"carried above the tornado", carried, {2.0f, 6.0f, 0.0f}, false, "rising"},
        {"carried by a tornado that is not there", carriedByNothing, {0.4f, kFloor, 0.0f}, false, "too fast"},
        {"rising while walking", Walking(), {0.0f, kFloor + 1.0f, 0.0f}, false, "rising"},
        {"rising in a jump", jumping, {0.9f, kFloor + 0.5f, 0.0f}, true, ""},
        {"above the jump's top", jumping, {0.9f, kFloor + 2.5f, 0.0f}, false, "rising"},
        {"above the arena", jumping, {0.0f, 50.0f, 0.0f}, false, "above"},
        {"below the floor", Walking(), {0.0f, 0.2f, 0.0f}, false, "below the floor"},
        {"not a number", Walking(), {nan, kFloor, 0.0f}, false, "not a number"},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.Name);
        MovePlausibility judge;
        judge.Reset({0.0f, kFloor, 0.0f}, 10.0);
        MoveVerdict verdict = judge.Check(c.To, c.State, 10.1);
        EXPECT_EQ(verdict.Accepted, c.Accepted) << verdict.Reason;
        EXPECT_THAT(verdict.Reason, ::testing::HasSubstr(c.Reason));
        // A refused move leaves the mech where it was judged from.
        if (!c.Accepted) {
            EXPECT_EQ(judge.LastAccepted(), engine::Vector3(0.0f, kFloor, 0.0f));
        }
    }
}

TEST(MovePlausibilityTest, LateMovesArriveTogetherButSilenceBuysNoTeleport) {
    MovePlausibility judge;
    judge.Reset({0.0f, kFloor, 0.0f}, 0.0);
    // Three steps of 0.1 s at speed 4 held up and delivered in one tick.
    for (float x : {0.4f, 0.8f, 1.2f}) EXPECT_TRUE(judge.Check({x, kFloor, 0.0f}, Walking(), 0.3).Accepted);
    // Standing still for a minute gives no more than the credit cap.
    EXPECT_FALSE(judge.Check({30.0f, kFloor, 0.0f}, Walking(), 60.0).Accepted);
    EXPECT_TRUE(judge.Check({3.5f, kFloor, 0.0f}, Walking(), 60.0).Accepted);
}

TEST(MovePlausibilityTest, RepeatedRefusalsWithinTheWindowCallForADisconnect) {
    MovePlausibility judge;
    const int limit = judge.Limits().MaxRefusals;
    for (int i = 0; i < limit - 1; ++i) EXPECT_FALSE(judge.RecordRefusal(i * 0.1));
    EXPECT_TRUE(judge.RecordRefusal(1.0));
    // Spread out, they never add up.
    MovePlausibility patient;
    for (int i = 0; i < 3 * limit; ++i) EXPECT_FALSE(patient.RecordRefusal(i * 5.0));
}

// ---------------------------------------------------------------- the mover

// A mech alone in a world with a floor: not networked, so it moves here.
class MoverTest : public ::testing::Test {
protected:
    MoverTest() {
        mechObject = side.World->Instantiate(PlayerMechController::kTemplateId, {0.0f, kFloor, 0.0f},
                                             engine::kQuaternionIdentity);
        EXPECT_NE(mechObject, nullptr);
        movement = mechObject->GetComponent<MovementController>();
        stick = &mechObject->AddComponent<test::Stick>();
        movement->CanControl.Raw() = true;
        movement->Speed.Raw() = 4.0f;
        side.World->RunFor(0.04);
    }

    engine::Vector3 Position() const { return mechObject->GetTransform().Position(); }
    void Run(double seconds) { side.World->RunFor(seconds); }

    test::Side side;
    engine::GameObject* mechObject = nullptr;
    MovementController* movement = nullptr;
    test::Stick* stick = nullptr;
};

TEST_F(MoverTest, WalksAlongTheStickRelativeToTheCameraAndKeepsItsFacing) {
    stick->H = 1.0f;
    Run(1.0);
    EXPECT_NEAR(Position().x, 4.0f, 0.1f);
    EXPECT_NEAR(Position().z, 0.0f, 1e-3f);
    EXPECT_NEAR(Position().y, kFloor, 1e-3f);
    EXPECT_NEAR(mechObject->GetTransform().Forward().x, 1.0f, 1e-3f);
    // Released, it stops and still faces where it walked.
    stick->H = 0.0f;
    float x = Position().x;
    Run(0.5);
    EXPECT_NEAR(Position().x, x, 1e-4f);
    EXPECT_NEAR(mechObject->GetTransform().Forward().x, 1.0f, 1e-3f);
}

TEST_F(MoverTest, CannotCrossAWall) {
    test::AddWall(*side.World, 3.0f);
    stick->H = 1.0f;
    Run(3.0);
    // The wall's face is at 2.5 and the capsule's radius 0.6.
    EXPECT_LT(Position().x, 2.5f - 0.5f);
    EXPECT_GT(Position().x, 1.0f);
    // A dash into it stops there and gives control back at once.
    movement->OnDash = true;
    movement->MoveDashDirection = {1.0f, 0.0f, 0.0f};
    Run(0.2);
    EXPECT_FALSE(movement->OnDash);
    EXPECT_EQ(movement->LoseControlAnimations(), 1);
    EXPECT_TRUE(movement->CanControl.Get());
    EXPECT_LT(Position().x, 2.5f - 0.5f);
}

TEST_F(MoverTest, StaysOnTheFloorHeight) {
    // Below it: lifted on the next physics step.
    mechObject->GetTransform().SetPosition({0.0f, 0.3f, 0.0f});
    Run(0.02);
    EXPECT_FLOAT_EQ(Position().y, kFloor);
    // Above it: sinks at 20 units per second, never below the floor.
    mechObject->GetTransform().SetPosition({0.0f, kFloor + 3.0f, 0.0f});
    Run(0.06);
    EXPECT_NEAR(Position().y, kFloor + 3.0f - 20.0f * 0.06f, 0.05f);
    Run(0.5);
    EXPECT_NEAR(Position().y, kFloor, 1e-3f);
    // Walking on for a while never takes it off the floor.
    stick->H = 0.7f;
    stick->V = -0.7f;
    for (int i = 0; i < 50; ++i) {
        Run(0.02);
        ASSERT_NEAR(Position().y, kFloor, 1e-3f);
    }
}

// At the floor height the capsule stands on the floor, not in it: a capsule
// sunk into the floor makes every move's sweep start inside it.
TEST_F(MoverTest, ItsCapsuleRestsOnTheFloorWhileItWalks) {
    auto* capsule = mechObject->GetComponent<engine::CharacterController>();
    ASSERT_NE(capsule, nullptr);
    stick->V = 1.0f;
    Run(0.5);
    float bottom = Position().y + capsule->Center().y - capsule->Height() / 2.0f;
    EXPECT_GE(bottom, kFloor);
    EXPECT_LE(bottom, kFloor + 2.0f * capsule->SkinWidth());
    EXPECT_TRUE(capsule->IsGrounded());
    EXPECT_EQ(capsule->Flags() & engine::CollisionSides, 0);
}

// ---------------------------------------------------------------- over the network

class NetworkMoveTest : public ::testing::Test {
protected:
    NetworkMoveTest() : rig(network.CreateServer()) {
        EXPECT_TRUE(rig.Server->Start(0));
        for (int i = 0; i < 2; ++i) EXPECT_TRUE(rig.AddClient(network.CreateClient()).Connect("", rig.Server->Port()));
        rig.Step(5);
        mechObject = SpawnHumanMech(*rig.Server, *test::ShippedCatalogue(), test::ShippedLoadout(), rig.SpawnFor(0));
        EXPECT_NE(mechObject, nullptr);
        rig.Step(10);
        owner = rig.OnClient<MovementController>(0, *mechObject);
        other = rig.OnClient<MovementController>(1, *mechObject);
        EXPECT_TRUE(owner && other);
        stick = &owner->GetGameObject().AddComponent<test::Stick>();
    }

    engine::Vector3 ServerPosition() const { return mechObject->GetTransform().Position(); }
    MovementController& OnServer() const { return *mechObject->GetComponent<MovementController>(); }

    net::MemoryNetwork network;
    test::MechRig rig;
    engine::GameObject* mechObject = nullptr;
    MovementController* owner = nullptr;
    MovementController* other = nullptr;
    test::Stick* stick = nullptr;
};

TEST_F(NetworkMoveTest, TheOwnersWalkReachesTheServerAndTheOtherClient) {
    float speed = OnServer().Speed.Get();
    ASSERT_GT(speed, 3.0f);
    stick->V = 1.0f;
    rig.Step(50);  // one second
    float walked = owner->GetTransform().Position().z;
    EXPECT_NEAR(walked, speed * 1.0f, 0.2f);
    EXPECT_EQ(OnServer().RefusedMoves(), 0u);
    EXPECT_GT(OnServer().AcceptedMoves(), 10u);
    EXPECT_NEAR(ServerPosition().z, walked, 0.3f);
    // The other client shows it a little behind, between two server poses.
    float shown = other->GetTransform().Position().z;
    EXPECT_GT(shown, walked - 1.2f);
    EXPECT_LT(shown, walked);
    stick->V = 0.0f;
    rig.Step(25);
    EXPECT_NEAR(other->GetTransform().Position().z, owner->GetTransform().Position().z, 1e-3f);
    EXPECT_NEAR(other->GetTransform().Forward().z, 1.0f, 1e-3f);
}

// A tenth of the moves and poses lost and the rest 0 to 60 ms late: the
// other client still shows the walk a steady little while behind the owner,
// moving on smoothly, never back, and ends where the owner stopped.
TEST_F(NetworkMoveTest, TheOtherClientFollowsTheWalkThroughLossAndJitter) {
    net::TransportFaults faults;
    faults.DropChance = 0.1;
    faults.JitterPolls = 3;  // a poll per 0.02 s frame
    faults.OnlyChannel = net::Channel::Unreliable;
    network.SetFaults(faults);
    const float speed = OnServer().Speed.Get();
    const float frameWalk = speed * 0.02f;
    stick->V = 1.0f;
    float shownBefore = other->GetTransform().Position().z;
    float worstStep = 0.0f, leastBehind = 1e9f, mostBehind = 0.0f;
    for (int frame = 0; frame < 150; ++frame) {
        rig.Step();
        const float shown = other->GetTransform().Position().z;
        EXPECT_GE(shown, shownBefore - 1e-3f) << "frame " << frame;
        worstStep = std::max(worstStep, shown - shownBefore);
        shownBefore = shown;
        if (frame < 25) continue;  // under way
        const float behind = (owner->GetTransform().Position().z - shown) / speed;
        leastBehind = std::min(leastBehind, behind);
        mostBehind = std::max(mostBehind, behind);
    }
    EXPECT_GT(network.FaultsApplied(), 5u);
    EXPECT_EQ(OnServer().RefusedMoves(), 0u);
    // At most a little faster than walking while it catches up after a late pose.
    EXPECT_LT(worstStep, 4.0f * frameWalk);
    // The interpolation delay, plus the owner's reports on their way and the waits.
    EXPECT_GT(leastBehind, MovementController::kInterpolationDelay - 0.05);
    EXPECT_LT(mostBehind, MovementController::kInterpolationDelay + 0.3);
    // Standing still, it ends where the owner stopped, lost poses made good.
    stick->V = 0.0f;
    rig.Step(100);
    EXPECT_NEAR(other->GetTransform().Position().z, owner->GetTransform().Position().z, 0.01f);
}

TEST_F(NetworkMoveTest, AnImplausibleMoveIsRefusedAndTheOwnerCorrected) {
    rig.Step(5);
    engine::Vector3 before = ServerPosition();
    owner->GetTransform().SetPosition(before + engine::Vector3(20.0f, 0.0f, 0.0f));
    rig.Step(10);
    EXPECT_EQ(OnServer().RefusedMoves(), 1u);
    EXPECT_EQ(ServerPosition(), before);
    EXPECT_EQ(owner->CorrectionsTaken(), 1u);
    EXPECT_NEAR(glm::length(owner->GetTransform().Position() - before), 0.0f, 1e-4f);
    // Walking on from the corrected place is accepted again.
    stick->H = 1.0f;
    rig.Step(25);
    EXPECT_EQ(OnServer().RefusedMoves(), 1u);
    EXPECT_GT(ServerPosition().x, before.x + 1.0f);
}

TEST_F(NetworkMoveTest, AMoveThroughAWallIsRefused) {
    // The owner's client has no wall here; the server's world does.
    test::AddWall(rig.ServerWorld(), 2.0f);
    stick->H = 1.0f;
    rig.Step(30);
    stick->H = 0.0f;
    rig.Step(10);
    ASSERT_EQ(rig.Server->Connections().size(), 2u);
    EXPECT_GE(OnServer().RefusedMoves(), 1u);
    // The wall's face is at 1.5.
    EXPECT_LT(ServerPosition().x, 1.5f);
    EXPECT_GT(ServerPosition().x, 0.5f);
    EXPECT_NEAR(owner->GetTransform().Position().x, ServerPosition().x, 0.3f);
}

TEST_F(NetworkMoveTest, ARepeatedlyImplausibleOwnerIsDisconnected) {
    engine::LogCapture log;
    for (int i = 0; i < 12 && rig.Server->Connections().size() == 2; ++i) {
        owner->GetTransform().SetPosition(owner->GetTransform().Position() + engine::Vector3(0.0f, 0.0f, 15.0f));
        rig.Step(5);
    }
    rig.Step(10);
    EXPECT_EQ(rig.Server->Connections().size(), 1u);
    EXPECT_TRUE(log.Contains("disconnected: implausible moves"));
    EXPECT_TRUE(rig.Server->Active());
    EXPECT_TRUE(rig.Clients[1]->IsConnected());
}

TEST_F(NetworkMoveTest, ADashTheServerAskedForIsAccepted) {
    rig.Step(5);
    OnServer().TargetDash({1.0f, 0.0f, 0.0f});
    rig.Step(50);
    float skill = mechObject->GetComponent<PlayerMechController>()->Loadout->Tail->SkillTime;
    float expected = std::min(skill, 1.0f) * OnServer().Speed.Get() * 3.0f;
    EXPECT_NEAR(owner->GetTransform().Position().x, expected, 0.5f);
    EXPECT_EQ(OnServer().RefusedMoves(), 0u);
    EXPECT_NEAR(ServerPosition().x, owner->GetTransform().Position().x, 0.5f);
}

}  // namespace
}  // namespace mech

namespace mech {
namespace {

TEST_F(NetworkMoveTest, AJumpRisesForHalfTheFlightAndLandsOnTheFloor) {
    rig.Step(5);
    OnServer().TargetJump({4.0f, kFloor, 0.0f}, 1.0f);
    rig.Step(5 + 25);  // the 0.1 s wind-up, then half the flight
    float peak = owner->GetTransform().Position().y;
    EXPECT_GT(peak, kFloor + 1.5f);
    rig.Step(25);
    EXPECT_LT(owner->GetTransform().Position().y, peak);
    rig.Step(30);
    EXPECT_NEAR(owner->GetTransform().Position().y, kFloor, 1e-3f);
    EXPECT_FALSE(owner->Jumping());
    EXPECT_TRUE(owner->OnFloor.Get());
    EXPECT_GT(owner->GetTransform().Position().x, 3.5f);
    EXPECT_LT(owner->GetTransform().Position().x, 5.0f);
    EXPECT_EQ(OnServer().RefusedMoves(), 0u);
    EXPECT_NEAR(ServerPosition().x, owner->GetTransform().Position().x, 0.3f);
}

TEST_F(NetworkMoveTest, ATornadoCarriesTheMechAndItsEndGivesControlBack) {
    test::MechRig::Tornado tornado = rig.SpawnTornado();
    rig.Step(5);
    engine::Transform* air = tornado.AirOnClient(0);
    ASSERT_NE(air, nullptr);
    tornado.MoveAir({0.3f, 3.0f, 0.2f});

    OnServer().TargetForceMovementTornado(true, tornado.NetId);
    stick->H = 1.0f;  // the stick does nothing while carried
    rig.Step(10);
    EXPECT_FALSE(owner->CanControl.Get());
    EXPECT_EQ(owner->TransformToFollow(), air);
    // It carries the mech along at its own pace.
    for (int i = 0; i < 25; ++i) {
        tornado.MoveAir(air->Position() + engine::Vector3(0.2f, 0.0f, 0.0f));
        rig.Step();
    }
    EXPECT_GT(owner->GetTransform().Position().x, 5.0f);
    // The 80 % blend per step trails a moving tornado by a quarter of its step.
    EXPECT_NEAR(glm::length(owner->GetTransform().Position() - air->Position()), 0.05f, 1e-3f);
    EXPECT_EQ(OnServer().RefusedMoves(), 0u);

    stick->H = 0.0f;
    OnServer().TargetForceMovementTornado(false, tornado.NetId);
    rig.Step(30);
    EXPECT_NEAR(owner->GetTransform().Position().y, kFloor, 1e-3f);
    EXPECT_TRUE(owner->CanControl.Get());
    EXPECT_FALSE(owner->ForceToMovement.Get());
    EXPECT_TRUE(OnServer().CanControl.Get());  // the owner asked for it back
    EXPECT_FALSE(OnServer().ForceToMovement.Get());
    EXPECT_EQ(OnServer().RefusedMoves(), 0u);
}

TEST_F(NetworkMoveTest, AMissingTornadoLeavesTheMechWithoutControlUntilItsEnd) {
    rig.Step(5);
    engine::Vector3 start = owner->GetTransform().Position();
    OnServer().TargetForceMovementTornado(true, 424242);
    stick->V = 1.0f;
    rig.Step(25);
    EXPECT_EQ(owner->TransformToFollow(), nullptr);
    EXPECT_NEAR(glm::length(owner->GetTransform().Position() - start), 0.0f, 1e-3f);
    OnServer().TargetForceMovementTornado(false, 424242);
    rig.Step(25);
    EXPECT_GT(owner->GetTransform().Position().z, start.z + 0.5f);
}

TEST_F(NetworkMoveTest, TheMatchStartOpensTheGameOnTheOwnersClientOnly) {
    auto* hub = mechObject->GetComponent<PlayerMechController>();
    EXPECT_TRUE(hub->ReportedReady);
    hub->InitPlayer->TargetStartGame();
    rig.Step(3);
    auto* ownerHub = rig.OnClient<PlayerMechController>(0, *mechObject);
    auto* otherHub = rig.OnClient<PlayerMechController>(1, *mechObject);
    EXPECT_TRUE(ownerHub->GameStarted);
    EXPECT_FALSE(otherHub->GameStarted);
    ASSERT_NE(ownerHub->MovementController->MovementDirectionSprite, nullptr);
    EXPECT_TRUE(ownerHub->MovementController->MovementDirectionSprite->GetGameObject().ActiveSelf());
}

}  // namespace
}  // namespace mech

namespace mech {
namespace {

TEST_F(NetworkMoveTest, AKnockedOutMechStandsStillUntilItRegainsControl) {
    stick->V = 1.0f;
    rig.Step(10);
    OnServer().KnockOut(0.5f);
    rig.Step(10);
    EXPECT_TRUE(owner->LoseControl.Get());
    EXPECT_EQ(owner->LoseControlAnimations(), 1);
    EXPECT_EQ(other->LoseControlAnimations(), 1);
    float z = owner->GetTransform().Position().z;
    rig.Step(25);
    EXPECT_NEAR(owner->GetTransform().Position().z, z, 1e-4f);
    // Walking on while knocked out (a forged client) is refused once the
    // news has had time to arrive.
    owner->GetTransform().SetPosition(owner->GetTransform().Position() + engine::Vector3(0.0f, 0.0f, 0.5f));
    rig.Step(5);
    EXPECT_EQ(OnServer().RefusedMoves(), 1u);

    owner->RegainControl();
    rig.Step(10);
    EXPECT_FALSE(OnServer().LoseControl.Get());
    EXPECT_GT(owner->GetTransform().Position().z, z + 0.3f);
    EXPECT_EQ(OnServer().RefusedMoves(), 1u);
}

// ---------------------------------------------------------------- marker ground

TEST(CheckGroundTest, AMarkerNeedsFloorBelowEveryPointAndNoWallInside) {
    test::Side side;
    auto& marker = side.World->CreateGameObject("marker");
    auto& check = marker.AddComponent<CheckGround>();
    check.GroundLayerMask = 1u << 0;
    auto& left = side.World->CreateGameObject("left", &marker.GetTransform());
    auto& right = side.World->CreateGameObject("right", &marker.GetTransform());
    left.GetTransform().SetLocalPosition({-1.0f, 1.0f, 0.0f});
    right.GetTransform().SetLocalPosition({1.0f, 1.0f, 0.0f});
    check.PositionsToCheck = {&left.GetTransform(), &right.GetTransform()};
    // Markers stand on the floor, as a mech does.
    const float floor = MovementController::GROUNDED_Y;
    marker.GetTransform().SetPosition({0.0f, floor, 0.0f});
    side.World->RunFor(0.04);
    EXPECT_TRUE(check.Valid());
    // One point beyond the floor's edge.
    marker.GetTransform().SetPosition({99.5f, floor, 0.0f});
    side.World->RunFor(0.04);
    EXPECT_FALSE(check.Valid());
    marker.GetTransform().SetPosition({0.0f, floor, 0.0f});
    check.TouchingWalls = true;
    side.World->RunFor(0.04);
    EXPECT_FALSE(check.Valid());
}

}  // namespace
}  // namespace mech

namespace mech {
namespace {

TEST_F(NetworkMoveTest, ABotMovesOnTheServerAndEveryClientFollows) {
    MechSpawn spawn;
    spawn.MatchKey = test::MatchKey();
    spawn.Position = {5.0f, 0.4f, 5.0f};  // below the floor height
    engine::GameObject* bot = SpawnMechObject(*rig.Server, spawn);
    ASSERT_NE(bot, nullptr);
    rig.Step(3);
    EXPECT_FLOAT_EQ(bot->GetTransform().Position().y, kFloor);
    // Its navigation moves it on the server only.
    for (int i = 0; i < 25; ++i) {
        bot->GetTransform().SetPosition(bot->GetTransform().Position() + engine::Vector3(0.1f, 0.0f, 0.0f));
        rig.Step();
    }
    rig.Step(20);
    for (size_t client = 0; client < 2; ++client) {
        auto* there = rig.OnClient<MovementController>(client, *bot);
        ASSERT_NE(there, nullptr);
        EXPECT_NEAR(glm::length(there->GetTransform().Position() - bot->GetTransform().Position()), 0.0f, 1e-3f);
    }
}

}  // namespace
}  // namespace mech

namespace mech {
namespace {

// ---------------------------------------------------------------- honest streams

struct LinkCase {
    std::string Name;
    net::TransportFaults Faults;
    double FrameJitter;  // seconds added to and taken from alternate client frames
};

class HonestStreamTest : public NetworkMoveTest, public ::testing::WithParamInterface<LinkCase> {};

// Walking, a dash, a jump, a knock-out and a carry, one after the other: none
// of it may cost the owner a refusal, whatever the link does to its moves.
TEST_P(HonestStreamTest, EveryStateOfAnHonestOwnerIsAccepted) {
    const LinkCase& link = GetParam();
    network.SetFaults(link.Faults);
    rig.ClientFrameSeconds = [&, frames = std::vector<int>(2)](size_t client, double seconds) mutable {
        return seconds + ((frames.at(client)++ % 2) ? link.FrameJitter : -link.FrameJitter);
    };
    MovementController& server = OnServer();
    stick->V = 1.0f;
    rig.Step(50);
    stick->V = 0.0f;
    server.TargetDash({1.0f, 0.0f, 0.0f});
    rig.Step(50);
    engine::Vector3 here = ServerPosition();
    server.TargetJump(here + engine::Vector3(0.0f, 0.0f, 4.0f), 1.0f);
    rig.Step(80);
    server.KnockOut(0.5f);
    rig.Step(40);
    owner->RegainControl();
    stick->H = -1.0f;
    rig.Step(25);
    stick->H = 0.0f;

    test::MechRig::Tornado tornado = rig.SpawnTornado();
    rig.Step(5);
    here = owner->GetTransform().Position();
    tornado.MoveAir(here + engine::Vector3(0.0f, 2.0f, 0.0f));
    server.TargetForceMovementTornado(true, tornado.NetId);
    for (int i = 0; i < 50; ++i) {
        tornado.MoveAir(tornado.AirOnClient(0)->Position() + engine::Vector3(0.1f, 0.0f, 0.0f));
        rig.Step();
    }
    server.TargetForceMovementTornado(false, tornado.NetId);
    rig.Step(50);

    ASSERT_EQ(rig.Server->Connections().size(), 2u);
    EXPECT_EQ(server.RefusedMoves(), 0u);
    EXPECT_EQ(server.RefusedRegains(), 0u);
    EXPECT_GT(server.AcceptedMoves(), 50u);
    EXPECT_TRUE(server.CanControl.Get());
    EXPECT_FALSE(server.LoseControl.Get());
    EXPECT_NEAR(glm::length(ServerPosition() - owner->GetTransform().Position()), 0.0f, 0.3f);
}

net::TransportFaults MovesLost() {
    net::TransportFaults faults;
    faults.DropChance = 0.2;
    faults.DuplicateChance = 0.1;
    faults.OnlyChannel = net::Channel::Unreliable;
    return faults;
}

net::TransportFaults MovesLate() {
    net::TransportFaults faults = MovesLost();
    faults.DelayPolls = 3;
    return faults;
}

INSTANTIATE_TEST_SUITE_P(Links, HonestStreamTest,
                         ::testing::Values(LinkCase{"clean", {}, 0.0}, LinkCase{"lossy", MovesLost(), 0.0},
                                           LinkCase{"lossy_and_late", MovesLate(), 0.0},
                                           LinkCase{"jittery_frames", MovesLate(), 0.008}),
                         [](const auto& info) { return info.param.Name; });

}  // namespace
}  // namespace mech

namespace mech {
namespace {

// The server's own capsule replays each accepted move; a jump's arc high
// enough to come down on a wall must not leave it standing there.
TEST_F(NetworkMoveTest, TheServersReplayNeverStandsOnAWall) {
    auto& wall = rig.ServerWorld().CreateGameObject("Wall");
    wall.SetTag("Wall");
    wall.GetTransform().SetPosition({2.5f, 1.0f, 0.0f});
    wall.AddComponent<engine::BoxCollider>(engine::Vector3(1.0f, 2.0f, 100.0f));  // top at 2
    rig.Step(2);
    MovementController& server = OnServer();
    server.TargetJump({8.0f, kFloor, 0.0f}, 1.5f);
    double now = rig.ServerWorld().Time();
    auto report = [&](float x, float y, double at) {
        return server.ServerReceiveMove({x, y, 0.0f}, engine::kQuaternionIdentity, server.Correction(), now + at);
    };
    EXPECT_TRUE(report(0.5f, 2.5f, 0.2));
    EXPECT_TRUE(report(1.2f, 3.3f, 0.35));
    engine::Vector3 beside = ServerPosition();
    // Down onto the wall's top: the capsule would come to rest there.
    EXPECT_FALSE(report(2.5f, 1.9f, 0.5));
    EXPECT_EQ(ServerPosition(), beside);
    EXPECT_EQ(server.RefusedMoves(), 1u);
}

}  // namespace
}  // namespace mech
