// A forged client on real ENet over 127.0.0.1 sends move streams of its own
// making for its mech. Each stream is refused or corrected, and counted,
// and the server's mech never goes where the mech could not.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "net/enet_transport.h"
#include "tests/mech/mech_rig.h"

namespace mech {
namespace {

constexpr float kFloor = MovementController::GROUNDED_Y;
constexpr float kTick = 0.02f;

// One server, the forging client as the mech's owner, its mech walking-ready.
class LoopbackMatch {
public:
    LoopbackMatch() : rig(std::make_unique<net::EnetServerTransport>(net::TransportSettings{}, "127.0.0.1")) {
        EXPECT_TRUE(rig.Server->Start(0));
        EXPECT_TRUE(rig.AddClient(std::make_unique<net::EnetClientTransport>())
                        .Connect("127.0.0.1", rig.Server->Port()));
        EXPECT_TRUE(
            Pump([&] { return rig.Server->Connections().size() == 1 && rig.Clients[0]->IsConnected(); }));
        engine::GameObject* object =
            SpawnHumanMech(*rig.Server, *test::ShippedCatalogue(), test::ShippedLoadout(), rig.SpawnFor(0));
        EXPECT_NE(object, nullptr);
        server = engine::Ref<MovementController>(object->GetComponent<MovementController>());
        EXPECT_TRUE(Pump([&] {
            owner = rig.OnClient<MovementController>(0, *object);
            return owner && owner->CanControl.Get();
        }));
        start = object->GetTransform().Position();
        Speed = server.Get()->Speed.Get();
        // What the server lets the mech do is read after every frame, also
        // once the owner has been disconnected and its mech is gone.
        rig.AfterFrame = [this] {
            if (MovementController* mech = server.Get()) {
                Refused = mech->RefusedMoves();
                RefusedRegains = mech->RefusedRegains();
                Highest = std::max(Highest, mech->GetTransform().Position().y);
                Farthest = std::max(Farthest, mech->GetTransform().Position().x - start.x);
            }
        };
    }
    ~LoopbackMatch() { rig.AfterFrame = nullptr; }

    bool Pump(const std::function<bool()>& done) {
        return rig.StepUntil(done, 3000, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    }
    // One frame on every side, with time for ENet to deliver.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            rig.Step(1, kTick);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    bool Connected() const { return server.Valid(); }
    // The owner reports this pose as its own, numbered with the last
    // correction it took, as an honest client would.
    void Report(const engine::Vector3& position) {
        if (!Connected() || !owner)
            return;
        owner->GetTransform().SetPosition(position);
        MovementController::kCmdMove.Send(*owner, net::PackedPose::Pack(position, engine::kQuaternionIdentity),
                                          net::VarUInt32{owner->Correction()});
    }
    // The owner's position (corrections move it) plus `delta`.
    void ReportStep(const engine::Vector3& delta) {
        if (Connected() && owner)
            Report(owner->GetTransform().Position() + delta);
    }
    // A tornado of the match whose air position is above the mech.
    test::MechRig::Tornado Tornado() {
        test::MechRig::Tornado tornado = rig.SpawnTornado();
        Step(5);
        tornado.MoveAir(start + engine::Vector3(0.0f, 2.0f, 0.0f));
        return tornado;
    }

    test::MechRig rig;
    engine::Ref<MovementController> server;
    MovementController* owner = nullptr;
    engine::Vector3 start{0.0f};
    float Speed = 0.0f;  // walking
    uint64_t Refused = 0;
    uint64_t RefusedRegains = 0;
    float Highest = 0.0f;
    float Farthest = 0.0f;
};

struct ForgedStream {
    std::string Name;
    std::function<void(LoopbackMatch&)> Send;
    // What the server must never have allowed, checked after the stream.
    std::function<void(const LoopbackMatch&)> Check;
};

// Moves on from where the owner stands, `moves` times a frame for `seconds`.
void Drive(LoopbackMatch& m, const engine::Vector3& perMove, int moves, double seconds) {
    for (int frame = 0; frame < static_cast<int>(seconds / kTick); ++frame) {
        for (int i = 0; i < moves; ++i)
            m.ReportStep(perMove);
        m.Step();
    }
}

// After `takeControl`, the owner asks for control back with nothing due: the
// request is ignored and counted.
ForgedStream RegainWithNothingDue(std::string name, std::function<void(LoopbackMatch&)> takeControl) {
    return {std::move(name),
            [takeControl](LoopbackMatch& m) {
                takeControl(m);
                m.Step(10);
                MovementController::kCmdRegainControl.Send(*m.owner);
                m.Step(10);
            },
            [](const LoopbackMatch& m) {
                ASSERT_TRUE(m.Connected());
                EXPECT_EQ(m.RefusedRegains, 1u);
                EXPECT_TRUE(m.server.Get()->LoseControl.Get());
            }};
}

TEST(ForgedMovesTest, EachForgedStreamIsRefusedOrCorrectedAndCounted) {
    const std::vector<ForgedStream> streams = {
        {"many small fast moves: each a little more than a walk allows, twice a frame",
         [](LoopbackMatch& m) {
             float honest = m.Speed * kTick / 2.0f;
             Drive(m, {honest + 0.25f, 0.0f, 0.0f}, 2, 1.5);
         },
         [](const LoopbackMatch& m) {
             ASSERT_GT(m.Refused, 0u);
             // At most the walk with its tolerance, and one credit's worth.
             EXPECT_LT(m.Farthest, m.Speed * 1.25f * (1.5f + 0.6f) + 0.6f);
         }},
        {"a slow climb: a few centimetres up with every walking step",
         [](LoopbackMatch& m) {
             Drive(m, {0.1f, 0.04f, 0.0f}, 1, 2.0);
         },
         [](const LoopbackMatch& m) {
             ASSERT_GT(m.Refused, 0u);
             EXPECT_LT(m.Highest, kFloor + 0.1f);
         }},
        {"a climb and a wall crossing",
         [](LoopbackMatch& m) {
             test::AddWall(m.rig.ServerWorld(), m.start.x + 2.0f);
             Drive(m, {0.0f, 0.04f, 0.0f}, 1, 2.0);
             Drive(m, {0.2f, 0.0f, 0.0f}, 1, 1.0);
         },
         [](const LoopbackMatch& m) {
             ASSERT_GT(m.Refused, 0u);
             EXPECT_LT(m.Highest, kFloor + 0.1f);
             // The wall's face is at 1.5 from the start.
             EXPECT_LT(m.Farthest, 1.5f);
         }},
        {"moves during a carry whose tornado has gone",
         [](LoopbackMatch& m) {
             test::MechRig::Tornado tornado = m.Tornado();
             m.server.Get()->TargetForceMovementTornado(true, tornado.NetId);
             Drive(m, {0.3f, 0.0f, 0.0f}, 1, 0.5);
             m.rig.Server->Destroy(*tornado.Object);
             Drive(m, {0.3f, 0.0f, 0.0f}, 1, 1.5);
         },
         [](const LoopbackMatch& m) {
             ASSERT_GT(m.Refused, 0u);
             // Half a second carried, the give-back's grace, and no more.
             EXPECT_LT(m.Farthest, 0.3f / kTick * (0.5f + 0.6f) + 1.0f);
         }},
        {"moves during a carry that is never released",
         [](LoopbackMatch& m) {
             test::MechRig::Tornado tornado = m.Tornado();
             m.server.Get()->TargetForceMovementTornado(true, tornado.NetId);
             Drive(m, {0.3f, 0.0f, 0.0f}, 1, MovementController::kMaxCarrySeconds + 2.0);
         },
         [](const LoopbackMatch& m) {
             ASSERT_GT(m.Refused, 0u);
             EXPECT_LT(m.Farthest, 0.3f / kTick * (MovementController::kMaxCarrySeconds + 0.6f) + 1.0f);
         }},
        {"a rotation of all bits set, and a position at the far corner of what a pose can hold",
         [](LoopbackMatch& m) {
             for (int i = 0; i < 3; ++i) {
                 net::PackedPose rotation = net::PackedPose::Pack(m.start, engine::kQuaternionIdentity);
                 rotation.Rotation = 0xffffffffu;
                 MovementController::kCmdMove.Send(*m.owner, rotation, net::VarUInt32{m.owner->Correction()});
                 MovementController::kCmdMove.Send(*m.owner, net::PackedPose{32767, -32768, 32767, 0xffffffffu},
                                                   net::VarUInt32{m.owner->Correction()});
                 m.Step();
             }
         },
         [](const LoopbackMatch& m) {
             ASSERT_TRUE(m.Connected());
             const engine::Transform& transform = m.server.Get()->GetTransform();
             EXPECT_TRUE(engine::IsFinite(transform.Rotation()));
             EXPECT_TRUE(engine::IsFinite(transform.Position()));
             EXPECT_LT(glm::length(transform.Position() - m.start), 0.5f);
         }},
        {"a move written by hand, then moves whose correction number runs past 32 bits",
         [](LoopbackMatch& m) {
             // The layout: header, packed pose, the correction as a varuint (one byte below 128).
             auto move = [&](float x, std::initializer_list<uint8_t> correction) {
                 net::NetworkWriter w;
                 w.WriteByte(static_cast<uint8_t>(net::MessageType::Command));
                 w.WriteVarUInt(m.owner->NetId());
                 w.WriteByte(m.owner->ComponentIndex());
                 w.WriteUInt32(MovementController::kCmdMove.Id());
                 net::Write(w, net::PackedPose::Pack(m.start + engine::Vector3(x, 0.0f, 0.0f),
                                                     engine::kQuaternionIdentity));
                 for (uint8_t byte : correction) w.WriteByte(byte);
                 m.rig.Clients[0]->Send(net::Channel::Unreliable, w.Data());
                 m.Step(3);
             };
             move(0.1f, {static_cast<uint8_t>(m.owner->Correction())});
             for (int i = 0; i < 3; ++i) move(0.3f, {0x80, 0x80, 0x80, 0x80, 0x10});
             m.Step(5);
         },
         [](const LoopbackMatch& m) {
             ASSERT_TRUE(m.Connected());
             EXPECT_EQ(m.rig.Server->Counters().Malformed, 3u);
             EXPECT_GT(m.Farthest, 0.05f) << "the move written by hand was taken";
             EXPECT_LT(m.Farthest, 0.2f);
         }},
        RegainWithNothingDue("a regain-control request while carried",
                             [](LoopbackMatch& m) {
                                 test::MechRig::Tornado tornado = m.Tornado();
                                 m.server.Get()->NetworkLoseControl(true);
                                 m.server.Get()->TargetForceMovementTornado(true, tornado.NetId);
                             }),
        RegainWithNothingDue("a regain-control request during a dash cut short by a knock-out",
                             [](LoopbackMatch& m) {
                                 m.server.Get()->TargetDash({1.0f, 0.0f, 0.0f});
                                 m.server.Get()->KnockOut(5.0f);
                             }),
        RegainWithNothingDue("a regain-control request before a knock-out is over",
                             [](LoopbackMatch& m) { m.server.Get()->KnockOut(5.0f); }),
    };
    for (const ForgedStream& stream : streams) {
        SCOPED_TRACE(stream.Name);
        LoopbackMatch match;
        ASSERT_TRUE(match.Connected());
        stream.Send(match);
        match.Step(10);
        stream.Check(match);
        EXPECT_TRUE(match.rig.Server->Active());
    }
}

}  // namespace
}  // namespace mech
