// A client's mech walks on real ENet over 127.0.0.1 and another client of
// the match sees it walk.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "net/enet_transport.h"
#include "tests/mech/mech_rig.h"

namespace mech {
namespace {

// Runs a server and two clients over real sockets, steers the mech from its owner's client alone,
// and checks that the server and the second client end up at the owner's position.
TEST(MechLoopbackTest, AClientsMechWalksAndAnotherClientSeesIt) {
    test::MechRig rig(std::make_unique<net::EnetServerTransport>(net::TransportSettings{}, "127.0.0.1"));
    // Port 0 lets the system pick a free port, so the clients must ask the server for it
    // afterwards.
    ASSERT_TRUE(rig.Server->Start(0));
    // One after the other, so connection order is client order.
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(rig.AddClient(std::make_unique<net::EnetClientTransport>()).Connect("127.0.0.1", rig.Server->Port()));
        ASSERT_TRUE(rig.PumpUntil([&] { return rig.Server->Connections().size() == i + 1 && rig.Clients[i]->IsConnected(); }));
    }
    engine::GameObject* mech =
        SpawnHumanMech(*rig.Server, *test::ShippedCatalogue(), test::ShippedLoadout(), rig.SpawnFor(0));
    ASSERT_NE(mech, nullptr);
    // Each poll looks the components up again, since they are null until the spawn has reached
    // that client.
    ASSERT_TRUE(rig.PumpUntil([&] {
        auto* owner = rig.OnClient<MovementController>(0, *mech);
        auto* other = rig.OnClient<PlayerMechController>(1, *mech);
        return owner && owner->CanControl.Get() && other && other->RobotParts->Assembled();
    }));
    EXPECT_TRUE(rig.PumpUntil([&] { return mech->GetComponent<PlayerMechController>()->ReportedReady; }));

    auto* owner = rig.OnClient<MovementController>(0, *mech);
    auto* other = rig.OnClient<MovementController>(1, *mech);
    auto& stick = owner->GetGameObject().AddComponent<test::Stick>();
    stick.V = 1.0f;
    // 50 steps of 0.02 s make one second of walking.
    rig.Step(50);
    stick.V = 0.0f;
    float walked = owner->GetTransform().Position().z;
    EXPECT_GT(walked, 2.0f);
    // The other client shows poses with an interpolation delay, so it needs further steps to catch
    // up after the stick is released.
    EXPECT_TRUE(rig.PumpUntil([&] { return std::abs(other->GetTransform().Position().z - walked) < 1e-3f; }));
    EXPECT_NEAR(mech->GetTransform().Position().z, walked, 1e-3f);
    EXPECT_EQ(mech->GetComponent<MovementController>()->RefusedMoves(), 0u);
}

}  // namespace
}  // namespace mech
