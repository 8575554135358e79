// A whole weapon on real ENet over 127.0.0.1: one client fires at another
// client's mech; the server flies the projectile and applies the damage; both
// clients see the projectile come and go and the target's life drop.

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "arena/damage.h"
#include "mech/init_player.h"
#include "mech/stats.h"
#include "net/enet_transport.h"
#include "tests/arena/weapon_rig.h"

namespace arena {
namespace {

// The steps depend on their order: connect both clients, spawn both mechs, wait until the clients
// have caught up, fire from the owner's client, then follow the projectile and the life on both
// sides. Each wait pumps server and clients together until its condition holds.
TEST(WeaponsLoopbackTest, AClientShootsAnotherClientsMechAndBothSeeTheHit) {
    test::WeaponRig rig(std::make_unique<net::EnetServerTransport>(net::TransportSettings{}, "127.0.0.1"));
    // Port 0 lets the system pick a free port, so runs do not collide; the clients read the chosen
    // one from Port().
    ASSERT_TRUE(rig.Server->Start(0));
    // Clients join one at a time, each waiting for the server to count it, so that entry i of
    // Connections() belongs to Clients[i]. The owners below rely on that.
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(rig.AddClient(std::make_unique<net::EnetClientTransport>()).Connect("127.0.0.1", rig.Server->Port()));
        ASSERT_TRUE(rig.PumpUntil([&] { return rig.Server->Connections().size() == i + 1 && rig.Clients[i]->IsConnected(); }));
    }
    mech::MechSpawn shooterSpawn;
    shooterSpawn.Owner = rig.Server->Connections().at(0);
    shooterSpawn.MatchKey = mech::test::MatchKey();
    shooterSpawn.MatchId = "match-1";
    // Copying keeps the match id and key equal, which puts both mechs in one match; only owner and
    // position differ.
    mech::MechSpawn targetSpawn = shooterSpawn;
    targetSpawn.Owner = rig.Server->Connections().at(1);
    targetSpawn.Position = {0.0f, 1.08f, 5.0f};
    const mech::MechCatalogue& catalogue = *mech::test::ShippedCatalogue();
    // A blaster: a straight bullet that every client of the match is sent.
    mech::ClientLoadout blaster = mech::test::ShippedLoadout();
    blaster.RightArm = std::make_shared<mech::CustomInfo>(13, 1, 3, mech::PartTypeFilter::RIGHT_ARM,
                                                          mech::PartRaceFilter::Bird);
    engine::GameObject* shooter = mech::SpawnHumanMech(*rig.Server, catalogue, blaster, shooterSpawn);
    engine::GameObject* target = mech::SpawnHumanMech(*rig.Server, catalogue, mech::test::ShippedLoadout(), targetSpawn);
    ASSERT_NE(shooter, nullptr);
    ASSERT_NE(target, nullptr);
    target->GetComponent<mech::Stats>()->SetNetworkPlayerTeam(1);
    auto* targetStats = target->GetComponent<mech::Stats>();
    const int16_t fullLife = targetStats->Life.Get();
    // The shot starts in client 0's world, so the target's team and life must have arrived there
    // first. Client 1 is awaited too, so that its later life change is measured from full life.
    // The arm is asked for only on client 0, the shooter's owner.
    ASSERT_TRUE(rig.PumpUntil([&] {
        for (size_t c = 0; c < 2; ++c) {
            auto* seen = rig.OnClient<mech::Stats>(c, *target);
            auto* gun = rig.OnClient<mech::ShooterController>(c, *shooter);
            if (!seen || seen->Life.Get() != fullLife || seen->PlayerTeam.Get() != 1 || !gun) return false;
        }
        return rig.OnClient<mech::ShooterController>(0, *shooter)->CanUseRightArm();
    }));

    // The owner's client: the attack stick released without aiming.
    auto* gun = rig.OnClient<mech::ShooterController>(0, *shooter);
    gun->UseRightArm(false);
    EXPECT_NE(gun->CurrentTarget.Get(), nullptr) << "the owner's search found the other mech";

    // Every projectile a client was sent, by client; and whether it has gone again.
    std::set<uint32_t> spawned[2];
    // Runs after each frame because a projectile may come and go between two waits. Objects
    // without a net id are skipped, and the set absorbs repeated sightings.
    auto watch = [&] {
        for (size_t c = 0; c < 2; ++c) {
            engine::World& world = rig.ClientWorld(c);
            for (size_t i = 0; i < world.ObjectCount(); ++i) {
                engine::GameObject& object = world.ObjectAt(i);
                auto* identity = object.GetComponent<net::NetworkIdentity>();
                if (!object.IsDestroyed() && identity && identity->NetId() != 0 && object.GetComponent<Damage>())
                    spawned[c].insert(identity->NetId());
            }
        }
    };
    rig.AfterFrame = watch;
    ASSERT_TRUE(rig.PumpUntil([&] { return targetStats->Life.Get() < fullLife; })) << "the server applied the damage";
    // Taken at the first drop, so both clients must arrive at exactly the server's value.
    const int16_t hitLife = targetStats->Life.Get();
    EXPECT_TRUE(rig.PumpUntil([&] {
        return rig.OnClient<mech::Stats>(0, *target)->Life.Get() == hitLife &&
               rig.OnClient<mech::Stats>(1, *target)->Life.Get() == hitLife;
    })) << "both clients see the life change";
    // With nothing recorded this is true at once, which is why the sets are also checked for being
    // non-empty below.
    auto allGone = [&] {
        for (size_t c = 0; c < 2; ++c)
            for (uint32_t netId : spawned[c])
                if (rig.Clients[c]->Find(netId)) return false;
        return true;
    };
    EXPECT_TRUE(rig.PumpUntil(allGone)) << "and the projectile's end";
    // The hook refers to the local sets, which are destroyed before the rig, so it is taken off
    // here.
    rig.AfterFrame = nullptr;
    for (size_t c = 0; c < 2; ++c) EXPECT_FALSE(spawned[c].empty()) << "client " << c << " saw the projectile";
    // Equal ids mean both clients were sent the same projectiles, not just the same number.
    EXPECT_EQ(spawned[0], spawned[1]);
}

}  // namespace
}  // namespace arena
