// Server cost of the mechs' stats and buffs per mech and per frame, in a match
// of six mechs: the idle frame (energy, regeneration, expiries) and a frame of
// heavy combat in which every mech hits another once and takes a poison tick.

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "arena/buffs_controller.h"
#include "arena/buffs_state.h"
#include "engine/core/clock.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "mech/stats.h"
#include "mech/stats_rules.h"
#include "mech/stats_surroundings.h"
#include "net/memory_transport.h"
#include "net/network_identity.h"
#include "net/network_server.h"

namespace {

// Also used as the remainder when picking from the effects arrays, which have six entries. A
// larger number needs longer arrays, or the index runs past their end.
constexpr int kMechs = 6;
constexpr float kFrame = 0.02f;

// Holds what a damage-over-time effect was last told. Nothing here ticks by itself: the combat
// benchmark applies its poison ticks directly.
struct PoisonTicker {
    int32_t DamagePower = 0;
    int16_t Ticks = 0;
};

// Gives the buffs a handle on a ticker it shares with the mech that made it. It reports itself
// alive at all times, so an effect never ends because its link died.
class TickerLink : public arena::DamageOverTimeLink {
public:
    explicit TickerLink(std::shared_ptr<PoisonTicker> ticker) : _ticker(std::move(ticker)) {}
    bool Alive() const override { return true; }
    // The ticker's address serves as its identity, so two links to the same ticker return the same
    // pointer.
    const void* Object() const override { return _ticker.get(); }
    int32_t GetDamagePower() const override { return _ticker->DamagePower; }
    void SetDamagePower(int32_t power) override { _ticker->DamagePower = power; }
    void SetNumberOfTicks(int16_t ticks) override { _ticker->Ticks = ticks; }

private:
    std::shared_ptr<PoisonTicker> _ticker;
};

// One mech of the match, with the smallest surroundings its rules need.
class BenchMech : public mech::StatsHost, public arena::BuffsHost, public mech::MechBuffs {
public:
    // Keeps a reference to the match's clock value, not a copy, so the mech sees each new time
    // without being told and must not outlive it.
    explicit BenchMech(uint32_t netId, const double& now) : _netId(netId), _now(now) {
        Stats.Start(nullptr);
        Stats.SetupStats(2000, 20, 10, 15, 200, std::make_shared<mech::Shoulder>());
        // Net ids 1 to 6 stay as they are under the remainder, so the six mechs get six different
        // group values.
        Stats.SetGroup(static_cast<mech::PartRaceFilter>(netId % 9));
    }

    // The result points into this mech, so it is only good while the mech exists.
    mech::Attacker AsAttacker() { return {nullptr, &Stats, this, _netId, _netId}; }

    // Stats surroundings.
    void SetCombatState(float) override {}
    bool HiddenInGrass() const override { return false; }
    // The mech is its own buffs object: a hit taken by Stats comes back through the overrides
    // further down and from there reaches Buffs.
    mech::MechBuffs* OwnBuffs() override { return this; }
    // Shares its field with SetSpeed and GetSpeed, so the stats and the buffs work on one speed
    // and each sees the other's change.
    void SetMovementSpeed(float speed) override { _speed = speed; }
    void DropBooster() override {}
    bool IsPublicMatch() const override { return true; }
    void StealMMR(const mech::Attacker&, mech::StatsRules&) override {}
    uint16_t PenalizedMMR() const override { return 10; }
    void AddDeadPlayer(const std::string&, const std::string&, int32_t, int32_t, bool) override {}
    void AddLivingPlayer(const std::string&, const std::string&, int32_t, int32_t, bool) override {}
    bool IsHuman() const override { return true; }
    std::string PlayerDatabaseId() const override { return "1"; }
    uint32_t OwnNetId() const override { return _netId; }
    void HideOnServer() override {}
    void DetachFromParent() override {}
    // Nothing shows the text here, so the damage is handed to the benchmark library to keep its
    // calculation from being optimised away.
    void RPCShowHitText(int16_t damage, bool, uint32_t) override { benchmark::DoNotOptimize(damage); }
    void RpcKillerPanel(uint32_t) override {}
    void RpcSetDeadState(const std::string&, const std::string&, int32_t, int32_t, bool) override {}
    void RpcSetLivingState(const std::string&, const std::string&, int32_t, int32_t, bool) override {}
    void TargetPlayerDead(uint32_t) override {}

    // Buffs surroundings.
    bool CarrierActive() const override { return true; }
    float GetSpeed() const override { return _speed; }
    void SetSpeed(float speed) override { _speed = speed; }
    std::unique_ptr<arena::DamageOverTimeLink> CreateDamageOverTime(float damage, mech::DamageType, float,
                                                                    int16_t ticks, const mech::Attacker&) override {
        // The damage loses its fraction, so 12.7 becomes 12. The ticker is owned by both the list
        // and the returned link, and stays alive when the buffs drop the link.
        auto ticker = std::make_shared<PoisonTicker>(PoisonTicker{static_cast<int32_t>(damage), ticks});
        _tickers.push_back(ticker);
        return std::make_unique<TickerLink>(ticker);
    }

    // The buffs as the damage intake reaches them.
    int16_t GetFeatheredDamageIncrease() const override { return Buffs.GetFeatheredDamageIncrease(); }
    // The buffs need the current time to start an effect that expires, and the caller doesn't pass
    // one, so it is read from the match here.
    void SetSlowDeBuff() override { Buffs.SetSlowDeBuff(_now); }
    void SetPoisonDeBuff(const mech::Attacker& attacker) override { Buffs.SetPoisonDeBuff(attacker); }
    void SetFeatheredBuff() override { Buffs.SetFeatheredBuff(_now); }
    int16_t SetWoundedDeBuff() override { return Buffs.SetWoundedDeBuff(_now); }

    // Keeps the bench's mechs alive and their change masks from growing stale.
    void EndFrame() {
        // Any life below 10000 goes straight back to the maximum, so damage doesn't add up over
        // the iterations and a mech doesn't die partway through a run.
        if (Stats.Life() < 10000) Stats.Sync.SetNetworkLife(Stats.MaxLife());
        Stats.Sync.DirtyMask = 0;
        Buffs.Sync.DirtyMask = 0;
    }

    // Members are built in the order they are declared, so Stats and Buffs receive this host
    // before the fields below are set. Their constructors must not call back into it.
    mech::StatsRules Stats{*this};
    arena::BuffsState Buffs{*this};

private:
    uint32_t _netId;
    const double& _now;
    float _speed = 0.0f;
    std::vector<std::shared_ptr<PoisonTicker>> _tickers;
};

struct Match {
    Match() {
        // Ids start at 1. Each mech refers to this object's Now, so a Match has to stay where it
        // was built: after a move the mechs would still read the old one.
        for (int i = 0; i < kMechs; ++i) Mechs[i] = std::make_unique<BenchMech>(static_cast<uint32_t>(i + 1), Now);
    }
    // Declared before the mechs so that it is destroyed after them.
    double Now = 0.0;
    std::array<std::unique_ptr<BenchMech>, kMechs> Mechs;
};

// Moves the time on first, so both updates belong to the new frame. The stats take the length of
// the step, the buffs the absolute time.
void ServerFrame(Match& match) {
    match.Now += kFrame;
    for (auto& mech : match.Mechs) {
        mech->Stats.ServerUpdate(kFrame);
        mech->Buffs.Update(match.Now);
    }
}

void PerMechFrame(benchmark::State& state) {
    // The library multiplies the six mechs by the iterations, divides by the time and inverts the
    // result, which gives seconds per mech and frame. 1000 frames in 6 ms come to 1 microsecond.
    state.counters["per_mech_frame"] =
        benchmark::Counter(kMechs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_StatsAndBuffsIdleFrame(benchmark::State& state) {
    Match match;
    // Hurt, slowed and feathered, so every timer is running.
    for (auto& mech : match.Mechs) {
        mech->Stats.Sync.SetNetworkLife(static_cast<int16_t>(mech->Stats.MaxLife() - 500));
        // The effects start at 0.0, the same time at which the match's clock begins.
        mech->Buffs.SetSlowDeBuff(0.0);
        mech->Buffs.SetFeatheredBuff(0.0);
    }
    for (auto _ : state) {
        ServerFrame(match);
        for (auto& mech : match.Mechs) mech->EndFrame();
        // Makes the compiler treat the mechs' memory as read, so the frame's writes can't be
        // dropped.
        benchmark::ClobberMemory();
    }
    PerMechFrame(state);
}
BENCHMARK(BM_StatsAndBuffsIdleFrame);

void BM_StatsAndBuffsCombatFrame(benchmark::State& state) {
    Match match;
    const mech::HitEffect effects[] = {mech::HitEffect::NONE,   mech::HitEffect::SLOW,  mech::HitEffect::FEATHER,
                                       mech::HitEffect::WOUND,  mech::HitEffect::BLEED, mech::HitEffect::POISON};
    mech::DamageRecord hit;
    hit.DamagePower = 40;
    hit.RaceOfPartMakingDamage = mech::PartRaceFilter::Beast;
    hit.DamageType = mech::DamageType::PHYSICAL;
    const mech::DamageOverTimeTick tick{10, mech::DamageType::POISON};
    int frame = 0;
    for (auto _ : state) {
        ServerFrame(match);
        for (int i = 0; i < kMechs; ++i) {
            // Each mech is hit by the next one, and the last by the first, so none attacks itself.
            BenchMech& attacker = *match.Mechs[static_cast<size_t>((i + 1) % kMechs)];
            // The effects move on by one each frame: mech 0 gets NONE, then SLOW, then FEATHER. In
            // any one frame all six effects occur once, so the frames carry an even load.
            hit.HitEffect = effects[static_cast<size_t>((i + frame) % kMechs)];
            match.Mechs[static_cast<size_t>(i)]->Stats.Damage(hit, attacker.AsAttacker());
            match.Mechs[static_cast<size_t>(i)]->Stats.DOT(tick, attacker.AsAttacker());
        }
        // Runs after all the hits, so life is restored only once the whole exchange is over.
        for (auto& mech : match.Mechs) mech->EndFrame();
        ++frame;
        benchmark::ClobberMemory();
    }
    PerMechFrame(state);
}
BENCHMARK(BM_StatsAndBuffsCombatFrame);

// The same match as components in a server world: frames of the world with its
// network server, every mech hit once a frame through its Stats component.
class BenchSurroundings : public engine::Component,
                          public mech::StatsSurroundings,
                          public arena::BuffsSurroundings {
public:
    void SetCombatState(float) override {}
    bool HiddenInGrass() const override { return false; }
    void SetMovementSpeed(float speed) override { _speed = speed; }
    void DropBooster() override {}
    bool IsPublicMatch() const override { return true; }
    void StealMMR(mech::Stats&, mech::Stats&) override {}
    uint16_t PenalizedMMR() const override { return 10; }
    void AddDeadPlayer(const std::string&, const std::string&, int32_t, int32_t, bool) override {}
    void AddLivingPlayer(const std::string&, const std::string&, int32_t, int32_t, bool) override {}
    bool IsHuman() const override { return false; }
    std::string PlayerDatabaseId() const override { return {}; }
    std::unique_ptr<arena::DamageOverTimeLink> CreateDamageOverTime(float damage, mech::DamageType, float,
                                                                    int16_t ticks, const mech::Attacker&) override {
        // Builds the ticker and its link as BenchMech does, so both versions of the match pay the
        // same for a new poison or bleed.
        auto ticker = std::make_shared<PoisonTicker>(PoisonTicker{static_cast<int32_t>(damage), ticks});
        _tickers.push_back(ticker);
        return std::make_unique<TickerLink>(ticker);
    }

private:
    float _speed = 0.0f;
    std::vector<std::shared_ptr<PoisonTicker>> _tickers;
};

void BM_StatsComponentsServerFrame(benchmark::State& state) {
    net::MemoryNetwork network;
    engine::ManualClock clock;
    engine::World world(clock, 1);
    // The world owns the server and runs it as one of its systems, so world.Frame() includes the
    // network work.
    auto& server = world.AddSystem(std::make_unique<net::NetworkServer>(network.CreateServer()));
    server.Start(0);
    std::vector<mech::Stats*> mechs;
    for (int i = 0; i < kMechs; ++i) {
        auto& object = world.CreateGameObject("mech");
        object.AddComponent<net::NetworkIdentity>().SetTemplateId("bench/mech");
        auto& stats = object.AddComponent<mech::Stats>();
        object.AddComponent<arena::BuffsController>();
        object.AddComponent<BenchSurroundings>();
        server.Spawn(object);
        // Uses the same numbers as BenchMech, which keeps the two versions comparable. It comes
        // after the spawn, so the stats are set on an object the server already has.
        stats.SetupStats(2000, 20, 10, 15, 200, std::make_shared<mech::Shoulder>());
        // Plain pointers are enough because no mech is destroyed before the loop ends.
        mechs.push_back(&stats);
    }
    const mech::HitEffect effects[] = {mech::HitEffect::NONE,   mech::HitEffect::SLOW,  mech::HitEffect::FEATHER,
                                       mech::HitEffect::WOUND,  mech::HitEffect::BLEED, mech::HitEffect::POISON};
    mech::DamageRecord hit;
    hit.DamagePower = 40;
    hit.DamageType = mech::DamageType::PHYSICAL;
    int frame = 0;
    for (auto _ : state) {
        clock.Advance(kFrame);
        // The frame runs before the hits, so what a hit changes is first handled by the world in
        // the next iteration.
        world.Frame();
        for (int i = 0; i < kMechs; ++i) {
            mech::Stats& target = *mechs[static_cast<size_t>(i)];
            hit.HitEffect = effects[static_cast<size_t>((i + frame) % kMechs)];
            target.Damage(hit, engine::Ref<mech::Stats>(mechs[static_cast<size_t>((i + 1) % kMechs)]), 1);
            // Heals by a full life whenever life is below 10000, so the mechs last through any
            // number of iterations. Unlike EndFrame above, it goes through the component's own
            // healing, and that is part of the measured time.
            if (target.Life.Get() < 10000) target.Heal(target.MaxLife.Get());
        }
        ++frame;
    }
    PerMechFrame(state);
    // Stopped after the timed loop, while the world and the memory network it uses still exist.
    server.Stop();
}
BENCHMARK(BM_StatsComponentsServerFrame);

}  // namespace

BENCHMARK_MAIN();
