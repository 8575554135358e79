// The buffs of served mechs: a hit's effect changes the target's or the
// attacker's records on the server, and the clients see them.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "arena/buffs_controller.h"
#include "net/memory_transport.h"
#include "tests/mech/mech_rig.h"

namespace arena {
namespace {

// A poison that runs until told it has ended; made by the match.
class RunningPoison : public DamageOverTimeLink {
public:
    // Staying alive means the poison can leave the buffs only through CheckEndOfDamageOverTime.
    bool Alive() const override { return true; }
    // The address is the poison's identity, so passing the same pointer to
    // CheckEndOfDamageOverTime finds this link.
    const void* Object() const override { return this; }
    int32_t GetDamagePower() const override { return Power; }
    void SetDamagePower(int32_t power) override { Power = power; }
    void SetNumberOfTicks(int16_t) override {}
    int32_t Power = 0;
};

// Stands for the part of the match that creates poisons. A case adds it to a mech that is already
// spawned, and the controller still finds it when the hit lands.
class PoisonMaker : public engine::Component, public BuffsSurroundings {
public:
    std::unique_ptr<DamageOverTimeLink> CreateDamageOverTime(float damage, mech::DamageType, float, int16_t,
                                                             const mech::Attacker&) override {
        auto poison = std::make_unique<RunningPoison>();
        poison->Power = static_cast<int32_t>(damage);
        // Ownership goes to the caller with the return, so this pointer is good only while the
        // buffs keep the link. The case reads Power before it ends the poison and does not
        // dereference the pointer afterwards.
        Made.push_back(poison.get());
        return poison;
    }
    std::vector<RunningPoison*> Made;
};

// Two players' mechs of one match on a server with both clients.
struct ServedMatch {
    ServedMatch() : rig(network.CreateServer()) {
        EXPECT_TRUE(rig.Server->Start(0));
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(rig.AddClient(network.CreateClient()).Connect("", rig.Server->Port()));
        // Lets both clients finish connecting before the mechs are spawned for them.
        rig.Step(5);
        for (size_t i = 0; i < 2; ++i) {
            // The mechs stand 5 apart along x, while the slowing case walks along z.
            engine::Vector3 at(static_cast<float>(i) * 5.0f, mech::MovementController::GROUNDED_Y, 0.0f);
            mechs.push_back(mech::SpawnHumanMech(*rig.Server, *mech::test::ShippedCatalogue(),
                                                 mech::test::ShippedLoadout(), rig.SpawnFor(i, at)));
            EXPECT_NE(mechs.back(), nullptr);
        }
        rig.Step(10);
    }

    mech::Stats& Stats(size_t i) const { return *mechs.at(i)->GetComponent<mech::Stats>(); }
    BuffsController& Buffs(size_t i) const { return *mechs.at(i)->GetComponent<BuffsController>(); }
    mech::MovementController& Movement(size_t i) const {
        return *mechs.at(i)->GetComponent<mech::MovementController>();
    }
    // Mech i as client c sees it.
    template <typename T>
    T& Seen(size_t c, size_t i) const {
        // Client c must already hold its copy of mech i, as the result is dereferenced. Server
        // changes show up here only after further steps, so the cases call Run before reading.
        return *rig.OnClient<T>(c, *mechs.at(i));
    }

    // The attacker (mech 1) hits the target (mech 0) for 10.
    int16_t Hit(mech::HitEffect effect) {
        mech::DamageRecord hit;
        hit.DamagePower = 10;
        hit.RaceOfPartMakingDamage = mech::PartRaceFilter::Beast;
        hit.HitEffect = effect;
        int16_t before = Stats(0).Life.Get();
        Stats(0).Damage(hit, engine::Ref<mech::Stats>(&Stats(1)), Stats(1).NetId());
        return static_cast<int16_t>(before - Stats(0).Life.Get());
    }
    // One step is 0.02 s. Adding 0.5 rounds to the nearest step, so Run(0.2) is 10 steps even if
    // the division lands just under 10.
    void Run(double seconds) { rig.Step(static_cast<int>(seconds / 0.02 + 0.5)); }

    // The rig is built from a server transport of this network, so the network must be declared
    // first.
    net::MemoryNetwork network;
    mech::test::MechRig rig;
    std::vector<engine::GameObject*> mechs;
};

struct EffectCase {
    std::string Name;
    std::function<void(ServedMatch&)> Play;
};

// Amounts and durations are read from each controller's settings, so the cases hold whatever
// values those settings have.
TEST(ServedBuffsTest, EachHitEffectChangesTheServedMechsAsTheBuffsSay) {
    const std::vector<EffectCase> cases = {
        {"a feathering hit raises the attacker's next hits until the feathers go",
         [](ServedMatch& m) {
             int16_t plain = m.Hit(mech::HitEffect::NONE);
             m.Hit(mech::HitEffect::FEATHER);
             m.Hit(mech::HitEffect::FEATHER);
             m.Run(0.2);
             // The server's count is checked first, then the copy on the target's client, to show
             // that the attacker's stacks reach the other player.
             EXPECT_EQ(m.Buffs(1)._featherCount.Get(), 2);
             EXPECT_EQ(m.Seen<BuffsController>(0, 1)._featherCount.Get(), 2);
             int16_t feather = m.Buffs(1).State().Settings.FeatherDamage;
             EXPECT_EQ(m.Hit(mech::HitEffect::NONE), plain + 2 * feather);
             m.Run(m.Buffs(1).State().Settings.FeatherDuration + 0.1);
             EXPECT_EQ(m.Buffs(1)._featherCount.Get(), 0);
             EXPECT_EQ(m.Hit(mech::HitEffect::NONE), plain);
         }},
        {"a slowing hit slows the target's walk on its owner's client, and the server accepts it",
         [](ServedMatch& m) {
             float speed = m.Movement(0).Speed.Get();
             m.Hit(mech::HitEffect::SLOW);
             m.Run(0.2);
             // SlowPercent is the share of speed that remains, not the share taken away: a speed
             // of 6 at 0.5 becomes 3.
             float slowed = speed * m.Buffs(0).State().Settings.SlowPercent;
             // The flag is read on the attacker's client and the speed on the owner's, because the
             // owner's client is the one that moves the mech.
             EXPECT_TRUE(m.Seen<BuffsController>(1, 0).Slowed.Get());
             EXPECT_FLOAT_EQ(m.Seen<mech::MovementController>(0, 0).Speed.Get(), slowed);
             auto& stick =
                 m.Seen<mech::MovementController>(0, 0).GetGameObject().AddComponent<mech::test::Stick>();
             stick.V = 1.0f;
             // The position is the server's own, so the distance shows that moves at the slowed
             // speed were accepted there. In one second it should be about the slowed speed, with
             // 0.3 allowed for the start of the walk.
             float z = m.mechs[0]->GetTransform().Position().z;
             m.Run(1.0);
             EXPECT_NEAR(m.mechs[0]->GetTransform().Position().z - z, slowed, 0.3f);
             // 1.2 s have already passed since the hit, so another full duration is certain to end
             // the slow. The stick stays pushed, so the refused-move count also covers the return
             // to full speed.
             m.Run(m.Buffs(0).State().Settings.SlowDuration);
             EXPECT_FALSE(m.Seen<BuffsController>(1, 0).Slowed.Get());
             EXPECT_FLOAT_EQ(m.Seen<mech::MovementController>(0, 0).Speed.Get(), speed);
             EXPECT_EQ(m.Movement(0).RefusedMoves(), 0u);
         }},
        {"wounding hits add their stacks to each wounding hit",
         [](ServedMatch& m) {
             int16_t plain = m.Hit(mech::HitEffect::NONE);
             int16_t wound = m.Buffs(0).State().Settings.WoundDamage;
             // Unlike a feather, a wound counts in the very hit that causes it, so the first
             // wounding hit already carries one stack.
             EXPECT_EQ(m.Hit(mech::HitEffect::WOUND), plain + wound);
             EXPECT_EQ(m.Hit(mech::HitEffect::WOUND), plain + 2 * wound);
             EXPECT_TRUE(m.Buffs(0).Wounded.Get());
             m.Run(m.Buffs(0).State().Settings.WoundDuration + 0.1);
             EXPECT_FALSE(m.Buffs(0).Wounded.Get());
             // The stacks go with the flag: the next wound counts as the first again, not as the
             // third.
             EXPECT_EQ(m.Hit(mech::HitEffect::WOUND), plain + wound);
         }},
        {"a poisoning hit with nothing to run the poison leaves no poison flag",
         [](ServedMatch& m) {
             // No PoisonMaker is on the mech here, so there is no link to keep, and the flag must
             // not be left set with nothing that could ever clear it.
             m.Hit(mech::HitEffect::POISON);
             m.Run(0.2);
             EXPECT_FALSE(m.Buffs(0).Poison.Get());
             EXPECT_EQ(m.Buffs(0).State().ActiveDamagesOverTimeCount(), 0u);
         }},
        {"a poisoning hit flags the target while its poison runs",
         [](ServedMatch& m) {
             auto& maker = m.mechs[0]->AddComponent<PoisonMaker>();
             m.Hit(mech::HitEffect::POISON);
             m.Run(0.2);
             ASSERT_EQ(maker.Made.size(), 1u);
             EXPECT_EQ(maker.Made[0]->Power, m.Buffs(0).State().Settings.PoisonDamage);
             EXPECT_TRUE(m.Seen<BuffsController>(1, 0).Poison.Get());
             // Reports the end to the server's controller, and the following run carries the
             // cleared flag to the client.
             m.Buffs(0).CheckEndOfDamageOverTime(maker.Made[0], mech::DamageType::POISON);
             m.Run(0.2);
             EXPECT_FALSE(m.Seen<BuffsController>(1, 0).Poison.Get());
         }},
    };
    for (const EffectCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh match for each case keeps life, buffs and elapsed time of one from reaching the
        // next.
        ServedMatch match;
        c.Play(match);
    }
}

}  // namespace
}  // namespace arena
