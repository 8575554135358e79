// Cost of synchronised variable change blocks, and message throughput of one
// server on loopback.

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "net/enet_transport.h"
#include "tests/net/test_objects.h"

namespace net {
namespace {

// Ten synchronised variables of mixed types, declared in the order in which Change sets them. The
// write benchmark uses one instance; the apply benchmark uses two, because a block written by one
// can only be read by another with the same layout.
class TenVariables : public NetworkedComponent {
public:
    Synced<int32_t> Hp{this, "Hp"};
    Synced<float> Energy{this, "Energy"};
    Synced<float> Speed{this, "Speed"};
    Synced<float> Damage{this, "Damage"};
    Synced<int16_t> Team{this, "Team"};
    Synced<bool> Hidden{this, "Hidden"};
    Synced<std::string> Name{this, "Name"};
    Synced<glm::vec3> Aim{this, "Aim"};
    Synced<glm::quat> Facing{this, "Facing"};
    Synced<uint16_t> Kills{this, "Kills"};

    // Changes the first `count` variables.
    void Change(int count, int step) {
        float f = static_cast<float>(step);
        // The thresholds nest: a count of 5 sets Hp to Team and leaves the rest alone. A variable
        // added to the class needs a line of its own here, in declaration order.
        if (count > 0) Hp.Set(step);
        if (count > 1) Energy.Set(f);
        if (count > 2) Speed.Set(f + 1);
        if (count > 3) Damage.Set(f + 2);
        if (count > 4) Team.Set(static_cast<int16_t>(step));
        // Hidden and Name follow the parity of step: 3 gives false and "pilot-odd", 4 gives true
        // and "pilot-even".
        if (count > 5) Hidden.Set(step % 2 == 0);
        if (count > 6) Name.Set(step % 2 ? "pilot-odd" : "pilot-even");
        if (count > 7) Aim.Set({f, 1.08f, -f});
        if (count > 8) Facing.Set(glm::quat(1, 0, f, 0));
        if (count > 9) Kills.Set(static_cast<uint16_t>(step));
    }
};

void BM_WriteChangeBlock(benchmark::State& state) {
    TenVariables component;
    NetworkWriter writer;
    int changed = static_cast<int>(state.range(0));
    int step = 1;
    size_t bytes = 0;
    for (auto _ : state) {
        // A new step each time gives the variables values that differ from those of the last
        // iteration.
        component.Change(changed, step++);
        writer.Reset();
        component.WriteSyncChanges(writer);
        component.ClearSyncChanges();
        // Holds the last block's size, not a mean; with all ten variables the size depends on
        // which of the two names, nine or ten characters long, came last.
        bytes = writer.Size();
        benchmark::DoNotOptimize(writer.Data().data());
    }
    state.counters["bytes_per_block"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriteChangeBlock)->Arg(1)->Arg(5)->Arg(10);

void BM_ApplyChangeBlock(benchmark::State& state) {
    TenVariables source;
    // Step 3 leaves Hp at 3, so resetting the target's Hp to 0 makes it differ from the block.
    source.Change(static_cast<int>(state.range(0)), 3);
    NetworkWriter writer;
    source.WriteSyncChanges(writer);
    TenVariables target;
    for (auto _ : state) {
        // The block is written once, outside the timing; a fresh reader starts at its first byte
        // in each iteration.
        NetworkReader reader(writer.Data());
        target.ReadSyncChanges(reader);
        target.CommitSync(true);
        target.Hp.Raw() = 0;  // the next apply changes something again
        benchmark::DoNotOptimize(reader.Ok());
    }
    state.counters["bytes_per_block"] = static_cast<double>(writer.Size());
}
BENCHMARK(BM_ApplyChangeBlock)->Arg(1)->Arg(10);

// Commands from one client through the server on loopback ENet, each run by
// its handler; reports messages per second.
void BM_LoopbackCommands(benchmark::State& state) {
    ServerSettings settings;
    // Limits far above what the loop sends, so that the rate limiter does not drop commands the
    // loop waits for.
    settings.CommandsPerSecond = 1e9;
    settings.CommandBurst = 1e9;
    test::Rig rig(std::make_unique<EnetServerTransport>(TransportSettings{}, "127.0.0.1"), settings);
    rig.Server->Start(0);
    auto& client = rig.AddClient(std::make_unique<EnetClientTransport>());
    client.Connect("127.0.0.1", rig.Server->Port());
    rig.StepUntil([&] { return client.LocalPlayer() != nullptr; }, 5000,
                  [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    auto* local = client.LocalPlayer();
    if (!local) {
        state.SkipWithError("no connection");
        return;
    }
    auto* sender = local->GetGameObject().GetComponent<test::TestPlayer>();
    // The server's copy of the same player, found by network id; its CommandsRun shows what has
    // arrived and run.
    auto* receiver = test::Rig::On<test::TestPlayer>(rig.Server->Find(local->NetId()));
    const int batch = static_cast<int>(state.range(0));
    int64_t total = 0;
    for (auto _ : state) {
        // CommandsRun carries over between iterations, so the goal is relative: with batches of
        // 100, from 0 to 100, then to 200.
        int target = receiver->CommandsRun + batch;
        for (int i = 0; i < batch; ++i) sender->CmdAdd(1);
        rig.StepUntil([&] { return receiver->CommandsRun >= target; }, 100000);
        total += batch;
    }
    state.SetItemsProcessed(total);
}
BENCHMARK(BM_LoopbackCommands)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace net

BENCHMARK_MAIN();
