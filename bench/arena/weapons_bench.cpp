// Server cost of a match of six mechs firing every weapon at its fastest for
// 60 s of game time: arms, tail skills, projectiles, volleys, shells, areas,
// melee boxes and poison, with their physics, damage, buffs and network
// spawns to six connected clients. Only the server's frames are timed.
// per_mech_tick is the server's whole frame per mech; the budget is 16.7 us.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "mech/movement_controller.h"
#include "mech/stats.h"
#include "tests/arena/weapon_rig.h"

namespace {

constexpr int kMechs = 6;
constexpr int kFrames = 3000;  // 60 s at 50 Hz

using mech::PartRaceFilter;

// Every kind of attack somewhere in the match.
const arena::test::BotWeapons kLoadouts[kMechs] = {
    {PartRaceFilter::Aquatic, 1, PartRaceFilter::Aquatic, 1, PartRaceFilter::Aquatic, 1},  // blaster, cannon, dash
    {PartRaceFilter::Beast, 1, PartRaceFilter::Aquatic, 2, PartRaceFilter::Aquatic, 3},    // volley, quake, barrage
    {PartRaceFilter::Plant, 3, PartRaceFilter::Beast, 3, PartRaceFilter::Beast, 2},        // mortar, spores, jump
    {PartRaceFilter::Aquatic, 3, PartRaceFilter::Aquatic, 3, PartRaceFilter::Aquatic, 2},  // claw, spikes, immunity
    {PartRaceFilter::Beast, 3, PartRaceFilter::Plant, 3, PartRaceFilter::Beast, 1},        // lance, cannon, stealth
    {PartRaceFilter::Bird, 3, PartRaceFilter::Beast, 1, PartRaceFilter::Plant, 2},         // blaster, quake, barrage
};

struct Match {
    net::MemoryNetwork Network;
    arena::test::WeaponRig Rig{Network.CreateServer()};
    std::vector<mech::PlayerMechController*> Mechs;
    int64_t DamageTaken = 0;

    Match() {
        Rig.Server->Start(0);
        for (int i = 0; i < kMechs; ++i) Rig.AddClient(Network.CreateClient()).Connect("", Rig.Server->Port());
        Rig.Step(5);
        for (int i = 0; i < kMechs; ++i) {
            double angle = 2.0 * M_PI * i / kMechs;
            engine::Vector3 at(4.0f * static_cast<float>(std::sin(angle)), mech::MovementController::GROUNDED_Y,
                               4.0f * static_cast<float>(std::cos(angle)));
            mech::PlayerMechController& m = Rig.SpawnBot(at, static_cast<int16_t>(i), kLoadouts[i]);
            m.GetTransform().LookAt({0.0f, at.y, 0.0f});
            Mechs.push_back(&m);
        }
        Rig.Step(5);
    }

    // Outside the timed part: nobody dies and the right arm never waits for
    // energy, so every weapon fires as often as its cooldown allows.
    void KeepFiring() {
        for (mech::PlayerMechController* m : Mechs) {
            mech::StatsRules& rules = m->Stats->Rules();
            DamageTaken += rules.Sync.MaxLife - rules.Sync.Life;
            rules.Sync.SetNetworkLife(rules.Sync.MaxLife);
            rules.Sync.SetNetworkEnergy(rules.Sync.MaxEnergy);
            m->Stats->Publish();
        }
    }

    void Fire(int i) {
        mech::PlayerMechController& m = *Mechs[i];
        mech::PlayerMechController& target = *Mechs[(i + 1) % kMechs];
        uint32_t targetId = target.Stats->NetId();
        mech::ShooterController& shooter = *m.ShooterController;
        shooter.ServerUseRightArm(targetId);
        shooter.ServerUseLeftArm(targetId);
        if (shooter.Tail->Type == mech::SkillType::JUMP) shooter.ServerUseTailToPosition(target.GetTransform().Position());
        else shooter.ServerUseTail(targetId);
    }
};

void BM_SixMechsFiringPerMechPerTick(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    double perMechTick = 0.0;
    size_t peakObjects = 0;
    double damagePerSecond = 0.0;
    for (auto _ : state) {
        Match match;
        auto& server = match.Rig.ServerSide();
        Clock::duration spent{};
        for (int frame = 0; frame < kFrames; ++frame) {
            match.KeepFiring();
            server.Clock.Advance(0.02);
            auto start = Clock::now();
            for (int i = 0; i < kMechs; ++i) match.Fire(i);
            server.World->Frame();
            spent += Clock::now() - start;
            for (size_t c = 0; c < match.Rig.ClientCount(); ++c) {
                auto& client = match.Rig.ClientSide(c);
                client.Clock.Advance(0.02);
                client.World->Frame();
            }
            peakObjects = std::max(peakObjects, server.World->ObjectCount());
        }
        double seconds = std::chrono::duration<double>(spent).count();
        state.SetIterationTime(seconds);
        perMechTick = seconds / (kFrames * kMechs);
        damagePerSecond = static_cast<double>(match.DamageTaken) / (kFrames * 0.02);
    }
    state.counters["per_mech_tick_us"] = perMechTick * 1e6;
    state.counters["budget_us"] = 16.7;
    state.counters["peak_objects"] = static_cast<double>(peakObjects);
    // That the weapons hit: damage dealt in the match per second of game time.
    state.counters["damage_per_s"] = damagePerSecond;
}
BENCHMARK(BM_SixMechsFiringPerMechPerTick)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
