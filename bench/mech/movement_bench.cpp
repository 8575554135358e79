// Server cost of judging the owners' reported moves, per mech and per tick,
// in a match of six human mechs walking circles on the floor: the
// plausibility check and the server capsule's own move for each report.
// Time is per tick of the whole match; per_mech is per mech and tick.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "net/memory_transport.h"
#include "tests/mech/mech_rig.h"

namespace {

constexpr int kMechs = 6;
constexpr double kTick = mech::MovementController::kPoseInterval;

struct Match {
    net::MemoryNetwork Network;
    mech::test::MechRig Rig{Network.CreateServer()};
    std::vector<mech::MovementController*> Movers;
    std::vector<engine::Vector3> Centres;

    Match() {
        Rig.Server->Start(0);
        for (int i = 0; i < kMechs; ++i) Rig.AddClient(Network.CreateClient()).Connect("", Rig.Server->Port());
        Rig.Step(5);
        for (int i = 0; i < kMechs; ++i) {
            engine::Vector3 centre(static_cast<float>(i) * 12.0f - 30.0f, mech::MovementController::GROUNDED_Y, 0.0f);
            auto* object = mech::SpawnHumanMech(*Rig.Server, *mech::test::ShippedCatalogue(),
                                                mech::test::ShippedLoadout(), Rig.SpawnFor(i, centre));
            Movers.push_back(object->GetComponent<mech::MovementController>());
            Centres.push_back(centre);
        }
        Rig.Step(5);
    }

    // Where mech i stands on its circle at tick n: radius 5 at walking speed.
    engine::Vector3 PointOf(int i, int64_t tick, float speed) const {
        double angle = tick * kTick * speed / 5.0;
        return Centres[i] + engine::Vector3(5.0f * static_cast<float>(std::sin(angle)), 0.0f,
                                            5.0f * static_cast<float>(1.0 - std::cos(angle)));
    }
};

void BM_MoveCheckPerMechPerTick(benchmark::State& state) {
    Match match;
    float speed = match.Movers[0]->Speed.Get();
    double now = match.Rig.ServerWorld().Time();
    int64_t tick = 0;
    uint64_t refused = 0;
    for (auto _ : state) {
        ++tick;
        now += kTick;
        for (int i = 0; i < kMechs; ++i) {
            bool accepted = match.Movers[i]->ServerReceiveMove(match.PointOf(i, tick, speed),
                                                               engine::kQuaternionIdentity, 0, now);
            refused += accepted ? 0 : 1;
        }
    }
    state.SetItemsProcessed(state.iterations() * kMechs);
    // Seconds per judged move: the cost per mech and tick.
    state.counters["per_mech"] = benchmark::Counter(static_cast<double>(state.iterations() * kMechs),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["refused"] = static_cast<double>(refused);
}
BENCHMARK(BM_MoveCheckPerMechPerTick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
