// Server cost of a match of six bots fighting on the crater for 60 s of game
// time with their mechs' own weapons: their decisions, navigation, shots,
// projectiles, hiding and damage, with the network spawns and changes of a
// served match. Only the server's frames are timed; every bot's life is
// refilled between frames so all six fight the whole minute.
// per_mech_tick_us is the server's whole frame per mech; the budget is 16.7 us.

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "mech/stats.h"
#include "tests/arena/bot_rig.h"

namespace {

constexpr int kBots = 6;
constexpr int kFrames = 3000;  // 60 s at 50 Hz

void BM_SixBotsFightingPerMechPerTick(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    double perMechTick = 0.0;
    double decisionsPerBotSecond = 0.0;
    double usesPerBotSecond = 0.0;
    size_t peakObjects = 0;
    for (auto _ : state) {
        arena::test::BotArena arena(arena::test::kCrater, lobby::MatchTeamMode::ALONE, 0, /*seed*/ 77);
        arena.bots->WeaponsOf = nullptr;
        std::vector<arena::BotMechController*> bots;
        for (int i = 0; i < kBots; ++i)
            bots.push_back(&arena.AddBot(i));
        for (arena::BotMechController* bot : bots)
            bot->Initialize();
        auto& server = arena.rig.ServerSide();
        Clock::duration spent{};
        for (int frame = 0; frame < kFrames; ++frame) {
            for (arena::BotMechController* bot : bots) {
                mech::StatsRules& rules = bot->PlayerMechController->Stats->Rules();
                rules.Sync.SetNetworkLife(rules.Sync.MaxLife);
                bot->PlayerMechController->Stats->Publish();
            }
            server.Clock.Advance(0.02);
            const auto start = Clock::now();
            server.World->Frame();
            spent += Clock::now() - start;
            peakObjects = std::max(peakObjects, server.World->ObjectCount());
        }
        const double seconds = std::chrono::duration<double>(spent).count();
        state.SetIterationTime(seconds);
        perMechTick = seconds / (kFrames * kBots);
        uint64_t decisions = 0;
        uint64_t uses = 0;
        for (arena::BotMechController* bot : bots) {
            decisions += bot->Decisions();
            uses += bot->WeaponUses();
        }
        decisionsPerBotSecond = static_cast<double>(decisions) / (kBots * kFrames * 0.02);
        usesPerBotSecond = static_cast<double>(uses) / (kBots * kFrames * 0.02);
    }
    state.counters["per_mech_tick_us"] = perMechTick * 1e6;
    state.counters["budget_us"] = 16.7;
    state.counters["peak_objects"] = static_cast<double>(peakObjects);
    // That the bots decide and fight.
    state.counters["decisions_per_bot_s"] = decisionsPerBotSecond;
    state.counters["weapon_uses_per_bot_s"] = usesPerBotSecond;
}
BENCHMARK(BM_SixBotsFightingPerMechPerTick)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
